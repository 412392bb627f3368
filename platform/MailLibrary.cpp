/*
 * Routes mail calls to the installed library and carries the end of each send back to the window
 * that asked. An outcome does not fit in a message parameter, so it waits in a map under a number,
 * the number travels in lParam, and the receiver takes the outcome out by it. The recording double
 * uses the same route without running a mailer. The map and the pointers are shared without a
 * lock, so calls must not overlap on different threads.
 */
#include "platform/MailLibrary.h"

#include "platform/MessageWindow.h"

#include <cstring>
#include <map>

namespace {

class CNoMailLibrary final : public CMailLibrary {
public:
    // 0 is below HINSTANCE_ERROR, so callers see a failed load.
    HINSTANCE LoadLibrary(const char*) override { return 0; }
    FARPROC GetProcAddress(HINSTANCE, const char*) override { return nullptr; }
    void FreeLibrary(HINSTANCE) override {}
};

CMailLibrary* Installed = nullptr;
// The double's entry points are called through plain function pointers, with no object, so they
// find the living double here.
CRecordingMailLibrary* Recording = nullptr;

std::map<LPARAM, MailSendOutcome>& Outcomes() {
    static std::map<LPARAM, MailSendOutcome> outcomes;
    return outcomes;
}

constexpr HINSTANCE kRecordingHandle = 0x4d41;

} // namespace

LPARAM StoreMailOutcome(MailSendOutcome outcome) {
    static LPARAM next = 0;
    // Numbers start at 1; 0 never names an outcome.
    if (++next == 0)
        ++next;
    Outcomes()[next] = std::move(outcome);
    return next;
}

std::optional<MailSendOutcome> TakeMailOutcome(LPARAM lParam) {
    const auto found = Outcomes().find(lParam);
    if (found == Outcomes().end())
        return std::nullopt;
    MailSendOutcome outcome = std::move(found->second);
    Outcomes().erase(found);
    return outcome;
}

void PostMailOutcome(ULONG owner, MailSendOutcome outcome) {
    const LPARAM id = StoreMailOutcome(std::move(outcome));
    // When the post fails no receiver will ask for the outcome, so it is taken out and dropped
    // here instead of staying in the map.
    if (!PostMessage(HWND::FromValue(owner), WM_MAIL_SENT, 0, id))
        TakeMailOutcome(id);
}

std::vector<std::string> SplitMailPaths(const char* paths, const char* delimiters) {
    std::vector<std::string> split;
    if (!paths)
        return split;
    const std::string_view separators = delimiters ? delimiters : "";
    std::string current;
    for (const char* p = paths; *p; ++p) {
        if (separators.find(*p) != std::string_view::npos) {
            if (!current.empty())
                split.push_back(std::move(current));
            // A moved-from string has no specified content, so it is emptied before the next path
            // is gathered.
            current.clear();
        } else {
            current.push_back(*p);
        }
    }
    if (!current.empty())
        split.push_back(std::move(current));
    return split;
}

CMailLibrary& MailLibrary() {
    static CNoMailLibrary none;
    return Installed ? *Installed : none;
}

CMailLibrary* SetMailLibrary(CMailLibrary* library) {
    CMailLibrary* previous = Installed;
    Installed = library;
    return previous;
}

// --- The double ---------------------------------------------------------------------------------

CRecordingMailLibrary::CRecordingMailLibrary() : m_previous(SetMailLibrary(this)) {
    Recording = this;
}

CRecordingMailLibrary::~CRecordingMailLibrary() {
    Recording = nullptr;
    SetMailLibrary(m_previous);
}

HINSTANCE CRecordingMailLibrary::LoadLibrary(const char* name) {
    ++m_loads;
    if (missing || !name || std::strcmp(name, "MAPI.DLL") != 0)
        return 2; // file not found
    m_loaded = true;
    return kRecordingHandle;
}

FARPROC CRecordingMailLibrary::GetProcAddress(HINSTANCE library, const char* name) {
    if (library != kRecordingHandle || !m_loaded || !name || missingEntries.count(name))
        return nullptr;
    // The cast only carries the pointer through FARPROC; the caller must cast it back to
    // LPMAPISENDDOCUMENTS before calling.
    if (std::strcmp(name, "MAPISendDocuments") == 0)
        return reinterpret_cast<FARPROC>(&CRecordingMailLibrary::SendDocuments);
    for (const char* other : {"MAPILogon", "MAPILogoff", "MAPISendMail"})
        if (std::strcmp(name, other) == 0)
            return &CRecordingMailLibrary::Other;
    return nullptr;
}

void CRecordingMailLibrary::FreeLibrary(HINSTANCE library) {
    // Loads are not nested: after two loads the first free unloads and counts, and a second one
    // changes nothing.
    if (library == kRecordingHandle && m_loaded) {
        m_loaded = false;
        ++m_frees;
    }
}

ULONG CRecordingMailLibrary::SendDocuments(ULONG uiParam, const char* delimiters, const char* paths,
                                           const char* names, ULONG) {
    if (!Recording)
        return MAPI_E_FAILURE;
    Send send{uiParam, delimiters ? delimiters : "", SplitMailPaths(paths, delimiters),
              names != nullptr};
    // Each path gets its own outcome, while the call is recorded once: "a;b" split at ";" gives
    // two posts and one Send.
    for (const std::string& path : send.paths)
        PostMailOutcome(uiParam, {path, Recording->sendStatus});
    Recording->m_sends.push_back(std::move(send));
    return SUCCESS_SUCCESS;
}

void CRecordingMailLibrary::Other() {
    if (Recording)
        ++Recording->m_otherCalls;
}
