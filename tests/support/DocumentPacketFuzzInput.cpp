/*
 * Builds sample document packets byte by byte and replays one packet at a time against a fresh
 * document, checking that acceptance, side effects and assertions agree with the packet validator.
 * The seed functions assemble packets from small builders, then prefix each with a scene byte. The
 * runner reads that byte back, sets up the document to match, snapshots it, applies the rest of
 * the input and compares. The font table and ink codec tables are shared between runs, and the
 * runner swaps global pointers while it works, so runs must not overlap in time.
 */
#include "tests/support/DocumentPacketFuzzInput.h"

#include "document/DocumentPacket.h"
#include "document/RecordingDocView.h"
#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/InkCodecTables.h"
#include "model/Rectangle.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/LogFont.h"
#include "platform/WidthTable.h"

#include <memory>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A packet of type with body behind a header from connection id 2.
Bytes Packet(WORD type, std::size_t length, void (*fill)(LittleEndianWriter&)) {
    // Every byte starts at zero, so a fill function writes only the fields that differ from zero.
    // It is a plain function pointer, so the lambdas passed in cannot capture anything, not even
    // the packet type.
    Bytes packet(length, 0);
    InitPacketHeader(packet, static_cast<WORD>(length), type, 2);
    LittleEndianWriter writer(packet);
    if (fill)
        fill(writer);
    return packet;
}

// Stores x in the first four bytes and y in the next four. Negative values go in as two's
// complement: y = -20 becomes 0xFFFFFFEC.
void PutPoint(LittleEndianWriter& writer, std::size_t offset, std::int32_t x, std::int32_t y) {
    writer.PutU32At(offset, static_cast<DWORD>(x));
    writer.PutU32At(offset + 4, static_cast<DWORD>(y));
}

// The raw pen form with n points from (100, 200) on, 5 units apart.
Bytes RawPen(WORD type, WORD n) {
    // Sixteen bytes precede the points and each point takes eight, so n = 3 gives 40 bytes with
    // points at offsets 16, 24 and 32: (100, 200), (105, 205) and (110, 210). The length must fit
    // a WORD, which limits n to 8189.
    Bytes packet(16 + 8u * n, 0);
    InitPacketHeader(packet, static_cast<WORD>(packet.size()), type, 2);
    LittleEndianWriter writer(packet);
    writer.PutU8At(8, 1);
    writer.PutU16At(10, 1);
    writer.PutU16At(12, 18);
    writer.PutU16At(14, n);
    for (WORD i = 0; i < n; ++i)
        PutPoint(writer, 16 + 8u * i, 100 + 5 * i, 200 + 5 * i);
    return packet;
}

// The compressed form with the codec bytes of one point at the origin and the stream's end.
Bytes CompressedPen(WORD type) {
    // The length 27 leaves three bytes after the point at 16 to 23. Two are written below and the
    // last, at offset 26, keeps its zero from Packet.
    return Packet(type, 27, [](LittleEndianWriter& writer) {
        writer.PutU8At(8, 1);
        writer.PutU16At(12, 18);
        writer.PutU16At(14, 2);
        PutPoint(writer, 16, 100, 200);
        writer.PutU8At(24, 0x31);
        writer.PutU8At(25, 0x05);
    });
}

Bytes Font(WORD type) {
    return Packet(type, FontPacketLength, [](LittleEndianWriter& writer) {
        LOGFONT font;
        font.lfHeight = -333;
        font.lfWeight = 700;
        font.SetFaceName("Arial");
        writer.PutBytesAt(FontLogFontOffset, WriteLogFont(font));
        writer.PutU32At(FontColourOffset, 0x00112233);
        WidthTable widths;
        widths.fill(120);
        writer.PutBytesAt(FontWidthsOffset, WriteWidthTable(widths));
    });
}

Bytes Find(WORD type, std::string_view find, std::string_view replace) {
    // The size grows with both strings, so "ab" and "cd" give 20 bytes. The replacement starts one
    // byte past the end of the search text, which leaves a separator between them.
    Bytes packet(16 + find.size() + replace.size(), 0);
    InitPacketHeader(packet, static_cast<WORD>(packet.size()), type, 2);
    LittleEndianWriter writer(packet);
    writer.PutU16At(12, 1);
    writer.PutTextAt(FindStringsOffset, find);
    writer.PutTextAt(FindStringsOffset + find.size() + 1, replace);
    return packet;
}

// The shared state every document needs, made once.
struct Environment {
    Environment() {
        // Another test in the same process may have loaded the tables already, so they are loaded
        // only when absent.
        if (!GetInkCodeTables())
            LoadInkCodecTables();
        LOGFONT builtIn;
        builtIn.lfHeight = -333;
        builtIn.lfWeight = 400;
        builtIn.SetFaceName("Courier New");
        fonts.SetDefaultLogFont(builtIn);
    }
    // Member order matters: the scoped installer holds a reference to the back end, so the back
    // end has to be constructed first and destroyed last. The font handler comes after both, so it
    // is created and destroyed while the installer exists.
    CFakeFontBackEnd backEnd;
    ScopedFontBackEnd installed{backEnd};
    CDocFontHandler fonts;
};

