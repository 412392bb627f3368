#include "shell/VornDocParts.h"

#include "pen/PenRecognizerClient.h"

std::unique_ptr<CPenRecognizer> CVornDocParts::CreateRecognizer(CVornDoc&) {
    return std::make_unique<CPenRecognizerClient>();
}
