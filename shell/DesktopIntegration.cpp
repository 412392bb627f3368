/*
 * Makes the desktop open this program's documents, by file association and by drag and drop.
 * Registration builds a MIME package and a desktop entry under the data directory, writes those
 * that are missing and runs the matching database tool for a newly made file. Dropped files take a
 * separate path: an event filter on the main window hands them to the application.
 * DesktopDataDirectory supplies the directory that registration can be given.
 */
#include "shell/DesktopIntegration.h"

#include "platform/Diagnostics.h"
#include "platform/Resources.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

// Written to both the MIME package and the desktop entry; the two must agree, or the type has no
// program to open it.
constexpr std::string_view kMimeType = "application/x-tandrel-document";

// String resource 3: the type's name and its extension, one a line.
std::pair<std::string, std::string> DocumentType() {
    std::string text;
    if (const auto bytes = FindResourceBytes(6, 3))
        text.assign(bytes->begin(), bytes->end());
    const auto newline = text.find('\n');
    std::string name = text.substr(0, newline);
    // Text without a line break is taken as the name alone, and the extension becomes .qvx.
    // Trailing line ends are cut from the extension because it goes into the glob pattern.
    std::string extension = newline == std::string::npos ? ".qvx" : text.substr(newline + 1);
    while (!extension.empty() && (extension.back() == '\n' || extension.back() == '\r'))
        extension.pop_back();
    if (name.empty())
        name = "Tandrel document";
    return {name, extension.empty() ? ".qvx" : extension};
}

// Writes text to path unless the file exists; false, traced, when it cannot be written.
bool WriteWhenMissing(const std::filesystem::path& path, const std::string& text) {
    // The error_code overloads do not throw. A directory that could not be made shows up below as
    // a failed write.
    std::error_code error;
    if (std::filesystem::exists(path, error))
        return true;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing before the test flushes the buffer, so a full disk is noticed too.
    out.close();
    if (!out) {
        TRACE("Desktop: %s not written\n", path.string().c_str());
        return false;
    }
    return true;
}

// Waits for the tool to end. A tool that is not installed is skipped, and a failure is only
// traced, so neither changes the result of the registration.
void RunTool(const char* tool, const std::filesystem::path& directory) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        return;
    const int status = QProcess::execute(
        program, {QString::fromLocal8Bit(directory.string().c_str())}); // no shell
    if (status != 0)
        TRACE("Desktop: %s answered %d\n", tool, status);
}

// Desktop-entry strings escape backslashes; Exec arguments are quoted.
std::string QuotedExec(const std::string& path) {
    std::string quoted = "\"";
    for (const char ch : path) {
        // Two levels of escaping apply: a$b is written as a\\$b, which the entry's string rule
        // reduces to a\$b and the quoting rule to a$b.
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\')
            quoted += "\\\\";
        quoted += ch;
    }
    return quoted + "\"";
}

// Returning true ends the handling of a drag or drop here, before the window sees it; other events
// pass through.
class DropFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // A drag without URLs is consumed but not accepted.
            if (drag->mimeData()->hasUrls())
                drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // Several files may come in one drop and are opened in turn; URLs that are not local
            // files are skipped.
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    if (CVornApp* app = CVornApp::GetApp())
                        app->OpenDocumentFile(url.toLocalFile().toLocal8Bit().constData());
            drop->acceptProposedAction();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Follows the XDG rule that a relative path is ignored. With neither variable absolute the answer
// is empty, which RegisterDesktopFileTypes turns into false.
std::string DesktopDataDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

bool RegisterDesktopFileTypes(const std::string& dataDirectory) {
    if (dataDirectory.empty())
        return false;
    const std::filesystem::path root(dataDirectory);
    const auto [name, extension] = DocumentType();
    const std::string mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        std::string(kMimeType) +
        "\">\n"
        "    <comment>" +
        name +
        "</comment>\n"
        "    <glob pattern=\"*" +
        extension +
        "\" case-sensitive=\"false\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    const std::string program = QCoreApplication::applicationFilePath().toLocal8Bit().toStdString();
    const std::string desktop = "[Desktop Entry]\nType=Application\nName=Tandrel\n"
                                "Exec=" +
                                QuotedExec(program) +
                                " %f\n"
                                "MimeType=" +
                                std::string(kMimeType) +
                                ";\n"
                                "Terminal=false\nNoDisplay=true\n";
    const auto mimePath = root / "mime" / "packages" / "tandrel.xml";
    const auto desktopPath = root / "applications" / "tandrel.desktop";
    // Looked up before writing, because WriteWhenMissing answers true for an old file as well as a
    // new one. On a later start both files exist and no tool runs.
    const bool mimeThere = std::filesystem::exists(mimePath);
    const bool desktopThere = std::filesystem::exists(desktopPath);
    // If the MIME package cannot be written, the desktop entry is not tried.
    const bool written = WriteWhenMissing(mimePath, mime) && WriteWhenMissing(desktopPath, desktop);
    if (written && !mimeThere)
        RunTool("update-mime-database", root / "mime");
    if (written && !desktopThere)
        RunTool("update-desktop-database", root / "applications");
    return written;
}

void AcceptDroppedFiles(CMainFrame& frame) {
    QMainWindow* window = frame.GetMainWindow();
    if (!window)
        return;
    // Without this the window gets no drag events for the filter to see. The window is the
    // filter's parent and deletes it.
    window->setAcceptDrops(true);
    window->installEventFilter(new DropFilter(window));
}
