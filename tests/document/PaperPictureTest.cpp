// The document's paper picture: a new document's picture members, the picture setting, the
// Load background command, the screen grab into the background and the picture on the paper.
#include "VornDocFixture.h"
#include "document/RecordingDocView.h"
#include "document/ScreenCapture.h"
#include "model/CoordMapper.h"
#include "platform/FakeImagingKit.h"
#include "platform/MessageBox.h"
#include "platform/RecordingDC.h"
#include "platform/WaitCursor.h"
#include "tests/support/TempDir.h"

#include <algorithm>

namespace {

using Bytes = std::vector<BYTE>;

// The bytes come from the fake kit, so the width and height given here are the ones a document
// reports once it has loaded them.
Bytes Raw(int width, int height) {
    return CFakeImagingKit::MakeRaw(IMAGE_BMP, 24, width, height);
}

// A capture that answers a prepared picture and the client area it was told.
class CPreparedCapture final : public CScreenCapture {
public:
    // The window is ignored, and clientArea is filled in even when image is NoImage. Each call
    // answers the same handle, so one object can serve only one successful capture.
    ImageHandle CaptureScreenImage(CWnd*, int kind, const RECT& rect, RECT& clientArea) override {
        kinds.push_back(kind);
        rects.push_back(rect);
        clientArea = client;
        return image;
    }
    ImageHandle image = NoImage;
    RECT client{0, 0, 0, 0};
    std::vector<int> kinds;
    std::vector<RECT> rects;
};

// The kit is declared before the object that installs it, so destruction ends the installation
// while the kit still exists. The kit also counts the images it has handed out, which lets a test
// notice a handle that nobody released.
class PaperPictureFixture : public VornDocFixture {
protected:
    // A picture decoded the way the program's callers decode them.
    ImageHandle Decoded(const Bytes& bytes) {
        // The handle returned here is the caller's to pass on or release.
        CWaitCursor wait;
        kit.SetGamma(1, 1);
        return kit.DecodeMemory(bytes);
    }
    // The background holds a width x height picture.
    static void HoldBackground(CVornDoc& document, int width, int height) {
        document.GetBackground().GetPicture()->SetMemoryCopy(Raw(width, height));
    }

