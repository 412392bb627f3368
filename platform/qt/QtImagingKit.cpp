/*
 * Decodes, keeps, converts and encodes pictures through Qt, and turns them into device bitmaps.
 * Bytes from a file or from memory are sniffed for their type, decoded by way of DecodeAs and
 * DecodeBytes, and stored in m_images; the handle that comes back is what the later calls look up
 * before they do anything else. IsDecodableSize guards decoding, scaling and bitmap making, so an
 * oversized request fails before the large allocation. Memory and file output share Encode, which
 * differs only in the device it is given.
 */
#include "platform/qt/QtImagingKit.h"

#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/ImageSniff.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The static is set on the first call, so Qt's format lists are searched once and the trace
// appears at most once. Reading and writing must both be supported: a plugin that can only read
// counts as missing, for decoding too.
bool HasJpegPlugin() {
    static const bool found = [] {
        const bool present = QImageReader::supportedImageFormats().contains("jpeg") &&
                             QImageWriter::supportedImageFormats().contains("jpeg");
        if (!present)
            TRACE("Qt's JPEG image plugin is missing: JPEG pictures cannot be read or written\n");
        return present;
    }();
    return found;
}

// Gives no value only when the file cannot be opened; an empty file gives an empty vector, which
// the callers go on to sniff.
std::optional<std::vector<BYTE>> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// A DIB shares the BMP reader because DecodeAs has put a file header before it by then. A null
// result, also for a negative type, makes DecodeBytes give up.
const char* ReaderFormat(int type) {
    switch (type) {
    case IMAGE_BMP:
    case IMAGE_DIB:
        return "bmp";
    case IMAGE_PNG:
        return "png";
    case IMAGE_JPEG:
        return "jpeg";
    default:
        return nullptr;
    }
}

// Decodes a file image of a sniffed type, refusing too large pictures before decoding.
std::optional<QImage> DecodeBytes(std::span<const BYTE> bytes, int type) {
    const char* format = ReaderFormat(type);
    if (!format || (type == IMAGE_JPEG && !HasJpegPlugin()))
        return std::nullopt;
    // Checks the size found in the bytes themselves before Qt sees them. When none is found, the
    // check on the reader's size below has to do the work. A DIB is asked about as a BMP since the
    // bytes already carry the file header.
    if (const auto announced = AnnouncedSize(bytes, type == IMAGE_DIB ? IMAGE_BMP : type);
        announced && !IsDecodableSize(announced->width, announced->height)) {
        TRACE("Picture of %lld x %lld pixels refused\n", static_cast<long long>(announced->width),
              static_cast<long long>(announced->height));
        return std::nullopt;
    }
    // fromRawData does not copy, so bytes must stay alive as long as the buffer and reader use
    // them; both end with this function.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Keeps the reader to the sniffed format instead of letting it choose another one from the
    // content.
    reader.setAutoDetectImageFormat(false);
    // Qt takes the limit in whole megabytes, hence the shift by 20: 268435456 bytes would become
    // 256. A constant below one megabyte would become 0, which Qt takes as no limit. The setting
    // is static in QImageReader and so holds for the whole program.
    reader.setAllocationLimit(static_cast<int>(kMaxDecodedBytes >> 20));
    const QSize size = reader.size();
    if (!size.isValid())
        return std::nullopt; // no readable header
    if (!IsDecodableSize(size.width(), size.height())) {
        TRACE("Picture of %d x %d pixels refused\n", size.width(), size.height());
        return std::nullopt;
    }
    // Comes before read() because a reader can return a partly filled picture from data that was
    // cut short.
    if (!ImageComplete(bytes, type == IMAGE_DIB ? IMAGE_BMP : type))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || !IsDecodableSize(image.width(), image.height()))
        return std::nullopt;
    return image;
}

// Decodes a file image of a sniffed type; a packed DIB goes to the BMP reader as a file.
std::optional<QImage> DecodeAs(std::span<const BYTE> bytes, int type) {
    if (type != IMAGE_DIB)
        return DecodeBytes(bytes, type);
    // The converted bytes live here until DecodeBytes returns, which it needs as it reads them
    // without a copy. The type stays IMAGE_DIB, and DecodeBytes treats it as a BMP.
    const auto file = DibToBmpFile(bytes);
    if (!file)
        return std::nullopt;
    return DecodeBytes(*file, type);
}

// Formats outside the listed ones are told apart by alpha alone, so RGB32 counts as 24 although it
// takes four bytes a pixel in memory.
WORD DecodedBitCount(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return 8;
    default:
        return image.hasAlphaChannel() ? 32 : 24;
    }
}

