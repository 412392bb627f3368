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
// The links between agents are in-process: CDdeNetwork holds the agents of one test or
// program by address and port and names computers (its resolver).
#pragma once

#include "platform/DdeFrame.h"
#include "platform/Ddeml.h"
#include "platform/MessageWindow.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CDdeAgent;

// The agents that can reach each other, and the names of their computers.
class CDdeNetwork {
public:
    struct Endpoint {
        std::string address;
        WORD port = 0;
    };

    // A computer name (compared without case) and where its agent listens.
    void AddName(const std::string& name, const Endpoint& endpoint);
    std::optional<Endpoint> Resolve(const std::string& name) const;
    CDdeAgent* Find(const std::string& address, WORD port) const;

private:
    friend class CDdeAgent;
    // False when the port is taken already.
    bool Listen(CDdeAgent& agent, const std::string& address, WORD port);
    void Stop(CDdeAgent& agent);

    std::map<std::string, Endpoint> m_names;
    std::map<std::pair<std::string, WORD>, CDdeAgent*> m_listening;
};

class CDdeAgent : public CDdeml {
public:
    // Starts listening on the network at address and port; IsListening() tells whether it
    // could. computerName is what NDdeGetNodeName answers.
    CDdeAgent(CDdeNetwork& network, std::string computerName, std::string address, WORD port);
    ~CDdeAgent() override;
    CDdeAgent(const CDdeAgent&) = delete;
    CDdeAgent& operator=(const CDdeAgent&) = delete;

    bool IsListening() const { return m_listening; }
    std::uint64_t Identity() const { return m_identity; }
    const std::string& Address() const { return m_address; }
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
    // Tests: bytes that arrive on the serving end of the conversation, as from the network.
    void InjectBytes(HCONV conversation, const std::vector<std::uint8_t>& bytes);
    // Tests: the serving conversation of the newest link (0 when none).
    HCONV NewestServingConversation() const;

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
    struct DataHandle {
        std::vector<BYTE> bytes;
        UINT format = 0;
        int accessed = 0;
    };
    enum class LinkState { resolving, opening, up, ended };
    struct Conversation {
        DWORD instance = 0;
        bool client = true;
        LinkState state = LinkState::resolving;
        DdePartner partner;
        std::string service; // client: what was asked; serving: the share's target service
        std::string topic;
        DWORD permissions = 0;     // serving: what the share permits
        CDdeAgent* peer = nullptr; // the other end's agent while the link stands
        HCONV peerConversation = 0;
        DdeFrameReader reader;
        // client: transactions started, not yet acknowledged, and those waiting for the link
        std::map<DWORD, UINT> outstanding; // id -> type
        std::vector<std::vector<std::uint8_t>> waiting;
        DWORD lastIncoming = 0; // serving: the newest transaction id received
    };

    class Window final : public CMessageWindow {
    public:
        explicit Window(CDdeAgent& agent) : m_agent(agent) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CDdeAgent& m_agent;
    };

    // Runs work later, from the message loop.
    void Post(std::function<void()> work);
    void RunPosted();
    Instance* FindInstance(DWORD instance);
    Conversation* FindConversation(HCONV conversation);
    const std::string* Text(HSZ handle) const;
    void SetError(DWORD instance, UINT error);
    HCONV StartConversation(DWORD instance, HSZ service, HSZ topic,
                            const std::optional<DdePartner>& partner);
    // client: the link to the partner's agent
    void OpenLink(HCONV conversation, const std::optional<CDdeNetwork::Endpoint>& endpoint);
    // Frames to the other end of the conversation, which reads them from its loop.
    void Send(Conversation& conversation, const DdeFrame& frame);
    void Receive(HCONV conversation, std::vector<std::uint8_t> bytes);
    // The link of a serving conversation opened by a peer's agent; answers its handle.
    HCONV AcceptLink(CDdeAgent& peer, HCONV peerConversation, const std::string& address);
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

    CDdeNetwork& m_network;
    std::string m_computerName;
    std::string m_address;
    WORD m_port;
    bool m_listening = false;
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

// The message of the agent's own window.
inline constexpr UINT WM_DDE_AGENT = 0x0402;
