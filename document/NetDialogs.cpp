/*
 * Keeps one process-wide pointer to the installed dialogs and falls back to a set that cancels, so
 * callers of NetDialogs need no null test.
 */
#include "document/NetDialogs.h"

#include "platform/MessageBox.h"

namespace {

class CCancellingNetDialogs final : public CNetDialogs {
public:
    int RunInternetDialog(CString&) override { return IDCANCEL; }
    void AddHostToHistory(const CString&) override {}
    int RunUserDialog(CString&) override { return IDCANCEL; }
    void AddUserToHistory(const CString&) override {}
    BOOL GetNewestUser(CString&) override { return FALSE; }
    int RunRemoteDocuments(const std::vector<CString>&, CString&) override { return IDCANCEL; }
};

CNetDialogs* Installed = nullptr;

} // namespace

const char* RefusedUserNameReason(const CString& name) {
    if (name.IsEmpty())
        return "Please enter a user name.";
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be negative, fall
    // below 0x20 and be refused.
    for (const char c : name.View())
        if (c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "A user name cannot hold a comma or a control character.";
    return nullptr;
}

CNetDialogs& NetDialogs() {
    static CCancellingNetDialogs cancelling;
    return Installed ? *Installed : cancelling;
}

CNetDialogs* SetNetDialogs(CNetDialogs* dialogs) {
    // Null here means the default was in use; passing it back later restores that default.
    CNetDialogs* previous = Installed;
    Installed = dialogs;
    return previous;
}