// The document state a refused packet must leave untouched. The defaulted comparison covers each
// field, so a field added here is compared automatically, but Take must supply it at the same
// position.
struct Snapshot {
    std::int16_t tool, previousTool, replaying;
    BYTE strokeEnds;
    bool decoderOpen;
    std::string codec;
    int inkPoints;
    int fonts;
    bool operator==(const Snapshot&) const = default;
};

// Copies the codec bytes into a string, so the earlier snapshot does not follow later changes to
// the stroke. The font count is only meaningful relative to another snapshot, because the font
// table outlives a single run.
Snapshot Take(const CVornDoc& document, const CDocFontHandler& fonts) {
    return {document.m_tool,
            document.m_previousTool,
            document.m_replaying,
            document.m_strokeEndsOnSelection,
            document.m_peerStrokeDecoder.IsOpen(),
            document.m_inkStroke.GetCodecBytes().Std(),
            document.m_inkStroke.GetPointCount(),
            fonts.GetCount()};
}

} // namespace

std::vector<Bytes> DocumentPacketSeeds() {
    std::vector<Bytes> seeds;
    seeds.push_back(Packet(28, 10, [](LittleEndianWriter& writer) { writer.PutU16At(8, 32830); }));
    seeds.push_back(RawPen(29, 1));
    seeds.push_back(CompressedPen(30));
    seeds.push_back(RawPen(31, 1));
    seeds.push_back(CompressedPen(32));
    seeds.push_back(RawPen(33, 3));
    seeds.push_back(RawPen(34, 1));
    for (WORD type = 35; type <= 37; ++type)
        seeds.push_back(Packet(type, 16, [](LittleEndianWriter& writer) {
            writer.PutU8At(8, 2);
            writer.PutU16At(10, 'a');
            writer.PutU16At(12, 1);
            writer.PutU16At(14, 0x1E);
        }));
    seeds.push_back(Font(38));
    seeds.push_back(Font(39));
    seeds.push_back(Find(40, "ab", ""));
    seeds.push_back(Find(41, "ab", "cd"));
    seeds.push_back(Find(42, "a", "b"));
    seeds.push_back(Packet(43, 66, [](LittleEndianWriter& writer) {
        writer.PutU8At(8, 1);
        writer.PutU16At(10, 8);
        writer.PutU8At(12, 1);
        writer.PutU16At(14, 6);
        PutPoint(writer, 16, 100, 200);
        PutPoint(writer, 24, 90, 190);
        PutPoint(writer, 32, 110, 210);
        // Fills the three remaining points, at offsets 40, 48 and 56, with -2147483647 in both
        // coordinates. The loop stops before offset 64, which holds a separate byte.
        for (std::size_t offset = 40; offset < 64; offset += 8)
            PutPoint(writer, offset, static_cast<std::int32_t>(0x80000001u),
                     static_cast<std::int32_t>(0x80000001u));
        writer.PutU8At(64, 1);
    }));
    seeds.push_back(Packet(44, 30, [](LittleEndianWriter& writer) {
        writer.PutU16At(8, 2);
        // The low word is 3 and the high word 0xFFFE, which is -2 as a signed 16-bit value; in the
        // packet the low word comes first.
        writer.PutU32At(14, 0xFFFE0003); // (3, -2)
    }));
    seeds.push_back(Packet(45, 15, [](LittleEndianWriter& writer) {
        writer.PutU16At(8, 4);
        writer.PutTextAt(10, "ab");
        // Placed after a zero at offset 12, so the four bytes from offset 10 are 'a', 'b', 0, 'c',
        // matching the 4 stored at offset 8. Offset 14 stays zero.
        writer.PutU8At(13, 'c');
    }));
    seeds.push_back(Packet(46, 14, [](LittleEndianWriter& writer) {
        writer.PutU16At(8, 2);
        writer.PutU16At(12, 3);
    }));
    for (WORD type = 47; type <= 49; ++type)
        seeds.push_back(Packet(type, 20, [](LittleEndianWriter& writer) {
            writer.PutU16At(8, 1);
            writer.PutU16At(10, 2);
            PutPoint(writer, 12, 1500, -20);
        }));
    seeds.push_back(Packet(50, 14, [](LittleEndianWriter& writer) {
        writer.PutU16At(8, 2);
        writer.PutU16At(10, 3);
        writer.PutU16At(12, 5);
    }));
    seeds.push_back(Packet(51, 20, [](LittleEndianWriter& writer) {
        writer.PutU32At(8, 0x7fffffff);
        writer.PutU32At(12, 250);
        writer.PutU32At(16, 0x7fffffff);
    }));
    seeds.push_back(Packet(52, 14, [](LittleEndianWriter& writer) {
        writer.PutU32At(8, 0x000000FF);
        writer.PutU16At(12, 5);
    }));
    seeds.push_back(Packet(53, 16, [](LittleEndianWriter& writer) {
        writer.PutU8At(8, 0x81);
        writer.PutU16At(10, 640);
        writer.PutU16At(12, 480);
        writer.PutU16At(14, 16);
    }));
    return seeds;
}

