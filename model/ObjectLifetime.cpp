#include "model/ObjectLifetime.h"

#include "model/CurrentDocument.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"

CObject* SafeCreateObject(const CRuntimeClass* runtimeClass) {
    if (!runtimeClass || !runtimeClass->m_pfnCreateObject) {
        ASSERT(FALSE); // not a class that can be created by class
        return nullptr;
    }
    // With a creation function, the record answers null only when memory ran out (it turns
    // std::bad_alloc into null); other exceptions pass through it.
    CObject* object = runtimeClass->CreateObject();
    if (!object)
        ShowMessageBox("No heap memory !", MB_OK | MB_ICONSTOP);
    return object;
}

CObject* CreateObjectLike(const CObject* object) {
    if (!object) {
        ASSERT(FALSE);
        return nullptr;
    }
    return SafeCreateObject(object->GetRuntimeClass());
}

void DeleteWithUndo(CObject* object) {
    if (!object)
        return;
    UndoJournal* journal = GetCurrentJournal();
    if (!journal) {
        ASSERT(FALSE); // no current document
        // The caller has given the object up and the journal would keep nothing of it.
        delete object;
        return;
    }
    // The document lets go of the object before anything of it is gone; the destructor then
    // hands on the children, which are reported in their turn.
    CurrentDocument->OnObjectDisposing(object);
    journal->DisposeObject(object);
}

void RecordUndo(const void* member, std::size_t size) {
    if (size != 2 && size != 4 && size != 8 && size != 16) {
        TRACE("%d is undefined size\n", static_cast<int>(size));
        ASSERT(FALSE);
        return;
    }
    UndoJournal* journal = GetCurrentJournal();
    ASSERT(journal); // no current document
    if (journal)
        journal->Record(member, size);
}
