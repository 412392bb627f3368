/*
 * Numbers each message by its place in a list that only grows, so a number once given stays the
 * same: the first name gets 0xC000, the second 0xC001.
 */
#include "platform/FindReplace.h"

#include <vector>

UINT RegisterWindowMessage(const char* name) {
    static std::vector<CString> names;
    if (!name || !*name)
        return 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].CompareNoCase(name) == 0)
            return static_cast<UINT>(0xC000 + i);
    // 0x4000 names use up 0xC000 to 0xFFFF.
    if (names.size() >= 0x4000)
        return 0;
    names.emplace_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

UINT FindReplaceMessage() {
    static const UINT message = RegisterWindowMessage("commdlg_FindReplace");
    return message;
}
