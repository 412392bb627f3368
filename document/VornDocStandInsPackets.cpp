// Stand-ins for the workers of other parts that a replayed packet reaches; each is replaced by
// its own part's work.
#include "document/VornDoc.h"
#include "platform/Diagnostics.h"

void CVornDoc::SetRecognizedText(std::string_view text) {
    TRACE("CVornDoc::SetRecognizedText(%zu bytes): not built yet\n", text.size());
}

void CVornDoc::SetRecognizedWordStarts(std::span<const WORD> starts) {
    TRACE("CVornDoc::SetRecognizedWordStarts(%zu words): not built yet\n", starts.size());
}

void CVornDoc::ApplyRecognizedText(std::string_view text) {
    TRACE("CVornDoc::ApplyRecognizedText(%zu bytes): not built yet\n", text.size());
}
