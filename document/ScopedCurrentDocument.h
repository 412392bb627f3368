// Making a document current for the length of a scope, and what was current before current
// again afterwards, so that work on a document in the background (loading, saving, painting,
// sizing, updates) leaves the user's document current.
#pragma once

#include "model/CurrentDocument.h"

class CVornDoc;

class ScopedCurrentDocument {
public:
    // Makes document current; nothing happens for a null document. going: the document is
    // going away, so when it was the current one already nothing is current afterwards.
    explicit ScopedCurrentDocument(CVornDoc* document, bool going = false);
    // The document current before is made current again; one that is not a CVornDoc gets the
    // pointer and the page metrics back as they were.
    ~ScopedCurrentDocument();
    ScopedCurrentDocument(const ScopedCurrentDocument&) = delete;
    ScopedCurrentDocument& operator=(const ScopedCurrentDocument&) = delete;

private:
    CModelDocument* m_previous;
    PageMetricsValues m_metrics;
    bool m_active;
    bool m_clearAfter;
};
