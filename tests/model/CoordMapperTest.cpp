/*
 * Checks how a mapper converts points, lengths and rectangles between a logical and a device
 * rectangle, and how a list of mappers finds the one under a device point. Many tests build a
 * mapper from two rectangles and pass a table of pairs to ExpectMaps, which covers the
 * logical-to-device direction; the way back is checked by direct calls. By default one scale
 * serves both axes and the picture is centred, while StretchToFit scales each axis by itself. The
 * scale depends on both rectangles, so after SetLogicalRect the tests call something that
 * recalculates it before they map again.
 */
#include "model/CoordMapper.h"

#include "model/CoordMapperList.h"
#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

// The rectangles are taken by value so that callers can write them in braces; their addresses are
// good only until this function returns.
CCoordMapper Mapper(RECT device, LRect logical) {
    return CCoordMapper(&device, &logical);
}

struct PointCase {
    LPoint logical;
    POINT device;
};

// Uses EXPECT for each coordinate, so one wrong pair does not hide the rest; the message names the
// logical point because the failing line is the same for all.
void ExpectMaps(const CCoordMapper& mapper, std::initializer_list<PointCase> cases) {
    for (const PointCase& t : cases) {
        const POINT device = mapper.LogToDevPoint(t.logical);
        EXPECT_EQ(device.x, t.device.x) << "x of " << t.logical.x << "," << t.logical.y;
        EXPECT_EQ(device.y, t.device.y) << "y of " << t.logical.x << "," << t.logical.y;
    }
}

TEST(CCoordMapperTest, KeepsTheAspectAndCentresTheLogicalRectangle) {
    // The width is the tighter fit, 100 / 200 against 100 / 100. The 100 logical units of height
    // then need 50 of the 100 rows, which leaves 25 above and 25 below.
    const CCoordMapper mapper = Mapper({0, 0, 100, 100}, {0, 0, 200, 100});
    // One scale of 1/2: the logical rectangle fills device rows 25 to 75.
    ExpectMaps(mapper, {{{100, 50}, {50, 50}},
                        {{0, 0}, {0, 25}},
                        {{200, 100}, {100, 75}},
                        {{-200, 0}, {-100, 25}}});
    // The way back takes off the centring first: (50 - 25) x 2 = 50.
    EXPECT_EQ(mapper.DevToLogPoint({50, 50}), LPoint(100, 50));
    EXPECT_EQ(mapper.DevToLogPoint({0, 25}), LPoint(0, 0));
}

TEST(CCoordMapperTest, StretchGivesEachAxisItsOwnScale) {
    CCoordMapper mapper = Mapper({0, 0, 100, 100}, {0, 0, 200, 100});
    // The scales become 1/2 across and 1 down, so the logical height fills all 100 rows and the
    // offset of 25 is gone.
    mapper.StretchToFit();
    ExpectMaps(mapper, {{{200, 100}, {100, 100}}, {{0, 0}, {0, 0}}, {{100, 50}, {50, 50}}});
}

TEST(CCoordMapperTest, AspectTieTakesTheHeightBranch) {
    // |width| x device height equals |height| x device width: the device height sets the
    // scale and the x extent takes the sign of height / width, mirroring both axes.
    const CCoordMapper mapper = Mapper({0, 0, 100, 100}, {0, 200, 200, 0});
    // Only the vertical side of the logical rectangle is reversed, yet x runs backwards as well: 0
    // lands on 100 and 200 on 0.
    ExpectMaps(mapper, {{{0, 0}, {100, 100}}, {{200, 200}, {0, 0}}, {{100, 100}, {50, 50}}});
}

TEST(CCoordMapperTest, ReversedLogicalRectangleMirrorsAndStaysVisible) {
    const CCoordMapper mapper = Mapper({0, 0, 100, 100}, {200, 100, 0, 0});
    ExpectMaps(mapper, {{{200, 100}, {0, 25}}, {{0, 0}, {100, 75}}, {{100, 50}, {50, 50}}});
    EXPECT_EQ(mapper.DevToLogPoint({0, 25}), LPoint(200, 100));
    // The visibility test must cope with a logical rectangle whose left exceeds its right; a plain
    // overlap test on these edges would find nothing.
    EXPECT_TRUE(mapper.IsVisible({10, 10, 20, 20}));
    EXPECT_FALSE(mapper.IsVisible({300, 10, 400, 20}));
}

TEST(CCoordMapperTest, DegenerateRectangleFallsBackToUnitScaleKeepingOrigins) {
    CCoordMapper mapper = Mapper({0, 0, 100, 100}, {0, 0, 200, 100}); // device origin (0, 25)
    // A height of 0 gives no usable scale, so Recalc answers 0 and maps one to one. The device
    // origin from before still applies: y 10 goes to 10 + 25 = 35.
    mapper.SetLogicalRect({0, 0, 200, 0});
    EXPECT_EQ(mapper.Recalc(FALSE), 0);
    ExpectMaps(mapper, {{{10, 10}, {10, 35}}});
    // Each direction keeps its own origin: the logical origin was (0, -50).
    EXPECT_EQ(mapper.DevToLogPoint({10, 35}), LPoint(10, -15));
}

