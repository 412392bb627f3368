// The talk monitor: what a received packet does. A transport hands it every complete packet
// with the talk it came on.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

struct TalkRef;

// Checks the packet (NetPacketReader) and the talk's input sequence, then relays and
// dispatches it by type over the station's handlers. Answers 1 to keep the link, 0 to have
// the transport close it.
//
// ref.talk on return is the talk that now stands for the link, or null when that talk is gone
// already (closed by the sequence check, or deleted during a handler's box): the transport
// then does nothing more to it. On 0 with a talk left in ref.talk, the transport closes its
// link and deletes it. ref.talk changes on a network-DDE NET_ANS_CONNECT, whose arriving talk
// the monitor deletes in favour of the pending talk it answers.
//
// Refused and kept (traced, nothing relayed or applied): a well-framed packet whose body fails
// its checks, a request that does not come from a child talk or speaks for a cnid that talk
// does not carry, an answer that does not come from the parent talk. Dropped (0): a packet
// whose framing cannot be true, a wrong sequence number (the talk is closed first), a packet
// other than 2 to 7 on a talk without a document, a handler's 0.
int TalkMonitor(TalkRef& ref, const void* packet, std::size_t length);
