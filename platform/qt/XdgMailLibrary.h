// The mail library on the Linux desktop: "MAPI.DLL" loads when xdg-email is found on the PATH
// as an executable file, and a send runs "xdg-email --attach PATH" for each path, with an
// argument vector and never a shell. The call returns at once; each mailer process outlives
// the library and posts its exit status to the owner window when it ends.
#pragma once

#include "platform/MailLibrary.h"

#include <filesystem>
#include <optional>
#include <string_view>

class CXdgMailLibrary final : public CMailLibrary {
public:
    HINSTANCE LoadLibrary(const char* name) override;
    FARPROC GetProcAddress(HINSTANCE library, const char* name) override;
    void FreeLibrary(HINSTANCE library) override;

    // The first executable regular file of that name in the directories of path (a PATH
    // value); empty entries (the working directory) are not searched.
    static std::optional<std::filesystem::path> FindOnPath(std::string_view program,
                                                           std::string_view path);
};
