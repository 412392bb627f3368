// The table behind imaging-kit handles: slots numbered from 0, the lowest free slot reused
// first, a full table answering NoImage.
#pragma once

#include "platform/ImagingKit.h"

#include <optional>
#include <vector>

template <typename Picture>
class CImageHandleTable {
public:
    static constexpr int kCapacity = 1024;

    ImageHandle Add(Picture picture) {
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (!m_slots[i]) {
                m_slots[i] = std::move(picture);
                return static_cast<ImageHandle>(i);
            }
        if (m_slots.size() >= kCapacity)
            return NoImage;
        m_slots.push_back(std::move(picture));
        return static_cast<ImageHandle>(m_slots.size() - 1);
    }

    // Null for a negative, unknown or released handle.
    Picture* Find(ImageHandle handle) {
        if (handle < 0 || static_cast<std::size_t>(handle) >= m_slots.size() || !m_slots[handle])
            return nullptr;
        return &*m_slots[handle];
    }

    void Release(ImageHandle handle) {
        if (Find(handle))
            m_slots[handle].reset();
    }

    int LiveCount() const {
        int count = 0;
        for (const auto& slot : m_slots)
            count += slot.has_value();
        return count;
    }

private:
    std::vector<std::optional<Picture>> m_slots;
};
