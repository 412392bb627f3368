// The application's parts factory: what the program's documents get from the later subsystems.
#pragma once

#include "document/DocParts.h"

class CVornDocParts final : public CDocPartsFactory {
public:
    // The pen extension's recognizer client.
    std::unique_ptr<CPenRecognizer> CreateRecognizer(CVornDoc& document) override;
    // The pen subsystem's collector, over the document's own line spacing.
    std::unique_ptr<CWordGroupCluster> CreateCollector(CVornDoc& document) override;
};