    CFakeImagingKit kit;
    ScopedImagingKit installed{kit};
    TempDir dir;
};

class CVornDocBackgroundTest : public PaperPictureFixture {};

TEST_F(CVornDocBackgroundTest, ANewDocumentHasAnEmptyPictureAndItsToolObjects) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    CImage& background = document->GetBackground();
    ASSERT_NE(background.GetPicture(), nullptr);
    EXPECT_FALSE(background.GetPicture()->HasHeldImage());
    EXPECT_FALSE(background.GetSound()->HasData());
    EXPECT_EQ(document->GetCurrentMedia(), nullptr);
    EXPECT_EQ(document->m_backgroundThroughDocument, 0);
    EXPECT_TRUE(document->GetTracker().IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_FALSE(document->GetTracker().IsKindOf(RUNTIME_CLASS(CRectangle)));
    EXPECT_EQ(document->GetRectangleTool().GetBoundsRect(), EmptyLRect);
    EXPECT_EQ(document->GetLineTool().GetStart(), LPoint());
    EXPECT_EQ(document->GetEllipseTool().GetPenWidth(), 1);
    EXPECT_EQ(document->GetImageTool().GetImageFlags(), CImage::FlagStoreImage);
}

TEST_F(CVornDocBackgroundTest, APaperPictureSettingLoadsItThroughTheDocument) {
    const auto path = dir.Write("paper.bmp", Raw(85, 25));
    // The setting must be in place before OnNewDocument, which loads the file and turns
    // m_backgroundThroughDocument to 1.
    m_app.paperPicture = CString(path.string());
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(document->m_backgroundThroughDocument, 1);
    EXPECT_EQ(document->GetBackground().GetPicture()->GetWidth(), 85);
    EXPECT_EQ(document->GetCurrentMedia(), nullptr); // no talk takes part

    m_app.paperPicture.reset();
    // With the setting gone, a second document starts at 0 again: the flag follows the setting at
    // creation and is not carried over from the first document.
    auto plain = MakeDocument();
    ASSERT_TRUE(plain->OnNewDocument());
    EXPECT_EQ(plain->m_backgroundThroughDocument, 0);
}

TEST_F(CVornDocBackgroundTest, LoadBackgroundAsksForAFileAndRedraws) {
    auto document = MakeDocument();
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    CRecordingMessageBox boxes;

    // Cancelled: nothing loaded, the views redrawn all the same.
    EXPECT_TRUE(document->OnCmdMsg(ID_LOAD_BACKGROUND, CN_COMMAND, nullptr, false));
    // No background name has been set yet, so the prompt ends as cancelled, but it must still have
    // been shown exactly once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "PromptBackgroundName"), 1);
    EXPECT_EQ(view.pendingActionsRun, 1);
    EXPECT_FALSE(document->GetBackground().GetPicture()->HasHeldImage());

    m_app.backgroundName = CString(dir.Write("b.bmp", Raw(40, 10)).string());
    // The cancelled command has already redrawn the view. Without clearing, its hint would be
    // listed too and the single hint expected below would not match.
    view.updates.clear();
    document->OnLoadBackground();
    EXPECT_EQ(document->GetBackground().GetPicture()->GetWidth(), 40);
    EXPECT_EQ(view.Hints(), std::vector<LPARAM>{0});
    // Unlike the paper picture setting, the command leaves the flag at 0, so the picture is not
    // repeated on every page.
    EXPECT_EQ(document->m_backgroundThroughDocument, 0);
    EXPECT_TRUE(boxes.Boxes().empty());

    // A file that is no picture is reported and the picture stays.
    m_app.backgroundName = CString(dir.Write("junk.bmp", Bytes(30, 7)).string());
    document->OnLoadBackground();
    // The list of boxes was empty just before this load, so the one box belongs to the junk file.
    // The width of 40 below is that of b.bmp, loaded earlier.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("junk.bmp"), std::string::npos);
    EXPECT_EQ(document->GetBackground().GetPicture()->GetWidth(), 40);
}

// Each row fixes the answer, the kind asked of the capture and the rectangle the frame is fitted
// to. A real rectangle gives kind 0 and is itself the fit. The empty rectangle gives kind 2, and
// the fit is the client area the capture reported, 3,4,303,204. Without a view, or while a
// transfer runs, the capture must not even be called.
TEST_F(CVornDocBackgroundTest, GrabToBackground) {
    enum Setup { NoView, Rect, Client, NoPicture, TransferRunning };
    const struct {
        const char* what;
        Setup setup;
        RECT rect;
        BOOL answer;
        int kind; // -1: no capture
        RECT fit;
    } cases[] = {
        {"no local view", NoView, {10, 10, 110, 60}, FALSE, -1, {}},
        {"a rectangle", Rect, {10, 20, 110, 70}, TRUE, 0, {10, 20, 110, 70}},
        {"the client area", Client, {0, 0, 0, 0}, TRUE, 2, {3, 4, 303, 204}},
        {"no picture taken", NoPicture, {10, 20, 110, 70}, FALSE, 0, {}},
        {"a transfer in progress", TransferRunning, {10, 20, 110, 70}, FALSE, -1, {}},
    };
    for (const auto& c : cases) {
        auto document = MakeDocument();
        CRecordingDocFrame frame;
        std::unique_ptr<CRecordingDocView> view;
        if (c.setup != NoView)
            view = std::make_unique<CRecordingDocView>(document.get(), &frame);
        // A 7 x 7 picture is told apart by its width from the 100 x 50 capture, so the checks
        // below can see whether it was replaced.
        HoldBackground(*document, 7, 7);
        CImage& background = document->GetBackground();
        // The sound-only flag is set beforehand so that its disappearance shows that a transfer
        // was started.
        background.SetImageFlags(CImage::FlagStoreImage | CImage::FlagSoundOnly);
        CImage other;
        // Any other image as the current media stands for a transfer that is still running.
        if (c.setup == TransferRunning)
            document->SetCurrentMedia(&other);

        CPreparedCapture capture;
        capture.client = {3, 4, 303, 204};
        if (c.setup != NoPicture)
            capture.image = Decoded(Raw(100, 50));
        ScopedScreenCapture installedCapture(capture);

        EXPECT_EQ(document->GrabToBackground(nullptr, c.rect), c.answer) << c.what;
        // An expected kind of -1 turns into an empty list, so this also checks that a capture
        // happened exactly once or not at all.
        EXPECT_EQ(capture.kinds, c.kind < 0 ? std::vector<int>{} : std::vector<int>{c.kind})
            << c.what;
        CDIB& picture = *background.GetPicture();
        if (c.answer) {
            ASSERT_EQ(frame.fits.size(), 1u) << c.what;
            EXPECT_EQ(frame.fits[0], c.fit) << c.what;
            EXPECT_EQ(picture.GetFormat(), CDIB::kFormatScreenGrab) << c.what;
            EXPECT_EQ(picture.GetWidth(), 100) << c.what;
            // Sent: the sound-only flag went with the transfer's start.
            EXPECT_EQ(background.GetImageFlags(), CImage::FlagStoreImage) << c.what;
        } else {
            EXPECT_TRUE(frame.fits.empty()) << c.what;
            EXPECT_EQ(picture.GetWidth(), 7) << c.what;
            EXPECT_NE(background.GetImageFlags(), CImage::FlagStoreImage) << c.what;
            // The picture was decoded for these rows too, but the capture was never asked for it.
            // The test still owns the handle and has to release it, or the count after the loop
            // would not be 0.
            if (capture.image >= 0 && c.kind < 0)
                kit.ReleaseImage(capture.image);
        }
        // The image other is declared after document and so destroyed before it. Clearing the
        // pointer keeps the document from holding a dead object.
        document->SetCurrentMedia(nullptr);
    }
    // The documents of all rows are gone by now, so any handle still alive would be a leak from a
    // grab.
    EXPECT_EQ(kit.LiveImages(), 0);
}

// --- The picture on the paper ------------------------------------------------------------------

class DrawPaperPictureTest : public PaperPictureFixture {
protected:
    // Ten units a pixel: the pictures' device bitmaps stay small.
    static std::unique_ptr<CCoordMapper> TenUnits(const LRect& logical = {0, 0, 8500, 11000}) {
        // The default page of 8500 x 11000 units becomes 850 x 1100 pixels. The extents are cast
        // to 16 bits, so an area must stay below 327680 units each way.
        const RECT device{0, 0, static_cast<std::int16_t>((logical.right - logical.left) / 10),
                          static_cast<std::int16_t>((logical.bottom - logical.top) / 10)};
        auto mapper = std::make_unique<CCoordMapper>(&device, &logical);
        mapper->Recalc(FALSE);
        return mapper;
    }
    // DrawPaper puts its line rectangles into lines when a list is given; a null pointer asks for
    // drawing only.
    static std::vector<std::string> Draw(const CVornDoc& document, const CCoordMapper& mapper,
                                         std::vector<LRect>* lines = nullptr) {
        CRecordingDC dc;
        document.DrawPaper(dc, mapper, lines);
        return dc.DrawingCalls();
    }
};

TEST_F(DrawPaperPictureTest, APictureAtTheTopPushesThePaperBelowIt) {
    auto document = MakeDocument();
    document->m_tool = ToolPen;
    HoldBackground(*document, 850, 250); // 2500 units high at the page's scale
    const auto calls = Draw(*document, *TenUnits());
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "DrawBitmap 850x250 at 0,0");
    // The paper starts at pixel 250, where the picture ends, rather than at 0.
    EXPECT_EQ(calls[1], "FillRect 0,250,851,1101 solid #ffff80");
    // No top margin line under the picture; the first ruled line is the first below it.
    EXPECT_EQ(calls[2], "FillRect 0,275,851,276 solid #808080");
    // The last two calls are the vertical lines, which also start at 250 so that they do not cross
    // the picture.
    EXPECT_EQ(calls[calls.size() - 2], "FillRect 100,250,101,1101 solid #000000");
    EXPECT_EQ(calls.back(), "FillRect 835,250,836,1101 solid #000000");
    // The picture covers part of the page but does not shrink the page's band.
    EXPECT_EQ(document->m_pageBand[0], (LRect{0, 0, 8500, 11000}));
}