TEST(CCoordMapperTest, DefaultsToAThousandSquare) {
    const CCoordMapper mapper;
    EXPECT_EQ(mapper.GetDeviceRect(), (RECT{0, 0, 1000, 1000}));
    EXPECT_EQ(mapper.GetLogicalRect(), LRect(0, 0, 1000, 1000));
    ExpectMaps(mapper, {{{123, 456}, {123, 456}}});
    const RECT device{10, 20, 30, 40};
    // With no logical rectangle given, the device rectangle serves as both.
    const CCoordMapper fromDevice(&device, nullptr);
    EXPECT_EQ(fromDevice.GetLogicalRect(), LRect(10, 20, 30, 40));
}

TEST(CCoordMapperTest, ScrollByAnswersTheDeviceDistance) {
    CCoordMapper mapper = Mapper({0, 0, 100, 100}, {0, 0, 1000, 1000}); // 10 units a pixel
    // Started at 1 so that the zero results prove the outputs are written, even for an axis that
    // does not scroll.
    std::int16_t dx = 1, dy = 1;
    mapper.ScrollBy(0, 500, dx, dy);
    EXPECT_EQ(dx, 0);
    // The device distance has the opposite sign: the view goes down 500 units, so the picture goes
    // up 500 / 10 = 50 pixels.
    EXPECT_EQ(dy, -50);
    EXPECT_EQ(mapper.GetLogicalRect(), LRect(0, 500, 1000, 1500));
    ExpectMaps(mapper, {{{0, 500}, {0, 0}}});
    mapper.ScrollBy(LSize(-250, 0), dx, dy);
    EXPECT_EQ(dx, 25);
    EXPECT_EQ(dy, 0);
}

TEST(CCoordMapperTest, LengthsUseTheVerticalScale) {
    CCoordMapper mapper = Mapper({0, 0, 100, 100}, {0, 0, 1000, 1000});
    EXPECT_EQ(mapper.LogToDevLength(25), 3); // 2.5 rounds away from zero
    EXPECT_EQ(mapper.LogToDevLength(-25), -3);
    EXPECT_EQ(mapper.DevToLogLength(3), 30);
    // The 32-bit variant keeps the 4000 x 10 = 40000 that the 16-bit one below cannot hold.
    EXPECT_EQ(mapper.DevToLogLength32(4000), 40000);
    EXPECT_EQ(mapper.DevToLogLength(4000), -32767); // narrowed: out of range
    mapper.StretchToFit();
    mapper.SetLogicalRect({0, 0, 1000, 500});
    mapper.StretchToFit(); // x: 10 units a pixel, y: 5
    // Shows which axis counts: the vertical scale gives 50 / 5 = 10, the horizontal one would give
    // 5.
    EXPECT_EQ(mapper.LogToDevLength(50), 10);
}

TEST(CCoordMapperTest, OutOfRangeValuesBecomeNoValue) {
    // The scale is 1, so the results show the narrowing to 16 bits alone. Too large and too small
    // values become the same marker, so their sign is lost.
    const CCoordMapper mapper = Mapper({0, 0, 1000, 1000}, {0, 0, 1000, 1000});
    ExpectMaps(mapper, {{{32767, -32766}, {32767, -32766}},
                        {{40000, -40000}, {NoValue16, NoValue16}},
                        {{INT32_MAX, INT32_MIN}, {NoValue16, NoValue16}}});
}

// One logical rectangle, the mode to convert it in, and the device rectangle expected.
struct RectCase {
    LRect logical;
    BOOL sizeMode;
    RECT device;
};

TEST(CCoordMapperTest, LogToDevRectInCornerAndSizeMode) {
    const CCoordMapper half = Mapper({0, 0, 100, 100}, {0, 0, 200, 100});
    const CCoordMapper unit = Mapper({0, 0, 1000, 1000}, {0, 0, 1000, 1000});
    // In the third case the far corner gives 11 / 2 = 5.5, rounded to 6, and 25 + 5.5 = 30.5,
    // rounded to 31. In the last, 30000 + 10000 = 40000 wraps to 40000 - 65536 = -25536, where
    // corner mode gives the marker instead.
    const struct {
        const CCoordMapper& mapper;
        RectCase t;
    } cases[] = {
        {half, {{0, 0, 200, 100}, FALSE, {0, 25, 100, 75}}},
        {half, {{0, 0, 200, 100}, TRUE, {0, 25, 100, 75}}},
        {half, {{10, 10, 11, 11}, FALSE, {5, 30, 6, 31}}},
        // Corner mode narrows each corner; size mode adds the width in 16 bits.
        {unit, {{30000, 0, 40000, 10}, FALSE, {30000, 0, NoValue16, 10}}},
        {unit, {{30000, 0, 40000, 10}, TRUE, {30000, 0, -25536, 10}}},
    };
    for (const auto& c : cases) {
        const RECT device = c.mapper.LogToDevRect(c.t.logical, c.t.sizeMode);
        EXPECT_EQ(device, c.t.device) << c.t.logical.left << " size mode " << c.t.sizeMode;
    }
}

