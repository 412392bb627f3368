/*
 * Carries DDE conversations between computers over TCP, giving programs a DDEML-style call
 * interface and a table of network shares. One hidden window receives the posted work, the socket
 * events and the resolver's timer, so links progress only while messages are dispatched. An
 * opening conversation goes from resolving through connecting and opening to up; a serving one
 * starts at opening once its socket is accepted. Received bytes pass through ReadLink, Receive and
 * OnFrame to an instance's callback, while replies go through Send and Flush. A callback can end
 * its own conversation, so the code looks handles up again after calling one.
 */
#include "platform/DdeAgent.h"

#include "platform/Clipboard.h"
#include "platform/Diagnostics.h"
#include "platform/Messages.h"
#include "platform/WindowTimers.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <random>

namespace {

// Written in folded form, because ComputerOf compares it with the folded service name.
constexpr const char* NetDdeSuffix = "\\ndde$";

// Share names, registered services and the network suffix are all compared in this form. A name
// stored folded but looked up raw would miss.
std::string Folded(std::string text) {
    return FoldDdeName(std::move(text));
}

// The agent's timer that collects the resolver's answers, and how often it looks.
constexpr UINT ResolverTimer = 1;
constexpr UINT ResolverPollMs = 10;
// The most one recv() takes. ReadLink treats a shorter result as a sign that the socket has been
// emptied for now.
constexpr std::size_t ReadPiece = 16 * 1024;

// Watched on every link. OpenLink adds FD_CONNECT for the sockets it connects itself; an accepted
// socket is connected already and needs no such event.
constexpr LONG LinkEvents = winsock::FD_READ | winsock::FD_WRITE | winsock::FD_CLOSE;

void SetNoDelay(winsock::SOCKET socket) {
    // Every frame is a packet or its acknowledgement: no waiting to fill segments.
    const std::int16_t on = 1;
    winsock::setsockopt(socket, winsock::IPPROTO_TCP, winsock::TCP_NODELAY,
                        reinterpret_cast<const char*>(&on), sizeof on);
}

// Accepts text of at most DdeFrameMaxText bytes with no control characters. The lambda takes
// unsigned char so that bytes from 0x80 up pass instead of comparing as negative numbers. Empty
// text passes too, which is why NDdeShareAdd tests for an empty name on its own.
bool IsFrameText(const std::string& text) {
    return text.size() <= DdeFrameMaxText &&
           std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20; });
}

// The computer of a service "\\computer\NDDE$" (or "computer\NDDE$"); nothing when the service
// is not a network-DDE one.
std::optional<std::string> ComputerOf(const std::string& service) {
    // The suffix is tested on the folded copy but the name is cut from the original, so the
    // computer keeps the caller's spelling. "\\Alpha\NDDE$" loses its six-character suffix to
    // become "\\Alpha", then its leading backslashes, leaving "Alpha".
    const std::string folded = Folded(service);
    const std::size_t suffix = std::strlen(NetDdeSuffix);
    // A service no longer than the suffix names no computer; testing this first also keeps the
    // subtraction from wrapping below zero.
    if (folded.size() <= suffix || folded.compare(folded.size() - suffix, suffix, NetDdeSuffix))
        return std::nullopt;
    std::string computer = service.substr(0, service.size() - suffix);
    // If nothing but backslashes is left, find_first_not_of gives npos and the whole text is
    // erased, which the next test turns into no computer.
    computer.erase(0, computer.find_first_not_of('\\'));
    // A backslash inside the name, as in "a\b\NDDE$", makes it no plain computer name.
    if (computer.empty() || computer.find('\\') != std::string::npos)
        return std::nullopt;
    return computer;
}

// Joins two draws of the random device into 64 bits and repeats while the result is zero, so zero
// is not an identity an agent can have. The number goes to partners in the open and accept frames.
std::uint64_t DrawIdentity() {
    std::random_device device;
    std::uint64_t value = 0;
    while (value == 0)
        value = (std::uint64_t{device()} << 32) ^ device();
    return value;
}

} // namespace

// --- The agent ---------------------------------------------------------------------------------

CDdeAgent::CDdeAgent(std::string computerName, WORD port, CDdeResolver& resolver)
    : m_computerName(std::move(computerName)), m_port(port), m_resolver(resolver),
      m_identity(DrawIdentity()), m_window(std::make_unique<Window>(*this)) {
    // Asks for Windows Sockets 1.1. m_started is kept apart from m_listening because a successful
    // WSAStartup() needs its WSACleanup() even when listening fails afterwards.
    winsock::WSADATA data;
    m_started = winsock::WSAStartup(0x0101, &data) == 0;
    const char* failed = m_started ? Listen() : "WSAStartup()";
    m_listening = failed == nullptr;
    if (failed) {
        // Traced before the socket is closed, since closesocket() can replace the error that
        // WSAGetLastError() reports.
        TRACE("DdeAgent : cannot listen on port %u : %s failed, error %d\n",
              static_cast<unsigned>(port), failed, winsock::WSAGetLastError());
        if (m_listener != winsock::INVALID_SOCKET)
            winsock::closesocket(m_listener);
        m_listener = winsock::INVALID_SOCKET;
    }
}

