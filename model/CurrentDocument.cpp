/*
 * Holds the process-wide current document and page setup, and answers queries that tolerate a
 * missing document.
 */
#include "model/CurrentDocument.h"

CModelDocument* CurrentDocument = nullptr;
PageMetricsValues PageMetrics;

UndoJournal* GetCurrentJournal() {
    return CurrentDocument ? CurrentDocument->GetJournal() : nullptr;
}

BOOL IsCurrentDocMoving() {
    return CurrentDocument && CurrentDocument->IsMoving();
}
