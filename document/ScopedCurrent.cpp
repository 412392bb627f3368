/*
 * Remembers the current document and page metrics, then makes another document current; the
 * constructor reads all three members before MakeCurrent, which would otherwise overwrite what
 * they record.
 */
#include "document/ScopedCurrent.h"

#include "document/VornDoc.h"

ScopedCurrent::ScopedCurrent(CVornDoc& document, bool going)
    : m_previous(CurrentDocument), m_metrics(PageMetrics),
      m_clearAfter(going && CurrentDocument == &document) {
    document.MakeCurrent();
}

ScopedCurrent::~ScopedCurrent() {
    if (m_clearAfter) {
        CurrentDocument = nullptr;
        return;
    }
    if (auto* previous = dynamic_cast<CVornDoc*>(m_previous)) {
        previous->MakeCurrent();
        return;
    }
    CurrentDocument = m_previous;
    PageMetrics = m_metrics;
}
