/*
 * Turns picture files, resources and received bytes into a decoded kit handle, and from that into
 * a device bitmap scaled for drawing. The loaders first decode, then call AttachImage, which
 * clears every form of the old picture, and only afterwards store the held bytes, format and name.
 * Until AttachImage accepts a handle it belongs to the loader, which releases it on refusal. Later
 * calls go through EnsureImage and EnsureMemoryCopy, which rebuild whichever form has been dropped
 * from the ones that remain. Sizes of 0 mean not yet known and are filled in from the kit's
 * header.
 */
#include "imagelib/DIB.h"

#include "imagelib/TransferPieces.h"
#include "model/MulDiv32.h"
#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/FileBlock.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <cctype>

IMPLEMENT_DYNCREATE(CDIB, CObject)

namespace {

bool HasExtension(const std::filesystem::path& name, std::string_view extension) {
    const std::string actual = name.filename().extension().string();
    // The four-iterator form of equal also compares the lengths, so ".wave" does not match ".wav".
    return std::equal(actual.begin(), actual.end(), extension.begin(), extension.end(),
                      [](char a, char b) {
                          // tolower is undefined for negative values, which a plain char can hold
                          // for non-ASCII letters, hence the casts.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

bool CDIB::IsWaveName(const std::filesystem::path& name) {
    return HasExtension(name, ".wav");
}

CDIB::~CDIB() {
    Clear();
}

// Works purely from the kit's information and changes no member, so AttachImage can test a handle
// before giving up the current picture.
std::optional<CDIB::Header> CDIB::HeaderOf(ImageHandle handle) {
    const auto info = ImagingKit().GetInfo(handle);
    if (!info)
        return std::nullopt;
    const std::int64_t width = info->width;
    // The kit may report a negative height; it is widened before the sign is turned, so even the
    // smallest 32-bit value does not overflow.
    const std::int64_t height = info->height < 0 ? -std::int64_t{info->height} : info->height;
    if (width < 0 || width > 0xffff || height > 0xffff)
        return std::nullopt;
    // A colour count of 0 at 8 bits or fewer means a full table: 4 bits give 16 entries, 8 bits
    // give 256.
    std::uint64_t colors = info->colorsUsed;
    if (colors == 0 && info->bitCount <= 8)
        colors = std::uint64_t{1} << info->bitCount;
    const std::uint64_t imageSize =
        info->imageSize ? info->imageSize : DibImageSize(width, height, info->bitCount);
    // Each table entry takes 4 bytes. With a 40-byte header, 256 colours and 5000 bytes of pixels
    // the sum is 40 + 1024 + 5000 = 6064. It is formed in 64 bits so that the test below sees a
    // total too large for a DWORD.
    const std::uint64_t packed = info->headerSize + 4 * colors + imageSize;
    if (packed > 0xffffffffu)
        return std::nullopt;
    return Header{static_cast<WORD>(width), static_cast<WORD>(height), static_cast<DWORD>(packed)};
}

// On failure the stored sizes keep their former values.
bool CDIB::ReadHeader(ImageHandle handle) {
    const auto header = HeaderOf(handle);
    if (header)
        ApplyHeader(*header);
    return header.has_value();
}

void CDIB::ApplyHeader(const Header& header) {
    m_width = header.width;
    m_height = header.height;
    m_packedSize = header.packedSize;
}

BOOL CDIB::AttachImage(ImageHandle handle) {
    if (handle < 0 || handle == m_handle)
        return FALSE;
    // The header is read before Clear, so a refused handle leaves the present picture whole and
    // stays the caller's to release.
    const auto header = HeaderOf(handle);
    if (!header)
        return FALSE;
    // Clear also drops the held bytes, the name and the format. Anything that belongs to the new
    // picture must be set after this call.
    Clear();
    ApplyHeader(*header);
    m_handle = handle;
    return TRUE;
}

void CDIB::ReleaseHandle() {
    if (m_handle >= 0)
        ImagingKit().ReleaseImage(m_handle);
    // NoImage marks the handle as given back, so a second call releases nothing.
    m_handle = NoImage;
}

void CDIB::Clear() {
    m_bitmap.reset();
    m_bitmapWidth = m_bitmapHeight = 0;
    ReleaseHandle();
    m_held.reset();
    m_width = m_height = 0;
    m_packedSize = 0;
    m_format = -1;
    m_fileName.clear();
}

void CDIB::SetSize(WORD width, WORD height) {
    Clear();
    m_width = width;
    m_height = height;
}

BOOL CDIB::Load(const std::filesystem::path& name) {
    if (name.empty())
        return FALSE;
    // For "clip.wav" the file opened is "clip.wa~". LoadFile records that name, and the assignment
    // below puts the caller's name in its place.
    if (HasExtension(name, ".wav")) {
        std::filesystem::path side = name;
        side.replace_extension(".wa~");
        if (!LoadFile(side))
            return FALSE;
        m_fileName = name;
        return TRUE;
    }
    return LoadFile(name);
}

BOOL CDIB::LoadFile(const std::filesystem::path& name) {
    CWaitCursor wait;
    const int type = ImagingKit().ProbeFileType(name);
    if (type < 0)
        return FALSE;
    if (type == IMAGE_BMP || type == IMAGE_DIB)
        return LoadReencoded(name);
    return LoadAsItCame(name, type);
}

BOOL CDIB::LoadReencoded(const std::filesystem::path& name) {
    CImagingKit& kit = ImagingKit();
    const ImageHandle handle = kit.DecodeFile(name);
    if (handle < 0)
        return FALSE;
    auto info = kit.GetInfo(handle);
    int format = IMAGE_JPEG;
    // Depths of 1 to 4 bits are raised to 8 and encoded as PNG, deeper ones as JPEG. The
    // information is fetched again because the promotion changed the picture.
    if (info && info->bitCount < 5) {
        kit.PromoteTo8Bits(handle);
        info = kit.GetInfo(handle);
        format = IMAGE_PNG_8BIT;
    }
    // Encoding comes before AttachImage, so a failure here still leaves the old picture untouched.
    std::vector<BYTE> encoded = info ? kit.EncodeToMemory(handle, format) : std::vector<BYTE>{};
    // An empty encoding is a failure as much as a refused one.
    if (encoded.empty() || !AttachImage(handle)) {
        kit.ReleaseImage(handle);
        return FALSE;
    }
    m_held = std::move(encoded);
    m_format = IMAGE_JPEG;
    m_fileName = name;
    return TRUE;
}

BOOL CDIB::LoadAsItCame(const std::filesystem::path& name, int type) {
    FileBlock file = ReadFileBlock(name);
    if (!file.bytes)
        return FALSE;
    CImagingKit& kit = ImagingKit();
    kit.SetGamma(1, 1);
    const ImageHandle handle = kit.DecodeMemory(*file.bytes);
    if (handle < 0)
        return FALSE;
    if (!AttachImage(handle)) {
        kit.ReleaseImage(handle);
        return FALSE;
    }
    // The bytes are moved in only now: DecodeMemory needed them above, and AttachImage would have
    // thrown them away.
    m_held = std::move(file.bytes);
    m_format = static_cast<std::int16_t>(type);
    m_fileName = name;
    return TRUE;
}

BOOL CDIB::LoadResource(WORD id) {
    const auto resource = FindResourceBytes(id, id);
    if (!resource) {
        TRACE("Bitmap resource not found\n");
        return FALSE;
    }
    if (resource->empty()) {
        TRACE("Failed to load Bitmap resource\n");
        return FALSE;
    }
    auto block = AllocateBlock(resource->size());
    if (!block)
        return FALSE;
    // The held image is a vector that PutChunk may write into, so the resource is copied rather
    // than referred to.
    std::copy(resource->begin(), resource->end(), block->begin());
    CWaitCursor wait;
    CImagingKit& kit = ImagingKit();
    kit.SetGamma(1, 1);
    const ImageHandle handle = kit.DecodeMemory(*block);
    if (handle < 0)
        return FALSE;
    if (!AttachImage(handle)) {
        kit.ReleaseImage(handle);
        return FALSE;
    }
    // Format and name stay as AttachImage's Clear left them, -1 and empty. A caller that wants a
    // name sets it afterwards.
    m_held = std::move(block);
    return TRUE;
}

// Encodes the decoded picture, not the held bytes, so a preceding Resize shows in the file.
BOOL CDIB::Save(const std::filesystem::path& name, int format) {
    if (!EnsureImage())
        return FALSE;
    CWaitCursor wait;
    return ImagingKit().EncodeToFile(m_handle, name, format) >= 0;
}

BOOL CDIB::UnloadImage() {
    if (!m_held && m_fileName.empty())
        return FALSE;
    ReleaseHandle();
    return TRUE;
}

ImageHandle CDIB::DecodeHeld() {
    CWaitCursor wait;
    CImagingKit& kit = ImagingKit();
    kit.SetGamma(1, 1);
    return kit.DecodeMemory(*m_held);
}

// Tries the cheapest source first: the present handle, then the held bytes, then the named file.
// With neither bytes nor a name, Load refuses the empty name.
BOOL CDIB::EnsureImage() {
    if (m_handle >= 0)
        return TRUE;
    if (!m_held)
        return Load(m_fileName);
    const ImageHandle handle = DecodeHeld();
    if (handle < 0)
        return FALSE;
    // The handle is stored directly, since AttachImage would clear the held bytes it was just
    // decoded from.
    m_handle = handle;
    return TRUE;
}

BOOL CDIB::EnsureMemoryCopy() {
    if (m_held)
        return TRUE;
    // The named file is preferred to encoding the decoded picture, and a successful Load replaces
    // that picture too.
    if (Load(m_fileName))
        return TRUE;
    if (m_handle < 0)
        return FALSE;
    CWaitCursor wait;
    // AttachImage resets m_format to -1, so a format for this encoding has to be set after
    // attaching.
    std::vector<BYTE> encoded = ImagingKit().EncodeToMemory(m_handle, m_format);
    if (encoded.empty())
        return FALSE;
    m_held = std::move(encoded);
    return TRUE;
}

// Replaces the bytes alone; sizes, decoded picture and cached bitmap stay. A length beyond the
// block is cut to it: 10 bytes asked of a block of 8 keep 8.
void CDIB::SetMemoryCopy(std::vector<BYTE> block, std::size_t length) {
    ASSERT(length <= block.size());
    block.resize(std::min(length, block.size()));
    m_held = std::move(block);
}

WORD CDIB::GetWidth() {
    // A size announced through SetSize is answered without decoding. The header is read here
    // because EnsureImage does not set the sizes when it decodes held bytes.
    if (m_width == 0 && EnsureImage())
        ReadHeader(m_handle);
    return m_width;
}

WORD CDIB::GetHeight() {
    if (m_height == 0 && EnsureImage())
        ReadHeader(m_handle);
    return m_height;
}

DWORD CDIB::GetPackedSize() {
    if (m_packedSize == 0 && EnsureImage())
        ReadHeader(m_handle);
    return m_packedSize;
}

ImageHandle CDIB::GetImageHandle() {
    EnsureImage();
    return m_handle;
}

void CDIB::CopyFrom(const CDIB& other) {
    // Without this test Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    m_format = other.m_format;
    m_complete = other.m_complete;
    m_fileName = other.m_fileName;
    m_width = other.m_width;
    m_height = other.m_height;
    m_packedSize = other.m_packedSize;
    // The handle is not shared, because each object releases its own and a shared one would be
    // released twice.
    m_held = other.m_held;
}

// The sizes are 16-bit values, so MulDiv32 serves as the rounding 16-bit multiply-divide.
void CDIB::FitRect(const RECT& target, RECT& picture) {
    const int targetWidth = target.right - target.left;
    const int targetHeight = target.bottom - target.top;
    const int width = picture.right - picture.left;
    const int height = picture.bottom - picture.top;
    ASSERT(width > 0 && height > 0);
    // Tries the full target width first. A 400 x 100 picture in a 200 x 100 target gets a = 50 and
    // lies from 25 to 75 down.
    const int a = MulDiv32(targetWidth, height, width);
    if (a > targetHeight) {
        // Too tall at full width, so the height decides. A 100 x 100 picture in a 200 x 100 target
        // gives a = 200, then b = 100, and lies from 50 to 150 across.
        const int b = MulDiv32(targetHeight, width, height);
        const int left = target.left + (targetWidth - b) / 2;
        picture = {SaturateToShort(left), target.top, SaturateToShort(left + b), target.bottom};
        return;
    }
    // Centred down as the branch above centres across.
    const int top = target.top + (targetHeight - a) / 2;
    picture = {target.left, SaturateToShort(top), target.right, SaturateToShort(top + a)};
}

void CDIB::Draw(CDC* dc, const RECT* rect, BOOL fit) {
    if (!m_complete || !dc || !rect)
        return;
    if (dc->IsPrinting() || dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
        if (!EnsureImage())
            return;
        CWaitCursor wait;
        ImagingKit().PrintImage(m_handle, *dc, rect->left, rect->top, rect->right - rect->left,
                                rect->bottom - rect->top);
        return;
    }
    RECT place = *rect;
    if (fit) {
        const int width = GetWidth();
        const int height = GetHeight();
        if (width <= 0 || height <= 0)
            return;
        RECT picture{0, 0, SaturateToShort(width), SaturateToShort(height)};
        FitRect(*rect, picture);
        place = picture;
    }
    // MakeBitmap also succeeds for an empty rectangle, leaving no bitmap, hence the second test.
    if (!MakeBitmap(place.right - place.left, place.bottom - place.top) || !m_bitmap)
        return;
    ImagingKit().DrawDeviceBitmap(*m_bitmap, *dc, place.left, place.top);
}

BOOL CDIB::MakeBitmap(int cx, int cy) {
    // A bitmap of the right size is reused without decoding anything.
    if (m_bitmap && m_bitmapWidth == cx && m_bitmapHeight == cy)
        return TRUE;
    if (cx == 0 && cy == 0) {
        m_bitmap.reset();
        m_bitmapWidth = m_bitmapHeight = 0;
        return TRUE;
    }
    if (cx <= 0 || cy <= 0)
        return FALSE;
    CImagingKit& kit = ImagingKit();
    std::unique_ptr<CDeviceBitmap> bitmap;
    if (m_handle >= 0) {
        CWaitCursor wait;
        bitmap = kit.MakeDeviceBitmap(m_handle, cx, cy);
    } else if (m_held) {
        const ImageHandle handle = DecodeHeld();
        if (handle < 0)
            return FALSE;
        // A picture decoded from held bytes keeps its handle for the next size, unless making the
        // bitmap fails.
        m_handle = handle;
        CWaitCursor wait;
        bitmap = kit.MakeDeviceBitmap(m_handle, cx, cy);
        if (!bitmap) {
            ReleaseHandle();
            return FALSE;
        }
    } else {
        if (m_fileName.empty() || !Load(m_fileName))
            return FALSE;
        {
            CWaitCursor wait;
            bitmap = kit.MakeDeviceBitmap(m_handle, cx, cy);
        }
        // Load has left the file's bytes held, so the decoded picture can go and be made again
        // from them.
        ReleaseHandle();
    }
    if (!bitmap)
        return FALSE;
    m_bitmap = std::move(bitmap);
    m_bitmapWidth = static_cast<WORD>(cx);
    m_bitmapHeight = static_cast<WORD>(cy);
    return TRUE;
}

BOOL CDIB::Resize(const SIZE* size, BOOL keepAspect) {
    if (!size)
        return FALSE;
    if (size->cx == 0 && size->cy == 0) {
        UnloadImage();
        return TRUE;
    }
    if (!EnsureImage())
        return FALSE;
    const int width = GetWidth();
    const int height = GetHeight();
    if (width <= 0 || height <= 0)
        return FALSE;
    int w = size->cx;
    int h = size->cy;
    // For a 400 x 200 picture and a size of 100 x 100, h becomes 50 and fits. For 100 x 20 that h
    // is too tall, so h = 20 and w = 40.
    if (keepAspect) {
        h = MulDiv32(w, height, width);
        if (size->cy < h) {
            h = size->cy;
            w = MulDiv32(size->cy, width, height);
        }
    }
    {
        CWaitCursor wait;
        if (!ImagingKit().Resample(m_handle, w, h))
            return FALSE;
    }
    // Resampling changed the picture behind the handle, so the stored sizes are read again.
    return ReadHeader(m_handle);
}

// The span points into m_held and is good only until those bytes are replaced or cleared.
std::span<BYTE> CDIB::Piece(unsigned n) {
    if (!EnsureMemoryCopy())
        return {};
    return PieceOf(*m_held, n, kFirstChunk);
}

unsigned CDIB::GetChunkCount() {
    if (!EnsureMemoryCopy())
        return 0;
    // The one added stands for header piece 1, which makes the count the highest valid number as
    // well: three data pieces are numbered 2 to 4 and the count is 4.
    return static_cast<unsigned>(PieceCount(m_held->size()) + 1);
}

BYTE* CDIB::GetChunkPtr(unsigned n) {
    const auto piece = Piece(n);
    return piece.empty() ? nullptr : piece.data();
}

DWORD CDIB::GetChunkSize(unsigned n) {
    return static_cast<DWORD>(Piece(n).size());
}

// Writes straight into the held bytes; a picture already decoded from them does not change.
DWORD CDIB::PutChunk(unsigned n, std::span<const BYTE> bytes) {
    return FillPiece(Piece(n), bytes);
}
