// A stand-in for the document in model tests: owns a real undo journal and is the current
// document while it lives.
#pragma once

#include "model/CurrentDocument.h"
#include "model/UndoJournal.h"

class CFakeDocument final : public CModelDocument {
public:
    CFakeDocument() : m_previous(CurrentDocument) { CurrentDocument = this; }
    ~CFakeDocument() override { CurrentDocument = m_previous; }
    CFakeDocument(const CFakeDocument&) = delete;
    CFakeDocument& operator=(const CFakeDocument&) = delete;

    UndoJournal* GetJournal() override { return &m_journal; }
    BOOL IsMoving() const override { return m_moving; }

    UndoJournal m_journal;
    BOOL m_moving = FALSE;

private:
    CModelDocument* m_previous;
};

// No current document while it lives.
class CNoCurrentDocument {
public:
    CNoCurrentDocument() : m_previous(CurrentDocument) { CurrentDocument = nullptr; }
    ~CNoCurrentDocument() { CurrentDocument = m_previous; }
    CNoCurrentDocument(const CNoCurrentDocument&) = delete;
    CNoCurrentDocument& operator=(const CNoCurrentDocument&) = delete;

private:
    CModelDocument* m_previous;
};
