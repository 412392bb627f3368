// Making a document current for the length of a scope, and what was current before current
// again afterwards.
#pragma once

#include "model/CurrentDocument.h"

class CVornDoc;

// Makes document current for a scope and then puts back what was current before: that
// document made current again, or, for a current document that is not a CVornDoc, the
// pointer and the page metrics as they were. When the one current before is going away
// (going), CurrentDocument becomes null.
class ScopedCurrent {
public:
    ScopedCurrent(CVornDoc& document, bool going);
    ~ScopedCurrent();
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

private:
    CModelDocument* m_previous;
    PageMetricsValues m_metrics;
    bool m_clearAfter;
};
