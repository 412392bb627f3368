// The document packets' fuzz entry, shared by the fuzz test and the libFuzzer target: one
// received packet handed to CVornDoc::ApplyPacket on a fresh document with a local and a
// remote recording view.
//
// Input: byte 0 sets the scene: bit 0 a peer's stroke is open (a pen down was replayed
// first), bit 1 the document accepts no packets, bit 2 a selected drawing lies under the
// pen. The rest is the packet as received.
//
// Promises checked: no assertion fails; nothing is broadcast back; a packet that the check
// refuses (or that arrives while packets are not accepted) reaches no worker and no command
// and changes no state of the document that packets touch.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DocumentPacketFuzzResult {
    bool consistent = true;
    std::string detail;
    bool applied = false; // ApplyPacket took it
};

DocumentPacketFuzzResult RunDocumentPacketFuzzInput(std::span<const std::uint8_t> input);

// One valid packet of each type 28 to 53, in order, from connection id 2.
std::vector<std::vector<std::uint8_t>> DocumentPacketSeeds();
// The fuzz inputs of those: each packet in the plain scene, and the pen packets again with a
// stroke open over a selected drawing.
std::vector<std::vector<std::uint8_t>> DocumentPacketFuzzSeeds();
