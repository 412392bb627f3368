// The recent-file list of the class library: the last files opened or saved, most recent
// first, kept in the profile as section "Recent File List", keys "File1" to "File<n>".
#pragma once

#include "platform/ProfileStrings.h"
#include "platform/String.h"

#include <vector>

class CRecentFileList {
public:
    static constexpr const char* kSection = "Recent File List";

    explicit CRecentFileList(int size = 4) : m_size(size) {}

    // Puts path first; an entry of the same path moves up instead of being repeated, and the
    // oldest entry falls off a full list. An empty path changes nothing.
    void Add(const CString& path);
    void Remove(int index);
    int GetSize() const { return m_size; }
    int GetCount() const { return static_cast<int>(m_files.size()); }
    // index 0 is the most recent file.
    const CString& operator[](int index) const { return m_files.at(static_cast<size_t>(index)); }

    // Replaces the list with the profile's entries (empty ones skipped, duplicates dropped).
    void ReadList(CProfileStrings& profile);
    // Writes every key of the list, empty ones for unused places.
    void WriteList(CProfileStrings& profile) const;

private:
    int m_size;
    std::vector<CString> m_files;
};