// Sets up the listening socket and returns null, or the name of the call that failed for the
// constructor to trace. On failure m_listener may hold an open socket, which the constructor
// closes.
const char* CDdeAgent::Listen() {
    m_listener = winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, 0);
    if (m_listener == winsock::INVALID_SOCKET)
        return "socket()";
    winsock::sockaddr_in any;
    any.sin_family = winsock::AF_INET;
    any.sin_port = winsock::htons(m_port);
    any.sin_addr.s_addr = winsock::INADDR_ANY;
    const winsock::sockaddr name = winsock::AsSockaddr(any);
    if (winsock::bind(m_listener, &name, sizeof name) != 0)
        return "bind()";
    if (winsock::listen(m_listener, 8) != 0)
        return "listen()";
    // Besides asking for FD_ACCEPT messages, this makes the listener non-blocking. AcceptLinks
    // depends on that: its loop stops when accept() has nobody left to take.
    if (winsock::WSAAsyncSelect(m_listener, m_window->GetSafeHwnd(), WM_DDE_AGENT_SOCKET,
                                winsock::FD_ACCEPT) != 0)
        return "WSAAsyncSelect()";
    // With port 0 the system picks one, so the real port is read back. It must be known before any
    // link opens, because the open frame tells it to the partner. htons() serves for the way back
    // as well, the byte swap being the same in both directions.
    winsock::sockaddr own;
    int length = sizeof own;
    if (winsock::getsockname(m_listener, &own, &length) == 0)
        m_port = winsock::htons(winsock::AsSockaddrIn(own).sin_port);
    return nullptr;
}

CDdeAgent::~CDdeAgent() {
    // Every peer learns of the end; what the sockets have not taken by now is lost.
    for (auto& [handle, conversation] : m_conversations) {
        // A conversation still being resolved has no socket and nobody to tell.
        if (conversation.socket == winsock::INVALID_SOCKET)
            continue;
        // Only in these two states would a frame make sense to the peer: before them the link does
        // not stand, and after an end nothing may follow.
        if (conversation.state == LinkState::opening || conversation.state == LinkState::up) {
            const auto bytes = EncodeDdeFrame(MakeDdeFrame(DdeFrameType::end));
            conversation.out.bytes.insert(conversation.out.bytes.end(), bytes.begin(), bytes.end());
            Flush(conversation.socket, conversation.out);
        }
        winsock::closesocket(conversation.socket);
    }
    // These links had bytes left over from conversations already forgotten; they get no further
    // attempt.
    for (const auto& [socket, out] : m_closing)
        winsock::closesocket(socket);
    if (m_listener != winsock::INVALID_SOCKET)
        winsock::closesocket(m_listener);
    if (m_polling)
        WindowTimers().KillTimer(m_window->GetSafeHwnd(), ResolverTimer);
    // Comes after the last closesocket(), as the sockets need the library still running.
    if (m_started)
        winsock::WSACleanup();
}

// Routes the window's three messages to the agent. For a socket message wParam is the socket, and
// lParam packs the event in its low word and the error in its high word.
LRESULT CDdeAgent::Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_AGENT:
        m_agent.RunPosted();
        return 0;
    case WM_DDE_AGENT_SOCKET:
        m_agent.OnSocket(static_cast<winsock::SOCKET>(wParam),
                         winsock::WSAGETSELECTEVENT(static_cast<LONG>(lParam)),
                         winsock::WSAGETSELECTERROR(static_cast<LONG>(lParam)));
        return 0;
    case WM_TIMER:
        if (wParam == ResolverTimer)
            m_agent.CollectAnswers();
        return 0;
    default:
        return CMessageWindow::WindowProc(message, wParam, lParam);
    }
}

// Defers work to the message loop, so that a caller gets its handle or result back before the work
// can call its callback. One message stands for one queue entry, and the entries run in the order
// posted.
void CDdeAgent::Post(std::function<void()> work) {
    m_posted.push_back(std::move(work));
    if (!PostMessage(m_window->GetSafeHwnd(), WM_DDE_AGENT)) {
        // The entry just added has no message of its own; left in the queue it would be run by the
        // message of a later entry and shift all that follow.
        m_posted.pop_back();
        TRACE("DdeAgent : no message loop, work dropped\n");
    }
}

void CDdeAgent::RunPosted() {
    if (m_posted.empty())
        return;
    // Taken out of the queue before it runs, because the work may post more or, through a
    // callback, re-enter the loop and come back here.
    std::function<void()> work = std::move(m_posted.front());
    m_posted.pop_front();
    work();
}

// The pointer holds until the instance is erased, which a callback can bring about through
// DdeUninitialize.
CDdeAgent::Instance* CDdeAgent::FindInstance(DWORD instance) {
    const auto found = m_instances.find(instance);
    return found == m_instances.end() ? nullptr : &found->second;
}

// The pointer dies with the conversation in Forget. After anything that may call a callback or end
// the conversation, look the handle up again.
CDdeAgent::Conversation* CDdeAgent::FindConversation(HCONV conversation) {
    const auto found = m_conversations.find(conversation);
    return found == m_conversations.end() ? nullptr : &found->second;
}

const std::string* CDdeAgent::Text(HSZ handle) const {
    const auto found = m_strings.find(handle);
    return found == m_strings.end() ? nullptr : &found->second.text;
}

void CDdeAgent::SetError(DWORD instance, UINT error) {
    if (Instance* found = FindInstance(instance))
        found->lastError = error;
}

// The one way to a program's callback. An instance that is gone answers 0, which callers read as a
// refusal, a negative acknowledgement or simply nothing. By its return the conversation and even
// the instance may no longer exist.
HDDEDATA CDdeAgent::Call(DWORD instance, UINT type, UINT format, HCONV conversation, HSZ hsz1,
                         HSZ hsz2, HDDEDATA data, DWORD data1, DWORD data2) {
    Instance* found = FindInstance(instance);
    if (!found || !found->callback)
        return 0;
    const PFNCALLBACK callback = found->callback; // the callback may uninitialise the instance
    return callback(type, format, conversation, hsz1, hsz2, data, data1, data2);
}

UINT CDdeAgent::DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD) {
    if (!instance || !callback)
        return DMLERR_INVALIDPARAMETER;
    // Ids count up, and OnOpen uses 0 to mean that no instance was found.
    const DWORD id = m_nextInstance++;
    m_instances[id] = Instance{std::move(callback), flags, {}, DMLERR_NO_ERROR};
    *instance = id;
    return DMLERR_NO_ERROR;
}

