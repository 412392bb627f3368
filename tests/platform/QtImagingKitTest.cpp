// The Qt imaging kit on small pictures made here: probing, decoding outside input, bit
// counts, encoding round trips, size limits and device bitmaps.
#include "platform/qt/QtImagingKit.h"

#include "platform/Diagnostics.h"
#include "platform/ImageSniff.h"
#include "platform/qt/QtDC.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

// Saves the picture with Qt's own encoder, so the kit under test is not used to make its own
// input. A format that Qt can't write fails the test here.
Bytes Encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return Bytes(data.begin(), data.end());
}

// Red grows with x and green with y. The division keeps values below 255: in a width of 24 the
// last column has 23 * 255 / 24 = 244.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
    return image;
}

// Writes the low byte first, as BMP files need. The caller makes sure that the bytes from at
// onwards exist; nothing is checked here.
void Put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// A BMP file of a 4-bit picture with 16 grey levels, pixel (x, y) of level (x + y) % 16.
Bytes FourBitBmp(int width, int height) {
    // Rows are padded to whole groups of 32 bits. A width of 10 takes 40 bits: (40 + 31) / 32 = 2
    // groups, so 8 bytes.
    const std::size_t row = (static_cast<std::size_t>(width) * 4 + 31) / 32 * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and 16 colours of 4
    // bytes, thus at 118.
    const std::size_t offset = 14 + 40 + 16 * 4;
    Bytes b(offset + row * height);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, offset);
    // The info header starts at 14 with its own size; its later fields are counted from there, so
    // the number of colours, 32 bytes in, is at 46.
    Put32(b, 14, 40);
    Put32(b, 18, width);
    Put32(b, 22, height);
    Put16(b, 26, 1);
    Put16(b, 28, 4);
    Put32(b, 46, 16);
    // Steps of 17 spread 16 levels over the full range, 15 * 17 being 255. Equal blue, green and
    // red make a grey; the fourth byte of each entry stays 0.
    for (int i = 0; i < 16; ++i)
        b[54 + i * 4] = b[55 + i * 4] = b[56 + i * 4] = static_cast<BYTE>(i * 17);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A BMP stores its bottom row first, so y is turned over. Two pixels share a byte.
            BYTE& cell = b[offset + (height - 1 - y) * row + x / 2];
            const BYTE level = static_cast<BYTE>((x + y) % 16);
            // The left pixel of a pair takes the high half of the byte. Combining with OR works
            // because the vector starts out zeroed.
            cell |= x % 2 ? level : static_cast<BYTE>(level << 4);
        }
    return b;
}

// A BMP header announcing a 24-bit picture of that size, with no pixels behind it.
Bytes BmpHeaderOnly(int width, int height) {
    Bytes b(54);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, 54);
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, width);
    Put32(b, 22, height);
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    return b;
}

// Leaves the packed form that starts at the info header. The input must have at least the 14 bytes
// that are skipped.
Bytes WithoutFileHeader(const Bytes& bmp) {
    return Bytes(bmp.begin() + 14, bmp.end());
}

Bytes FirstHalf(const Bytes& bytes) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
}

// The number of components of a JPEG's first start-of-frame segment; -1 when there is none.
int JpegComponents(const Bytes& jpeg) {
    // Begins after the two-byte start marker and goes from segment to segment. The loop condition
    // keeps the furthest read, at i + 9, inside the bytes.
    for (std::size_t i = 2; i + 9 < jpeg.size();) {
        if (jpeg[i] != 0xff)
            return -1;
        const BYTE marker = jpeg[i + 1];
        const std::size_t length = jpeg[i + 2] << 8 | jpeg[i + 3];
        // These markers are the baseline, extended and progressive frames. After the marker and
        // length (4 bytes) come precision (1), height (2) and width (2), so the component count is
        // at 9.
        if (marker >= 0xc0 && marker <= 0xc2)
            return jpeg[i + 9];
        // The length counts its own two bytes but not the marker's, hence the extra 2.
        i += 2 + length;
    }
    return -1;
}

