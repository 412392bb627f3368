// Where a document gets the parts that later subsystems provide: its network part and its
// recognizer client and its collector of fresh strokes. The program installs the network and pen
// subsystems' factory at start-up; until then, and in tests, the default factory makes the
// recording doubles.
#pragma once

#include "document/NetDoc.h"
#include "document/PenRecognizer.h"
#include "document/WordGroupCluster.h"

#include <memory>

class CVornDoc;

class CDocPartsFactory {
public:
    virtual ~CDocPartsFactory() = default;
    // The network part of document; never null.
    virtual std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document);
    // Gives the network part the user name: the application's, else the newest of the user
    // history, else "Unknown". Nothing in the default factory.
    virtual void InitNetUserName(CNetDoc& net);
    // The recognizer client of document; never null.
    virtual std::unique_ptr<CPenRecognizer> CreateRecognizer(CVornDoc& document);
    // The collector of fresh strokes of document; never null.
    virtual std::unique_ptr<CWordGroupCluster> CreateCollector(CVornDoc& document);
};

// The installed factory; the default one until another is installed.
CDocPartsFactory& DocParts();
// Installs a factory and answers the one it replaces; null restores the default.
CDocPartsFactory* SetDocParts(CDocPartsFactory* factory);
