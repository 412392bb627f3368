// Makes a document current for a scope and then puts back what was current before, so that
// work on a document in the background (painting, sizing, updates) leaves the user's document
// current.
#pragma once

#include "model/CurrentDocument.h"

class CVornDoc;

class ScopedCurrentDocument {
public:
    // Nothing happens when document is null or current already.
    explicit ScopedCurrentDocument(CVornDoc* document);
    // The document current before is made current again; one that is not a CVornDoc gets the
    // pointer and the page metrics back as they were.
    ~ScopedCurrentDocument();
    ScopedCurrentDocument(const ScopedCurrentDocument&) = delete;
    ScopedCurrentDocument& operator=(const ScopedCurrentDocument&) = delete;

private:
    CModelDocument* m_previous;
    PageMetricsValues m_metrics;
    bool m_active;
};
