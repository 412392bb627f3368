// The station's DDE agent: the DDE management library of one computer and its network-DDE
// part. Instances of the program register services; a conversation to "computer\NDDE$" goes to
// that computer's agent, which looks the topic up among its shares, maps it to the share's
// service and offers the conversation to the instance that registered it. Agents talk in the
// frames of DdeFrame.h, one link per conversation, each frame checked whole on arrival.
//
// Every callback runs from the message loop (posted through a window of the agent's own),
// never inside the call that caused it. Conversation, string and data handles are serials
// that are never reused.
//
// The links between agents are TCP connections through the sockets library (WinSock.h), one
// per conversation, their readiness messages going to the agent's window so that they never
// meet the TCP transport's. The agent takes a part of the library's start-up of its own, so a
// transport's clean-up never closes its sockets. Computer names are looked up through a
// resolver (DdeResolver.h) without holding the loop up.
#pragma once

#include "platform/DdeFrame.h"
#include "platform/DdeResolver.h"
#include "platform/Ddeml.h"
#include "platform/MessageWindow.h"
#include "platform/WinSock.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CDdeAgent : public CDdeml {
public:
    // Starts listening on the port on every address (0: a port of the system's choice);
    // IsListening() tells whether it could, and the trace why not. computerName is what
    // NDdeGetNodeName answers; the resolver names the other computers. The sockets library
    // must be loaded.
    CDdeAgent(std::string computerName, WORD port, CDdeResolver& resolver);
    ~CDdeAgent() override;
    CDdeAgent(const CDdeAgent&) = delete;
    CDdeAgent& operator=(const CDdeAgent&) = delete;

    bool IsListening() const { return m_listening; }
    std::uint64_t Identity() const { return m_identity; }
    // The port it listens on.
    WORD Port() const { return m_port; }

    // --- CDdeml ------------------------------------------------------------------------------
    UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved) override;
    BOOL DdeUninitialize(DWORD instance) override;
    HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage) override;
    BOOL DdeFreeStringHandle(DWORD instance, HSZ handle) override;
    HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command) override;
    HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* context) override;
    HCONV DdeConnectToPartner(DWORD instance, HSZ service, HSZ topic,
                              const DdePartner& partner) override;
    BOOL DdeDisconnect(HCONV conversation) override;
    HDDEDATA DdeClientTransaction(const BYTE* data, DWORD length, HCONV conversation, HSZ item,
                                  UINT format, UINT type, DWORD timeout,
                                  DWORD* transaction) override;
    HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE* source, DWORD size, DWORD offset,
                                 HSZ item, UINT format, UINT command) override;
    BYTE* DdeAccessData(HDDEDATA data, DWORD* size) override;
    BOOL DdeUnaccessData(HDDEDATA data) override;
    UINT DdeGetLastError(DWORD instance) override;
    UINT DdeQueryConvInfo(HCONV conversation, DWORD transaction, CONVINFO* info) override;
    UINT NDdeShareAdd(const char* server, UINT level, const NDDESHAREINFO* share,
                      DWORD size) override;
    UINT NDdeShareDel(const char* server, const char* share, UINT reserved) override;
    UINT NDdeShareGetInfo(const char* server, const char* share, UINT level, NDDESHAREINFO* out,
                          DWORD size) override;
    UINT NDdeGetNodeName(char* buffer, DWORD size) override;

    // --- For tests ----------------------------------------------------------------------------
    std::size_t LiveStringHandles() const { return m_strings.size(); }
    std::size_t LiveDataHandles() const { return m_data.size(); }
    std::size_t ConversationCount() const { return m_conversations.size(); }
    // The frames that ended conversations, as their reader refused them.
    const std::vector<std::string>& BadFrames() const { return m_badFrames; }
    // Tests: the serving conversation of the newest link (0 when none).
    HCONV NewestServingConversation() const;
    // Tests: the socket of a conversation's link (INVALID_SOCKET when none).
    winsock::SOCKET SocketOf(HCONV conversation) const;

