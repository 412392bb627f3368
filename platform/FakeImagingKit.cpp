/*
 * Keeps pictures in a handle table and moves them in and out of a small raw byte format, with
 * Parse as the one way in from bytes and Serialize as the one way out. Each overridden operation
 * first passes through Enter, which counts the call and decides whether a scripted failure
 * applies; only then are handles and arguments looked at. Conversions change the stored picture in
 * place, so later calls on the same handle see the result. DecodeMemory expects a fresh SetGamma
 * (1, 1) before every call.
 */
#include "platform/FakeImagingKit.h"

#include "platform/DC.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Null means the file could not be opened. An empty file gives an empty vector, which Parse then
// refuses as shorter than the header.
std::optional<std::vector<BYTE>> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Limits the encoders only: Parse accepts any format byte, so a picture can be probed and decoded
// under a code that cannot be encoded.
bool IsEncodable(int format) {
    return format == IMAGE_BMP || format == IMAGE_PNG || format == IMAGE_PNG_8BIT ||
           format == IMAGE_JPEG;
}

} // namespace

std::vector<BYTE> CFakeImagingKit::MakeRaw(int format, int bitCount, int width, int height,
                                           BYTE shade) {
    Picture picture{format, bitCount, width, height,
                    std::vector<BYTE>(static_cast<std::size_t>(width) * height, shade)};
    return Serialize(picture, format);
}

// The format written is the argument, not picture.format, so encoding never alters the stored
// picture. Width and height go low byte first: 300 is 0x012c, stored as 0x2c, 0x01, and Parse
// rebuilds it as 0x2c | 0x01 << 8.
std::vector<BYTE> CFakeImagingKit::Serialize(const Picture& picture, int format) {
    std::vector<BYTE> bytes(kHeaderSize + picture.pixels.size());
    bytes[0] = 'F';
    bytes[1] = 'K';
    bytes[2] = static_cast<BYTE>(format);
    bytes[3] = static_cast<BYTE>(picture.bitCount);
    bytes[4] = static_cast<BYTE>(picture.width & 0xff);
    bytes[5] = static_cast<BYTE>(picture.width >> 8);
    bytes[6] = static_cast<BYTE>(picture.height & 0xff);
    bytes[7] = static_cast<BYTE>(picture.height >> 8);
    std::copy(picture.pixels.begin(), picture.pixels.end(), bytes.begin() + kHeaderSize);
    return bytes;
}

std::optional<CFakeImagingKit::Picture> CFakeImagingKit::Parse(std::span<const BYTE> bytes) const {
    if (bytes.size() < kHeaderSize || bytes[0] != 'F' || bytes[1] != 'K')
        return std::nullopt;
    Picture picture{bytes[2], bytes[3], bytes[4] | bytes[5] << 8, bytes[6] | bytes[7] << 8, {}};
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    // The length must match exactly: a 3 by 2 picture is 8 + 6 = 14 bytes, and 13 or 15 are
    // refused. Refusing zero sizes means a parsed picture has at least one pixel.
    if (picture.width == 0 || picture.height == 0 || bytes.size() - kHeaderSize != count)
        return std::nullopt;
    picture.pixels.assign(bytes.begin() + kHeaderSize, bytes.end());
    return picture;
}

// The call is counted, and a missing wait cursor noted, before the failure test, so failed calls
// show in both counts. After FailNext(op, 2) the count runs 2, 1, 0: two calls fail and the third
// succeeds.
bool CFakeImagingKit::Enter(Op op, bool needsWaitCursor) {
    const auto index = static_cast<std::size_t>(op);
    ++m_calls[index];
    if (needsWaitCursor && WaitCursorDepth() == 0)
        ++m_outsideWaitCursor;
    if (m_failures[index] > 0) {
        --m_failures[index];
        return false;
    }
    return true;
}

int CFakeImagingKit::Encodes(int format) const {
    const auto found = m_encodes.find(format);
    return found == m_encodes.end() ? 0 : found->second;
}

int CFakeImagingKit::ProbeFileType(const std::filesystem::path& path) {
    if (!Enter(Op::Probe, false))
        return -1;
    const auto bytes = ReadAll(path);
    if (!bytes)
        return -1;
    const auto picture = Parse(*bytes);
    return picture ? picture->format : -1;
}

ImageHandle CFakeImagingKit::DecodeFile(const std::filesystem::path& path) {
    if (!Enter(Op::DecodeFile, true))
        return NoImage;
    const auto bytes = ReadAll(path);
    if (!bytes)
        return NoImage;
    auto picture = Parse(*bytes);
    return picture ? m_images.Add(std::move(*picture)) : NoImage;
}

void CFakeImagingKit::SetGamma(int numerator, int denominator) {
    // The answer is ignored: a scripted failure is used up here, but the gamma is still recorded.
    Enter(Op::SetGamma, false);
    m_gammaSet = numerator == 1 && denominator == 1;
}

ImageHandle CFakeImagingKit::DecodeMemory(std::span<const BYTE> bytes) {
    // The setting is taken and cleared before Enter, so one SetGamma covers one decode, even a
    // decode that fails.
    const bool gammaSet = m_gammaSet;
    m_gammaSet = false;
    if (!gammaSet)
        ++m_decodesWithoutGamma;
    if (!Enter(Op::DecodeMemory, true))
        return NoImage;
    auto picture = Parse(bytes);
    return picture ? m_images.Add(std::move(*picture)) : NoImage;
}

