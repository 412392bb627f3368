#include "document/DocumentPacket.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::uint8_t> Packet(WORD type, std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> packet(8 + body.size(), 0);
    InitPacketHeader(packet, static_cast<WORD>(packet.size()), type, 1);
    std::copy(body.begin(), body.end(), packet.begin() + 8);
    return packet;
}

std::vector<std::uint8_t> Zeros(std::size_t n) {
    return std::vector<std::uint8_t>(n, 0);
}

TEST(ValidateDocumentPacketTest, SizesFollowTheirTypes) {
    struct Case {
        std::vector<std::uint8_t> packet;
        bool ok;
    };
    auto pen = [](WORD type, std::uint8_t n, std::size_t points) {
        std::vector<std::uint8_t> body{1, 0, 0, 0, 0, 0, n, 0};
        body.resize(body.size() + 8 * points, 0);
        return Packet(type, body);
    };
    auto find = [](WORD type, std::vector<std::uint8_t> strings) {
        std::vector<std::uint8_t> body(6, 0);
        body.insert(body.end(), strings.begin(), strings.end());
        return Packet(type, body);
    };
    const std::vector<Case> cases = {
        {Packet(28, Zeros(2)), true},
        {Packet(28, Zeros(3)), false},
        {pen(29, 1, 1), true},
        {pen(29, 2, 2), false},
        {pen(33, 10, 10), true},
        {pen(33, 10, 9), false},
        {Packet(32, {1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0}), true},
        {Packet(38, Zeros(566)), true},
        {Packet(45, {3, 0, 'a', 0, 'b', 0}), true},
        {Packet(45, {4, 0, 'a', 0, 'b', 0}), false},
        {find(40, {'a', 0, 0}), true},
        {find(40, {'a', 0, 'b', 0}), false},
        {find(41, {'a', 0, 'b', 0}), true},
        {find(41, {'a', 'b'}), false},
        {find(41, {'a', 0, 'b', 0, 'c', 0}), false},
        {Packet(53, Zeros(8)), true},
        {Packet(54, Zeros(8)), false},
        {Packet(27, {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packet[0]);
        EXPECT_EQ(ValidateDocumentPacket(c.packet).Ok(), c.ok);
    }
}

TEST(ValidateDocumentPacketTest, FramingIsCheckedFirst) {
    std::vector<std::uint8_t> packet = Packet(28, Zeros(2));
    packet[2] = 11; // says 11, 10 received
    EXPECT_FALSE(ValidateDocumentPacket(packet).Ok());
    EXPECT_FALSE(ValidateDocumentPacket(std::vector<std::uint8_t>(5, 28)).Ok());
    EXPECT_TRUE(IsDocumentPacket(Packet(53, {})));
    EXPECT_FALSE(IsDocumentPacket(std::vector<std::uint8_t>{28, 0, 8}));
}

} // namespace
