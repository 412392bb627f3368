// The document drawn small for the Open dialog's preview, and Save As.
#include "document/VornDoc.h"

void CVornDoc::DrawPreview(CDC& dc, CCoordMapper& mapper) {
    DrawPaper(dc, mapper, nullptr);
    m_rootList.Draw(&dc, &mapper);
}

void CVornDoc::OnSaveAs() {
    CString path;
    CDocumentOwner* owner = GetOwner();
    if (!owner || !owner->PromptSaveAsName(*this, path) || path.IsEmpty())
        return;
    OnSaveDocument(path.c_str());
}
