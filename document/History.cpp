/*
 * Keeps a newest-first list in a single string, with the string work apart from the profile work.
 * Adding an entry splits the stored string, leaves out the equal entry, joins the rest behind the
 * new one and checks the length. The profile functions read the string afresh on each call and
 * hold nothing in between.
 */
#include "document/History.h"

#include "platform/Diagnostics.h"
#include "platform/ProfileStrings.h"

#include <string>

std::vector<CString> SplitHistory(std::string_view history, char separator) {
    std::vector<CString> entries;
    std::size_t start = 0;
    while (start <= history.size()) {
        std::size_t end = history.find(separator, start);
        if (end == std::string_view::npos)
            end = history.size();
        // Equal positions mean an empty piece: ",a,,b" gives just a and b.
        if (end > start)
            entries.emplace_back(history.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

CString JoinHistory(const std::vector<CString>& entries, char separator) {
    std::string joined;
    for (const CString& entry : entries) {
        if (!joined.empty())
            joined += separator;
        joined += entry.View();
    }
    return CString(joined);
}

bool IsHistoryEntry(const CString& entry, char separator) {
    return !entry.IsEmpty() && entry.Find(separator) < 0;
}

bool PutFirstInHistory(CString& history, const CString& entry, char separator) {
    if (!IsHistoryEntry(entry, separator))
        return false;
    // With a,b,c stored, adding b gives b,a,c.
    std::vector<CString> entries{entry};
    for (CString& old : SplitHistory(history.View(), separator))
        if (old != entry)
            entries.push_back(std::move(old));
    CString joined = JoinHistory(entries, separator);
    // Exactly kMaxHistoryLength characters still fit. A longer result is refused whole: no old
    // entry is dropped to make room.
    if (joined.GetLength() > kMaxHistoryLength)
        return false;
    history = std::move(joined);
    return true;
}

bool NewestInHistory(std::string_view history, char separator, CString& out) {
    const std::vector<CString> entries = SplitHistory(history, separator);
    if (entries.empty())
        return false;
    out = entries.front();
    return true;
}

namespace {

CString ReadHistory(CProfileStrings& profile, const char* section, const char* key) {
    return profile.GetProfileString(section, key, CString());
}

} // namespace

std::vector<CString> LoadHistory(CProfileStrings& profile, const char* section, const char* key,
                                 char separator) {
    // The temporary string lives to the end of the full expression, so its view stays valid while
    // SplitHistory runs.
    return SplitHistory(ReadHistory(profile, section, key).View(), separator);
}

bool AddToHistory(CProfileStrings& profile, const CString& entry, const char* section,
                  const char* key, char separator) {
    CString history = ReadHistory(profile, section, key);
    if (!PutFirstInHistory(history, entry, separator)) {
        TRACE("History [%s] %s : entry refused (empty, with '%c' or too long)\n", section, key,
              separator);
        return false;
    }
    profile.WriteProfileString(section, key, history);
    // Success is judged by reading the string back, so a write that failed or was altered on the
    // way gives FALSE.
    return ReadHistory(profile, section, key) == history;
}

bool GetNewestInHistory(CProfileStrings& profile, CString& out, const char* section,
                        const char* key, char separator) {
    return NewestInHistory(ReadHistory(profile, section, key).View(), separator, out);
}