std::vector<BYTE> ToBytes(const QByteArray& data) {
    return std::vector<BYTE>(data.begin(), data.end());
}

// Writes the image in a format code to a device; false on failure.
bool Encode(const QImage& image, int format, QIODevice& device) {
    QImage prepared;
    const char* writerFormat = nullptr;
    // -1 asks QImageWriter for the format's default; only JPEG sets its own value.
    int quality = -1;
    switch (format) {
    case IMAGE_BMP:
        writerFormat = "bmp";
        prepared = image;
        break;
    case IMAGE_PNG:
        writerFormat = "png";
        prepared = image;
        break;
    case IMAGE_PNG_8BIT:
        writerFormat = "png";
        // A picture that is already indexed keeps its colour table and pixels; others are reduced
        // to at most 256 colours.
        prepared = image.format() == QImage::Format_Indexed8
                       ? image
                       : image.convertToFormat(QImage::Format_Indexed8);
        break;
    case IMAGE_JPEG:
        if (!HasJpegPlugin())
            return false;
        writerFormat = "jpeg";
        // RGB32 makes the writer use three components even for grey pictures.
        prepared = image.convertToFormat(QImage::Format_RGB32);
        quality = CQtImagingKit::kJpegQuality;
        break;
    default:
        // IMAGE_DIB ends here as well: a packed DIB can be read but not written. Nothing has gone
        // to the device yet.
        return false;
    }
    if (prepared.isNull())
        return false;
    QImageWriter writer(&device, writerFormat);
    writer.setQuality(quality);
    return writer.write(prepared);
}

} // namespace

std::unique_ptr<CDeviceBitmap> ToDeviceBitmap(const QImage& image) {
    if (!IsDecodableSize(image.width(), image.height()))
        return nullptr;
    // One 32-bit value per pixel lets each row be copied whole. Rows are packed in the target, so
    // for a width of 3, row 2 starts at pixel 6 and takes 12 bytes; going through constScanLine
    // leaves the source free to have a different stride.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return nullptr;
    auto bitmap = std::make_unique<CDeviceBitmap>(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap->pixels.data() + static_cast<std::size_t>(y) * rgb.width(),
                    rgb.constScanLine(y), static_cast<std::size_t>(rgb.width()) * 4);
    return bitmap;
}

// -1 stands alike for a file that cannot be opened, an unknown type and a failed decode. The
// decoded picture is thrown away, so a DecodeFile afterwards does the whole work again.
int CQtImagingKit::ProbeFileType(const std::filesystem::path& path) {
    // A damaged or truncated file is not a picture, which only decoding it tells.
    const auto bytes = ReadFileBytes(path);
    if (!bytes)
        return -1;
    const int type = SniffImageType(*bytes);
    return type >= 0 && DecodeAs(*bytes, type) ? type : -1;
}

ImageHandle CQtImagingKit::DecodeFile(const std::filesystem::path& path) {
    const auto bytes = ReadFileBytes(path);
    return bytes ? DecodeMemory(*bytes) : NoImage;
}

// Gamma is accepted and ignored: decoding does not depend on it.
void CQtImagingKit::SetGamma(int, int) {}

ImageHandle CQtImagingKit::DecodeMemory(std::span<const BYTE> bytes) {
    const int type = SniffImageType(bytes);
    auto decoded = DecodeAs(bytes, type);
    if (!decoded)
        return NoImage;
    // The decoded QImage cannot tell every depth a file may have: there is no 4-bit QImage format,
    // for example. For BMP and DIB the depth is therefore read from the original bytes.
    const auto ownBits =
        type == IMAGE_BMP || type == IMAGE_DIB ? DibBitCount(bytes, type) : std::nullopt;
    return m_images.Add(
        Picture{std::move(*decoded), ownBits ? *ownBits : DecodedBitCount(*decoded)});
}

std::optional<ImageInfo> CQtImagingKit::GetInfo(ImageHandle handle) {
    const Picture* picture = m_images.Find(handle);
    if (!picture)
        return std::nullopt;
    const QImage& image = picture->image;
    ImageInfo info;
    info.width = image.width();
    info.height = image.height();
    info.bitCount = picture->bitCount;
    // Follows the reported depth, not the memory the QImage takes.
    info.imageSize =
        static_cast<DWORD>(DibImageSize(image.width(), image.height(), picture->bitCount));
    // Zero for a picture without a colour table.
    info.colorsUsed = static_cast<DWORD>(image.colorCount());
    return info;
}

