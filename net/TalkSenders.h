// The builders of the connection packets. Each lays its packet out as the protocol gives it,
// zero-fills the bytes it leaves unset, leaves the sequence word to the sending talk, and
// answers what the talk's SendData answered. A packet that would be longer than the longest
// a transport carries is not sent (traced, FALSE). "Own cnid" is this station's connection
// id in the talk's document, 0 for a talk without one.
#pragma once

#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstddef>

class CTalk;

// Sends header (headerSize bytes) and data (dataSize bytes) as one packet.
BOOL SendTalkPacket(CTalk* talk, const void* header, std::size_t headerSize, const void* data,
                    std::size_t dataSize);

// NET_DEBUG: a text of textLength characters beginning with "DBG" (dots after it); own cnid.
// Nothing calls it.
BOOL SendNetDebug(CTalk* talk, std::size_t textLength);
// NET_CONNECT: the talk's link id and this station's name; own cnid. Then arms the talk's
// answer timer (513, 4000 ms). Answers 0 whatever the send did.
BOOL SendNetConnect(CTalk* talk);
// NET_CREATE_DOC (4: the talk's document name, own cnid) or NET_OPEN_DOC (6: name, header cnid
// 0); +8 the talk's cnid. Any other type is the caller's fault (assertion, nothing sent).
BOOL SendDocRequest(CTalk* talk, const CString& name, WORD type);
// NET_FILE_BEGIN, own cnid.
BOOL SendFileBegin(CTalk* talk);
// A header-only packet (19 to 23, 25) with cnid.
BOOL SendHeaderPacket(WORD type, BYTE cnid, CTalk* talk);
// NET_FILE_DATA (value 0), NET_EXCH_ITEM (value: item number) or NET_EXCH_BEGIN (value: item
// count) with length bytes of data; own cnid.
BOOL SendChunkPacket(WORD type, std::size_t length, const void* data, BYTE value, CTalk* talk);
// NET_REQ_PEN and NET_FREE_PEN, own cnid.
BOOL SendPenRequest(CTalk* talk);
BOOL SendPenRelease(CTalk* talk);
// NET_NOTIFY for cnid. Nothing calls it.
BOOL SendNotify(BYTE cnid, CTalk* talk);
// NET_USER_NAME with cnid.
BOOL SendUserName(BYTE cnid, const CString& userName, CTalk* talk);
// NET_REQ_NODE, own cnid; nothing is sent for a null text (answer 0).
BOOL SendNodeRequest(const char* text, CTalk* talk);
// NET_ANS_NODE for requestCnid, giving newCnid (0: rejected); nothing for a null text.
BOOL SendNodeAnswer(BYTE requestCnid, BYTE newCnid, const char* text, CTalk* talk);
// NET_DEL_CNID with the leaving user's name, own cnid.
BOOL SendDelCnid(const CString& userName, CTalk* talk);
// NET_DEL_CNID for cnid: a station admitted for this one that did not join after all.
BOOL SendDelCnidFor(BYTE cnid, const CString& userName, CTalk* talk);
