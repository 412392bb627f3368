#include "document/NetDialogs.h"

#include "platform/MessageBox.h"

#include <string>
#include <string_view>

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

CString AddToHistoryString(const CString& history, const CString& entry, char separator) {
    const std::string_view old = history.View();
    if (old.empty())
        return entry;
    std::string result(entry.View());
    std::size_t start = 0;
    while (start <= old.size()) {
        std::size_t end = old.find(separator, start);
        if (end == std::string_view::npos)
            end = old.size();
        const std::string_view item = old.substr(start, end - start);
        if (item != entry.View()) {
            result += separator;
            result += item;
        }
        start = end + 1;
    }
    return CString(result.c_str());
}

CString NewestInHistoryString(const CString& history, char separator) {
    const int cut = history.Find(separator);
    return cut >= 0 ? history.Left(cut) : history;
}
