// Where drawing code gets the brushes of the page colour schemes: the process cache
// (SchemeBrushCache.h) unless a test installs a source of its own (SolidSchemeBrushes.h).
#pragma once

#include "platform/GdiObjects.h"

class CSchemeBrushes {
public:
    virtual ~CSchemeBrushes() = default;
    // The brush of (scheme, element), each clamped into the table (SchemeColors.h). It stays
    // the source's and lives until the source is emptied; null only when none could be made.
    virtual CBrush* GetSchemeBrush(int scheme, int element) = 0;
};

// The installed source; the process cache until another one is installed.
CSchemeBrushes& SchemeBrushes();
// Installs a source and answers the one it replaces; null restores the process cache.
CSchemeBrushes* SetSchemeBrushes(CSchemeBrushes* brushes);

// SchemeBrushes().GetSchemeBrush(scheme, element).
CBrush* GetSchemeBrush(int scheme, int element);

// Installs a source for the life of a scope.
class ScopedSchemeBrushes {
public:
    explicit ScopedSchemeBrushes(CSchemeBrushes& brushes)
        : m_previous(SetSchemeBrushes(&brushes)) {}
    ~ScopedSchemeBrushes() { SetSchemeBrushes(m_previous); }
    ScopedSchemeBrushes(const ScopedSchemeBrushes&) = delete;
    ScopedSchemeBrushes& operator=(const ScopedSchemeBrushes&) = delete;

private:
    CSchemeBrushes* m_previous;
};