private:
    struct Instance {
        PFNCALLBACK callback;
        DWORD flags = 0;
        std::set<std::string> services; // folded to lower case
        UINT lastError = DMLERR_NO_ERROR;
    };
    struct StringHandle {
        DWORD instance;
        std::string text;
    };
    // Bytes written but not yet taken by the socket.
    struct Outbox {
        std::vector<std::uint8_t> bytes;
        std::size_t start = 0;
        bool Empty() const { return start == bytes.size(); }
    };
    struct DataHandle {
        std::vector<BYTE> bytes;
        UINT format = 0;
        int accessed = 0;
    };
    enum class LinkState { resolving, connecting, opening, up, ended };
    struct Conversation {
        DWORD instance = 0;
        bool client = true;
        LinkState state = LinkState::resolving;
        DdePartner partner;
        std::string service; // client: what was asked; serving: the share's target service
        std::string topic;
        DWORD permissions = 0; // serving: what the share permits
        winsock::SOCKET socket = winsock::INVALID_SOCKET;
        Outbox out;
        DdeFrameReader reader;
        // client: transactions started, not yet acknowledged, and those waiting for the link
        std::map<DWORD, UINT> outstanding; // id -> type
        std::vector<DdeFrame> waiting;
        DWORD lastIncoming = 0; // serving: the newest transaction id received
    };

    class Window final : public CMessageWindow {
    public:
        explicit Window(CDdeAgent& agent) : m_agent(agent) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CDdeAgent& m_agent;
    };

    // Listens on m_port; answers the step that failed, or null.
    const char* Listen();
    // Runs work later, from the message loop.
    void Post(std::function<void()> work);
    void RunPosted();
    Instance* FindInstance(DWORD instance);
    Conversation* FindConversation(HCONV conversation);
    const std::string* Text(HSZ handle) const;
    void SetError(DWORD instance, UINT error);
    HCONV StartConversation(DWORD instance, HSZ service, HSZ topic,
                            const std::optional<DdePartner>& partner);
    // Answers of the resolver that have come in, and the poll for those still out.
    void CollectAnswers();
    // client: the link to the partner's agent
    void OpenLink(HCONV conversation, const std::optional<DdeEndpoint>& endpoint);
    void OnSocket(winsock::SOCKET socket, WORD event, WORD error);
    // The serving conversation of a link a peer's agent opened.
    void AcceptLinks();
    // Frames to the other end of the conversation.
    void Send(HCONV handle, Conversation& conversation, const DdeFrame& frame);
    // Writes what the socket takes; false when the link broke.
    static bool Flush(winsock::SOCKET socket, Outbox& out);
    void ReadLink(HCONV handle);
    void Receive(HCONV conversation, const std::uint8_t* bytes, std::size_t size);
    // Forgets a conversation; its link closes at once or, drained, once what was written to
    // it has gone.
    void Forget(HCONV handle, bool drain = true);
    void CloseSocket(winsock::SOCKET socket);
    void OnFrame(HCONV handle, Conversation& conversation, const DdeFrame& frame);
    void OnOpen(HCONV handle, Conversation& conversation, const DdeFrame& frame);
    void OnTransaction(HCONV handle, Conversation& conversation, const DdeFrame& frame);
    // Ends a conversation from this side's agent: the peer told, waiting transactions failed,
    // the instance's callback told (XTYP_DISCONNECT), the conversation forgotten.
    void EndConversation(HCONV handle, bool tellPeer, const char* why);
    void FailOutstanding(HCONV handle, Conversation& conversation);
    HDDEDATA Call(DWORD instance, UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                  HDDEDATA data, DWORD data1, DWORD data2);
    void ReleaseInstanceHandles(DWORD instance);

    std::string m_computerName;
    WORD m_port;
    CDdeResolver& m_resolver;
    bool m_started = false; // its part of the sockets library's start-up
    bool m_listening = false;
    winsock::SOCKET m_listener = winsock::INVALID_SOCKET;
    std::map<winsock::SOCKET, HCONV> m_bySocket;
    std::map<winsock::SOCKET, Outbox> m_closing; // links of forgotten conversations
    std::set<HCONV> m_resolving;
    bool m_polling = false;
    std::uint64_t m_identity;
    std::unique_ptr<Window> m_window;
    std::deque<std::function<void()>> m_posted;
    std::map<DWORD, Instance> m_instances;
    std::map<HSZ, StringHandle> m_strings;
    std::map<HDDEDATA, DataHandle> m_data;
    std::map<HCONV, Conversation> m_conversations;
    std::map<std::string, NDDESHAREINFO> m_shares; // by folded name
    std::vector<std::string> m_badFrames;
    DWORD m_nextInstance = 1;
    DWORD m_nextString = 1;
    DWORD m_nextData = 1;
    DWORD m_nextConversation = 1;
    DWORD m_nextTransaction = 1;
    HCONV m_newestServing = 0;
};

// The messages of the agent's own window: its posted work and its sockets' readiness.
inline constexpr UINT WM_DDE_AGENT = 0x0402;
inline constexpr UINT WM_DDE_AGENT_SOCKET = 0x0403;
