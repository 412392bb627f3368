// The program's command line: the switch that opens no document, and what a command line
// asks for, at start-up or when a second copy hands its command line over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// True for the switch that opens no document: '-' followed by 'e' or 'E' ("-e", "-Edit"), or
// exactly "/e" or "/E". Other arguments that begin with '/' are absolute paths.
bool IsNoDocumentSwitch(std::string_view argument);

struct CommandLineAction {
    enum Kind {
        newDocument, // an empty command line
        noDocument,  // the switch
        openFile,    // a regular file of that name exists: path names it
        nothing,     // anything else: no document and no message
    };
    Kind kind = nothing;
    std::string path;

    friend bool operator==(const CommandLineAction&, const CommandLineAction&) = default;
};

// What the command line asks for. A file counts only when it exists and is a regular file
// (following symbolic links); a relative path is taken against the current directory.
CommandLineAction ClassifyCommandLine(std::string_view commandLine);

// The command line as a copy started in workingDirectory means it anywhere: an empty line and
// the switch as they are, an absolute path as it is, a relative path joined to
// workingDirectory. Nothing when the path is relative and workingDirectory is not absolute.
std::optional<std::string> AbsoluteCommandLine(std::string_view commandLine,
                                               std::string_view workingDirectory);
