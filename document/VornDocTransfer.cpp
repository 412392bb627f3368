/*
 * Writes and reads the document in its transfer form by way of WriteDocument and ReadDocument.
 * Both ways make this document current and keep the transfer flag on until the call ends. A save
 * first settles the document with CaptureViewState, before the flag goes on.
 */
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"

namespace {

// The transfer flag on for the time of one save or load.
class TransferFlag {
public:
    explicit TransferFlag(CVornDoc& document) : m_document(document) {
        m_document.m_transferFlag = 1;
    }
    // Clearing in the destructor also covers an exception from the read or write.
    ~TransferFlag() { m_document.m_transferFlag = 0; }
    TransferFlag(const TransferFlag&) = delete;
    TransferFlag& operator=(const TransferFlag&) = delete;

private:
    CVornDoc& m_document;
};

} // namespace

void CVornDoc::SaveTransferForm(CFile& file, const char* name) {
    ScopedCurrentDocument current(this);
    CaptureViewState();
    const TransferFlag flag(*this);
    WriteDocument(file, name);
}

BOOL CVornDoc::LoadTransferForm(CFile& file) {
    ScopedCurrentDocument current(this);
    const TransferFlag flag(*this);
    const CString title = GetTitle();
    return ReadDocument(file, title.c_str());
}
