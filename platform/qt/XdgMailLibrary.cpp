/*
 * Stands in for a mail DLL by running one mailer process for each path sent. LoadLibrary finds the
 * mailer and records it in two file-wide variables, GetProcAddress then hands out SendDocuments,
 * and each send starts its processes from the recorded path. The result of a send travels
 * separately: the return value does not tell whether a mailer started, and the outcome of each
 * process reaches the owner through Post from a Qt signal, so an event loop has to run.
 */
#include "platform/qt/XdgMailLibrary.h"

#include "platform/Diagnostics.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace {

// Win16 callers take a library handle below 32 as an error code, so this value has to stay above
// that range; a failed load answers 2.
constexpr HINSTANCE kHandle = 0x4d42;
// The mailer found when the library was loaded; the sends of that load use it.
std::filesystem::path Mailer;
// A flag and not a count: after two loads, one FreeLibrary ends both, and a SendDocuments pointer
// the caller still holds then answers MAPI_E_FAILURE.
bool Loaded = false;

void Post(ULONG owner, std::string path, int status) {
    PostMailOutcome(owner, {std::move(path), status});
}

// One mailer process. It deletes itself when it ends; when the program ends first it is left
// running, so that a mail being written is not killed with the program.
void StartMailer(ULONG owner, const std::filesystem::path& mailer, const std::string& path) {
    // Has no parent, because destroying a running QProcess kills its program.
    auto* process = new QProcess;
    process->setProgram(QString::fromStdString(mailer.string()));
    process->setArguments({QStringLiteral("--attach"), QString::fromStdString(path)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Both handlers are connected before start, so no outcome is missed, and both copy the path,
    // because the caller's string is gone by the time they run.
    QObject::connect(process, &QProcess::finished, process,
                     [process, owner, path](int code, QProcess::ExitStatus status) {
                         Post(owner, path, status == QProcess::NormalExit ? code : -1);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, owner, path](QProcess::ProcessError error) {
                         // A crash raises this signal and finished as well. FailedToStart is the
                         // one error that finished does not follow, so leaving the others to the
                         // handler above posts one outcome per process.
                         if (error != QProcess::FailedToStart)
                             return;
                         TRACE("xdg-email could not be started for %s\n", path.c_str());
                         Post(owner, path, -1);
                         process->deleteLater();
                     });
    process->start();
}

ULONG SendDocuments(ULONG uiParam, const char* delimiters, const char* paths, const char*, ULONG) {
    if (!Loaded)
        return MAPI_E_FAILURE;
    for (const std::string& path : SplitMailPaths(paths, delimiters))
        StartMailer(uiParam, Mailer, path);
    return SUCCESS_SUCCESS;
}

// Present for the lookup; the program never calls them.
void Unused() {}

} // namespace

// For "/usr/bin::/opt" the loop tries /usr/bin, skips the empty entry between the colons and ends
// with /opt, where no colon is left.
std::optional<std::filesystem::path> CXdgMailLibrary::FindOnPath(std::string_view program,
                                                                 std::string_view path) {
    while (true) {
        const std::size_t colon = path.find(':');
        const std::string_view directory = path.substr(0, colon);
        if (!directory.empty()) {
            const std::filesystem::path candidate =
                std::filesystem::path(std::string(directory)) / std::string(program);
            std::error_code error;
            // Directories also pass the X_OK test, hence the regular-file check. The error_code
            // form makes an unreadable entry a plain miss instead of an exception.
            if (std::filesystem::is_regular_file(candidate, error) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        path.remove_prefix(colon + 1);
    }
}

// A failed load returns before either variable is written, so an earlier successful load stays in
// force.
HINSTANCE CXdgMailLibrary::LoadLibrary(const char* name) {
    if (!name || ::strcasecmp(name, "MAPI.DLL") != 0)
        return 2; // file not found
    const char* path = std::getenv("PATH");
    const auto mailer = FindOnPath("xdg-email", path ? path : "");
    if (!mailer)
        return 2;
    Mailer = *mailer;
    Loaded = true;
    return kHandle;
}

// The pointer loses its type here; the caller has to cast it back to the exact signature of
// SendDocuments.
FARPROC CXdgMailLibrary::GetProcAddress(HINSTANCE library, const char* name) {
    if (library != kHandle || !Loaded || !name)
        return nullptr;
    if (std::strcmp(name, "MAPISendDocuments") == 0)
        return reinterpret_cast<FARPROC>(&SendDocuments);
    for (const char* other : {"MAPILogon", "MAPILogoff", "MAPISendMail"})
        if (std::strcmp(name, other) == 0)
            return &Unused;
    return nullptr;
}

void CXdgMailLibrary::FreeLibrary(HINSTANCE library) {
    if (library == kHandle)
        Loaded = false;
}
