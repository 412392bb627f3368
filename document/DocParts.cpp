/*
 * Holds the factory that documents take their parts from, with a built-in one that makes recording
 * doubles as the fallback.
 */
#include "document/DocParts.h"

#include "document/RecordingNetDoc.h"
#include "document/RecordingPenRecognizer.h"
#include "document/RecordingWordGroupCluster.h"

namespace {

CDocPartsFactory DefaultFactory;
CDocPartsFactory* Installed = nullptr;

} // namespace

std::unique_ptr<CNetDoc> CDocPartsFactory::CreateNetDoc(CVornDoc&) {
    auto net = std::make_unique<CRecordingNetDoc>();
    net->logging = false;
    return net;
}

void CDocPartsFactory::InitNetUserName(CNetDoc&) {}

std::unique_ptr<CPenRecognizer> CDocPartsFactory::CreateRecognizer(CVornDoc&) {
    return std::make_unique<CRecordingPenRecognizer>();
}

std::unique_ptr<CWordGroupCluster> CDocPartsFactory::CreateCollector(CVornDoc&) {
    return std::make_unique<CRecordingWordGroupCluster>();
}

CDocPartsFactory& DocParts() {
    return Installed ? *Installed : DefaultFactory;
}

CDocPartsFactory* SetDocParts(CDocPartsFactory* factory) {
    // The default is answered by its address, never as null, and is turned back into null when
    // installed again, so a saved result can be handed straight back.
    CDocPartsFactory* previous = Installed ? Installed : &DefaultFactory;
    Installed = factory == &DefaultFactory ? nullptr : factory;
    return previous;
}
