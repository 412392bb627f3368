// The document's packets: the builders that send a view's input and a command's id to the
// peers, the forwarding to the network part, and the replay of a peer's packet.
#include "document/DocumentPacket.h"
#include "document/ScopedCurrentDocument.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/DocFontHandler.h"
#include "platform/Diagnostics.h"
#include "platform/Messages.h"
#include "platform/View.h"
#include "platform/WidthTable.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

// The most points of one decoded piece that a replay hands to the pen-move worker.
constexpr int kMaxReplayedPiecePoints = 255;
// Packet 51: baseline, x-height and cut position from +8.
constexpr std::size_t kWordGuidesOffset = 8;

bool IsOneOf(WORD type, std::initializer_list<WORD> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The replay compares with PacketRemoteView alone, so any other value, such as the 1 here, names
// the local view.
BYTE ViewSelector(BOOL remoteView) {
    return remoteView ? PacketRemoteView : 1;
}

// A point takes 8 bytes, x before y. Negative coordinates pass through the unsigned cast
// unchanged, as PointAt reads them back as signed.
void PutPoint(LittleEndianWriter& writer, std::size_t offset, LPoint point) {
    writer.PutU32At(offset, static_cast<DWORD>(point.x));
    writer.PutU32At(offset + 4, static_cast<DWORD>(point.y));
}

LPoint PointAt(const LittleEndianReader& reader, std::size_t offset) {
    return LPoint(reader.I32At(offset), reader.I32At(offset + 4));
}

// A view of the caller's bytes, not a copy: it must not outlive the text.
std::span<const BYTE> AsBytes(std::string_view text) {
    return {reinterpret_cast<const BYTE*>(text.data()), text.size()};
}

std::string_view AsText(std::span<const BYTE> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The find string at +14 and the replace string behind it; the packet has passed the check,
// so both end with their NUL inside it.
std::pair<const char*, const char*> FindStrings(std::span<const BYTE> packet) {
    // With "ab" as the find string, it takes bytes 14 and 15 and its NUL byte 16, so the replace
    // string begins at 17.
    const char* find = reinterpret_cast<const char*>(packet.data() + FindStringsOffset);
    return {find, find + std::strlen(find) + 1};
}

} // namespace

// --- Forwarding to the network part ---------------------------------------------------------

int CVornDoc::BroadcastPacket(CTalk* source, const void* packet, DWORD length) {
    return m_netDoc->BroadcastPacket(source, packet, length);
}

BOOL CVornDoc::IsDocumentPacket(const void* packet, DWORD length) {
    if (!packet)
        return FALSE;
    // The global function is named with ::, since the member of the same name hides it here.
    return ::IsDocumentPacket({static_cast<const BYTE*>(packet), length}) ? TRUE : FALSE;
}

void CVornDoc::OnPenTimer(UINT kind) {
    if (kind == 15)
        m_netDoc->OnPenRequestTick();
}

// --- Builders -------------------------------------------------------------------------------

std::vector<BYTE> CVornDoc::NewPacket(WORD type, std::size_t length) const {
    // A length out of range gives an empty vector. Builders whose length depends on their content
    // test for that before they write.
    if (length < NetPacketHeaderSize || length > MaxNetPacketLength) {
        TRACE("Document packet %u of %zu bytes is not sent: longer than a transport carries\n",
              static_cast<unsigned>(type), length);
        return {};
    }
    // The bytes start as zeros, so the gaps that a builder leaves between its fields travel as 0.
    std::vector<BYTE> packet(length, 0);
    InitPacketHeader(packet, static_cast<WORD>(length), type, GetConnectionId());
    return packet;
}

// Outgoing packets pass the same check that ApplyPacket applies to incoming ones, so a packet that
// a peer with this check would refuse does not leave this station.
void CVornDoc::SendPacket(const std::vector<BYTE>& packet) {
    // NewPacket has refused the length and traced it already.
    if (packet.empty())
        return;
    if (const PacketCheck check = ValidateDocumentPacket(packet); !check.Ok()) {
        TRACE("Document packet %u is not sent: %s\n",
              static_cast<unsigned>(LittleEndianReader(packet).U16At(PacketTypeOffset)),
              check.refusal);
        return;
    }
    BroadcastPacket(nullptr, packet.data(), static_cast<DWORD>(packet.size()));
}

void CVornDoc::SendCommandPacket(UINT commandId) {
    // A command that is being replayed came from a peer; without this test its handler would send
    // it out again.
    if (m_replaying)
        return;
    // Input still pending is dealt with first, so that it comes before the command.
    FlushPendingInput();
    std::vector<BYTE> packet = NewPacket(NET_DOC_COMMAND, 10);
    LittleEndianWriter(packet).PutU16At(8, static_cast<WORD>(commandId));
    SendPacket(packet);
}

// Sends a piece of a pen stroke in one of two forms. With an empty codec the points go out raw;
// otherwise the codec text goes out with the first point alone.
void CVornDoc::SendInkPacket(WORD type, WORD keyFlags, int count, const LPoint* points,
                             const CString& codec, std::int16_t tolerance, BOOL remoteView) {
    if (!IsOneOf(type, {NET_DOC_PEN_DOWN, NET_DOC_PEN_UP, NET_DOC_INK, NET_DOC_PEN_POINTS}) ||
        count < 0 || (count > 0 && !points)) {
        TRACE("SendInkPacket: packet %u with %d points is no ink packet\n",
              static_cast<unsigned>(type), count);
        return;
    }
    const bool raw = codec.IsEmpty();
    // The count field holds points in the raw form and bytes in the compressed one. Three raw
    // points give 3 and add 24 bytes to the base length; a codec text of 40 bytes gives 40,
    // whatever count says.
    const std::size_t units = raw ? static_cast<std::size_t>(count) : codec.Std().size();
    // The count field has 16 bits, and a larger number would arrive cut.
    if (units > 0xFFFF) {
        TRACE("SendInkPacket: %zu points or bytes do not fit a packet\n", units);
        return;
    }
    std::vector<BYTE> packet =
        NewPacket(type, raw ? RawPenPacketBase + 8 * units : CompressedPenPacketBase + units);
    if (packet.empty())
        return;
    LittleEndianWriter writer(packet);
    writer.PutU8At(PacketViewOffset, ViewSelector(remoteView));
    writer.PutU16At(PenKeyFlagsOffset, keyFlags);
    writer.PutU16At(PenToleranceOffset, static_cast<WORD>(tolerance));
    writer.PutU16At(PenCountOffset, static_cast<WORD>(units));
    if (raw) {
        for (std::size_t i = 0; i < units; ++i)
            PutPoint(writer, PenPointsOffset + 8 * i, points[i]);
    } else {
        // A compressed piece may come without any point, and the point field then stays 0.
        if (count > 0)
            PutPoint(writer, PenPointsOffset, points[0]);
        writer.PutBytesAt(PenCodecOffset, AsBytes(codec.View()));
    }
    SendPacket(packet);
}

// The three types share one layout: the selector, then code, repeat count and key flags as words
// from +10. ApplyCheckedPacket reads them at the same offsets.
void CVornDoc::SendKeyPacket(WORD type, WORD code, WORD repeat, WORD keyFlags, BOOL remoteView) {
    if (!IsOneOf(type, {NET_DOC_CHAR, NET_DOC_KEYDOWN, NET_DOC_KEYUP}))
        return;
    std::vector<BYTE> packet = NewPacket(type, 16);
    LittleEndianWriter writer(packet);
    writer.PutU8At(PacketViewOffset, ViewSelector(remoteView));
    writer.PutU16At(10, code);
    writer.PutU16At(12, repeat);
    writer.PutU16At(14, keyFlags);
    SendPacket(packet);
}

// The widths go with the font so that a peer can lay out text with this station's measures.
// ReplayFont takes a table of zeros as a sign that there are none.
void CVornDoc::SendFontPacket(WORD type, const LOGFONT& font, COLORREF colour) {
    if (!IsOneOf(type, {NET_DOC_FONT, NET_DOC_DEFAULT_FONT}))
        return;
    std::vector<BYTE> packet = NewPacket(type, FontPacketLength);
    LittleEndianWriter writer(packet);
    writer.PutBytesAt(FontLogFontOffset, WriteLogFont(font));
    writer.PutU32At(FontColourOffset, colour);
    // The widths as this station measures the font; zeros when it cannot.
    if (m_fontTable) {
        const int number = m_fontTable->AddLogFont(font);
        if (number >= 0) {
            // Widths not known yet are worked out now. The table is asked for again afterwards,
            // because that may have failed.
            if (!m_fontTable->GetWidthTable(number))
                m_fontTable->ResolveFont(number);
            if (const WidthTable* widths = m_fontTable->GetWidthTable(number))
                writer.PutBytesAt(FontWidthsOffset, WriteWidthTable(*widths));
            // Gives back the number taken by AddLogFont; it was needed just to reach the widths.
            m_fontTable->Release(number);
        }
    }
    SendPacket(packet);
}

void CVornDoc::SendFindPacket(WORD type, const char* find, BOOL down, BOOL matchCase,
                              BOOL wholeWord, const char* replace) {
    if (!IsOneOf(type, {NET_DOC_FIND, NET_DOC_REPLACE, NET_DOC_REPLACE_ALL}))
        return;
    // A null pointer counts as an empty string, and a plain search sends an empty replace string,
    // so that both strings are present in the packet.
    const std::string_view findText = find ? find : "";
    const std::string_view replaceText = type != NET_DOC_FIND && replace ? replace : "";
    // 14 bytes before the strings and a NUL for each of them make 16. "cat" and "dog" give 22
    // bytes, with the replace string at 18.
    std::vector<BYTE> packet = NewPacket(type, 16 + findText.size() + replaceText.size());
    if (packet.empty())
        return;
    LittleEndianWriter writer(packet);
    writer.PutU16At(8, matchCase ? 1 : 0);
    writer.PutU16At(10, wholeWord ? 1 : 0);
    // Replacing all sends the direction as down, whatever the caller passed.
    writer.PutU16At(12, down || type == NET_DOC_REPLACE_ALL ? 1 : 0);
    writer.PutTextAt(FindStringsOffset, findText);
    writer.PutTextAt(FindStringsOffset + findText.size() + 1, replaceText);
    SendPacket(packet);
}

// Carries the outcome of a view's timer step, so that the peer does not have to work it out from
// its own timer. Six points fill the bytes from 16 to 63, the rectangle among them as its two
// corners.
void CVornDoc::SendRectsPacket(WORD kind, const ViewTimerStep& step, BOOL remoteView) {
    std::vector<BYTE> packet = NewPacket(NET_DOC_INK_RECTS, 66);
    LittleEndianWriter writer(packet);
    writer.PutU8At(PacketViewOffset, ViewSelector(remoteView));
    writer.PutU16At(10, kind);
    writer.PutU8At(12, step.tap);
    writer.PutU8At(13, step.lasso);
    writer.PutU16At(14, step.gesture);
    PutPoint(writer, 16, step.hotSpot);
    PutPoint(writer, 24, step.rect.TopLeft());
    PutPoint(writer, 32, step.rect.BottomRight());
    PutPoint(writer, 40, step.secondEnd);
    PutPoint(writer, 48, step.firstEnd);
    PutPoint(writer, 56, step.lastPoint);
    // Comes from the document rather than from the step. The replay sets it before it hands the
    // step to the view.
    writer.PutU8At(64, m_strokeEndsOnSelection);
    SendPacket(packet);
}

void CVornDoc::SendPointsPacket(WORD type, const CStroke& stroke) {
    if (type != NET_DOC_STROKE_POINTS)
        return;
    const std::span<const POINT> entries = stroke.GetOffsets();
    // The entries begin at +10 and take 4 bytes each: three of them end at 22 in a packet of 34
    // bytes. The 12 bytes behind them stay 0.
    std::vector<BYTE> packet = NewPacket(type, 22 + 4 * entries.size());
    if (packet.empty())
        return;
    LittleEndianWriter writer(packet);
    writer.PutU16At(8, static_cast<WORD>(entries.size()));
    // Gap marks travel as ordinary entries in their places; ReplayStrokePoints tells them apart
    // when it unpacks them.
    for (std::size_t i = 0; i < entries.size(); ++i)
        writer.PutU32At(10 + 4 * i, CStroke::PackOffset(entries[i]));
    SendPacket(packet);
}

void CVornDoc::SendStringPacket(WORD type, std::string_view text) {
    if (type != NET_DOC_RECO_TEXT)
        return;
    // 10 bytes before the text and one behind it, which stays 0 as an end mark. The replay goes by
    // the count at +8 and does not look for that mark.
    std::vector<BYTE> packet = NewPacket(type, 11 + text.size());
    if (packet.empty())
        return;
    LittleEndianWriter writer(packet);
    writer.PutU16At(8, static_cast<WORD>(text.size()));
    writer.PutBytesAt(10, AsBytes(text));
    SendPacket(packet);
}

void CVornDoc::SendWordArrayPacket(WORD type, std::span<const WORD> words) {
    if (type != NET_DOC_RECO_WORDS)
        return;
    // Count at +8, then 2 bytes for each word: five words make 20 bytes.
    std::vector<BYTE> packet = NewPacket(type, 10 + 2 * words.size());
    if (packet.empty())
        return;
    LittleEndianWriter writer(packet);
    writer.PutU16At(8, static_cast<WORD>(words.size()));
    for (std::size_t i = 0; i < words.size(); ++i)
        writer.PutU16At(10 + 2 * i, words[i]);
    SendPacket(packet);
}

// One layout serves all three types, although the replay uses different parts of it: a move takes
// the ruler and the point, a release the ruler, a press the ruler and the marker.
void CVornDoc::SendRulerPacket(WORD type, WORD ruler, WORD marker, LPoint point) {
    if (!IsOneOf(type, {NET_DOC_RULER_MOVE, NET_DOC_RULER_UP, NET_DOC_RULER_DOWN}))
        return;
    std::vector<BYTE> packet = NewPacket(type, 20);
    LittleEndianWriter writer(packet);
    writer.PutU16At(8, ruler);
    writer.PutU16At(10, marker);
    PutPoint(writer, 12, point);
    SendPacket(packet);
}

// No view selector here, as the bar stands at +8. The replay hands the packet to the local view.
void CVornDoc::SendScrollPacket(WORD bar, WORD code, WORD position) {
    std::vector<BYTE> packet = NewPacket(NET_DOC_SCROLL, 14);
    LittleEndianWriter writer(packet);
    writer.PutU16At(8, bar);
    writer.PutU16At(10, code);
    writer.PutU16At(12, position);
    SendPacket(packet);
}

// The values are signed and are cast just for writing; the replay reads them back as signed.
void CVornDoc::SendWordGuidesPacket(std::int32_t baseline, std::int32_t xHeight, std::int32_t cut) {
    std::vector<BYTE> packet = NewPacket(NET_DOC_WORD_GUIDES, 20);
    LittleEndianWriter writer(packet);
    writer.PutU32At(kWordGuidesOffset, static_cast<DWORD>(baseline));
    writer.PutU32At(kWordGuidesOffset + 4, static_cast<DWORD>(xHeight));
    writer.PutU32At(kWordGuidesOffset + 8, static_cast<DWORD>(cut));
    SendPacket(packet);
}

void CVornDoc::SendPenPacket(COLORREF colour, std::int16_t width) {
    std::vector<BYTE> packet = NewPacket(NET_DOC_PEN, 14);
    LittleEndianWriter writer(packet);
    writer.PutU32At(8, colour);
    writer.PutU16At(12, static_cast<WORD>(width));
    SendPacket(packet);
}

void CVornDoc::SendMediaToolPacket(BYTE flags, WORD width, WORD height, WORD tool) {
    std::vector<BYTE> packet = NewPacket(NET_DOC_MEDIA_TOOL, 16);
    LittleEndianWriter writer(packet);
    // The byte at +9 stays 0, which puts the words that follow at even offsets.
    writer.PutU8At(8, flags);
    writer.PutU16At(10, width);
    writer.PutU16At(12, height);
    writer.PutU16At(14, tool);
    SendPacket(packet);
}

// --- Replay ---------------------------------------------------------------------------------

BOOL CVornDoc::ApplyPacket(const void* packet, DWORD length, CTalk*) {
    // Packets are refused until the document accepts them.
    if (!m_acceptsPackets || !packet)
        return FALSE;
    const std::span<const BYTE> bytes(static_cast<const BYTE*>(packet), length);
    // The check comes before any field is read, since ApplyCheckedPacket reads at fixed offsets
    // and relies on the lengths and counts having been tested.
    if (const PacketCheck check = ValidateDocumentPacket(bytes); !check.Ok()) {
        NetPacketHeader header;
        ReadPacketHeader(bytes, header);
        TRACE("ApplyPacket: packet %u refused: %s\n", static_cast<unsigned>(header.type),
              check.refusal);
        return FALSE;
    }
    // Holds for the whole replay and ends with the scope, so the handlers find this document as
    // the current one.
    ScopedCurrentDocument current(this);
    ApplyCheckedPacket(bytes);
    // TRUE says that the packet passed the check, not that it changed anything: a type without a
    // case below also ends here.
    return TRUE;
}

// Turns a packet back into the call that the sender's input made there. The packet must have
// passed ValidateDocumentPacket, because most reads below test no length.
void CVornDoc::ApplyCheckedPacket(std::span<const BYTE> packet) {
    const LittleEndianReader reader(packet);
    const WORD type = reader.U16At(PacketTypeOffset);

    // The local view is the last view that is not a remote view, the remote view the last
    // remote view, or the local view when there is none.
    CView* local = nullptr;
    CView* remote = nullptr;
    for (POSITION position = GetFirstViewPosition(); position;) {
        CView* view = GetNextView(position);
        if (CViewServices* services = ViewServicesOf(view))
            (services->IsRemoteView() ? remote : local) = view;
    }
    if (!remote)
        remote = local;
    CViewServices* localView = ViewServicesOf(local);
    // The view the selector at +8 names, and the key flags and tolerance of the pen packets
    // (read where the packet is long enough; used only by the types that have them).
    const auto wordAt = [&](std::size_t offset) {
        // The words are read for every type, even for packets too short to hold them; those give 0
        // instead of a read past the end.
        return reader.Has(offset, 2) ? reader.U16At(offset) : WORD{0};
    };
    const bool remoteNamed =
        reader.Has(PacketViewOffset, 1) && reader.U8At(PacketViewOffset) == PacketRemoteView;
    CViewServices* view = ViewServicesOf(remoteNamed ? remote : local);
    const WORD keyFlags = wordAt(PenKeyFlagsOffset);
    const auto tolerance = static_cast<std::int16_t>(wordAt(PenToleranceOffset));
    switch (type) {
    case NET_DOC_COMMAND:
        ReplayCommand(reader.U16At(8), local);
        return;
    case NET_DOC_PASTE_CONTENTS:
        ApplyPasteContents(reader.U16At(8), packet.subspan(10));
        return;
    case NET_DOC_PEN_DOWN: {
        // A press begins a new stroke: the decoder starts afresh, and the stroke may trace one
        // failure of its own.
        m_peerStrokeDecoder.Open(1);
        m_peerPieceTraced = false;
        LPoint point = PointAt(reader, PenPointsOffset);
        // As at the writer's press: a word under correction takes ink in its boxes, not a move.
        if (m_tool != ToolEraser && StartMove(point, tolerance) && !IsCorrectingText()) {
            // Tool and cursor are kept before the tool changes, so that the end of the move can
            // put them back.
            m_previousTool = m_tool;
            m_savedCursor = m_cursor;
            m_tool = ToolMoving;
        }
        if (view)
            view->ProcessPenDown(keyFlags, &point, 1, tolerance, TRUE);
        return;
    }
    case NET_DOC_PEN_UP_INK:
    case NET_DOC_PEN_UP: {
        std::vector<LPoint> points;
        // The last piece is decoded before the decoder is closed below, as DecodePeerPiece refuses
        // a piece when no stroke is open.
        if (type == NET_DOC_PEN_UP_INK)
            points = DecodePeerPiece(packet);
        m_peerStrokeDecoder.Close();
        // Without decoded points the single point of the packet stands in, so the view gets at
        // least one point for the release.
        if (points.empty())
            points.push_back(PointAt(reader, PenPointsOffset));
        if (view)
            view->ProcessPenUp(keyFlags, points.data(), static_cast<int>(points.size()), tolerance,
                               TRUE);
        return;
    }
    case NET_DOC_INK: {
        const std::vector<LPoint> points = DecodePeerPiece(packet);
        if (view && !points.empty())
            view->ProcessPenMove(keyFlags, points.data(), static_cast<int>(points.size()),
                                 tolerance, TRUE);
        return;
    }
    case NET_DOC_PEN_POINTS: {
        // Raw points reach the view one at a time and in their order, as single moves.
        const WORD count = reader.U16At(PenCountOffset);
        for (WORD i = 0; i < count && view; ++i) {
            LPoint point = PointAt(reader, PenPointsOffset + 8 * std::size_t{i});
            view->ProcessPenMove(keyFlags, &point, 1, tolerance, TRUE);
        }
        return;
    }
    case NET_DOC_DBLCLK:
        if (view)
            view->ProcessDoubleClick(keyFlags, PointAt(reader, PenPointsOffset), 1, TRUE);
        return;
    case NET_DOC_CHAR:
    case NET_DOC_KEYDOWN:
    case NET_DOC_KEYUP: {
        if (!view)
            return;
        const WORD code = reader.U16At(10);
        const WORD repeat = reader.U16At(12);
        const WORD flags = reader.U16At(14);
        if (type == NET_DOC_CHAR)
            view->ProcessChar(code, repeat, flags);
        else if (type == NET_DOC_KEYDOWN)
            view->ProcessKeyDown(code, repeat, flags);
        else
            view->ProcessKeyUp(code, repeat, flags);
        return;
    }
    case NET_DOC_FONT:
    case NET_DOC_DEFAULT_FONT:
        ReplayFont(packet);
        return;
    case NET_DOC_FIND:
    case NET_DOC_REPLACE:
    case NET_DOC_REPLACE_ALL: {
        // Both pointers lead into the packet, which outlives the calls below.
        const auto [find, replace] = FindStrings(packet);
        const BOOL matchCase = reader.U16At(8) ? TRUE : FALSE;
        const BOOL wholeWord = reader.U16At(10) ? TRUE : FALSE;
        const BOOL down = reader.U16At(12) ? TRUE : FALSE;
        if (type == NET_DOC_FIND)
            FindText(find, down, matchCase, wholeWord);
        else if (type == NET_DOC_REPLACE)
            ReplaceText(find, down, matchCase, wholeWord, replace);
        else
            ReplaceAllText(find, replace, matchCase, wholeWord);
        return;
    }
    case NET_DOC_INK_RECTS: {
        // The offsets mirror SendRectsPacket, and a change to one side needs the same change to
        // the other.
        ViewTimerStep step;
        step.tap = reader.U8At(12);
        step.lasso = reader.U8At(13);
        step.gesture = reader.U16At(14);
        step.hotSpot = PointAt(reader, 16);
        const LPoint topLeft = PointAt(reader, 24);
        const LPoint bottomRight = PointAt(reader, 32);
        step.rect = LRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
        step.secondEnd = PointAt(reader, 40);
        step.firstEnd = PointAt(reader, 48);
        step.lastPoint = PointAt(reader, 56);
        // On a tap the ink drawn so far is invalidated before the view handles the step. With the
        // eraser or during a move this is left out.
        if (step.tap && m_tool != ToolEraser && m_tool != ToolMoving)
            InvalidateStroke(m_inkStroke);
        m_strokeEndsOnSelection = reader.U8At(64);
        if (view)
            view->ProcessTimer(reader.U16At(10), TRUE, step);
        return;
    }
    case NET_DOC_STROKE_POINTS:
        ReplayStrokePoints(packet);
        return;
    case NET_DOC_RECO_TEXT:
        // The count at +8 bounds the text, and the NUL that the sender puts behind it is not
        // included.
        ReplayRecognizedText(AsText(reader.BytesAt(10, reader.U16At(8))));
        return;
    case NET_DOC_RECO_WORDS: {
        std::vector<WORD> starts(reader.U16At(8));
        for (std::size_t i = 0; i < starts.size(); ++i)
            starts[i] = reader.U16At(10 + 2 * i);
        SetRecognizedWordStarts(starts);
        return;
    }
    case NET_DOC_RULER_MOVE:
        // Ruler and scroll packets carry no selector, so they go to the local view, and without
        // one they have no effect.
        if (localView)
            localView->RulerMarkerDrag(reader.U16At(8), PointAt(reader, 12));
        return;
    case NET_DOC_RULER_UP:
        if (localView)
            localView->RulerMarkerUp(reader.U16At(8));
        return;
    case NET_DOC_RULER_DOWN:
        if (localView)
            localView->RulerMarkerDown(reader.U16At(8), reader.U16At(10));
        return;
    case NET_DOC_SCROLL:
        if (localView)
            localView->ScrollView(reader.U16At(8), reader.U16At(10), reader.U16At(12));
        return;
    case NET_DOC_WORD_GUIDES:
        ApplyWordGuides(reader.I32At(kWordGuidesOffset), reader.I32At(kWordGuidesOffset + 4),
                        reader.I32At(kWordGuidesOffset + 8));
        return;
    case NET_DOC_PEN:
        ApplyPenSetting(reader.U32At(8), static_cast<std::int16_t>(reader.U16At(12)));
        return;
    case NET_DOC_MEDIA_TOOL:
        ApplyMediaTool(reader.U8At(8), reader.U16At(10), reader.U16At(12), reader.U16At(14));
        return;
    default:
        return;
    }
}

void CVornDoc::ReplayCommand(WORD id, CView* local) {
    // A depth: a handler that pumps messages may meet a second replay, whose end must not end
    // this one's.
    const std::int16_t outer = m_replaying;
    // From 0 the depth goes to 1, and a replay met inside goes to 2 and back to 1.
    // SendCommandPacket stays silent as long as it is not 0.
    m_replaying = static_cast<std::int16_t>(outer + 1);
    // The command goes through the view's and the document's routing, not through the frame's
    // update rules: the sender's rule decided, and this station, which does not hold the pen,
    // would disable nearly every command.
    if (local)
        SendMessage(local->GetSafeHwnd(), WM_COMMAND, id, 0);
    else
        OnCmdMsg(id, CN_COMMAND, nullptr, false);
    // Back to the outer value, not to 0. SendMessage returns after the handler has finished, so
    // the depth covers all of the command's work.
    m_replaying = outer;
}

// Adds a piece of codec text to the ink stroke and returns its points in document coordinates. The
// result is empty when the piece cannot be replayed, and the callers then skip the move or fall
// back on a single point.
std::vector<LPoint> CVornDoc::DecodePeerPiece(std::span<const BYTE> packet) {
    const LittleEndianReader reader(packet);
    const std::span<const BYTE> codec =
        reader.BytesAt(PenCodecOffset, reader.U16At(PenCountOffset));
    // One trace for a stroke is enough, as the pieces after a failed one are likely to fail too.
    // The next press sets the flag back.
    const auto traceOnce = [this](const char* why) {
        if (!m_peerPieceTraced)
            TRACE("ApplyPacket: ink piece not replayed: %s\n", why);
        m_peerPieceTraced = true;
    };
    if (!m_peerStrokeDecoder.IsOpen()) {
        traceOnce("no stroke is open");
        return {};
    }
    const CString piece(AsText(codec));
    // The text held so far and the new piece must fit the decoder's buffer together; filling it
    // exactly is allowed. A piece too long is refused whole, before anything is added to the
    // stroke.
    if (static_cast<std::size_t>(m_inkStroke.GetCodecBytes().GetLength()) + codec.size() >
        static_cast<std::size_t>(CStrokeDecoder::kBufferBytes)) {
        traceOnce("the stroke's codec text is full");
        return {};
    }
    m_inkStroke.AppendCodecBytes(piece);
    std::vector<POINT> offsets;
    // The decoder carries on from the pieces before, so they have to come in the order in which
    // they were sent.
    const int count = m_peerStrokeDecoder.DecodePoints(offsets, piece);
    if (count <= 0) {
        traceOnce("a piece without points");
        return {};
    }
    std::vector<LPoint> points;
    points.reserve(static_cast<std::size_t>(std::min(count, kMaxReplayedPiecePoints)));
    // Of 300 decoded points the first 255 go to the view. The stroke has the codec text of all
    // 300, as it was added above.
    for (int i = 0; i < count && i < kMaxReplayedPiecePoints; ++i)
        points.push_back(m_inkStroke.OffsetToPoint(offsets[static_cast<std::size_t>(i)]));
    return points;
}

// The sender's widths are stored before the font is applied, so that text laid out with it is
// measured as at the sender.
void CVornDoc::ReplayFont(std::span<const BYTE> packet) {
    const LittleEndianReader reader(packet);
    LOGFONT font;
    ReadLogFont(reader.BytesAt(FontLogFontOffset, LOGFONT_STORED_SIZE), font);
    const COLORREF colour = reader.U32At(FontColourOffset);
    WidthTable widths{};
    ReadWidthTable(reader.BytesAt(FontWidthsOffset, WIDTH_TABLE_STORED_SIZE), widths);
    // Without a font table the number is -1: the widths are passed over, but the font is still
    // applied.
    const int number = m_fontTable ? m_fontTable->AddLogFont(font) : -1;
    // A table of zeros is what a sender without widths sends: the font would measure 0 wide
    // for the rest of the run, so this station measures it itself.
    if (number >= 0 && std::any_of(widths.begin(), widths.end(), [](auto w) { return w != 0; }))
        m_fontTable->SetWidthTable(number, widths);
    if (reader.U16At(PacketTypeOffset) == NET_DOC_FONT)
        ApplyTargetFont(font, colour);
    else
        ApplyDefaultFont(font, colour);
    // Released after the font has been applied, so the entry with its widths is held until then.
    if (number >= 0)
        m_fontTable->Release(number);
}

// Rebuilds the ink stroke from the entries of SendPointsPacket. Each entry, point or gap, goes in
// at its own index, so it lands behind those already there, and the order has to be kept.
void CVornDoc::ReplayStrokePoints(std::span<const BYTE> packet) {
    const LittleEndianReader reader(packet);
    const WORD count = reader.U16At(8);
    // What the stroke held before is dropped, since the packet brings the complete list.
    m_inkStroke.Reset();
    for (int i = 0; i < count; ++i) {
        const POINT entry = CStroke::UnpackOffset(reader.U32At(10 + 4 * std::size_t(i)));
        if (CStroke::IsGapMark(entry)) {
            m_inkStroke.InsertGap(i);
        } else {
            const LPoint point = m_inkStroke.OffsetToPoint(entry);
            m_inkStroke.InsertPoints(i, {&point, 1});
        }
    }
    // The bounds are worked out once, when all entries are in.
    m_inkStroke.RecalcBounds();
}

// With immediate recognition, boxed writing or a word under correction the text is set as the
// recognized text; in the other cases it is applied to the document directly.
void CVornDoc::ReplayRecognizedText(std::string_view text) {
    if (m_immediateRecognition || IsBoxedWriting() || m_wordUnderCorrection)
        SetRecognizedText(text);
    else
        ApplyRecognizedText(text);
}
