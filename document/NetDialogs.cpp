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

CNetDialogs& NetDialogs() {
    static CCancellingNetDialogs cancelling;
    return Installed ? *Installed : cancelling;
}

CNetDialogs* SetNetDialogs(CNetDialogs* dialogs) {
    CNetDialogs* previous = Installed;
    Installed = dialogs;
    return previous;
}