TEST(CCoordMapperTest, DevToLogRectInCornerAndSizeMode) {
    const CCoordMapper half = Mapper({0, 0, 100, 100}, {0, 0, 200, 100});
    EXPECT_EQ(half.DevToLogRect({0, 25, 100, 75}, FALSE), LRect(0, 0, 200, 100));
    EXPECT_EQ(half.DevToLogRect({0, 25, 100, 75}, TRUE), LRect(0, 0, 200, 100));
    // A right edge left of the left one stays so: the width of -5 becomes -10, and 20 - 10 = 10.
    // Nothing is put in order.
    EXPECT_EQ(half.DevToLogRect({10, 30, 5, 35}, TRUE), LRect(20, 10, 10, 20));
}

TEST(CCoordMapperTest, IsVisibleWidensPointsAndLines) {
    const CCoordMapper mapper = Mapper({0, 0, 100, 100}, {0, 0, 1000, 1000});
    // A rectangle without width or height overlaps nothing, so it is widened by 1 before the test:
    // x 0 to 0 becomes 0 to 1 and meets the area, while -1 to -1 ends at 0 and does not.
    const struct {
        LRect rect;
        bool visible;
    } cases[] = {
        {{0, 100, 0, 200}, true},     // zero width on the left edge
        {{-1, 100, -1, 200}, false},  // widened by 1 it ends where the area starts
        {{500, 500, 500, 500}, true}, // a point
        {{1000, 0, 1100, 10}, false}, // starts at the right edge
        {{999, 999, 2000, 2000}, true}, {EmptyLRect, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapper.IsVisible(c.rect), c.visible) << c.rect.left << "," << c.rect.top;
}

TEST(CCoordMapperTest, DeviceRectFromThePrinterResolution) {
    CRecordingDC printer(CRecordingDC::Capabilities{2400, 3300, 300, true});
    CCoordMapper mapper;
    mapper.SetLogicalRect({0, 0, 8500, 11000});
    // Also recalculates the scale, so no separate Recalc follows. The centre maps to the centre
    // whichever axis sets the scale.
    mapper.SetDeviceFromDC(printer);
    EXPECT_EQ(mapper.GetDeviceRect(), (RECT{0, 0, 2400, 3300}));
    ExpectMaps(mapper, {{{4250, 5500}, {1200, 1650}}});
}

// Answers a fixed client area, so the mapper can be tested without a real window.
class FixedWindow final : public CWnd {
public:
    void GetClientRect(RECT& rect) const override { rect = {0, 0, 320, 200}; }
};

TEST(CCoordMapperTest, WindowClientAreaIsBothRectangles) {
    const FixedWindow window;
    CCoordMapper mapper(window);
    EXPECT_EQ(mapper.GetDeviceRect(), (RECT{0, 0, 320, 200}));
    EXPECT_EQ(mapper.GetLogicalRect(), LRect(0, 0, 320, 200));
    mapper.SetLogicalRect({0, 0, 640, 400});
    // Reads the client area again and brings the scale up to date with the new logical rectangle:
    // 320 / 640 = 200 / 400 = 1/2, with nothing left to centre.
    mapper.SetDeviceRect(window);
    ExpectMaps(mapper, {{{640, 400}, {320, 200}}});
}

TEST(CCoordMapperListTest, FindsTheFirstMapperHoldingTheDevicePoint) {
    CCoordMapperList list;
    // The list keeps the mappers it returns; DeleteAll frees them, so these pointers must not be
    // used after it.
    CCoordMapper* top = list.Add({0, 0, 100, 100}, {0, 0, 1000, 1000});
    CCoordMapper* bottom = list.Add({0, 100, 100, 200}, {0, 11000, 1000, 12000});
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(list.GetCount(), 2);

    LPoint logical(-1, -1);
    EXPECT_EQ(list.FindAtDevicePoint(POINT{10, 20}, logical), top);
    EXPECT_EQ(logical, LPoint(100, 200));
    std::int32_t x = -1, y = -1;
    // Row 100 is the bottom edge of the first mapper and the top of the second. The edge is
    // exclusive, so the second one answers, with y 11000.
    EXPECT_EQ(list.FindAtDevicePoint(10, 100, x, y), bottom);
    EXPECT_EQ(LPoint(x, y), LPoint(100, 11000));

    // The right edge belongs to no mapper; the output is untouched.
    logical = LPoint(-1, -1);
    EXPECT_EQ(list.FindAtDevicePoint(POINT{100, 50}, logical), nullptr);
    EXPECT_EQ(logical, LPoint(-1, -1));

    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
