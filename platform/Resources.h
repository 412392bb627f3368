// Resources compiled into the program: byte images looked up by (type, id), the stand-in for
// the resources of the program file. The files live in resources/.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

inline constexpr WORD RT_CURSOR = 1; // XPM text, hot spot in the header
inline constexpr WORD RT_BITMAP = 2;
inline constexpr WORD RT_ICON = 3;
inline constexpr WORD RT_STRING = 6; // the text, without a terminator
inline constexpr WORD RT_RCDATA = 10;

// One entry of the generated table; the table ends with an entry of null data.
struct CompiledResource {
    WORD type;
    WORD id;
    const unsigned char* data;
    std::size_t size;
};
extern const CompiledResource kCompiledResources[];

// The bytes of a resource; nothing when the program has no such resource.
std::optional<std::span<const BYTE>> FindResourceBytes(WORD type, WORD id);

// While it lives, lookups see resources as a test arranges them: left out, cut short, or
// replaced by bytes of the test's own. Overrides nest; the innermost one decides.
class ScopedResourceOverride {
public:
    ScopedResourceOverride();
    ~ScopedResourceOverride();
    ScopedResourceOverride(const ScopedResourceOverride&) = delete;
    ScopedResourceOverride& operator=(const ScopedResourceOverride&) = delete;

    void Remove(WORD type, WORD id);
    // Keeps the first size bytes of the resource as compiled in.
    void Truncate(WORD type, WORD id, std::size_t size);
    void Replace(WORD type, WORD id, std::vector<BYTE> bytes);

    std::optional<std::optional<std::span<const BYTE>>> Lookup(WORD type, WORD id) const;

private:
    struct Entry {
        WORD type;
        WORD id;
        bool removed;
        std::size_t truncateTo; // SIZE_MAX: not cut
        std::vector<BYTE> bytes;
        bool replaced;
    };
    Entry& EntryFor(WORD type, WORD id);

    ScopedResourceOverride* m_outer;
    std::vector<Entry> m_entries;
};
