// The document that every change of an object list and every page computation refers to,
// as the content model sees it, and the copy of its page setup. Both are process-wide and
// valid for the document made current last; the document sets them when it becomes current.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

class CObject;
class UndoJournal;

// The page setup of the current document, in document units.
struct PageMetricsValues {
    std::int16_t height = 11000;
    std::int16_t width = 8500;
    std::int16_t top = 750;    // top margin, from the page start
    std::int16_t bottom = 750; // bottom margin
    std::int16_t left = 1000;  // left margin line, before the gutter
    std::int16_t right = 150;  // right margin, from the page width
    std::int16_t footer = 375;
    std::int16_t header = 375;
    std::int16_t gutter = 0;
    std::int16_t lineSpacing = 500;
    std::int16_t halfLine = 250;     // horizontal grid step of drawings and shapes
    std::int16_t halfLineSnap = 250; // vertical grid step; 0 while a ruler drag is in progress
};

// What the content model asks of the document it works in.
class CModelDocument {
public:
    virtual ~CModelDocument() = default;
    // The document's undo journal, through which every list change goes.
    virtual UndoJournal* GetJournal() = 0;
    // A move or resize of the selection is in progress.
    virtual BOOL IsMoving() const = 0;
    // object is about to be destroyed by DeleteWithUndo; the document drops what it holds of
    // it. Nothing by default.
    virtual void OnObjectDisposing(const CObject* object) { (void)object; }
};

// Null before the first document exists.
extern CModelDocument* CurrentDocument;
extern PageMetricsValues PageMetrics;

// The journal of CurrentDocument; null without a current document.
UndoJournal* GetCurrentJournal();
// CurrentDocument is moving objects; FALSE without a current document.
BOOL IsCurrentDocMoving();
