// The DDE management library and the network-DDE share calls, as the network-DDE transport
// calls them, under their names. Nothing of DDE exists here: CDdeAgent (DdeAgent.h) is the
// station's implementation, which carries conversations to other computers itself.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>

using HCONV = DWORD;
using HSZ = DWORD;
using HDDEDATA = DWORD;

// The callback's eight arguments: type, format, conversation, two string handles, data,
// two 32-bit values.
using PFNCALLBACK = std::function<HDDEDATA(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD)>;

// DdeInitialize flags.
inline constexpr DWORD CBF_FAIL_SELFCONNECTIONS = 0x00001000;
inline constexpr DWORD APPCMD_FILTERINITS = 0x00000020;
inline constexpr DWORD DdeTransportFlags = CBF_FAIL_SELFCONNECTIONS | APPCMD_FILTERINITS;

// Transaction types.
inline constexpr UINT XTYP_ERROR = 0x8002;
inline constexpr UINT XTYP_ADVDATA = 0x4010;
inline constexpr UINT XTYP_ADVREQ = 0x2022;
inline constexpr UINT XTYP_ADVSTART = 0x1030;
inline constexpr UINT XTYP_ADVSTOP = 0x8040;
inline constexpr UINT XTYP_EXECUTE = 0x4050;
inline constexpr UINT XTYP_CONNECT = 0x1062;
inline constexpr UINT XTYP_CONNECT_CONFIRM = 0x8072;
inline constexpr UINT XTYP_XACT_COMPLETE = 0x8080;
inline constexpr UINT XTYP_POKE = 0x4090;
inline constexpr UINT XTYP_REGISTER = 0x80A2;
inline constexpr UINT XTYP_REQUEST = 0x20B0;
inline constexpr UINT XTYP_DISCONNECT = 0x80C2;
inline constexpr UINT XTYP_UNREGISTER = 0x80D2;
inline constexpr UINT XTYP_WILDCONNECT = 0x20E2;
inline constexpr UINT XTYP_MONITOR = 0x80F2;

inline constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;
inline constexpr int CP_WINANSI = 1004;
inline constexpr HDDEDATA DDE_FACK = 0x8000;
inline constexpr UINT DNS_REGISTER = 1;
inline constexpr UINT DNS_UNREGISTER = 2;

// Errors of DdeGetLastError and DdeInitialize.
inline constexpr UINT DMLERR_NO_ERROR = 0;
inline constexpr UINT DMLERR_DLL_USAGE = 0x4004;
inline constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;
inline constexpr UINT DMLERR_NOTPROCESSED = 0x4009;
inline constexpr UINT DMLERR_SERVER_DIED = 0x400E;

// Conversation status bits and states of DdeQueryConvInfo.
inline constexpr UINT ST_CONNECTED = 0x0001;
inline constexpr UINT ST_CLIENT = 0x0010;
inline constexpr UINT ST_TERMINATED = 0x0020;
inline constexpr UINT XST_NULL = 0;
inline constexpr UINT XST_INCOMPLETE = 1;
inline constexpr UINT XST_CONNECTED = 2;

// The partner of a conversation: the agent at its other end.
struct DdePartner {
    std::uint64_t identity = 0;
    std::string address; // where its connection came from or went to
    WORD port = 0;       // its agent port
};

struct CONVINFO {
    UINT wStatus = 0;
    UINT wConvst = XST_NULL;
    UINT wLastError = DMLERR_NO_ERROR;
    DdePartner partner;
};

// The network-DDE library's errors (0 is success).
inline constexpr UINT NDDE_NO_ERROR = 0;
inline constexpr UINT NDDE_ACCESS_DENIED = 1;
inline constexpr UINT NDDE_INVALID_LEVEL = 5;
inline constexpr UINT NDDE_INVALID_SHARENAME = 9;
inline constexpr UINT NDDE_SHARE_NOT_EXIST = 13;
inline constexpr UINT NDDE_BUF_TOO_SMALL = 11;
inline constexpr UINT NDDE_CALL_NOT_SUPPORTED = 2;
inline constexpr UINT NDDE_NOT_LOADED = 100; // ours: the library is not there

// Share permissions.
inline constexpr DWORD NDDEACCESS_REQUEST = 0x01;
inline constexpr DWORD NDDEACCESS_ADVISE = 0x02;
inline constexpr DWORD NDDEACCESS_POKE = 0x04;
inline constexpr DWORD NDDEACCESS_EXECUTE = 0x08;
inline constexpr DWORD NDDEACCESS_START_APP = 0x10;

// A level-2 share: the library's fields in their order, with owned texts.
struct NDDESHAREINFO {
    std::string szShareName;
    std::string lpszTargetApp;
    std::string lpszTargetTopic;
    std::string lpbPassword1;
    DWORD cbPassword1 = 0;
    DWORD dwPermissions1 = 0;
    std::string lpbPassword2;
    DWORD cbPassword2 = 0;
    DWORD dwPermissions2 = 0;
    std::string lpszItem;
    DWORD cAddItems = 0;
    const void* lpNDdeShareItemInfo = nullptr;
};

// The node-name buffer: 15 characters and the NUL.
inline constexpr DWORD NDdeNodeNameSize = 16;

class CDdeml {
public:
    virtual ~CDdeml() = default;

    virtual UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD flags,
                               DWORD reserved) = 0;
    virtual BOOL DdeUninitialize(DWORD instance) = 0;
    virtual HSZ DdeCreateStringHandle(DWORD instance, const char* text, int codePage) = 0;
    virtual BOOL DdeFreeStringHandle(DWORD instance, HSZ handle) = 0;
    virtual HDDEDATA DdeNameService(DWORD instance, HSZ service, HSZ reserved, UINT command) = 0;
    virtual HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const void* context) = 0;
    // Ours: a conversation to a known partner agent (its address and agent port), with the
    // service and topic as DdeConnect's.
    virtual HCONV DdeConnectToPartner(DWORD instance, HSZ service, HSZ topic,
                                      const DdePartner& partner) = 0;
    virtual BOOL DdeDisconnect(HCONV conversation) = 0;
    virtual HDDEDATA DdeClientTransaction(const BYTE* data, DWORD length, HCONV conversation,
                                          HSZ item, UINT format, UINT type, DWORD timeout,
                                          DWORD* transaction) = 0;
    virtual HDDEDATA DdeCreateDataHandle(DWORD instance, const BYTE* source, DWORD size,
                                         DWORD offset, HSZ item, UINT format, UINT command) = 0;
    virtual BYTE* DdeAccessData(HDDEDATA data, DWORD* size) = 0;
    virtual BOOL DdeUnaccessData(HDDEDATA data) = 0;
    virtual UINT DdeGetLastError(DWORD instance) = 0;
    virtual UINT DdeQueryConvInfo(HCONV conversation, DWORD transaction, CONVINFO* info) = 0;

    virtual UINT NDdeShareAdd(const char* server, UINT level, const NDDESHAREINFO* share,
                              DWORD size) = 0;
    virtual UINT NDdeShareDel(const char* server, const char* share, UINT reserved) = 0;
    virtual UINT NDdeShareGetInfo(const char* server, const char* share, UINT level,
                                  NDDESHAREINFO* out, DWORD size) = 0;
    virtual UINT NDdeGetNodeName(char* buffer, DWORD size) = 0;
};

// The callback made callable: here the callback itself.
inline PFNCALLBACK MakeProcInstance(PFNCALLBACK callback, DWORD /*instance*/) {
    return callback;
}
inline void FreeProcInstance(PFNCALLBACK&) {}
