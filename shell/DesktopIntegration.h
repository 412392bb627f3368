// The program on the desktop: its document type as a MIME type with a desktop entry that opens
// ".qvx" files with it, and files dropped on the main window opened as documents.
#pragma once

#include <string>

class CMainFrame;

// "$XDG_DATA_HOME" when it is an absolute path, else "$HOME/.local/share"; empty without
// either.
std::string DesktopDataDirectory();

// Writes, when missing, dataDirectory/mime/packages/tandrel.xml (the type of string resource
// 3) and dataDirectory/applications/tandrel.desktop (this program, for that type), then runs
// update-mime-database and update-desktop-database on them when they are installed. Failures
// are traced; answers whether both files are there.
bool RegisterDesktopFileTypes(const std::string& dataDirectory);

// Every local file dropped on the main window is opened as a document.
void AcceptDroppedFiles(CMainFrame& frame);
