/*
 * Writes a peer's bytes to one TCP link of a station on in-memory sockets, then inspects that link
 * and tests that a second one still delivers. The fake library replaces the global one for the
 * run, so the order at the end matters: stop the station, free the library, then restore the
 * previous one. The seeds use the same record layout as the input.
 */
#include "tests/support/TcpReceiveFuzzInput.h"

#include "document/DocumentPacket.h"
#include "net/NetPacket.h"
#include "platform/Diagnostics.h"
#include "platform/FakeWinSock.h"
#include "platform/RecordingMessageQueue.h"
#include "tests/support/TcpTestStation.h"

namespace {

constexpr WORD kPort = 1878;

void AddRecord(std::vector<std::uint8_t>& input, std::span<const std::uint8_t> bytes) {
    // Low byte first: 2000 is stored as 0xD0, 0x07.
    input.push_back(static_cast<std::uint8_t>(bytes.size() & 0xff));
    input.push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
    input.insert(input.end(), bytes.begin(), bytes.end());
}

} // namespace

TcpReceiveFuzzResult RunTcpReceiveFuzzInput(std::span<const std::uint8_t> input) {
    TcpReceiveFuzzResult result;
    if (input.empty())
        return result;
    NetTestWorld world;
    CDiagnosticCapture diagnostics;
    CRecordingMessageQueue queue;
    CFakeWinSock fake;
    CWinSockLibrary* previous = SetWinSockLibrary(&fake);
    LoadWinSock();
    {
        // The block destroys the station before the sockets library is freed.
        TcpTestStation station(kPort, kPort);
        station.Start();
        // Dialled first, so that the newest incoming talk is the one belonging to the other link.
        const winsock::SOCKET bystander = fake.Dial(kPort);
        const winsock::SOCKET end = fake.Dial(kPort);
        queue.DeliverAll();
        CTalkTCP* talk = station.NewestIncoming();
        const winsock::SOCKET socket = talk->GetSocket();
        // Received bytes may delete the talk. From here on the guard decides whether the pointer
        // may still be used, and the socket number is kept for the check after its death.
        const TalkGuard guard(talk);
        fake.SetRecvChunk(socket, input[0]);
        for (std::size_t at = 1; at + 2 <= input.size() && guard.IsAlive();) {
            const std::size_t size = std::min<std::size_t>(
                input[at] | (std::size_t{input[at + 1]} << 8), input.size() - at - 2);
            fake.Write(end, {input.begin() + static_cast<long>(at + 2),
                             input.begin() + static_cast<long>(at + 2 + size)});
            queue.DeliverAll();
            at += 2 + size;
        }
        // Records the failure without returning, so the cleanup still runs. A later failure
        // replaces the reason of an earlier one.
        auto fail = [&](const char* why) {
            result.consistent = false;
            result.detail = why;
        };
        result.linkDropped = !guard.IsAlive();
        if (result.linkDropped && fake.IsOpen(socket))
            fail("the dropped link's socket stays open");
        if (!result.linkDropped) {
            if (talk->GetHeldBytes() > talk->GetCapacity())
                fail("more held than the buffer holds");
            // Applies once a whole header is held; a capacity of up to 1024 is accepted regardless
            // of the packet limit.
            if (talk->GetHeldBytes() >= NetPacketHeaderSize && talk->GetCapacity() > 1024 &&
                talk->GetCapacity() > CTalkTCP::MaxPacket)
                fail("a buffer larger than any packet");
        }
        const std::size_t before = station.handlers.calls.size();
        fake.Write(bystander, SequencedPacket(NET_CONNECT, 0, 20, 1));
        queue.DeliverAll();
        // Exactly one new handler call is expected. The packet carries sequence 1 because it is
        // the first on this link.
        if (station.handlers.calls.size() != before + 1)
            fail("another link stopped carrying packets");
        if (diagnostics.AssertionCount() != 0)
            fail("an assertion failed");
        station.Stop();
    }
    FreeWinSock();
    SetWinSockLibrary(previous);
    return result;
}

std::vector<std::vector<std::uint8_t>> TcpReceiveFuzzSeeds() {
    std::vector<std::vector<std::uint8_t>> seeds;
    const auto first = SequencedPacket(NET_CONNECT, 0, 30, 1);
    const auto second = SequencedPacket(NET_CONNECT, 1, 2000, 2);
    std::vector<std::uint8_t> whole{0};
    AddRecord(whole, first);
    seeds.push_back(whole);
    // Reads take at most 3 bytes, and the records cut the packets at 5 of 30 and 1500 of 2000
    // bytes, so one cut falls early and one deep inside a long packet.
    std::vector<std::uint8_t> split{3};
    AddRecord(split, std::span(first).first(5));
    AddRecord(split, std::span(first).subspan(5));
    AddRecord(split, std::span(second).first(1500));
    AddRecord(split, std::span(second).subspan(1500));
    seeds.push_back(split);
    std::vector<std::uint8_t> both{0};
    std::vector<std::uint8_t> stream(first);
    stream.insert(stream.end(), second.begin(), second.end());
    AddRecord(both, stream);
    seeds.push_back(both);
    return seeds;
}
