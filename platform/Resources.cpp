/*
 * Finds resource bytes by asking a chain of override layers first and the compiled table last.
 * g_override points to the innermost living layer and m_outer links each layer to the one outside
 * it, so layers must be destroyed in reverse order of their making. Spans handed out point into
 * the table or into a layer's own bytes, and the latter last only while that layer lives and keeps
 * those bytes.
 */
#include "platform/Resources.h"

#include <cstdint>

namespace {

ScopedResourceOverride* g_override = nullptr;

std::optional<std::span<const BYTE>> FindCompiled(WORD type, WORD id) {
    for (const CompiledResource* entry = kCompiledResources; entry->data; ++entry)
        if (entry->type == type && entry->id == id)
            return std::span<const BYTE>(entry->data, entry->size);
    return std::nullopt;
}

// What a layer of overrides, and the layers outside it, make of a resource.
std::optional<std::span<const BYTE>> Resolve(const ScopedResourceOverride* layer, WORD type,
                                             WORD id) {
    if (layer)
        if (auto arranged = layer->Lookup(type, id))
            return *arranged;
    return FindCompiled(type, id);
}

} // namespace

std::optional<std::span<const BYTE>> FindResourceBytes(WORD type, WORD id) {
    return Resolve(g_override, type, id);
}

ScopedResourceOverride::ScopedResourceOverride() : m_outer(g_override) {
    g_override = this;
}

ScopedResourceOverride::~ScopedResourceOverride() {
    g_override = m_outer;
}

ScopedResourceOverride::Entry& ScopedResourceOverride::EntryFor(WORD type, WORD id) {
    for (Entry& entry : m_entries)
        if (entry.type == type && entry.id == id)
            return entry;
    return m_entries.emplace_back(Entry{type, id, false, SIZE_MAX, {}, false});
}

void ScopedResourceOverride::Remove(WORD type, WORD id) {
    EntryFor(type, id).removed = true;
}

void ScopedResourceOverride::Truncate(WORD type, WORD id, std::size_t size) {
    EntryFor(type, id).truncateTo = size;
}

void ScopedResourceOverride::Replace(WORD type, WORD id, std::vector<BYTE> bytes) {
    Entry& entry = EntryFor(type, id);
    entry.bytes = std::move(bytes);
    entry.replaced = true;
}

// Has three answers: an empty outer optional when no layer from here outward has an entry, an
// empty inner one when the resource is removed, and otherwise its bytes.
std::optional<std::optional<std::span<const BYTE>>> ScopedResourceOverride::Lookup(WORD type,
                                                                                   WORD id) const {
    for (const Entry& entry : m_entries) {
        if (entry.type != type || entry.id != id)
            continue;
        // Tested first, so removal wins over a replacement in the same entry.
        if (entry.removed)
            return std::optional<std::span<const BYTE>>();
        // Without bytes of its own the entry cuts what the outer layers give: truncating to 4 over
        // an outer replacement of 10 bytes yields that replacement's first 4.
        std::optional<std::span<const BYTE>> bytes =
            entry.replaced ? std::optional(std::span<const BYTE>(entry.bytes))
                           : Resolve(m_outer, type, id);
        if (bytes && entry.truncateTo < bytes->size())
            bytes = bytes->first(entry.truncateTo);
        return bytes;
    }
    if (m_outer)
        return m_outer->Lookup(type, id);
    return std::nullopt;
}
