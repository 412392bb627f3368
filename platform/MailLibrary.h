// The mail library the program binds at run time by name, as it binds Simple MAPI: load a
// library, look up its entry points, free it. Only MAPISendDocuments does anything: it hands
// each path of its delimited list to the desktop's mailer. The send runs on after the call
// returns; its end is posted to the owner window as WM_MAIL_SENT, whose lParam names the
// outcome (TakeMailOutcome). The shell installs the desktop's library; until then no library
// loads.
#pragma once

#include "platform/Messages.h"
#include "platform/WinTypes.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

using ULONG = DWORD;
using HINSTANCE = UINT;
using FARPROC = void (*)();

// The answer of a LoadLibrary that failed is below this.
inline constexpr HINSTANCE HINSTANCE_ERROR = 32;

// MAPISendDocuments(UI parameter, delimiters, full paths, file names, reserved): the paths
// separated by any of the delimiters; names may be null. 0 when every send was started.
using LPMAPISENDDOCUMENTS = ULONG (*)(ULONG uiParam, const char* delimiters, const char* paths,
                                      const char* names, ULONG reserved);
inline constexpr ULONG SUCCESS_SUCCESS = 0;
inline constexpr ULONG MAPI_E_FAILURE = 2;

// Posted to the owner window when a send has ended; lParam names its outcome.
inline constexpr UINT WM_MAIL_SENT = WM_USER + 52;

// How a send ended: the mailer's exit status (0 handed over), or -1 when it could not be run.
struct MailSendOutcome {
    std::string path;
    int status = 0;
};
// Keeps an outcome and answers the lParam that names it.
LPARAM StoreMailOutcome(MailSendOutcome outcome);
// The outcome lParam names, once; nothing for an unknown or taken one.
std::optional<MailSendOutcome> TakeMailOutcome(LPARAM lParam);

// Posts WM_MAIL_SENT with the outcome to the owner window (a handle value); an outcome that no
// window can take is not kept.
void PostMailOutcome(ULONG owner, MailSendOutcome outcome);

// The paths of a delimited list, in order, empty ones left out.
std::vector<std::string> SplitMailPaths(const char* paths, const char* delimiters);

class CMailLibrary {
public:
    virtual ~CMailLibrary() = default;
    // The library's handle; below HINSTANCE_ERROR when it cannot be loaded.
    virtual HINSTANCE LoadLibrary(const char* name) = 0;
    // The entry point of that name; null when the library has none.
    virtual FARPROC GetProcAddress(HINSTANCE library, const char* name) = 0;
    virtual void FreeLibrary(HINSTANCE library) = 0;
};

// The installed library; one that never loads until another is installed.
CMailLibrary& MailLibrary();
// Installs a library and answers the one it replaces; null restores the default.
CMailLibrary* SetMailLibrary(CMailLibrary* library);

// Test double, installed while it lives: a library that is missing, lacks named entries, or
// records its sends and posts their outcome with the status it is given.
class CRecordingMailLibrary final : public CMailLibrary {
public:
    struct Send {
        ULONG uiParam;
        std::string delimiters;
        std::vector<std::string> paths;
        bool namesGiven;
    };

    CRecordingMailLibrary();
    ~CRecordingMailLibrary() override;
    CRecordingMailLibrary(const CRecordingMailLibrary&) = delete;
    CRecordingMailLibrary& operator=(const CRecordingMailLibrary&) = delete;

    HINSTANCE LoadLibrary(const char* name) override;
    FARPROC GetProcAddress(HINSTANCE library, const char* name) override;
    void FreeLibrary(HINSTANCE library) override;

    bool missing = false;                 // LoadLibrary fails
    std::set<std::string> missingEntries; // entry names the library lacks
    int sendStatus = 0;                   // the status each send's outcome carries

    const std::vector<Send>& Sends() const { return m_sends; }
    int LoadCount() const { return m_loads; }
    int FreeCount() const { return m_frees; }
    bool IsLoaded() const { return m_loaded; }
    // Entry points other than MAPISendDocuments that were called.
    int OtherCalls() const { return m_otherCalls; }

private:
    static ULONG SendDocuments(ULONG uiParam, const char* delimiters, const char* paths,
                               const char* names, ULONG reserved);
    static void Other();

    CMailLibrary* m_previous;
    std::vector<Send> m_sends;
    int m_loads = 0;
    int m_frees = 0;
    bool m_loaded = false;
    int m_otherCalls = 0;
};