// Ends the instance's conversations, telling each peer, then drops its strings and the instance
// itself. Its callback hears nothing of this: no XTYP_DISCONNECT and no failed transactions.
BOOL CDdeAgent::DdeUninitialize(DWORD instance) {
    if (!FindInstance(instance))
        return FALSE;
    // Handles are gathered first, because Forget erases from m_conversations and would upset a
    // loop running over it.
    std::vector<HCONV> handles;
    for (const auto& [handle, conversation] : m_conversations)
        if (conversation.instance == instance)
            handles.push_back(handle);
    for (const HCONV handle : handles)
        if (Conversation* conversation = FindConversation(handle)) {
            Send(handle, *conversation, MakeDdeFrame(DdeFrameType::end));
            Forget(handle);
        }
    ReleaseInstanceHandles(instance);
    m_instances.erase(instance);
    return TRUE;
}

void CDdeAgent::ReleaseInstanceHandles(DWORD instance) {
    std::erase_if(m_strings, [&](const auto& entry) { return entry.second.instance == instance; });
}

// Each call makes a new handle, even for text that has one already, so each handle is freed once
// by itself. Text longer than DdeFrameMaxText is turned away here, before it can reach a frame. 0
// stands for failure.
HSZ CDdeAgent::DdeCreateStringHandle(DWORD instance, const char* text, int codePage) {
    if (!FindInstance(instance))
        return 0;
    if (!text || codePage != CP_WINANSI || std::strlen(text) > DdeFrameMaxText) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    const HSZ handle = m_nextString++;
    m_strings[handle] = StringHandle{instance, text};
    return handle;
}

// Only the instance that made a handle can free it; a foreign handle is answered like one freed
// before.
BOOL CDdeAgent::DdeFreeStringHandle(DWORD instance, HSZ handle) {
    const auto found = m_strings.find(handle);
    if (found == m_strings.end() || found->second.instance != instance) {
        TRACE("DdeAgent : string handle %lu freed already\n", static_cast<unsigned long>(handle));
        return FALSE;
    }
    m_strings.erase(found);
    return TRUE;
}