// A correct GIF signature and screen size with no picture inside: a format that can be recognised
// but is not accepted.
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};

// The order of the members matters: picture must exist before it is encoded, and bmp before dib is
// cut from it.
class CQtImagingKitTest : public ::testing::Test {
protected:
    CQtImagingKit kit;
    TempDir dir;
    const QImage picture = Gradient(24, 16);
    const Bytes bmp = Encoded(picture, "bmp");
    const Bytes png = Encoded(picture, "png");
    const Bytes jpeg = Encoded(picture, "jpeg");
    const Bytes dib = WithoutFileHeader(bmp);
};

TEST_F(CQtImagingKitTest, ProbeAnswersTheTypeOfTheBytes) {
    const struct {
        const char* name; // names that lie about the content: the bytes decide
        Bytes bytes;
        int type;
    } cases[] = {
        {"a.png", bmp, IMAGE_BMP},
        {"b.bmp", dib, IMAGE_DIB},
        {"c.jpg", png, IMAGE_PNG},
        {"d.bmp", jpeg, IMAGE_JPEG},
        {"e.gif", kGif, -1},
        {"f.bmp", Bytes(300, 0x5a), -1},
        {"g.bmp", {}, -1},
        {"h.bmp", FirstHalf(bmp), -1},
        {"i.png", FirstHalf(png), -1},
        {"j.jpg", FirstHalf(jpeg), -1},
        {"k.dib", FirstHalf(dib), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit.ProbeFileType(dir.Write(c.name, c.bytes)), c.type) << c.name;
    EXPECT_EQ(kit.ProbeFileType(dir / "missing.bmp"), -1);
}

TEST_F(CQtImagingKitTest, DamagedBytesFailToDecode) {
    // Each good input is decoded first, which shows that the failures below come from the damage.
    // Every handle obtained is released, so the table doesn't fill up.
    for (const Bytes& good : {bmp, png, jpeg, dib}) {
        const ImageHandle handle = kit.DecodeMemory(good);
        ASSERT_GE(handle, 0);
        kit.ReleaseImage(handle);
        // The cuts fall before, inside and right after the BMP headers, which end at 54, then
        // halfway and one byte short of the end.
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{20}, std::size_t{54},
                                good.size() / 2, good.size() - 1})
            EXPECT_LT(kit.DecodeMemory(std::span(good).first(cut)), 0) << cut;
        Bytes garbled = good;
        // The first 30 bytes stay intact, so the file signatures still match and the damage
        // reaches the decoders instead of being turned away at once.
        for (std::size_t i = 30; i < garbled.size(); i += 3)
            garbled[i] ^= 0xa5;
        const ImageHandle damaged = kit.DecodeMemory(garbled);
        if (damaged >= 0) // some damage still decodes; it must stay within the bytes
            kit.ReleaseImage(damaged);
    }
    EXPECT_LT(kit.DecodeMemory(kGif), 0);
}

TEST_F(CQtImagingKitTest, FourBitBmpReportsItsBitsUntilPromoted) {
    const ImageHandle handle = kit.DecodeMemory(FourBitBmp(10, 6));
    ASSERT_GE(handle, 0);
    auto info = kit.GetInfo(handle);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->headerSize, 40u);
    EXPECT_EQ(info->width, 10);
    EXPECT_EQ(info->height, 6);
    EXPECT_EQ(info->bitCount, 4);
    EXPECT_EQ(info->imageSize, 8u * 6); // 40 bits a row, rounded up to 64
    EXPECT_EQ(info->colorsUsed, 16u);
    ASSERT_TRUE(kit.PromoteTo8Bits(handle));
    info = kit.GetInfo(handle);
    EXPECT_EQ(info->bitCount, 8);
    // One byte per pixel now: 10 bytes a row, padded to 12.
    EXPECT_EQ(info->imageSize, 12u * 6);
    // Pixel (3, 2) was made with level 5, so its grey is 85; promotion must not change colours.
    EXPECT_EQ(kit.Image(handle)->pixel(3, 2), qRgb(5 * 17, 5 * 17, 5 * 17));
}

