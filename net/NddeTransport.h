// The network-DDE transport of one station: its DDE instance and callback, the share that
// leads other computers to its service, the string handles of every conversation, the send
// slot, and the talks of conversations that peers opened and the peer protocol has not
// registered yet.
#pragma once

#include "platform/Ddeml.h"
#include "platform/ObList.h"
#include "platform/WinTypes.h"

#include <memory>

class CNetStation;
class CTalkNDDE;

// The service, topic and share of the transport; the packets' clipboard format.
inline constexpr const char* NddeServiceName = "TANDRIL";
inline constexpr const char* NddeTopicName = "TANDRIL$";
inline constexpr const char* NddeShareName = "TANDRIL$";
inline constexpr const char* NddeFormatName = "TANDRIL";
inline constexpr DWORD NddeSharePermissions = 0x1F;

class CNddeTransport {
public:
    explicit CNddeTransport(CNetStation& station) : m_station(station) {}
    // Deletes the talks of conversations no list took.
    ~CNddeTransport();
    CNddeTransport(const CNddeTransport&) = delete;
    CNddeTransport& operator=(const CNddeTransport&) = delete;

    // Tests: the library of this station (else the loaded network-DDE library).
    void SetLibrary(CDdeml* library) { m_library = library; }
    // The library in use: null while none is loaded.
    CDdeml* Library() const;

    // Publishes the share, sets up the DDE instance and registers the service; the node name
    // becomes the station name. Answers 1 also when a step failed (instance id 0 then).
    BOOL Startup();
    // Unregisters the service, releases the string handles held, once each, and the instance.
    void Shutdown();

    // The DDE callback of the instance.
    HDDEDATA Callback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                      DWORD data1, DWORD data2);
    // FALSE when the library reports an error, or the conversation is terminated or its
    // transaction incomplete.
    BOOL CheckDdeTransaction(HCONV conversation, DWORD transaction);

    DWORD GetInstance() const { return m_instance; }
    UINT GetFormat() const { return m_format; }
    HSZ GetServiceHandle() const { return m_service; }
    HSZ GetTopicHandle() const { return m_topic; }
    HSZ GetNodeServiceHandle() const { return m_nodeService; }
    // Replaces string handle 3, releasing the one it held.
    void SetNodeServiceHandle(HSZ handle);
    HDDEDATA GetSendSlot() const { return m_sendSlot; }
    void SetSendSlot(HDDEDATA data) { m_sendSlot = data; }
    const NDDESHAREINFO* GetShare() const { return m_share.get(); }
    const CObList& GetIncomingTalks() const { return m_incoming; }

private:
    friend class CTalkNDDE;

    BOOL Fail();
    HDDEDATA OnPoke(HCONV conversation, HDDEDATA data);
    // The talk of a conversation no list took yet; null when none.
    CTalkNDDE* FindIncoming(HCONV conversation) const;
    void Forget(CTalkNDDE* talk);
    // A conversation ended: its talk on no list yet goes with it.
    bool DropIncoming(HCONV conversation);

    CNetStation& m_station;
    CDdeml* m_library = nullptr;
    DWORD m_instance = 0;
    PFNCALLBACK m_callback;
    UINT m_format = 0;
    HSZ m_service = 0;     // 1: the service and every item
    HSZ m_topic = 0;       // 2: every conversation's topic
    HSZ m_nodeService = 0; // 3: the service of the newest conversation opened
    std::unique_ptr<NDDESHAREINFO> m_share;
    HDDEDATA m_sendSlot = 0;
    bool m_inCallback = false;
    CObList m_incoming{10};
};

// TRACE "NDDE Handle : %d " and the text.
void TraceNddeHandle(DWORD handle, const char* text);