TEST_F(DrawPaperPictureTest, ThroughTheDocumentThePictureRepeatsAndNothingElseShows) {
    auto document = MakeDocument();
    document->m_tool = ToolPen;
    document->m_backgroundThroughDocument = 1;
    HoldBackground(*document, 850, 250);
    // Pages are 11000 units high and the view starts at 5000. The second page lands at (11000 -
    // 5000) / 10 = 600 and the third at (22000 - 5000) / 10 = 1700. The first page's picture ends
    // at 2500, above the view, so two bitmaps are expected.
    const auto mapper = TenUnits({0, 5000, 8500, 27000});
    EXPECT_EQ(Draw(*document, *mapper), (std::vector<std::string>{"DrawBitmap 850x250 at 0,600",
                                                                  "DrawBitmap 850x250 at 0,1700"}));
    std::vector<LRect> lines;
    Draw(*document, *mapper, &lines);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DrawPaperPictureTest, APictureWithoutSizeCountsAsNone) {
    auto document = MakeDocument();
    document->m_tool = ToolPen;
    // The calls of a document without a picture are the baseline, so they are taken before any
    // bytes are set.
    const auto plain = Draw(*document, *TenUnits());
    document->GetBackground().GetPicture()->SetMemoryCopy(Bytes(64, 9)); // undecodable
    EXPECT_EQ(Draw(*document, *TenUnits()), plain);
    // A page band that maps to no width at a tiny zoom.
    HoldBackground(*document, 850, 250);
    // One pixel spans 20000000 units across, so a page 8500 units wide comes to a width of 0
    // pixels, while its height still maps to some.
    const RECT device{0, 0, 100, 100};
    const LRect logical{0, 0, 2000000000, 20000};
    CCoordMapper flat(&device, &logical);
    flat.Recalc(FALSE);
    CRecordingDC dc;
    document->DrawPaper(dc, flat, nullptr);
    // Other drawing may still happen here; only a bitmap of no width is ruled out.
    for (const std::string& call : dc.DrawingCalls())
        EXPECT_EQ(call.find("DrawBitmap"), std::string::npos) << call;
}

} // namespace
