// The picture over the fake imaging kit: loading, drawing, resizing, copying and the
// transfer pieces; every test also checks that the kit decoded, encoded, converted and
// printed only under the wait cursor, with gamma (1, 1) before every decode from memory.
#include "imagelib/DIB.h"

#include "platform/Diagnostics.h"
#include "platform/FakeImagingKit.h"
#include "platform/RecordingDC.h"
#include "platform/Resources.h"
#include "platform/WaitCursor.h"
#include "platform/qt/QtImagingKit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

using Bytes = std::vector<BYTE>;
using Op = CFakeImagingKit::Op;

// The fake's raw image carries its format in byte 2, its bits per pixel in byte 3 and its width in
// byte 4; the tests below read those through HeldByte.
Bytes Raw(int format, int bits, int width, int height) {
    return CFakeImagingKit::MakeRaw(format, bits, width, height);
}

// Copies the held bytes out, so that whole images can be compared with one EXPECT_EQ.
Bytes Held(const CDIB& dib) {
    return Bytes(dib.HeldBytes().begin(), dib.HeldBytes().end());
}

// Byte i of the held file image; -1 past its end.
int HeldByte(const CDIB& dib, std::size_t i) {
    // -1 is no value a byte can have, so an image that is too short shows as a mismatch instead of
    // a read past its end.
    const Bytes held = Held(dib);
    return i < held.size() ? held[i] : -1;
}

// Byte i is (7 + i) modulo 256: the BYTE start value makes the counter wrap after 255. The fake
// kit cannot decode such data, so it also serves as the picture that is none.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), BYTE{7});
    return bytes;
}

// Gives each test a fresh fake kit, installed as the current one, and an empty directory. The
// checks that hold for all the tests are in TearDown.
class CDIBTest : public ::testing::Test {
protected:
    // Runs after the test's own pictures are gone but before the members below are destroyed, so
    // the counters cover the pictures' destructors as well. Depth 0 means that each wait cursor
    // put up was taken down again.
    void TearDown() override {
        EXPECT_EQ(kit.CallsOutsideWaitCursor(), 0);
        EXPECT_EQ(kit.DecodesWithoutGamma(), 0);
        EXPECT_EQ(WaitCursorDepth(), 0);
    }

    // A decoded picture made the way the program's callers make them.
    ImageHandle Decoded(const Bytes& bytes) {
        // The wait cursor lives until the return, so the decode happens under it, and the gamma is
        // set just before. Without either, TearDown would count this helper's own decode as an
        // error.
        CWaitCursor wait;
        kit.SetGamma(1, 1);
        return kit.DecodeMemory(bytes);
    }

    // A picture holding a raw file image of that size, not decoded yet.
    void Hold(CDIB& dib, int width, int height, int format = IMAGE_JPEG) {
        // The bytes and the format are given separately. Nothing is decoded here; that waits until
        // the picture is drawn, resized or otherwise needed.
        dib.SetMemoryCopy(Raw(format, 24, width, height));
        dib.SetFormat(format);
    }

    // The kit is declared before its installer, so it is destroyed after it and does not go while
    // still installed.
    CFakeImagingKit kit;
    ScopedImagingKit installed{kit};
    CCountingWaitCursor cursor;
    TempDir dir;
};

