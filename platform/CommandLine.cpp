#include "platform/CommandLine.h"

#include <sys/stat.h>

bool IsNoDocumentSwitch(std::string_view argument) {
    if (argument.size() < 2 || (argument[1] != 'e' && argument[1] != 'E'))
        return false;
    if (argument[0] == '-')
        return true;
    return argument[0] == '/' && argument.size() == 2;
}

CommandLineAction ClassifyCommandLine(std::string_view commandLine) {
    if (commandLine.empty())
        return {CommandLineAction::newDocument, {}};
    if (IsNoDocumentSwitch(commandLine))
        return {CommandLineAction::noDocument, {}};
    std::string path(commandLine);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {CommandLineAction::nothing, {}};
    return {CommandLineAction::openFile, std::move(path)};
}

std::optional<std::string> AbsoluteCommandLine(std::string_view commandLine,
                                               std::string_view workingDirectory) {
    if (commandLine.empty() || IsNoDocumentSwitch(commandLine) || commandLine.front() == '/')
        return std::string(commandLine);
    if (workingDirectory.empty() || workingDirectory.front() != '/')
        return std::nullopt;
    std::string path(workingDirectory);
    if (path.back() != '/')
        path += '/';
    path += commandLine;
    return path;
}
