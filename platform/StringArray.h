// The class library's array of strings: indexed from 0, growing as strings are added.
#pragma once

#include "platform/Diagnostics.h"
#include "platform/String.h"

#include <cstddef>
#include <vector>

class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // index must lie inside the array.
    const CString& GetAt(int index) const {
        ASSERT(index >= 0 && index < GetSize());
        return m_items[static_cast<std::size_t>(index)];
    }
    void SetAt(int index, const CString& text) {
        ASSERT(index >= 0 && index < GetSize());
        m_items[static_cast<std::size_t>(index)] = text;
    }
    const CString& operator[](int index) const { return GetAt(index); }
    // Answers the index of the new string.
    int Add(const CString& text) {
        m_items.push_back(text);
        return GetSize() - 1;
    }
    void RemoveAll() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<CString> m_items;
};
