// Joining and admission: the connection handshake (packets 2 to 7), the owner's admission of a
// station that a copy invites (8 and 10) and the user name (11). The handlers are the talk
// handlers' (TalkHandlers.h); what they share is here.
#pragma once

#include "platform/String.h"
#include "platform/WinTypes.h"

#include <span>
#include <string_view>
#include <vector>

class CNetAppServices;

// The connection ids that the owner hands out to the stations it admits.
inline constexpr BYTE FirstJoinCnid = 2;
inline constexpr BYTE LastJoinCnid = 21;
inline constexpr bool IsJoinCnid(BYTE cnid) {
    return cnid >= FirstJoinCnid && cnid <= LastJoinCnid;
}
// What AddNode answers at a copy: the request went to the owner.
inline constexpr BYTE JoinPending = 0xFF;

// A name that a peer sent (a station, user or document name): at most 255 bytes and no control
// characters. A station name is also not empty and holds no backslash.
bool IsPeerName(std::string_view name);
bool IsPeerStationName(std::string_view name);

// Writes the names one after the other, each followed by a NUL; answers the number of names.
int PackNameList(std::vector<BYTE>& buffer, const std::vector<CString>& names);
// Reads count NUL-terminated names from buffer into names; answers how many were whole
// (fewer than count when the buffer ends first).
int UnpackNameList(std::span<const BYTE> buffer, int count, std::vector<CString>& names);

// When the application has no user name yet, it takes the newest entry of the user history,
// or "Unknown" when the history is empty.
void InitNetUserName(CNetAppServices& app);