TEST_F(CQtImagingKitTest, EncodingRoundTripsKeepTheSize) {
    const ImageHandle handle = kit.DecodeMemory(png);
    ASSERT_GE(handle, 0);
    for (int format : {IMAGE_BMP, IMAGE_PNG, IMAGE_PNG_8BIT, IMAGE_JPEG}) {
        const Bytes encoded = kit.EncodeToMemory(handle, format);
        ASSERT_FALSE(encoded.empty()) << format;
        const ImageHandle again = kit.DecodeMemory(encoded);
        ASSERT_GE(again, 0) << format;
        EXPECT_EQ(kit.GetInfo(again)->width, 24) << format;
        EXPECT_EQ(kit.GetInfo(again)->height, 16) << format;
        if (format == IMAGE_PNG_8BIT) {
            EXPECT_EQ(kit.Image(again)->format(), QImage::Format_Indexed8);
        }
        if (format == IMAGE_JPEG) {
            EXPECT_EQ(JpegComponents(encoded), 3);
        }
        kit.ReleaseImage(again);
    }
    // A DIB can be decoded but is not a format to encode to; like the unknown numbers it gives no
    // bytes.
    for (int format : {IMAGE_DIB, 0, 5, 99})
        EXPECT_TRUE(kit.EncodeToMemory(handle, format).empty()) << format;
}

// A grey picture could be stored as a JPEG with one component, so the count in the encoded bytes
// is checked directly.
TEST_F(CQtImagingKitTest, GreyPicturesEncodeAsThreeComponentJpeg) {
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(90);
    const ImageHandle handle = kit.DecodeMemory(Encoded(grey, "png"));
    ASSERT_GE(handle, 0);
    EXPECT_EQ(JpegComponents(kit.EncodeToMemory(handle, IMAGE_JPEG)), 3);
}

TEST_F(CQtImagingKitTest, OversizedPicturesAreRefusedBeforeDecoding) {
    // These files have no pixels and would fail to decode anyway, so the trace text is what shows
    // that the size was the reason. The last one is 20000 each way, 400 million pixels.
    for (const Bytes& header :
         {BmpHeaderOnly(40000, 10), BmpHeaderOnly(10, 40000), BmpHeaderOnly(20000, 20000)}) {
        CDiagnosticCapture capture;
        EXPECT_LT(kit.DecodeMemory(header), 0);
        EXPECT_NE(capture.TraceText().find("refused"), std::string::npos);
    }
    // One bit per pixel keeps this at about 5000 bytes. The PNG is complete, so nothing but its
    // width stands in the way.
    QImage wide(40000, 1, QImage::Format_Mono);
    wide.fill(0);
    CDiagnosticCapture capture;
    EXPECT_LT(kit.DecodeMemory(Encoded(wide, "png")), 0);
    EXPECT_NE(capture.TraceText().find("40000 x 1"), std::string::npos);
}

