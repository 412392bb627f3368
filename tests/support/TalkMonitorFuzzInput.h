// The talk monitor's fuzz entry, shared by the fuzz test and the libFuzzer target: a stream of
// received packets fed to the monitor on one talk of a test station.
//
// Input: byte 0 chooses the talk: bit 0 a talk of a document (else a pending talk), bit 1 the
// document is a copy and the talk its parent talk (else the owner's child talk, cnid 2), bit 2
// a network-DDE talk, bit 3 the document does not accept packets, bit 4 the sequence numbers
// are taken as they stand (else each packet gets the talk's next one, so that mutations reach
// past the sequence check). Then records of a 16-bit little-endian received length and that
// many bytes, each handed to the monitor as received, until the talk is gone.
//
// Promises checked: no assertion fails; after every packet the talk is kept (and on a list) or
// gone; a packet that the reader refuses leads to no handler call but the close path, no
// broadcast and no send.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TalkMonitorFuzzResult {
    bool consistent = true;
    std::string detail;
    std::size_t packetsFed = 0;
    std::size_t packetsAccepted = 0; // by the reader
};

TalkMonitorFuzzResult RunTalkMonitorFuzzInput(std::span<const std::uint8_t> input);

// The seed corpus: a handshake, document packets, a transfer's chunks, an exchange run, the
// requests and answers of the tree and an alien packet, each on the talks it makes sense on.
std::vector<std::vector<std::uint8_t>> TalkMonitorFuzzSeeds();