std::vector<Bytes> DocumentPacketFuzzSeeds() {
    std::vector<Bytes> inputs;
    for (const Bytes& packet : DocumentPacketSeeds()) {
        // Scene 5 is bits 0 and 2 together: an open stroke and a selected shape. No seed sets bit
        // 1, so the scene that refuses packets is reached only when an input's first byte is
        // changed.
        for (std::uint8_t scene : {0, 5}) {
            // The first packet byte holds the type, so only types 29 to 34 get the second scene.
            // That adds six inputs to the 26 plain ones, 32 in all.
            if (scene && (packet[0] < 29 || packet[0] > 34))
                continue;
            Bytes input{scene};
            input.insert(input.end(), packet.begin(), packet.end());
            inputs.push_back(std::move(input));
        }
    }
    return inputs;
}

DocumentPacketFuzzResult RunDocumentPacketFuzzInput(std::span<const std::uint8_t> input) {
    static Environment environment;
    DocumentPacketFuzzResult result;
    // Without a scene byte there is nothing to run, and the default result counts as consistent
    // and not applied. An input of one byte does run, with an empty packet.
    if (input.empty())
        return result;
    const std::uint8_t scene = input[0];
    const std::span<const std::uint8_t> packet = input.subspan(1);

    // Declared outside the inner block so that assertions raised while the views and the document
    // are destroyed are still counted at the end.
    CDiagnosticCapture capture;
    CDocFontHandler* previousTable = FontTable;
    FontTable = &environment.fonts;
    {
        CVornDoc document;
        // The document lives on the stack, so it must not delete itself when its last view goes
        // away. The views and the frame are declared after it and are therefore destroyed before
        // it.
        document.m_bAutoDelete = FALSE;
        CRecordingDocFrame frame;
        CRecordingDocView local(&document, &frame);
        CRecordingDocView remote(&document, &frame, TRUE);
        auto* net = dynamic_cast<CRecordingNetDoc*>(&document.GetNetDoc());
        if (scene & 1) {
            document.m_peerStrokeDecoder.Open(1);
            // The same point at which the pen seeds start, so a seed continues the stroke from its
            // origin.
            document.m_inkStroke.SetOrigin(LPoint(100, 200));
        }
        if (scene & 4) {
            document.m_tool = ToolSelect;
            auto* shape = new CRectangle;
            shape->GetBoundsRect() = LRect(100, 0, 1100, 1000); // (100, 200) on its left edge
            shape->ExtendFrame();
            JournalAddTail(shape, document.GetRootList());
            document.AddToSelection(shape, 1, 0);
        }
        if (scene & 2)
            document.m_acceptsPackets = 0;

        // Taken after the scene is set up, so the tool change and the opened decoder are not
        // mistaken for effects of the packet.
        const Snapshot before = Take(document, environment.fonts);
        const bool valid = ValidateDocumentPacket(packet).Ok();
        result.applied = document.ApplyPacket(packet.data(), static_cast<DWORD>(packet.size()),
                                              nullptr) != FALSE;
        // A valid packet must still be refused when bit 1 is set: scene 2 with any seed expects
        // false.
        const bool expected = valid && !(scene & 2);
        // A mismatch in either direction fails, whether a bad packet was taken or a good one
        // refused. Only the first broken promise is reported; past this branch, a packet that was
        // not applied is one that had to be refused.
        if (result.applied != expected) {
            result.consistent = false;
            result.detail = "ApplyPacket answered against the check";
        } else if (net && !net->broadcasts.empty()) {
            result.consistent = false;
            result.detail = "a replay sent a packet back";
        } else if (!result.applied &&
                   (!local.calls.empty() || !remote.calls.empty() || !local.commands.empty() ||
                    !(Take(document, environment.fonts) == before))) {
            result.consistent = false;
            result.detail = "a refused packet changed something";
        }
        // Done after the comparisons, so clearing the selection cannot count as a change made by
        // the packet.
        document.ClearSelection(0);
    }
    // Restored only once the block above has destroyed the document, which uses the environment's
    // fonts for its whole life.
    FontTable = previousTable;
    // An earlier failure keeps its own detail. Otherwise the first captured assertion is named,
    // and the nonzero count guarantees that element 0 exists.
    if (result.consistent && capture.AssertionCount() != 0) {
        result.consistent = false;
        result.detail = "an assertion failed at " + capture.Assertions()[0].file + ":" +
                        std::to_string(capture.Assertions()[0].line);
    }
    // Keeps the global from pointing at the destroyed document. Unlike the font table, the
    // caller's previous value is not put back, so callers must set their own document again.
    CurrentDocument = nullptr;
    return result;
}