// A picture already held as Indexed8 keeps its pixels and only has its reported depth raised, as
// with a 4-bit BMP. If the conversion fails, the stored picture is unchanged.
bool CQtImagingKit::PromoteTo8Bits(ImageHandle handle) {
    Picture* picture = m_images.Find(handle);
    if (!picture)
        return false;
    if (picture->image.format() != QImage::Format_Indexed8) {
        QImage promoted = picture->image.convertToFormat(QImage::Format_Indexed8);
        if (promoted.isNull())
            return false;
        picture->image = std::move(promoted);
    }
    picture->bitCount = 8;
    return true;
}

bool CQtImagingKit::Resample(ImageHandle handle, int width, int height) {
    Picture* picture = m_images.Find(handle);
    if (!picture || !IsDecodableSize(width, height))
        return false;
    // Smooth scaling blends neighbouring colours, so an indexed picture can come back as direct
    // colour. That is why the depth is worked out again below, for instance from 8 to 24. The old
    // picture is replaced only after success.
    QImage scaled =
        picture->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return false;
    picture->image = std::move(scaled);
    picture->bitCount = DecodedBitCount(picture->image);
    return true;
}

std::vector<BYTE> CQtImagingKit::EncodeToMemory(ImageHandle handle, int format) {
    const Picture* picture = m_images.Find(handle);
    if (!picture)
        return {};
    QByteArray data;
    // The buffer writes into data through a pointer, so data has to be declared first and outlive
    // it.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!Encode(picture->image, format, buffer))
        return {};
    return ToBytes(data);
}

int CQtImagingKit::EncodeToFile(ImageHandle handle, const std::filesystem::path& path, int format) {
    const Picture* picture = m_images.Find(handle);
    if (!picture)
        return -1;
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed
    // encoding leaves an existing file as it was.
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    if (!Encode(picture->image, format, file)) {
        file.cancelWriting();
        return -1;
    }
    return file.commit() ? 0 : -1;
}

// Scales a temporary copy and leaves the stored picture alone, unlike Resample. The aspect ratio
// is not kept: 100 x 50 asked for as 60 x 60 fills all of it.
std::unique_ptr<CDeviceBitmap> CQtImagingKit::MakeDeviceBitmap(ImageHandle handle, int width,
                                                               int height) {
    const Picture* picture = m_images.Find(handle);
    if (!picture || !IsDecodableSize(width, height))
        return nullptr;
    const QImage& image = picture->image;
    if (image.width() == width && image.height() == height)
        return ToDeviceBitmap(image);
    return ToDeviceBitmap(
        image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void CQtImagingKit::DrawDeviceBitmap(const CDeviceBitmap& bitmap, CDC& dc, int x, int y) {
    dc.DrawBitmap(bitmap, x, y);
}

bool CQtImagingKit::PrintImage(ImageHandle handle, CDC& dc, int x, int y, int width, int height) {
    const Picture* picture = m_images.Find(handle);
    if (!picture || width <= 0 || height <= 0)
        return false;
    const auto bitmap = ToDeviceBitmap(picture->image);
    if (!bitmap)
        return false;
    // The far edges are added in long long so that a large x cannot overflow int first: 2147483647
    // + 10 reaches SaturateToShort as 2147483657.
    dc.StretchBitmap(*bitmap, RECT{SaturateToShort(x), SaturateToShort(y),
                                   SaturateToShort(static_cast<long long>(x) + width),
                                   SaturateToShort(static_cast<long long>(y) + height)});
    return true;
}

// The palette is not used. The pixel count must match the size exactly, or the QImage below would
// read beyond the vector.
ImageHandle CQtImagingKit::ImageFromDeviceBitmap(const CDeviceBitmap& bitmap, const CPalette*) {
    if (!IsDecodableSize(bitmap.width, bitmap.height) ||
        bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height)
        return NoImage;
    QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                 bitmap.width * 4, QImage::Format_RGB32);
    // The first QImage only borrows the bitmap's pixels; the deep copy lets the handle outlive the
    // bitmap.
    QImage copy = image.copy();
    if (copy.isNull())
        return NoImage;
    return m_images.Add(Picture{std::move(copy), 24});
}

void CQtImagingKit::ReleaseImage(ImageHandle handle) {
    m_images.Release(handle);
}

// Points into the stored picture, so PromoteTo8Bits and Resample change what the caller sees, and
// it must not be used after ReleaseImage.
const QImage* CQtImagingKit::Image(ImageHandle handle) {
    const Picture* picture = m_images.Find(handle);
    return picture ? &picture->image : nullptr;
}