TEST_F(CQtImagingKitTest, EncodingIntoAFileReplacesItOnlyOnSuccess) {
    const ImageHandle handle = kit.DecodeMemory(bmp);
    const auto path = dir.Write("out.png", Bytes{'o', 'l', 'd'});
    // Encoding fails for this format, and the old contents must survive it.
    EXPECT_LT(kit.EncodeToFile(handle, path, IMAGE_DIB), 0);
    EXPECT_EQ(ReadFileBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_LT(kit.EncodeToFile(handle, dir / "no-such-dir" / "x.png", IMAGE_PNG), 0);
    EXPECT_EQ(kit.EncodeToFile(handle, path, IMAGE_PNG), 0);
    EXPECT_EQ(kit.ProbeFileType(path), IMAGE_PNG);
    // Only out.png may be left: neither the failed attempts nor the successful one leave another
    // file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(CQtImagingKitTest, DeviceBitmapHasTheAskedSizeAndLandsWhereAsked) {
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const ImageHandle handle = kit.DecodeMemory(Encoded(red, "png"));
    const auto bitmap = kit.MakeDeviceBitmap(handle, 10, 6);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 10);
    EXPECT_EQ(bitmap->height, 6);
    // An empty size and one beyond the limit both give no bitmap.
    EXPECT_FALSE(kit.MakeDeviceBitmap(handle, 0, 6));
    EXPECT_FALSE(kit.MakeDeviceBitmap(handle, 40000, 6));

    QImage surface(30, 20, QImage::Format_RGB32);
    surface.fill(qRgb(255, 255, 255));
    {
        CQtDC dc(surface);
        dc.SetROP2(R2_NOTXORPEN); // bitmaps are drawn as they are
        kit.DrawDeviceBitmap(*bitmap, dc, 5, 7);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // The bitmap covers x from 5 to 14 and y from 7 to 12. Checking all pixels also shows
            // that nothing is drawn outside it.
            const bool inside = x >= 5 && x < 15 && y >= 7 && y < 13;
            EXPECT_EQ(surface.pixel(x, y), inside ? qRgb(255, 0, 0) : qRgb(255, 255, 255))
                << x << "," << y;
        }
}

TEST_F(CQtImagingKitTest, PrintingStretchesThePictureIntoTheRectangle) {
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    const ImageHandle handle = kit.DecodeMemory(Encoded(blue, "bmp"));
    QImage page(40, 40, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 255));
    {
        CQtDC dc(page, true);
        EXPECT_TRUE(kit.PrintImage(handle, dc, 10, 20, 12, 9));
    }
    // The 3 x 3 picture fills 12 x 9 pixels from (10, 20), so (21, 28) is the last one covered;
    // the two checks after it look one step right and one step down.
    EXPECT_EQ(page.pixel(10, 20), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(21, 28), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(22, 28), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(21, 29), qRgb(255, 255, 255));
}

TEST_F(CQtImagingKitTest, HandlesAreReusedAndTheTableFills) {
    const ImageHandle first = kit.DecodeMemory(bmp);
    const ImageHandle second = kit.DecodeMemory(bmp);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Releasing frees slot 0, and the next decoded picture takes that slot again instead of slot
    // 2. An old handle kept after release may therefore come to name another picture.
    kit.ReleaseImage(first);
    EXPECT_FALSE(kit.GetInfo(first));
    EXPECT_EQ(kit.DecodeMemory(png), first);
    CDeviceBitmap grab(2, 2, 0xff00ff00);
    ImageHandle last = NoImage;
    // Slots 0 and 1 are taken, so counting from 2 fills the table exactly, and the last handle is
    // the capacity less one.
    for (int i = 2; i < CImageHandleTable<int>::kCapacity; ++i)
        last = kit.ImageFromDeviceBitmap(grab, nullptr);
    EXPECT_EQ(last, CImageHandleTable<int>::kCapacity - 1);
    // A full table answers NoImage and leaves the existing pictures usable, as the checks on last
    // show.
    EXPECT_EQ(kit.ImageFromDeviceBitmap(grab, nullptr), NoImage);
    EXPECT_EQ(kit.GetInfo(last)->bitCount, 24);
    EXPECT_EQ(kit.Image(last)->pixel(1, 1), qRgb(0, 255, 0));
}

TEST(ImageSniffTest, PackedDibGetsAFileHeaderPointingAtItsBits) {
    Bytes dib = WithoutFileHeader(FourBitBmp(2, 2));
    const auto file = DibToBmpFile(dib);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), dib.size() + 14);
    // The offset of the pixels is 118, which fits in the low byte, so reading one byte is enough.
    EXPECT_EQ((*file)[10], 14 + 40 + 64);
    // The number of colours is 32 bytes into a packed DIB. 1000 colours would need 4000 bytes, far
    // more than there are.
    Put32(dib, 32, 1000); // a colour table larger than the bytes
    EXPECT_FALSE(DibToBmpFile(dib));
}

} // namespace
