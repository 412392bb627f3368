/*
 * Runs a station's TCP transport on window messages and supplies packets and ports for tests.
 * Start hands the window to the transports, and socket messages arriving there go on to CTalkTCP
 * together with the station. Stop ends what Start began and is also called on destruction.
 */
#include "tests/support/TcpTestStation.h"

#include "document/DocumentPacket.h"
#include "net/NetPacket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LRESULT CSocketWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_SOCKET_MESSAGE)
        return CMessageWindow::WindowProc(message, wParam, lParam);
    CTalkTCP::OnSocketMessage(m_station, wParam, static_cast<DWORD>(lParam));
    return 0;
}

TcpTestStation::TcpTestStation(WORD listenPort, WORD connectPort) {
    station.Tcp().SetPorts(listenPort, connectPort);
}

TcpTestStation::~TcpTestStation() {
    Stop();
}

BOOL TcpTestStation::Start() {
    InitTalkTransports(station, m_window.GetSafeHwnd());
    // Remembers only a successful start, so Stop does nothing after a failed one.
    m_started = station.IsTcpUp() != FALSE;
    return station.IsTcpUp();
}

void TcpTestStation::Stop() {
    if (!m_started)
        return;
    // Cleared first, so an explicit Stop followed by the destructor stops the transports once.
    m_started = false;
    StopTransports();
}

CTalkTCP* TcpTestStation::NewestIncoming() {
    const CObList& incoming = station.Tcp().GetIncomingTalks();
    return incoming.IsEmpty() ? nullptr : static_cast<CTalkTCP*>(incoming.GetTail());
}

std::vector<std::uint8_t> SequencedPacket(WORD type, BYTE cnid, std::size_t length, WORD sequence) {
    std::vector<std::uint8_t> packet(length, 0);
    InitPacketHeader(packet, static_cast<WORD>(length), type, cnid);
    LittleEndianWriter writer(packet);
    writer.PutU16At(PacketSequenceOffset, sequence);
    // Letters fill byte 12 up to the last but one, leaving a zero terminator: length 20 gives m to
    // s in bytes 12 to 18.
    if (type == NET_CONNECT && length > 13)
        for (std::size_t i = 12; i + 1 < length; ++i)
            packet[i] = static_cast<std::uint8_t>('a' + i % 26);
    return packet;
}

WORD FreeLoopbackPort() {
    // The port stays zero for bind, so the system picks one.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}
