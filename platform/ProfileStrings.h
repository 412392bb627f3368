// What the class library's own settings (the recent-file list) need of the profile: one string
// by section and key, read with a default and written. The private profile file implements it;
// tests use CMemoryProfileStrings.
#pragma once

#include "platform/String.h"

#include <map>
#include <utility>

class CProfileStrings {
public:
    virtual ~CProfileStrings() = default;
    virtual CString GetProfileString(const CString& section, const CString& key,
                                     const CString& defaultValue) = 0;
    // Failures are the implementation's to report; the caller goes on.
    virtual void WriteProfileString(const CString& section, const CString& key,
                                    const CString& value) = 0;
};

// Profile strings in memory. Section and key names ignore case, as in the profile file.
class CMemoryProfileStrings final : public CProfileStrings {
public:
    CString GetProfileString(const CString& section, const CString& key,
                             const CString& defaultValue) override;
    void WriteProfileString(const CString& section, const CString& key,
                            const CString& value) override;
    int GetWriteCount() const { return m_writes; }

private:
    static std::pair<std::string, std::string> KeyOf(const CString& section, const CString& key);
    std::map<std::pair<std::string, std::string>, CString> m_values;
    int m_writes = 0;
};
