// The second copy's end of the hand-over: sends the block to the first copy's socket and waits
// for its answer, without an event loop.
#pragma once

#include "platform/HandOverBlock.h"

#include <string>

enum class HandOverResult {
    handedOver,  // the first copy has handled the block
    noFirstCopy, // nothing listens at the socket
    refused,     // the first copy closed the connection without an answer
    noAnswer,    // no answer within the time allowed
};

// Connects to socketPath, sends the block and waits for the first copy's answer, all within
// timeoutMs milliseconds.
HandOverResult SendHandOverBlock(const std::string& socketPath, const CHandOverBlock& block,
                                 int timeoutMs);
