// The picture-and-sound object: transfers in pieces and their refusals, the aspect rule,
// loading, drawing and hit testing, over the fake imaging kit.
#include "imagelib/Image.h"

#include "model/CoordMapper.h"
#include "platform/FakeImagingKit.h"
#include "platform/Memory.h"
#include "platform/RecordingDC.h"
#include "platform/Resources.h"
#include "tests/model/FakeDocument.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Values count up from `first` and wrap from 255 to 0, so a block longer than 256 bytes repeats.
// Giving two blocks different start values keeps their contents apart.
Bytes Pattern(std::size_t size, BYTE first = 3) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

Bytes Raw(int width, int height, BYTE shade = 0x80) {
    return CFakeImagingKit::MakeRaw(IMAGE_BMP, 24, width, height, shade);
}

// The encoded header is 12 bytes: 4 for the picture length, 2 each for width and height, 4 for the
// sound length. Lengths that no real data backs can be announced this way.
Bytes Header(DWORD pictureLength, WORD width, WORD height, DWORD waveLength) {
    return ImageTransferHeader{pictureLength, width, height, waveLength}.Encode();
}

// What a receiving object holds, to see that a refusal changed nothing.
struct Snapshot {
    Bytes picture;
    WORD width;
    BOOL pictureComplete;
    Bytes sound;
    bool hasSound;
    BOOL soundComplete;
    // Being defaulted, the comparison goes member by member, and byte vectors compare by content.
    // A field added to the struct is compared without further work, but Take must fill it.
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The bytes are copied, not referenced, so a snapshot stays as it was when the image changes
// afterwards.
Snapshot Take(const CImage& image) {
    CDIB& picture = *image.GetPicture();
    CSound& sound = *image.GetSound();
    return {Bytes(picture.HeldBytes().begin(), picture.HeldBytes().end()),
            picture.GetWidth(),
            picture.IsComplete(),
            Bytes(sound.DataBytes().begin(), sound.DataBytes().end()),
            sound.HasData(),
            sound.IsComplete()};
}

class CImageTest : public ::testing::Test {
protected:
    // A source holding 40,000 picture bytes of a 200 x 150 picture and 10,000 sound bytes.
    void Fill(CImage& image) {
        // The size is set by hand because the counted bytes are no bitmap from which a width and
        // height could be read.
        image.GetPicture()->SetSize(200, 150);
        image.GetPicture()->SetMemoryCopy(Pattern(40000));
        // Starting at 11 instead of 3 makes the sound differ from the picture from its first byte,
        // so the two cannot be mistaken for each other after a transfer.
        image.GetSound()->SetData(Pattern(10000, 11), 10000);
    }