std::optional<ImageInfo> CFakeImagingKit::GetInfo(ImageHandle handle) {
    if (!Enter(Op::GetInfo, false))
        return std::nullopt;
    // The handle must be live even when an answer is scripted for it; a script cannot bring back a
    // released picture.
    const Picture* picture = m_images.Find(handle);
    if (!picture)
        return std::nullopt;
    if (const auto scripted = m_scriptedInfo.find(handle); scripted != m_scriptedInfo.end())
        return scripted->second;
    ImageInfo info;
    info.width = picture->width;
    info.height = picture->height;
    info.bitCount = static_cast<WORD>(picture->bitCount);
    info.imageSize =
        static_cast<DWORD>(DibImageSize(picture->width, picture->height, picture->bitCount));
    return info;
}

bool CFakeImagingKit::PromoteTo8Bits(ImageHandle handle) {
    if (!Enter(Op::Promote, true))
        return false;
    Picture* picture = m_images.Find(handle);
    if (!picture)
        return false;
    // Only the recorded depth changes; pixels stay one byte each at any bit count.
    picture->bitCount = 8;
    return true;
}

bool CFakeImagingKit::Resample(ImageHandle handle, int width, int height) {
    if (!Enter(Op::Resample, true))
        return false;
    Picture* picture = m_images.Find(handle);
    // The 0xffff limits keep the new size within the two bytes that Serialize writes for each
    // dimension.
    if (!picture || !IsDecodableSize(width, height) || width > 0xffff || height > 0xffff)
        return false;
    // The first pixel stands for the whole picture: 4 by 4 resampled to 2 by 3 becomes six pixels
    // of that shade.
    const BYTE shade = picture->pixels.empty() ? 0 : picture->pixels[0];
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(static_cast<std::size_t>(width) * height, shade);
    return true;
}

std::vector<BYTE> CFakeImagingKit::EncodeToMemory(ImageHandle handle, int format) {
    if (!Enter(Op::EncodeMemory, true))
        return {};
    const Picture* picture = m_images.Find(handle);
    if (!picture || !IsEncodable(format))
        return {};
    ++m_encodes[format];
    return Serialize(*picture, format);
}

int CFakeImagingKit::EncodeToFile(ImageHandle handle, const std::filesystem::path& path,
                                  int format) {
    if (!Enter(Op::EncodeFile, true))
        return -1;
    const Picture* picture = m_images.Find(handle);
    if (!picture || !IsEncodable(format))
        return -1;
    // Counted before the file is opened, so an encoding whose write fails still counts, although
    // the answer is -1.
    ++m_encodes[format];
    const auto bytes = Serialize(*picture, format);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : -1;
}

std::unique_ptr<CDeviceBitmap> CFakeImagingKit::MakeDeviceBitmap(ImageHandle handle, int width,
                                                                 int height) {
    if (!Enter(Op::MakeBitmap, true))
        return nullptr;
    const Picture* picture = m_images.Find(handle);
    if (!picture || !IsDecodableSize(width, height))
        return nullptr;
    // The bitmap has the size asked for, not the picture's, in one opaque grey: shade 0x80 gives
    // 0xff808080.
    const std::uint32_t shade = picture->pixels[0];
    return std::make_unique<CDeviceBitmap>(width, height,
                                           0xff000000 | shade << 16 | shade << 8 | shade);
}

void CFakeImagingKit::DrawDeviceBitmap(const CDeviceBitmap& bitmap, CDC& dc, int x, int y) {
    if (Enter(Op::DrawBitmap, false))
        dc.DrawBitmap(bitmap, x, y);
}

bool CFakeImagingKit::PrintImage(ImageHandle handle, CDC& dc, int x, int y, int width, int height) {
    if (!Enter(Op::Print, true))
        return false;
    const Picture* picture = m_images.Find(handle);
    if (!picture)
        return false;
    // The source bitmap carries the picture's size but none of its pixels. The corners are
    // computed in int and then saturated, so a far edge beyond 16 bits is clamped instead of
    // wrapping.
    dc.StretchBitmap(CDeviceBitmap(picture->width, picture->height),
                     RECT{SaturateToShort(x), SaturateToShort(y), SaturateToShort(x + width),
                          SaturateToShort(y + height)});
    return true;
}

ImageHandle CFakeImagingKit::ImageFromDeviceBitmap(const CDeviceBitmap& bitmap, const CPalette*) {
    if (!Enter(Op::FromBitmap, true))
        return NoImage;
    if (!IsDecodableSize(bitmap.width, bitmap.height) || bitmap.width > 0xffff)
        return NoImage;
    Picture picture{IMAGE_PNG, 24, bitmap.width, bitmap.height,
                    std::vector<BYTE>(bitmap.pixels.size())};
    // The low byte of each pixel is kept, which for the greys of MakeDeviceBitmap gives the shade
    // back: 0xff808080 becomes 0x80.
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
        picture.pixels[i] = static_cast<BYTE>(bitmap.pixels[i]);
    return m_images.Add(std::move(picture));
}

void CFakeImagingKit::ReleaseImage(ImageHandle handle) {
    // A scripted failure is counted but does not keep the picture alive. The scripted header goes
    // with it.
    Enter(Op::Release, false);
    m_images.Release(handle);
    m_scriptedInfo.erase(handle);
}

void CFakeImagingKit::SetAutoColor(bool on) {
    Enter(Op::AutoColor, false);
    m_autoColor = on;
}
