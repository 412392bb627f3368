// The object list's archive record, apart from the rest of the class so that the records of
// the derived classes sit beside it.
#include "model/ObjectArchive.h"
#include "model/RectObList.h"

void CRectObList::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::RectObList, "RECTOBLIST");
    archive.XferObList(*this);
    if (archive.IsLoading())
        RecalcBounds();
    archive.XferRect(m_frame);
    if (ClipArchiveFlag == 1)
        archive.XferWord(m_flags);
    archive.EndObject();
}
