// The application's parts factory: what the program's documents get from the later subsystems:
// the network part on the program's station, the recognizer and the collector.
#pragma once

#include "net/NetDocPart.h"

class CVornDocParts final : public CNetDocParts {
public:
    // The pen extension's recognizer client.
    std::unique_ptr<CPenRecognizer> CreateRecognizer(CVornDoc& document) override;
    // The pen subsystem's collector, over the document's own line spacing.
    std::unique_ptr<CWordGroupCluster> CreateCollector(CVornDoc& document) override;
};
