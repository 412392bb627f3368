// The program's texts (Windows-1252) as Qt strings and back. File names are not program
// texts: they keep the bytes of the file system (QString::fromLocal8Bit).
#pragma once

#include "platform/String.h"

#include <QString>
#include <string_view>

QString ToQString(std::string_view text);
// Characters the code page has no place for become '?'.
CString FromQString(const QString& text);
