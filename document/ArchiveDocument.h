// What the document archive asks of the document it serves.
#pragma once

#include "platform/WinTypes.h"

#include <string>

class CFileException;

class CArchiveDocument {
public:
    virtual ~CArchiveDocument() = default;
    // 1 while the whole document is written for or read from a peer: the archive's font table
    // then carries width tables.
    virtual BOOL GetTransferFlag() const = 0;
    // Reports that the file could not be opened (loading) or created (saving).
    virtual void ReportSaveLoadException(const std::string& path, const CFileException& error,
                                         BOOL saving) = 0;
};
