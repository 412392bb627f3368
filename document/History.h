// The histories of names typed before (the hosts connected to, the user names registered):
// one profile string each, the entries joined by a separator, newest first, no separator at
// either end, no limit on the number of entries. Free of any window, so that the newest entry
// can be had before one exists.
#pragma once

#include "platform/String.h"

#include <string_view>
#include <vector>

class CProfileStrings;

// The longest history the profile reads back whole (its read buffer, less the NUL).
inline constexpr int kMaxHistoryLength = 4095;

// The entries of a stored history in stored order; empty entries (a hand-edited file) are
// passed over.
std::vector<CString> SplitHistory(std::string_view history, char separator);
CString JoinHistory(const std::vector<CString>& entries, char separator);
// Whether entry can be kept: not empty and free of the separator.
bool IsHistoryEntry(const CString& entry, char separator);
// history with entry first: an equal entry (case-sensitive) moves to the front rather than
// being repeated. FALSE, history unchanged, for an entry that cannot be kept or a history that
// would grow past kMaxHistoryLength.
bool PutFirstInHistory(CString& history, const CString& entry, char separator);
// The first non-empty entry; FALSE, out unchanged, when there is none.
bool NewestInHistory(std::string_view history, char separator, CString& out);

// The same over the profile's string (section, key).
std::vector<CString> LoadHistory(CProfileStrings& profile, const char* section, const char* key,
                                 char separator);
// Writes the history with entry first; answers whether the profile now holds it. A refused
// entry (see PutFirstInHistory) writes nothing and is traced.
bool AddToHistory(CProfileStrings& profile, const CString& entry, const char* section,
                  const char* key, char separator);
bool GetNewestInHistory(CProfileStrings& profile, CString& out, const char* section,
                        const char* key, char separator);

// The profile places of the two histories.
inline constexpr const char* kHostHistorySection = "Internet";
inline constexpr const char* kHostHistoryKey = "Hosts";
inline constexpr const char* kUserHistorySection = "Registration";
inline constexpr const char* kUserHistoryKey = "Users";
inline constexpr char kHistorySeparator = ',';