// A .wav, in either case, takes its picture from the .wa~ file beside it and fails without one.
// Bitmaps of 1 and 4 bits end up held with 8 bits and format byte 12, although GetFormat answers
// 13. PNG keeps its own format, 9.
TEST_F(CDIBTest, LoadDecisionTree) {
    const Bytes photo = Raw(IMAGE_JPEG, 24, 5, 4);
    const struct {
        const char* name;
        std::vector<std::pair<const char*, Bytes>> files;
        BOOL loaded;
        int format;
        int heldFormat; // the format byte of the held raw image
        int heldBits;
    } cases[] = {
        {"song.wav", {{"song.wav", Pattern(44)}, {"song.wa~", photo}}, TRUE, 13, 13, 24},
        {"SONG.WAV", {{"SONG.WAV", Pattern(44)}, {"SONG.wa~", photo}}, TRUE, 13, 13, 24},
        {"song.wav", {{"song.wav", Pattern(44)}}, FALSE, -1, 0, 0},
        {"four.bmp", {{"four.bmp", Raw(IMAGE_BMP, 4, 6, 3)}}, TRUE, 13, 12, 8},
        {"one.dib", {{"one.dib", Raw(IMAGE_DIB, 1, 6, 3)}}, TRUE, 13, 12, 8},
        {"eight.bmp", {{"eight.bmp", Raw(IMAGE_BMP, 8, 6, 3)}}, TRUE, 13, 13, 8},
        {"true.dib", {{"true.dib", Raw(IMAGE_DIB, 24, 6, 3)}}, TRUE, 13, 13, 24},
        {"photo.jpg", {{"photo.jpg", photo}}, TRUE, 13, 13, 24},
        {"shot.png", {{"shot.png", Raw(IMAGE_PNG, 32, 2, 2)}}, TRUE, 9, 9, 32},
        {"junk.bmp", {{"junk.bmp", Pattern(50)}}, FALSE, -1, 0, 0},
        {"missing.bmp", {}, FALSE, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // A new directory for each row: the song.wa~ of the first row would otherwise let the
        // third, which has the sound alone, succeed.
        TempDir files;
        for (const auto& [name, bytes] : c.files)
            files.Write(name, bytes);
        CDIB dib;
        const auto path = files / c.name;
        EXPECT_EQ(dib.Load(path), c.loaded) << c.name;
        EXPECT_EQ(dib.GetFormat(), c.format) << c.name;
        if (!c.loaded) {
            EXPECT_FALSE(dib.HasHeldImage()) << c.name;
            continue;
        }
        // For a sound this is the .wav that was asked for, not the .wa~ the picture came from.
        EXPECT_EQ(dib.GetFileName(), path) << c.name;
        ASSERT_TRUE(dib.HasHeldImage()) << c.name;
        EXPECT_EQ(HeldByte(dib, 2), c.heldFormat) << c.name;
        EXPECT_EQ(HeldByte(dib, 3), c.heldBits) << c.name;
        // Load leaves the picture decoded as well as held.
        EXPECT_GE(dib.PeekImageHandle(), 0) << c.name;
    }
    EXPECT_EQ(CDIB().Load(""), FALSE);
    // The pictures of the loop died with their iterations, so a handle still alive here was leaked
    // by Load.
    EXPECT_EQ(kit.LiveImages(), 0);
}

// A JPEG is held as it was read. No encode may happen, since encoding it again would lose quality.
TEST_F(CDIBTest, FilesOfOtherTypesAreHeldByteForByte) {
    const Bytes photo = Raw(IMAGE_JPEG, 24, 7, 3);
    CDIB dib;
    ASSERT_TRUE(dib.Load(dir.Write("p.jpg", photo)));
    EXPECT_EQ(Held(dib), photo);
    EXPECT_EQ(kit.Encodes(IMAGE_JPEG), 0);
    EXPECT_EQ(dib.GetWidth(), 7);
    EXPECT_EQ(dib.GetHeight(), 3);
}

// A bitmap is decoded from its file, asked for its info and encoded to memory. Each step is made
// to fail in turn, and the old bytes, name and handle must survive.
TEST_F(CDIBTest, FailedLoadsLeaveThePictureAsItWas) {
    const Bytes photo = Raw(IMAGE_JPEG, 24, 5, 4);
    const auto bmp = dir.Write("b.bmp", Raw(IMAGE_BMP, 24, 3, 3));
    const auto jpg = dir.Write("j.jpg", Raw(IMAGE_JPEG, 24, 3, 3));
    const Op failures[] = {Op::DecodeFile, Op::GetInfo, Op::EncodeMemory};
    for (Op failing : failures) {
        CDIB dib;
        ASSERT_TRUE(dib.Load(dir.Write("keep.jpg", photo)));
        const ImageHandle handle = dib.PeekImageHandle();
        // Armed only after keep.jpg is loaded, so that the failure hits the second load.
        kit.FailNext(failing);
        EXPECT_FALSE(dib.Load(bmp));
        EXPECT_EQ(Held(dib), photo);
        EXPECT_EQ(dib.GetFileName(), dir / "keep.jpg");
        EXPECT_EQ(dib.PeekImageHandle(), handle);
        // One live image is the old picture; two would mean that the half-loaded one was not
        // released.
        EXPECT_EQ(kit.LiveImages(), 1);
    }
    CDIB dib;
    // A JPEG goes through the decode from memory instead, so that step needs a file of its own.
    // There was no picture before, hence no live image after.
    kit.FailNext(Op::DecodeMemory);
    EXPECT_FALSE(dib.Load(jpg));
    EXPECT_EQ(kit.LiveImages(), 0);
}

// The picture is scaled until one side fills the target, and the space left over is halved. In the
// third row 100x100 fits a target 100 wide and 200 high that starts at 20: 100 is left over, so
// the top is 20 + 50 = 70.
TEST_F(CDIBTest, FitRectCentresThePicture) {
    const struct {
        RECT target;
        RECT picture;
        RECT fitted;
    } cases[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, {50, 0, 150, 100}},
        {{0, 0, 100, 200}, {0, 0, 100, 100}, {0, 50, 100, 150}},
        {{10, 20, 110, 220}, {0, 0, 100, 100}, {10, 70, 110, 170}},
        {{0, 0, 300, 100}, {0, 0, 200, 100}, {50, 0, 250, 100}},
        {{0, 0, 100, 100}, {0, 0, 200, 100}, {0, 25, 100, 75}},
        {{0, 0, 100, 100}, {0, 0, 3, 3}, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        RECT picture = c.picture;
        // FitRect overwrites its second argument, hence the copy of the constant row.
        CDIB::FitRect(c.target, picture);
        EXPECT_EQ(picture, c.fitted) << c.target.right << "x" << c.target.bottom;
    }
}

// The converted bitmap is kept for the next drawing of the same size. TRUE keeps the aspect, so
// 100x100 stands at 50,0 in the wide rectangle; FALSE fills the 40x20 of the other one, which
// needs a second conversion.
TEST_F(CDIBTest, DrawingFitsAndConvertsOncePerSize) {
    CDIB dib;
    Hold(dib, 100, 100);
    CRecordingDC dc;
    const RECT wide{0, 0, 200, 100};
    dib.Draw(&dc, &wide, TRUE);
    dib.Draw(&dc, &wide, TRUE);
    EXPECT_EQ(kit.Calls(Op::MakeBitmap), 1);
    EXPECT_EQ(kit.Calls(Op::DecodeMemory), 1);
    const RECT other{5, 6, 45, 26};
    dib.Draw(&dc, &other, FALSE);
    EXPECT_EQ(kit.Calls(Op::MakeBitmap), 2);
    EXPECT_EQ(dc.DrawingCalls(),
              (std::vector<std::string>{"DrawBitmap 100x100 at 50,0", "DrawBitmap 100x100 at 50,0",
                                        "DrawBitmap 40x20 at 5,6"}));
}

// The first two calls use a complete picture, so that only the null argument can stop them. All
// three must give up before decoding.
TEST_F(CDIBTest, NothingIsDrawnWhileIncompleteOrWithoutAPlace) {
    CDIB dib;
    Hold(dib, 10, 10);
    CRecordingDC dc;
    const RECT rect{0, 0, 10, 10};
    dib.Draw(nullptr, &rect, FALSE);
    dib.Draw(&dc, nullptr, FALSE);
    dib.SetComplete(FALSE);
    dib.Draw(&dc, &rect, FALSE);
    EXPECT_TRUE(dc.DrawingCalls().empty());
    EXPECT_EQ(kit.Calls(Op::DecodeMemory), 0);
}

TEST_F(CDIBTest, PicturesTheKitCannotDecodeAreKeptAndDrawNothing) {
    CDIB dib;
    const Bytes foreign = Pattern(40000);
    dib.SetMemoryCopy(foreign);
    dib.SetFormat(7);
    CRecordingDC dc;
    const RECT rect{0, 0, 50, 50};
    dib.Draw(&dc, &rect, TRUE);
    dib.Draw(&dc, &rect, FALSE);
    EXPECT_TRUE(dc.DrawingCalls().empty());
    // Succeeds because the bytes are already held; a picture that cannot be decoded can still be
    // passed on in pieces.
    EXPECT_TRUE(dib.EnsureMemoryCopy());
    EXPECT_EQ(Held(dib), foreign);
    // Two pieces, numbered 2 and 3, so the count is the last number: 32512 bytes and then the
    // remaining 7488.
    EXPECT_EQ(dib.GetChunkCount(), 3u);
    EXPECT_EQ(dib.GetChunkSize(3), 40000u - 32512);
}

// The rectangle is 300x200 and the picture 30x20, both 3:2, so keeping the aspect leaves the
// rectangle whole. The stretching is left to the print call, and no bitmap of the target size is
// made.
TEST_F(CDIBTest, PrintingDCsPrintIntoTheRectangle) {
    CDIB dib;
    Hold(dib, 30, 20);
    CRecordingDC printer(CRecordingDC::Capabilities{.printing = true});
    const RECT rect{10, 20, 310, 220};
    dib.Draw(&printer, &rect, TRUE);
    EXPECT_EQ(printer.DrawingCalls(),
              (std::vector<std::string>{"StretchBitmap 30x20 into 10,20,310,220"}));
    EXPECT_EQ(kit.Calls(Op::Print), 1);
    EXPECT_EQ(kit.Calls(Op::MakeBitmap), 0);
}

// With only a name set, Draw loads the file itself. It gives the decoded picture back afterwards
// but keeps the file's bytes.
TEST_F(CDIBTest, DrawingFromTheFileNameReleasesTheDecodedPicture) {
    CDIB dib;
    dib.SetFileName(dir.Write("n.jpg", Raw(IMAGE_JPEG, 24, 4, 4)));
    CRecordingDC dc;
    const RECT rect{0, 0, 8, 8};
    dib.Draw(&dc, &rect, FALSE);
    EXPECT_EQ(dc.DrawingCalls(), (std::vector<std::string>{"DrawBitmap 8x8 at 0,0"}));
    EXPECT_EQ(dib.PeekImageHandle(), NoImage);
    EXPECT_TRUE(dib.HasHeldImage());
}

// The picture is 200x100. With the aspect kept the tighter side decides: in 400x100 the height
// allows no growth, so it stays 200 wide. Without it the size is taken as given.
TEST_F(CDIBTest, ResizeKeepsTheAspectInsideTheSize) {
    const struct {
        SIZE size;
        BOOL keep;
        WORD width;
        WORD height;
    } cases[] = {
        {{100, 100}, TRUE, 100, 50},
        {{400, 100}, TRUE, 200, 100},
        {{30, 40}, FALSE, 30, 40},
    };
    for (const auto& c : cases) {
        CDIB dib;
        Hold(dib, 200, 100);
        ASSERT_TRUE(dib.Resize(&c.size, c.keep));
        EXPECT_EQ(dib.GetWidth(), c.width);
        EXPECT_EQ(dib.GetHeight(), c.height);
        EXPECT_EQ(HeldByte(dib, 4), 200); // the held file image is not changed
    }
    CDIB dib;
    Hold(dib, 200, 100);
    EXPECT_FALSE(dib.Resize(nullptr, TRUE));
    const SIZE none{0, 0};
    // An empty size counts as success with nothing to do, and the picture is not even decoded for
    // it.
    EXPECT_TRUE(dib.Resize(&none, TRUE));
    EXPECT_EQ(dib.PeekImageHandle(), NoImage);
    CDIB foreign;
    foreign.SetMemoryCopy(Pattern(10));
    const SIZE some{10, 10};
    // Resizing needs the decoded picture, and these ten bytes do not decode.
    EXPECT_FALSE(foreign.Resize(&some, TRUE));
}

// The packed size is header, palette and pixels, with rows rounded up to four bytes: 10 pixels of
// 24 bits are 30 bytes, so 32. At 8 bits a colour count of 0 means 256 entries. A given image
// size, 100 in the third row, is used instead of the computed one, and a negative height counts as
// positive.
TEST_F(CDIBTest, AttachImageComputesThePackedSize) {
    const struct {
        ImageInfo info;
        DWORD packed;
        WORD height;
    } cases[] = {
        {{40, 10, -10, 8, 0, 0}, 40 + 256 * 4 + 12 * 10, 10},
        {{40, 10, 4, 24, 0, 0}, 40 + 32 * 4, 4},
        {{40, 10, 4, 4, 100, 16}, 40 + 16 * 4 + 100, 4},
        {{108, 3, 3, 32, 0, 0}, 108 + 12 * 3, 3},
    };
    for (const auto& c : cases) {
        const ImageHandle handle = Decoded(Raw(IMAGE_PNG, 24, 1, 1));
        // The handle is a real one, but the kit now reports the row's numbers for it, whatever was
        // decoded.
        kit.ScriptInfo(handle, c.info);
        CDIB dib;
        ASSERT_TRUE(dib.AttachImage(handle));
        EXPECT_EQ(dib.GetPackedSize(), c.packed);
        EXPECT_EQ(dib.GetHeight(), c.height);
        // A picture refuses the handle it already holds.
        EXPECT_FALSE(dib.AttachImage(handle));
    }
    CDIB dib;
    EXPECT_FALSE(dib.AttachImage(NoImage));
    EXPECT_FALSE(dib.AttachImage(77));
}

// The inner block destroys the source before the checks, so the copy must own its bytes. The
// decoded handle is not copied, and asking for the width leaves no image alive.
TEST_F(CDIBTest, CopyKeepsItsBytesWhenTheSourceGoes) {
    CDIB copy;
    {
        CDIB source;
        ASSERT_TRUE(source.Load(dir.Write("s.jpg", Raw(IMAGE_JPEG, 24, 9, 2))));
        copy.CopyFrom(source);
    }
    EXPECT_EQ(copy.PeekImageHandle(), NoImage);
    EXPECT_EQ(copy.GetFormat(), IMAGE_JPEG);
    EXPECT_EQ(copy.GetFileName(), dir / "s.jpg");
    EXPECT_EQ(Held(copy), Raw(IMAGE_JPEG, 24, 9, 2));
    EXPECT_EQ(copy.GetWidth(), 9);
    EXPECT_EQ(kit.LiveImages(), 0);
}

// The second argument says how many bytes of the block count; the 10240 behind them are neither
// held nor divided into pieces.
TEST_F(CDIBTest, SpareBytesOfABlockAreNotHeld) {
    CDIB dib;
    dib.SetMemoryCopy(Pattern(100 + 10240), 100);
    EXPECT_EQ(dib.HeldBytes().size(), 100u);
    EXPECT_EQ(dib.GetChunkCount(), 2u);
}

TEST_F(CDIBTest, EnsureMemoryCopyEncodesInThePictureFormat) {
    CDIB dib;
    ASSERT_TRUE(dib.AttachImage(Decoded(Raw(IMAGE_PNG, 24, 2, 2))));
    // The format set here, not the one the handle was decoded from, is what the encoding is
    // checked against.
    dib.SetFormat(IMAGE_PNG);
    ASSERT_TRUE(dib.EnsureMemoryCopy());
    EXPECT_EQ(kit.Encodes(IMAGE_PNG), 1);
    EXPECT_EQ(Held(dib), Raw(IMAGE_PNG, 24, 2, 2));

    CDIB failing;
    ASSERT_TRUE(failing.AttachImage(Decoded(Raw(IMAGE_PNG, 24, 2, 2))));
    failing.SetFormat(IMAGE_PNG);
    kit.FailNext(Op::EncodeMemory);
    EXPECT_FALSE(failing.EnsureMemoryCopy());
    EXPECT_FALSE(failing.HasHeldImage());
}

// A piece has at most 32512 bytes and the count is the number of the last piece, so an empty
// picture answers 1. At 32513 bytes piece 3 holds a single byte.
TEST_F(CDIBTest, PiecesAreNumberedFromTwo) {
    const struct {
        std::size_t length;
        unsigned count;
    } cases[] = {{0, 1}, {1, 2}, {32512, 2}, {32513, 3}};
    for (const auto& c : cases) {
        CDIB dib;
        dib.SetMemoryCopy(Pattern(c.length));
        ASSERT_EQ(dib.GetChunkCount(), c.count) << c.length;
        const unsigned last = c.count;
        // Beside the neighbours of the valid range: 0x102 would become 2 if it were cut to a byte,
        // and the largest unsigned would wrap in an addition.
        for (unsigned n : {0u, 1u, last + 1, 0x102u, 0xffffffffu}) {
            EXPECT_EQ(dib.GetChunkPtr(n), nullptr) << c.length << " " << n;
            EXPECT_EQ(dib.GetChunkSize(n), 0u) << c.length << " " << n;
            EXPECT_EQ(dib.PutChunk(n, Bytes(40000, 0xee)), 0u) << c.length << " " << n;
        }
        EXPECT_EQ(Held(dib), Pattern(c.length)) << c.length;
        if (c.length == 0)
            continue;
        // The pointer leads into the held bytes themselves, not to a copy.
        EXPECT_EQ(dib.GetChunkPtr(2), dib.HeldBytes().data());
        EXPECT_EQ(dib.GetChunkSize(2), std::min<std::size_t>(c.length, 32512));
        EXPECT_EQ(dib.GetChunkSize(last), c.length - (last - 2) * 32512);
        // Of the 40000 bytes offered only as many as the piece has are written, and that number is
        // the answer.
        EXPECT_EQ(dib.PutChunk(last, Bytes(40000, 0xee)), c.length - (last - 2) * 32512);
        EXPECT_EQ(HeldByte(dib, c.length - 1), 0xee);
    }
}

TEST_F(CDIBTest, LoadResourceDecodesTheCompiledInPicture) {
    ScopedResourceOverride resources;
    resources.Replace(150, 150, Raw(IMAGE_BMP, 24, 32, 32));
    CDIB dib;
    ASSERT_TRUE(dib.LoadResource(150));
    EXPECT_EQ(dib.GetWidth(), 32);
    EXPECT_EQ(dib.HeldBytes().size(), CFakeImagingKit::kHeaderSize + 32 * 32);

    const struct {
        void (*arrange)(ScopedResourceOverride&);
        const char* trace;
    } failures[] = {
        {[](ScopedResourceOverride& r) { r.Remove(150, 150); }, "Bitmap resource not found\n"},
        {[](ScopedResourceOverride& r) { r.Truncate(150, 150, 0); },
         "Failed to load Bitmap resource\n"},
        {[](ScopedResourceOverride& r) { r.Replace(150, 150, Pattern(30)); }, ""},
    };
    // The picture loaded above is used again for each failure, so that its width shows whether a
    // failed load touched it. Data that is there but does not decode leaves no trace text.
    for (const auto& f : failures) {
        ScopedResourceOverride arranged;
        f.arrange(arranged);
        CDiagnosticCapture capture;
        EXPECT_FALSE(dib.LoadResource(150));
        EXPECT_EQ(capture.TraceText(), f.trace);
        EXPECT_EQ(dib.GetWidth(), 32); // unchanged
    }
}

// Save passes on the kit's failure, and a picture with nothing in it has nothing to save.
TEST_F(CDIBTest, SaveAnswersTheKit) {
    CDIB dib;
    Hold(dib, 3, 3);
    EXPECT_TRUE(dib.Save(dir / "out.jpg", IMAGE_JPEG));
    kit.FailNext(Op::EncodeFile);
    EXPECT_FALSE(dib.Save(dir / "out.jpg", IMAGE_JPEG));
    EXPECT_FALSE(CDIB().Save(dir / "none.jpg", IMAGE_JPEG));
}

// Stands outside the fixture, which would install the fake kit; the real resource needs a real
// decoder.
TEST(CDIBQtTest, TheSoundPictureResourceDecodes) {
    CQtImagingKit kit;
    ScopedImagingKit installed(kit);
    CDIB dib;
    ASSERT_TRUE(dib.LoadResource(CDIB::kSoundPictureResource));
    EXPECT_EQ(dib.GetWidth(), 32);
    EXPECT_EQ(dib.GetHeight(), 32);
}

} // namespace