// Registers or removes a service name for the instance, folded so that OnOpen finds it whatever
// its spelling. Registering twice or removing an absent name changes nothing and still succeeds.
HDDEDATA CDdeAgent::DdeNameService(DWORD instance, HSZ service, HSZ, UINT command) {
    Instance* found = FindInstance(instance);
    if (!found)
        return 0;
    // Unregistering with no name drops all the instance's services at once. It has to come before
    // the text lookup, which would reject handle 0.
    if (command == DNS_UNREGISTER && service == 0) {
        found->services.clear();
        return 1;
    }
    const std::string* name = Text(service);
    if (!name || (command != DNS_REGISTER && command != DNS_UNREGISTER)) {
        found->lastError = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    if (command == DNS_REGISTER)
        found->services.insert(Folded(*name));
    else
        found->services.erase(Folded(*name));
    return 1;
}

HCONV CDdeAgent::DdeConnect(DWORD instance, HSZ service, HSZ topic, const void*) {
    return StartConversation(instance, service, topic, std::nullopt);
}

HCONV CDdeAgent::DdeConnectToPartner(DWORD instance, HSZ service, HSZ topic,
                                     const DdePartner& partner) {
    return StartConversation(instance, service, topic, partner);
}

// Makes the conversation and returns its handle at once, before any link exists. Transactions may
// be started on it straight away and wait for the partner's accept. A failure found later reaches
// the callback as failed transactions and then XTYP_DISCONNECT.
HCONV CDdeAgent::StartConversation(DWORD instance, HSZ service, HSZ topic,
                                   const std::optional<DdePartner>& partner) {
    if (!FindInstance(instance))
        return 0;
    const std::string* serviceText = Text(service);
    const std::string* topicText = Text(topic);
    const std::optional<std::string> computer =
        serviceText ? ComputerOf(*serviceText) : std::nullopt;
    // Only network-DDE conversations go anywhere: a direct one to a service of this agent
    // would be an instance talking to itself, which the instances here refuse.
    if (!computer || !topicText) {
        SetError(instance, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    const HCONV handle = m_nextConversation++;
    Conversation& conversation = m_conversations[handle];
    conversation.instance = instance;
    conversation.client = true;
    conversation.service = *serviceText;
    conversation.topic = *topicText;
    SetError(instance, DMLERR_NO_ERROR);
    if (partner) {
        // Copied into the posted work, as the caller's partner need not outlive this call.
        const DdeEndpoint endpoint{partner->address, partner->port};
        Post([this, handle, endpoint] { OpenLink(handle, endpoint); });
    } else {
        // The conversation's handle doubles as the resolver's ticket, so the answer leads straight
        // back to it.
        m_resolving.insert(handle);
        m_resolver.Start(handle, *computer);
        // Answers are collected from the loop even if one is ready now; otherwise a failed lookup
        // could call the callback with a handle the caller has not received yet.
        Post([this] { CollectAnswers(); });
    }
    return handle;
}

// Takes every answer that is ready and opens its link, then starts or stops the timer to match
// what is still awaited. It runs once after each lookup is started and on every tick while
// m_polling is set.
void CDdeAgent::CollectAnswers() {
    while (const std::optional<CDdeResolver::Answer> answer = m_resolver.TakeAnswer()) {
        // An answer whose ticket is no longer waited for is dropped.
        if (m_resolving.erase(answer->ticket) != 0)
            OpenLink(answer->ticket, answer->endpoint);
    }
    // Conversations ended meanwhile wait for nothing.
    std::erase_if(m_resolving, [this](HCONV handle) { return !FindConversation(handle); });
    // The timer runs only while some conversation waits and the resolver has answers to come; with
    // either missing it is stopped.
    const bool poll = !m_resolving.empty() && m_resolver.AnswersLater();
    const HWND window = m_window->GetSafeHwnd();
    if (poll && !m_polling) {
        m_polling = WindowTimers().SetTimer(window, ResolverTimer, ResolverPollMs) != FALSE;
        if (!m_polling)
            TRACE("DdeAgent : no timer to collect the names looked up\n");
    } else if (!poll && m_polling) {
        WindowTimers().KillTimer(window, ResolverTimer);
        m_polling = false;
    }
}

// Starts the connection to a resolved partner; FD_CONNECT reports how it went. Without an
// endpoint, or when any step fails, the conversation ends and its callback is told.
void CDdeAgent::OpenLink(HCONV handle, const std::optional<DdeEndpoint>& endpoint) {
    Conversation* conversation = FindConversation(handle);
    // The conversation may have been disconnected between the request and this call; then there is
    // nothing to open.
    if (!conversation || conversation->state != LinkState::resolving)
        return;
    if (!endpoint)
        return EndConversation(handle, false, "no such computer");
    const winsock::u_long address = winsock::inet_addr(endpoint->address.c_str());
    const winsock::SOCKET socket = address == winsock::INADDR_NONE
                                       ? winsock::INVALID_SOCKET
                                       : winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, 0);
    if (socket == winsock::INVALID_SOCKET)
        return EndConversation(handle, false, "no socket for the link");
    conversation->socket = socket;
    // Entered before events are asked for, so that OnSocket can find the conversation and Forget
    // can clean up after a failure below.
    m_bySocket[socket] = handle;
    conversation->partner.address = endpoint->address;
    conversation->partner.port = endpoint->port;
    conversation->state = LinkState::connecting;
    SetNoDelay(socket);
    winsock::sockaddr_in target;
    target.sin_family = winsock::AF_INET;
    target.sin_port = winsock::htons(endpoint->port);
    target.sin_addr.s_addr = address;
    const winsock::sockaddr name = winsock::AsSockaddr(target);
    // Must precede connect(): it makes the socket non-blocking, so connect() returns at once.
    // WSAEWOULDBLOCK is then the normal answer, meaning that the attempt is under way.
    if (winsock::WSAAsyncSelect(socket, m_window->GetSafeHwnd(), WM_DDE_AGENT_SOCKET,
                                winsock::FD_CONNECT | LinkEvents) != 0 ||
        (winsock::connect(socket, &name, sizeof name) != 0 &&
         winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK))
        return EndConversation(handle, false, "the link cannot be made");
}

// Sorts a socket event to the listener, to a link being drained or to a live conversation. Events
// for a socket in none of these, such as messages queued before it was closed, are ignored.
void CDdeAgent::OnSocket(winsock::SOCKET socket, WORD event, WORD error) {
    if (socket == m_listener) {
        if (event == winsock::FD_ACCEPT)
            AcceptLinks();
        return;
    }
    if (const auto closing = m_closing.find(socket); closing != m_closing.end()) {
        // A forgotten conversation's link: only what was still to go out matters.
        if (event == winsock::FD_WRITE && Flush(socket, closing->second) &&
            !closing->second.Empty())
            return;
        // Input is read and thrown away: without a recv() WinSock would post no further FD_READ
        // for this socket.
        if (event == winsock::FD_READ) {
            char discard[512];
            winsock::recv(socket, discard, sizeof discard, 0);
            return;
        }
        // Reached when the outbox has emptied, sending failed or the peer closed. CloseSocket
        // erases the m_closing entry, so the iterator is not to be used after it.
        CloseSocket(socket);
        return;
    }
    const auto found = m_bySocket.find(socket);
    if (found == m_bySocket.end())
        return;
    const HCONV handle = found->second;
    Conversation* conversation = FindConversation(handle);
    if (!conversation)
        return;
    switch (event) {
    case winsock::FD_CONNECT:
        // A connect result counts once, and only for a link this side is making.
        if (conversation->state != LinkState::connecting)
            return;
        if (error != 0) {
            TRACE("DdeAgent : conversation %lu : connect to %s port %u failed, error %u\n",
                  static_cast<unsigned long>(handle), conversation->partner.address.c_str(),
                  static_cast<unsigned>(conversation->partner.port), static_cast<unsigned>(error));
            return EndConversation(handle, false, "connection refused");
        }
        // The state changes first, because Send drops every frame while it is still connecting.
        conversation->state = LinkState::opening;
        return Send(handle, *conversation,
                    MakeOpenFrame(m_identity, m_port, conversation->service, conversation->topic));
    case winsock::FD_WRITE:
        if (!Flush(socket, conversation->out))
            EndConversation(handle, false, "the link broke");
        return;
    case winsock::FD_READ:
        return ReadLink(handle);
    case winsock::FD_CLOSE:
        // Bytes that came before the close may still wait, perhaps an acknowledgement or an end
        // frame, so they are read first. If that ends the conversation, the EndConversation below
        // finds no handle and does nothing.
        ReadLink(handle);
        return EndConversation(handle, false,
                               error != 0 ? "the link was reset" : "the link was closed");
    default:
        return;
    }
}

// Takes all callers waiting. Each becomes a serving conversation in the opening state, tied to no
// program until OnOpen finds one for its open frame.
void CDdeAgent::AcceptLinks() {
    for (;;) {
        winsock::sockaddr from;
        int length = sizeof from;
        const winsock::SOCKET socket = winsock::accept(m_listener, &from, &length);
        if (socket == winsock::INVALID_SOCKET)
            return;
        const HCONV handle = m_nextConversation++;
        Conversation& conversation = m_conversations[handle];
        conversation.client = false;
        conversation.state = LinkState::opening;
        conversation.socket = socket;
        // Only the address is kept from accept(): the port seen here is the caller's outgoing one.
        // The port its agent listens on arrives in the open frame.
        conversation.partner.address = winsock::inet_ntoa(winsock::AsSockaddrIn(from).sin_addr);
        m_bySocket[socket] = handle;
        m_newestServing = handle;
        SetNoDelay(socket);
        // An accepted socket inherits the listener's event selection, which is FD_ACCEPT; this
        // replaces it with the events of a link.
        if (winsock::WSAAsyncSelect(socket, m_window->GetSafeHwnd(), WM_DDE_AGENT_SOCKET,
                                    LinkEvents) != 0) {
            TRACE("DdeAgent : a link from %s cannot be watched\n",
                  conversation.partner.address.c_str());
            Forget(handle);
        }
    }
}

// The handle may belong to a conversation that has ended since.
HCONV CDdeAgent::NewestServingConversation() const {
    return m_newestServing;
}

// Gives INVALID_SOCKET both for an unknown handle and for a conversation whose link is not opened
// yet.
winsock::SOCKET CDdeAgent::SocketOf(HCONV handle) const {
    const auto found = m_conversations.find(handle);
    return found == m_conversations.end() ? winsock::INVALID_SOCKET : found->second.socket;
}

// Queues a frame behind whatever is still unsent and tries to send at once, so frames leave in the
// order of the calls. It calls no callback, and the conversation still exists when it returns.
void CDdeAgent::Send(HCONV handle, Conversation& conversation, const DdeFrame& frame) {
    // Nothing goes before the link stands (the open frame is the first), nor after the end.
    if (conversation.socket == winsock::INVALID_SOCKET || conversation.state == LinkState::ended ||
        conversation.state == LinkState::resolving || conversation.state == LinkState::connecting)
        return;
    // Set before the bytes are queued, so this frame is the last one the conversation can send.
    if (frame.type == DdeFrameType::end)
        conversation.state = LinkState::ended;
    const auto bytes = EncodeDdeFrame(frame);
    Outbox& out = conversation.out;
    if (out.Empty()) {
        out.bytes.clear();
        out.start = 0;
    }
    out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
    // A broken link ends from the loop, never inside the call that wrote to it.
    if (!Flush(conversation.socket, out) && frame.type != DdeFrameType::end)
        Post([this, handle] { EndConversation(handle, false, "the link broke"); });
}

// Sends what it can and returns false only when the link is broken; true can still mean that bytes
// are left. With 100 bytes queued and 60 taken, start moves to 60; if the next send() would block,
// the last 40 wait for FD_WRITE.
bool CDdeAgent::Flush(winsock::SOCKET socket, Outbox& out) {
    while (!out.Empty()) {
        const std::size_t left = out.bytes.size() - out.start;
        const int sent =
            winsock::send(socket, reinterpret_cast<const char*>(out.bytes.data() + out.start),
                          static_cast<int>(std::min<std::size_t>(left, INT_MAX)), 0);
        if (sent > 0) {
            // Sent bytes are skipped by moving start, so a partial send does not shift the rest of
            // the buffer.
            out.start += static_cast<std::size_t>(sent);
            continue;
        }
        // Would block: FD_WRITE comes when the socket takes data again.
        return sent == winsock::SOCKET_ERROR &&
               winsock::WSAGetLastError() == winsock::WSAEWOULDBLOCK;
    }
    out.bytes.clear();
    out.start = 0;
    return true;
}

// Reads until the socket runs dry. Of 40000 waiting bytes the first two calls take 16384 each and
// the third 7232, which is short of a full piece and ends the loop.
void CDdeAgent::ReadLink(HCONV handle) {
    std::uint8_t piece[ReadPiece];
    for (;;) {
        // Looked up on every round, because the frames handled by Receive may have ended or erased
        // the conversation.
        const Conversation* conversation = FindConversation(handle);
        if (!conversation || conversation->socket == winsock::INVALID_SOCKET ||
            conversation->state == LinkState::ended)
            return;
        const int got =
            winsock::recv(conversation->socket, reinterpret_cast<char*>(piece), sizeof piece, 0);
        if (got > 0) {
            Receive(handle, piece, static_cast<std::size_t>(got));
            if (static_cast<std::size_t>(got) < sizeof piece)
                return; // the next FD_READ tells of more
            continue;
        }
        if (got == 0)
            return EndConversation(handle, false, "the link was closed");
        if (winsock::WSAGetLastError() != winsock::WSAEWOULDBLOCK)
            return EndConversation(handle, false, "the link was reset");
        return;
    }
}

// Erases the conversation without calling its callback. With drain set, unsent bytes move to
// m_closing with the socket, and OnSocket closes it once they are out; otherwise the socket closes
// at once. References to the conversation are dead afterwards.
void CDdeAgent::Forget(HCONV handle, bool drain) {
    const auto found = m_conversations.find(handle);
    if (found == m_conversations.end())
        return;
    const winsock::SOCKET socket = found->second.socket;
    if (socket != winsock::INVALID_SOCKET) {
        // From here on the socket no longer leads to a conversation, so its late events cannot
        // reach one.
        m_bySocket.erase(socket);
        if (!drain || found->second.out.Empty())
            CloseSocket(socket);
        else
            m_closing[socket] = std::move(found->second.out);
    }
    m_conversations.erase(found);
}

void CDdeAgent::CloseSocket(winsock::SOCKET socket) {
    m_closing.erase(socket);
    winsock::closesocket(socket);
}

// Feeds the bytes to the conversation's reader and handles each complete frame. A frame may arrive
// over several calls; the reader belongs to the conversation and carries the partial bytes along.
void CDdeAgent::Receive(HCONV handle, const std::uint8_t* bytes, std::size_t size) {
    Conversation* conversation = FindConversation(handle);
    if (!conversation || conversation->state == LinkState::ended)
        return;
    conversation->reader.Feed(bytes, size);
    DdeFrame frame;
    // The lookup comes first in the condition, since the previous OnFrame may have erased the
    // conversation together with its reader.
    while ((conversation = FindConversation(handle)) && conversation->state != LinkState::ended &&
           conversation->reader.Next(frame))
        OnFrame(handle, *conversation, frame);
    // The reader's error is used before EndConversation finishes with the conversation that owns
    // it.
    if (conversation && conversation->reader.Failed()) {
        m_badFrames.emplace_back(conversation->reader.Error());
        EndConversation(handle, true, conversation->reader.Error());
    }
}

// Checks a frame against the side and state of the conversation. The serving end takes open, then
// execute and poke; the opening end takes accept or refuse, then acknowledgements; both take end.
// Anything else is noted in m_badFrames and ends the conversation.
void CDdeAgent::OnFrame(HCONV handle, Conversation& conversation, const DdeFrame& frame) {
    const char* bad = nullptr;
    if (!conversation.client) {
        if (conversation.state == LinkState::opening) {
            if (frame.type != DdeFrameType::open)
                bad = "a link that does not open first";
            else
                return OnOpen(handle, conversation, frame);
        } else if (frame.type == DdeFrameType::execute || frame.type == DdeFrameType::poke) {
            // Ids must rise but may skip, since one agent numbers its transactions across all
            // conversations. After 5, a 9 is taken, while another 5 or a 4 ends the link.
            if (frame.transaction <= conversation.lastIncoming)
                bad = "a transaction id used already";
            else
                return OnTransaction(handle, conversation, frame);
        } else if (frame.type != DdeFrameType::end) {
            bad = "a frame the serving end does not take";
        }
    } else if (conversation.state == LinkState::opening) {
        if (frame.type == DdeFrameType::accept) {
            // Marked up before the held frames go, so later transactions are sent directly instead
            // of joining a list nobody empties again.
            conversation.state = LinkState::up;
            conversation.partner.identity = frame.identity;
            auto waiting = std::move(conversation.waiting);
            conversation.waiting.clear();
            for (const DdeFrame& held : waiting)
                Send(handle, conversation, held);
            return;
        }
        if (frame.type == DdeFrameType::refuse)
            return EndConversation(handle, true, "refused by the serving agent");
        if (frame.type != DdeFrameType::end)
            bad = "a frame before the answer to the open";
    } else if (frame.type == DdeFrameType::ack) {
        const auto found = conversation.outstanding.find(frame.transaction);
        if (found == conversation.outstanding.end()) {
            bad = "an acknowledgement of no transaction of the conversation";
        } else {
            // Erased before the callback runs, so a conversation ending inside it does not report
            // the same transaction a second time as failed.
            conversation.outstanding.erase(found);
            const DWORD instance = conversation.instance;
            Call(instance, XTYP_XACT_COMPLETE, 0, handle, 0, 0, frame.acknowledged ? 1 : 0,
                 frame.transaction, frame.acknowledged ? DDE_FACK : 0);
            return;
        }
    } else if (frame.type != DdeFrameType::end) {
        bad = "a frame the opening end does not take";
    }
    if (bad) {
        TRACE("DdeAgent : conversation %lu : %s\n", static_cast<unsigned long>(handle), bad);
        m_badFrames.emplace_back(bad);
        return EndConversation(handle, true, bad);
    }
    // Only an end frame gets this far. The peer has finished, so it is sent nothing back.
    EndConversation(handle, false, "ended by the partner");
}

// Answers an open frame. The topic names a share, the share names the target application, and an
// instance that registered that service is asked with XTYP_CONNECT. No share, no service or a
// callback returning 0 leads to a refuse frame.
void CDdeAgent::OnOpen(HCONV handle, Conversation& conversation, const DdeFrame& frame) {
    conversation.partner.identity = frame.identity;
    conversation.partner.port = frame.port;
    const auto share = m_shares.find(Folded(frame.topic));
    const std::optional<std::string> computer = ComputerOf(frame.service);
    DWORD instance = 0;
    if (share != m_shares.end() && computer) {
        const std::string wanted = Folded(share->second.lpszTargetApp);
        for (const auto& [id, registered] : m_instances)
            if (registered.services.count(wanted)) {
                instance = id;
                break;
            }
    }
    if (instance == 0) {
        TRACE("DdeAgent : conversation on \"%s\" refused : no such share or service\n",
              frame.topic.c_str());
        Send(handle, conversation, MakeDdeFrame(DdeFrameType::refuse));
        Forget(handle);
        return;
    }
    conversation.instance = instance;
    conversation.service = share->second.lpszTargetApp;
    conversation.topic = share->second.lpszTargetTopic;
    // The rights of both permission fields are joined; OnTransaction tests each poke or execute
    // against the result.
    conversation.permissions = share->second.dwPermissions1 | share->second.dwPermissions2;
    if (!Call(instance, XTYP_CONNECT, 0, 0, 0, 0, 0, 0, 0)) {
        // The callback may have ended the conversation already, so the reference passed in is not
        // used again.
        if (Conversation* refused = FindConversation(handle)) {
            Send(handle, *refused, MakeDdeFrame(DdeFrameType::refuse));
            Forget(handle);
        }
        return;
    }
    Conversation* accepted = FindConversation(handle);
    if (!accepted)
        return;
    accepted->state = LinkState::up;
    // The accept goes out before the confirmation: a callback that disconnects at once then sends
    // its end after the accept, in the order the opening end expects.
    Send(handle, *accepted, MakeAcceptFrame(m_identity));
    Call(instance, XTYP_CONNECT_CONFIRM, 0, handle, 0, 0, 0, 0, 0);
}

// Hands a poke or execute to the callback and sends back its verdict. Lacking permission, the
// callback is not asked and the answer stays 0, so the partner gets a negative acknowledgement and
// the conversation goes on.
void CDdeAgent::OnTransaction(HCONV handle, Conversation& conversation, const DdeFrame& frame) {
    conversation.lastIncoming = frame.transaction;
    const bool poke = frame.type == DdeFrameType::poke;
    const DWORD needed = poke ? NDDEACCESS_POKE : NDDEACCESS_EXECUTE;
    HDDEDATA answer = 0;
    if ((conversation.permissions & needed) != 0) {
        const HDDEDATA data = m_nextData++;
        const UINT format = poke ? RegisterClipboardFormat(frame.format) : 0;
        // The data handle lives just for the callback, which reads it through DdeAccessData;
        // pointers obtained that way must not be kept beyond the call.
        m_data[data] = DataHandle{frame.data, format, 0};
        answer = Call(conversation.instance, poke ? XTYP_POKE : XTYP_EXECUTE, format, handle, 0, 0,
                      data, 0, 0);
        m_data.erase(data);
    } else {
        TRACE("DdeAgent : conversation %lu : the share does not permit this transaction\n",
              static_cast<unsigned long>(handle));
    }
    if (Conversation* still = FindConversation(handle))
        Send(handle, *still, MakeAckFrame(frame.transaction, (answer & DDE_FACK) != 0));
}

// Reports every unanswered transaction as failed, with data 0 and flags 0. Those still in waiting
// are in outstanding too, so clearing waiting loses no report.
void CDdeAgent::FailOutstanding(HCONV handle, Conversation& conversation) {
    const DWORD instance = conversation.instance;
    // The ids are copied and both lists emptied before the first call, because a callback may
    // erase the conversation while the loop is still running.
    std::vector<DWORD> failed;
    for (const auto& entry : conversation.outstanding)
        failed.push_back(entry.first);
    conversation.outstanding.clear();
    conversation.waiting.clear();
    for (const DWORD transaction : failed)
        Call(instance, XTYP_XACT_COMPLETE, 0, handle, 0, 0, 0, transaction, 0);
}

// Ends a conversation for any reason but the program's own request. The callback first gets its
// open transactions as failed, then XTYP_DISCONNECT, and only then is the handle forgotten, so it
// can still be queried during both.
void CDdeAgent::EndConversation(HCONV handle, bool tellPeer, const char* why) {
    Conversation* conversation = FindConversation(handle);
    if (!conversation)
        return;
    TRACE("DdeAgent : conversation %lu ends : %s\n", static_cast<unsigned long>(handle), why);
    if (tellPeer)
        Send(handle, *conversation, MakeDdeFrame(DdeFrameType::end));
    // Set even when the peer is not told, so a transaction tried from the callbacks below fails
    // with DMLERR_SERVER_DIED.
    conversation->state = LinkState::ended;
    const DWORD instance = conversation->instance;
    if (conversation->client)
        FailOutstanding(handle, *conversation);
    // One of the failure callbacks may have disconnected the handle; then there is nothing left to
    // announce.
    if (!FindConversation(handle))
        return;
    // Known to the instance only once confirmed (serving) or handed out (opening).
    Call(instance, XTYP_DISCONNECT, 0, handle, 0, 0, 0, 0, 0);
    // What is still to go matters only where this side ends it.
    Forget(handle, tellPeer);
}

// Ends a conversation at the program's request, so its callback gets no XTYP_DISCONNECT and no
// completion for transactions still open.
BOOL CDdeAgent::DdeDisconnect(HCONV handle) {
    Conversation* conversation = FindConversation(handle);
    if (!conversation)
        return FALSE;
    Send(handle, *conversation, MakeDdeFrame(DdeFrameType::end));
    Forget(handle);
    return TRUE;
}

// Starts an asynchronous poke or execute and returns 1 once it is accepted. The outcome comes
// later as XTYP_XACT_COMPLETE with the id stored in transaction. Other transaction types and
// synchronous timeouts are refused.
HDDEDATA CDdeAgent::DdeClientTransaction(const BYTE* data, DWORD length, HCONV handle, HSZ item,
                                         UINT format, UINT type, DWORD timeout,
                                         DWORD* transaction) {
    // A data handle given with length -1 belongs to the library from now on, whatever comes.
    std::vector<BYTE> bytes;
    bool badData = false;
    if (length == 0xFFFFFFFF) {
        const auto owned =
            m_data.find(static_cast<HDDEDATA>(reinterpret_cast<std::uintptr_t>(data)));
        // An unknown data handle is only noted here: the error belongs to an instance, which is
        // known once the conversation has been found.
        badData = owned == m_data.end();
        if (!badData) {
            bytes = std::move(owned->second.bytes);
            m_data.erase(owned);
        }
    } else if (data) {
        bytes.assign(data, data + length);
    }
    Conversation* conversation = FindConversation(handle);
    if (!conversation)
        return 0;
    const DWORD instance = conversation->instance;
    if (badData) {
        SetError(instance, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    const std::string* itemText = Text(item);
    const std::string formatName = ClipboardFormatName(format);
    // The payload must stay at least 300 bytes below DdeFrameMaxSize. Checking here turns
    // unsuitable input into an error for the caller before an id is used up.
    if (!conversation->client || conversation->state == LinkState::ended ||
        timeout != TIMEOUT_ASYNC || (type != XTYP_EXECUTE && type != XTYP_POKE) || !itemText ||
        !IsFrameText(formatName) || bytes.size() + 300 > DdeFrameMaxSize) {
        SetError(instance, conversation->state == LinkState::ended ? DMLERR_SERVER_DIED
                                                                   : DMLERR_INVALIDPARAMETER);
        return 0;
    }
    const DWORD id = m_nextTransaction++;
    const DdeFrame frame = type == XTYP_POKE
                               ? MakePokeFrame(id, *itemText, formatName, std::move(bytes))
                               : MakeExecuteFrame(id, std::move(bytes));
    // Recorded whether the frame is sent or held, so a link that fails before the accept still
    // reports the transaction.
    conversation->outstanding[id] = type;
    if (conversation->state == LinkState::up)
        Send(handle, *conversation, frame);
    else
        conversation->waiting.push_back(frame);
    SetError(instance, DMLERR_NO_ERROR);
    if (transaction)
        *transaction = id;
    return 1;
}

// The buffer starts with offset zero bytes and the source follows: offset 2 and size 3 give 5
// bytes. The handle is used up when passed to DdeClientTransaction with length -1.
HDDEDATA CDdeAgent::DdeCreateDataHandle(DWORD instance, const BYTE* source, DWORD size,
                                        DWORD offset, HSZ, UINT format, UINT) {
    if (!FindInstance(instance) || (size > 0 && !source) || size > DdeFrameMaxSize)
        return 0;
    const HDDEDATA handle = m_nextData++;
    DataHandle& data = m_data[handle];
    data.format = format;
    data.bytes.assign(offset, 0);
    if (size > 0)
        data.bytes.insert(data.bytes.end(), source, source + size);
    return handle;
}

// Gives the handle's own buffer, not a copy, so the pointer ends with the handle. Each successful
// call is counted and paired with one DdeUnaccessData.
BYTE* CDdeAgent::DdeAccessData(HDDEDATA handle, DWORD* size) {
    const auto found = m_data.find(handle);
    if (found == m_data.end())
        return nullptr;
    ++found->second.accessed;
    if (size)
        *size = static_cast<DWORD>(found->second.bytes.size());
    // Never null, even for no bytes.
    static BYTE empty = 0;
    return found->second.bytes.empty() ? &empty : found->second.bytes.data();
}

BOOL CDdeAgent::DdeUnaccessData(HDDEDATA handle) {
    const auto found = m_data.find(handle);
    // An unaccess without a matching access fails, which keeps the count from wrapping below zero.
    if (found == m_data.end() || found->second.accessed == 0)
        return FALSE;
    --found->second.accessed;
    return TRUE;
}

// Reading the error resets it, so a second call in a row gives DMLERR_NO_ERROR.
UINT CDdeAgent::DdeGetLastError(DWORD instance) {
    Instance* found = FindInstance(instance);
    if (!found)
        return DMLERR_DLL_USAGE;
    const UINT error = found->lastError;
    found->lastError = DMLERR_NO_ERROR;
    return error;
}

UINT CDdeAgent::DdeQueryConvInfo(HCONV handle, DWORD, CONVINFO* info) {
    Conversation* conversation = FindConversation(handle);
    if (!conversation || !info)
        return 0;
    // Any conversation not ended counts as connected, including one still resolving or connecting.
    info->wStatus = (conversation->client ? ST_CLIENT : 0) |
                    (conversation->state == LinkState::ended ? ST_TERMINATED : ST_CONNECTED);
    info->wConvst = conversation->state == LinkState::ended ? XST_NULL : XST_CONNECTED;
    info->wLastError = DMLERR_NO_ERROR;
    info->partner = conversation->partner;
    return 1;
}

// Adds a share to this agent's own table; naming a server is not supported. The key is the folded
// name while the stored record keeps its spelling, so "Games" and a name folding to the same text
// cannot both exist.
UINT CDdeAgent::NDdeShareAdd(const char* server, UINT level, const NDDESHAREINFO* share,
                             DWORD size) {
    if (server && *server)
        return NDDE_CALL_NOT_SUPPORTED;
    if (level != 2)
        return NDDE_INVALID_LEVEL;
    if (!share || size != sizeof(NDDESHAREINFO))
        return NDDE_BUF_TOO_SMALL;
    if (share->szShareName.empty() || !IsFrameText(share->szShareName))
        return NDDE_INVALID_SHARENAME;
    if (!m_shares.emplace(Folded(share->szShareName), *share).second)
        return NDDE_ACCESS_DENIED; // there already
    return NDDE_NO_ERROR;
}

UINT CDdeAgent::NDdeShareDel(const char* server, const char* share, UINT) {
    if (server && *server)
        return NDDE_CALL_NOT_SUPPORTED;
    if (!share || m_shares.erase(Folded(share)) == 0)
        return NDDE_SHARE_NOT_EXIST;
    return NDDE_NO_ERROR;
}

UINT CDdeAgent::NDdeShareGetInfo(const char* server, const char* share, UINT level,
                                 NDDESHAREINFO* out, DWORD size) {
    if (server && *server)
        return NDDE_CALL_NOT_SUPPORTED;
    if (level != 2)
        return NDDE_INVALID_LEVEL;
    if (!out || size != sizeof(NDDESHAREINFO))
        return NDDE_BUF_TOO_SMALL;
    // A null name takes the same way out as an unknown one.
    const auto found = share ? m_shares.find(Folded(share)) : m_shares.end();
    if (found == m_shares.end())
        return NDDE_SHARE_NOT_EXIST;
    *out = found->second;
    return NDDE_NO_ERROR;
}

// "office-workstation-12.example" becomes "office-workstat", and the buffer then needs 16 bytes
// with the closing zero. Without a dot, find() gives npos and the whole name is the label. The
// caller's buffer is untouched when it is too small.
UINT CDdeAgent::NDdeGetNodeName(char* buffer, DWORD size) {
    // The host name's first label, at most 15 characters.
    std::string name = m_computerName.substr(0, m_computerName.find('.'));
    name.resize(std::min<std::size_t>(name.size(), NDdeNodeNameSize - 1));
    if (!buffer || size < name.size() + 1)
        return NDDE_BUF_TOO_SMALL;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return NDDE_NO_ERROR;
}
