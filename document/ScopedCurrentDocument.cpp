/*
 * Makes a document current from construction to destruction; a null document turns both ends into
 * no-ops, and m_clearAfter is decided before MakeCurrent, after which the comparison would hold
 * for every document.
 */
#include "document/ScopedCurrentDocument.h"

#include "document/VornDoc.h"

ScopedCurrentDocument::ScopedCurrentDocument(CVornDoc* document, bool going)
    : m_previous(CurrentDocument), m_metrics(PageMetrics), m_active(document != nullptr),
      m_clearAfter(going && document && CurrentDocument == document) {
    if (m_active)
        document->MakeCurrent();
}

ScopedCurrentDocument::~ScopedCurrentDocument() {
    if (!m_active)
        return;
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
