/*
 * Makes a new pen recognizer client and stroke collector on request. The collector gets the
 * address of the document's own line spacing, not a copy.
 */
#include "shell/VornDocParts.h"

#include "document/VornDoc.h"
#include "pen/FreshStrokeCollector.h"
#include "pen/PenRecognizerClient.h"

std::unique_ptr<CPenRecognizer> CVornDocParts::CreateRecognizer(CVornDoc&) {
    return std::make_unique<CPenRecognizerClient>();
}

std::unique_ptr<CWordGroupCluster> CVornDocParts::CreateCollector(CVornDoc& document) {
    return std::make_unique<CFreshStrokeCollector>(&document.GetPageSetup().lineSpacing);
}
