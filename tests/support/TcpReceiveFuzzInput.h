// The TCP receive path's fuzz entry, shared by the fuzz test and the libFuzzer target: what a
// peer sends on one link of a station (on the in-memory sockets library), in pieces.
//
// Input: byte 0 is the most a recv takes (0: as much as there is room for), then records of a
// 16-bit little-endian size and that many bytes, each written to the link and delivered before
// the next, until the link is gone. The NET_CONNECT packets among them reach the monitor's
// recording handlers.
//
// Promises checked: no assertion fails; afterwards the link is either gone (its talk deleted,
// its socket closed) or holds less than one whole packet in a buffer that fits it; another link
// of the station still carries a packet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TcpReceiveFuzzResult {
    bool consistent = true;
    std::string detail;
    bool linkDropped = false;
};

TcpReceiveFuzzResult RunTcpReceiveFuzzInput(std::span<const std::uint8_t> input);

// Seeds: a handshake packet whole, split at every kind of place, and a stream with a long packet.
std::vector<std::vector<std::uint8_t>> TcpReceiveFuzzSeeds();
