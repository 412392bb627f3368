/*
 * Changes stay in memory until WriteList stores them, and ReadList starts over from the profile,
 * so calling it discards whatever was not written.
 */
#include "platform/RecentFileList.h"

#include <algorithm>
#include <string>

namespace {

CString KeyOf(int index) {
    return CString("File" + std::to_string(index + 1));
}

} // namespace

void CRecentFileList::Add(const CString& path) {
    if (path.IsEmpty() || m_size <= 0)
        return;
    // Erasing first keeps the count down: re-adding the third path of a full list of 4 moves it to
    // the front and drops nothing.
    std::erase(m_files, path);
    m_files.insert(m_files.begin(), path);
    if (GetCount() > m_size)
        m_files.resize(static_cast<size_t>(m_size));
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < GetCount())
        m_files.erase(m_files.begin() + index);
}

void CRecentFileList::ReadList(CProfileStrings& profile) {
    m_files.clear();
    for (int index = 0; index < m_size; ++index) {
        const CString path = profile.GetProfileString(kSection, KeyOf(index), "");
        if (!path.IsEmpty() && std::find(m_files.begin(), m_files.end(), path) == m_files.end())
            m_files.push_back(path);
    }
}

void CRecentFileList::WriteList(CProfileStrings& profile) const {
    // Runs over all m_size places so that keys left by a longer earlier list are overwritten with
    // empty text.
    for (int index = 0; index < m_size; ++index)
        profile.WriteProfileString(kSection, KeyOf(index),
                                   index < GetCount() ? m_files[static_cast<size_t>(index)] : "");
}