    CFakeDocument document;
    CFakeImagingKit kit;
    // Declared after `kit` because it takes it at construction; members are destroyed in reverse
    // order, so the kit is still alive when this one goes.
    ScopedImagingKit installed{kit};
    TempDir dir;
};

TEST_F(CImageTest, TransferRoundTrip) {
    CImage source;
    Fill(source);
    // One header, two picture pieces and one sound piece: 40,000 bytes fill one piece of 32,512
    // and leave 7,488, while 10,000 fit into one.
    ASSERT_EQ(source.GetTransferCount(), 4u);
    const std::size_t sizes[] = {12, 32512, 7488, 10000};
    CImage target;
    // Pieces go over in ascending order because the target can judge pieces 2 to 4 only after
    // header 1 has told it the lengths.
    for (unsigned n = 1; n <= 4; ++n) {
        const auto chunk = source.GetTransferChunk(n);
        ASSERT_TRUE(chunk) << n;
        EXPECT_EQ(chunk->bytes.size(), sizes[n - 1]) << n;
        EXPECT_TRUE(target.PutTransferChunk(chunk->bytes, n)) << n;
    }
    EXPECT_FALSE(source.GetTransferChunk(0));
    EXPECT_FALSE(source.GetTransferChunk(5));
    EXPECT_EQ(Take(target).picture, Take(source).picture);
    EXPECT_EQ(Take(target).sound, Take(source).sound);
    EXPECT_EQ(target.GetPicture()->GetWidth(), 200);
    EXPECT_EQ(target.GetPicture()->GetHeight(), 150);
    // Receiving the last piece marks neither part complete, although all bytes are there. Marking
    // is a separate step for the receiver.
    EXPECT_FALSE(target.GetPicture()->IsComplete());
    EXPECT_FALSE(target.GetSound()->IsComplete());
    // The header is a block of its own; the pieces point into the held data.
    EXPECT_EQ(source.GetTransferChunk(2)->bytes.data(), source.GetPicture()->HeldBytes().data());
}

TEST_F(CImageTest, SoundOnlyTransfer) {
    CImage source;
    Fill(source);
    CImage target;
    // The target starts with a picture of its own, so that the checks below can tell that neither
    // the header nor the sound piece touched it.
    target.GetPicture()->SetMemoryCopy(Raw(4, 4));
    const Bytes picture = Take(target).picture;
    target.SetImageFlags(CImage::FlagStoreImage | CImage::FlagSoundOnly);
    EXPECT_TRUE(target.PutTransferChunk(source.GetTransferChunk(1)->bytes, 1));
    // In sound-only mode the sound pieces are numbered straight after the header. Here S is 1, so
    // source piece 4 is piece 2 for the target and 3 is out of range. The refusal comes first to
    // show that the transfer can still go on after it.
    EXPECT_FALSE(target.PutTransferChunk(source.GetTransferChunk(4)->bytes, 3)); // past S + 1
    EXPECT_TRUE(target.PutTransferChunk(source.GetTransferChunk(4)->bytes, 2));
    EXPECT_EQ(Take(target).sound, Take(source).sound);
    EXPECT_EQ(Take(target).picture, picture);
    EXPECT_TRUE(target.GetPicture()->IsComplete());
}

TEST_F(CImageTest, RefusedPiecesChangeNothing) {
    const Bytes header = Header(40000, 200, 150, 10000);
    // A full-size piece, so that in the cases using it the number or the lack of a header is the
    // only ground for refusal.
    const Bytes piece(32512, 0x55);
    // A transfer may have at most 255 pieces. The 256 case adds up as 1 header, 254 for the
    // picture and 1 for a single sound byte. The lengths near 4 GiB guard the arithmetic: rounding
    // 0xfffffff0 up by adding 32,511 in 32 bits wraps to 32,495, which divides to 0 pieces and
    // would slip under the limit.
    const struct {
        const char* what;
        bool announced; // the header came first
        Bytes bytes;
        unsigned n;
        // 0 makes the first allocation fail, the picture block; 1 lets that one through and fails
        // the sound block. The second case shows that the old picture must survive until both
        // blocks exist.
        int allocationsThatSucceed; // -1: no failure
    } cases[] = {
        {"piece 0", true, piece, 0, -1},
        {"piece T + 1", true, Bytes(10000, 1), 5, -1},
        {"a piece before any header", false, piece, 2, -1},
        {"a piece of another size", true, Bytes(100, 1), 2, -1},
        {"a header of 11 bytes", false, Bytes(11, 0), 1, -1},
        {"a header needing 256 pieces", false, Header(254 * 32512, 1, 1, 1), 1, -1},
        {"lengths near 4 GiB", false, Header(0xfffffff0u, 1, 1, 0xfffffff0u), 1, -1},
        {"the picture block fails", false, header, 1, 0},
        {"the sound block fails", false, header, 1, 1},
    };
    for (const auto& c : cases) {
        CImage target;
        target.GetPicture()->SetMemoryCopy(Raw(4, 4));
        target.GetSound()->SetData(Pattern(5), 5);
        if (c.announced) {
            ASSERT_TRUE(target.PutTransferChunk(header, 1)) << c.what;
        }
        // Taken after the header, because an accepted header already replaces what the target
        // holds; only the refused piece is under test.
        const Snapshot before = Take(target);
        {
            // The optional turns the failure on just for the cases that ask for it, and the
            // enclosing block ends it before the second snapshot is taken.
            std::optional<ScopedAllocationFailure> failing;
            if (c.allocationsThatSucceed >= 0)
                failing.emplace(c.allocationsThatSucceed);
            EXPECT_FALSE(target.PutTransferChunk(c.bytes, c.n)) << c.what;
        }
        EXPECT_TRUE(Take(target) == before) << c.what;
    }
    // The largest transfer that fits: 254 pieces after the header.
    CImage target;
    // 253 picture pieces and one full sound piece make 254, or 255 with the header: exactly the
    // limit.
    EXPECT_TRUE(target.PutTransferChunk(Header(253 * 32512, 1, 1, 32512), 1));
}

TEST_F(CImageTest, KeepAspect) {
    // The side that is too long for the picture's ratio is cut, with left and top staying put. For
    // 100 x 50 in 1000 x 100, the height allows 100 * 100 / 50 = 200 of width. For 60000 x 1 in
    // 2000000000 x 2000000, the height becomes 2000000000 / 60000 = 33333, rounded down; comparing
    // the ratios takes products such as 60000 * 2000000, beyond 32 bits. A picture without a size
    // has no ratio, so its bounds stay.
    const struct {
        const char* what;
        WORD width, height; // of the picture
        LRect bounds;
        LRect kept;
    } cases[] = {
        {"100 x 50 dragged to 100 x 100", 100, 50, {0, 0, 100, 100}, {0, 0, 100, 50}},
        {"too wide", 100, 50, {0, 0, 1000, 100}, {0, 0, 200, 100}},
        {"picture of size 0", 0, 0, {0, 0, 100, 100}, {0, 0, 100, 100}},
        {"32-bit products overflow",
         60000,
         1,
         {0, 0, 2000000000, 2000000},
         {0, 0, 2000000000, 33333}},
        {"huge height", 1, 60000, {0, 0, 2000000, 2000000000}, {0, 0, 33333, 2000000000}},
    };
    for (const auto& c : cases) {
        CImage image;
        image.GetPicture()->SetSize(c.width, c.height);
        image.GetBoundsRect() = c.bounds;
        image.KeepAspect();
        EXPECT_EQ(image.GetBoundsRect(), c.kept) << c.what;
        if (c.width != 0) {
            EXPECT_EQ(image.GetFrameRect(), c.kept) << c.what;
        }
    }
    // The rubber band keeps it with bit 0 and answers for the kept bounds.
    CImage image;
    image.GetPicture()->SetSize(100, 50);
    image.SetImageFlags(CImage::FlagKeepAspect);
    image.BeginTrack({100, 100});
    // The drag spans a 100 x 100 square; the 100 x 50 picture cuts it to a height of 50, hence the
    // bottom at 150 below.
    image.TrackTo(nullptr, nullptr, {200, 200});
    EXPECT_EQ(image.EndTrack(), 1);
    EXPECT_EQ(image.GetBoundsRect(), LRect(100, 100, 200, 150));
    EXPECT_EQ(image.KeepsProportions(), 1);
    EXPECT_TRUE(image.IsKindOf(RUNTIME_CLASS(CRectangle)));
}

TEST_F(CImageTest, LoadingPicturesAndSounds) {
    ScopedResourceOverride resources;
    // This resource stands in as the picture of a sound; its width of 32 shows below that it was
    // the one used.
    resources.Replace(150, 150, Raw(32, 32, 0x40));
    CImage image;
    // The counted bytes are no real wave file. Loading goes by the file and keeps its 44 bytes
    // without looking into them.
    const auto wave = dir.Write("song.wav", Pattern(44));
    ASSERT_TRUE(image.Load(wave)); // no side picture: the picture of a sound
    EXPECT_EQ(image.GetPicture()->GetWidth(), 32);
    // The pixels come from the resource, yet the picture carries the path of the wave file.
    EXPECT_EQ(image.GetPicture()->GetFileName(), wave);
    EXPECT_EQ(image.GetSound()->GetLength(), 44u);

    // A picture removes the sound and its mark; a failed load changes nothing.
    EXPECT_FALSE(image.Load(dir / "missing.bmp"));
    EXPECT_TRUE(image.GetSound()->HasData());
    ASSERT_TRUE(image.Load(dir.Write("p.bmp", Raw(6, 3))));
    EXPECT_FALSE(image.GetSound()->HasData());
    EXPECT_EQ(image.GetPicture()->GetWidth(), 6);
    EXPECT_FALSE(image.Load(dir / "none.wav"));
}

TEST_F(CImageTest, DrawOnTheRecordingSurface) {
    ScopedResourceOverride resources;
    resources.Replace(CImage::kSoundMarkResource, CImage::kSoundMarkResource, Raw(16, 16));
    // With a 1:1 mapping the bounds turn up unchanged in the recorded calls, and the 4 x 2 picture
    // is stretched to their 100 x 50.
    CCoordMapper mapper(nullptr, nullptr); // 1:1 over (0, 0, 1000, 1000)
    CImage image;
    image.GetBoundsRect() = {10, 20, 110, 70};
    image.GetPicture()->SetMemoryCopy(Raw(4, 2));
    CRecordingDC dc;

    image.Draw(&dc, &mapper);
    EXPECT_EQ(
        dc.DrawingCalls(),
        (std::vector<std::string>{"MoveTo 10,20", "LineTo 110,20", "LineTo 110,70", "LineTo 10,70",
                                  "LineTo 10,20", "DrawBitmap 100x50 at 10,20"}));

    dc.Clear();
    // This is the inverting mode of rubber-band drawing, where a second pass erases the first.
    // Only the five frame calls, one move and four lines, may appear in it.
    dc.SetROP2(R2_NOTXORPEN);
    image.Draw(&dc, &mapper);
    EXPECT_EQ(dc.DrawingCalls().size(), 5u); // the frame only
    // Back to normal drawing, as the checks below need the picture and mark to be considered
    // again.
    dc.SetROP2(R2_COPYPEN);

    image.GetSound()->SetData(Pattern(8), 8);
    dc.Clear();
    image.Draw(&dc, &mapper);
    // The mark comes last, so it lies over the picture, and keeps its own 16 x 16 size at the top
    // left corner.
    EXPECT_EQ(dc.DrawingCalls().back(), "DrawBitmap 16x16 at 10,20");

    // The sound has to go first, or its mark would add a call to the five of the frame.
    image.GetSound()->Clear();
    image.GetPicture()->SetComplete(FALSE);
    dc.Clear();
    image.Draw(&dc, &mapper);
    EXPECT_EQ(dc.DrawingCalls().size(), 5u); // an incomplete picture draws nothing
}

TEST_F(CImageTest, HitTestAndImageCount) {
    CImage image;
    image.GetBoundsRect() = {0, 0, 1000, 500};
    std::int32_t distance = 0;
    // 0 means inside, 5 the bottom right corner, and -1 a miss.
    EXPECT_EQ(image.HitTest({500, 250}, distance, 10), 0);
    EXPECT_EQ(image.HitTest({1000, 500}, distance, 10), 5);
    EXPECT_EQ(image.HitTest({2000, 250}, distance, 10), -1);
    std::int16_t count = 0;
    CRectObList* found = nullptr;
    const LRect away{2000, 2000, 3000, 3000};
    image.CountImages(count, found, &away, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(found, nullptr);
    // Overlapping is enough: this rectangle covers only the corner from (900, 400) to (1000, 500)
    // of the image.
    const LRect over{900, 400, 3000, 3000};
    image.CountImages(count, found, &over, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found, &image);
    LPoint snapped;
    // The point comes back unrounded.
    image.SnapPointToGrid(snapped, {1013, 761});
    EXPECT_EQ(snapped, LPoint(1013, 761));
}

TEST_F(CImageTest, CopyImageDataReplacesThePicture) {
    CImage source;
    Fill(source);
    source.SetImageFlags(CImage::FlagKeepAspect);
    CImage target;
    target.GetSound()->SetData(Pattern(3), 3);
    // Flags and picture are taken over, but the target keeps its own 3 sound bytes instead of the
    // source's 10,000.
    target.CopyImageData(source);
    EXPECT_EQ(target.GetImageFlags(), CImage::FlagKeepAspect);
    EXPECT_EQ(Take(target).picture, Take(source).picture);
    EXPECT_EQ(target.GetSound()->GetLength(), 3u);
}

} // namespace
