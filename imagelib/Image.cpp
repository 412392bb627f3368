/*
 * Joins a picture and a sound in one rectangle shape and carries both through loading, copying,
 * drawing, peer transfer and the archive. A transfer is one run of numbered pieces: a header, then
 * the picture's bytes, then the sound's. The receiver must accept the header first, because it
 * allocates the blocks that later pieces fill and marks the parts incomplete. Either part can be
 * null when its creation failed, so the methods test for that before use. With the aspect flag
 * set, the bounds are shrunk to the picture's proportions when tracking ends or the shape is
 * adjusted.
 */
#include "imagelib/Image.h"

#include "imagelib/MediaArchive.h"
#include "model/CoordMapper.h"
#include "model/MulDiv32.h"
#include "model/ObjectArchive.h"
#include "model/ObjectLifetime.h"
#include "model/PdfDrawing.h"
#include "platform/Diagnostics.h"
#include "platform/Memory.h"

#include <algorithm>
#include <new>
#include <system_error>

IMPLEMENT_SERIAL(CImage, CRectangle, 1)

namespace {

// Writes the lowest byte first by shifting, whatever the machine's own order: 0x1234 in 2 bytes
// becomes 34 12.
void PutLittleEndian(std::vector<BYTE>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Does no range check; the caller guarantees that at + count lies within bytes, as Decode does by
// testing the size first.
std::uint32_t GetLittleEndian(std::span<const BYTE> bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint32_t{bytes[at + static_cast<std::size_t>(i)]} << (8 * i);
    return value;
}

template <class Part>
std::unique_ptr<Part> CreatePart(const CRuntimeClass* runtimeClass) {
    // The cast is unchecked, so the runtime class must be that of Part. The result can be null,
    // and callers test it.
    return std::unique_ptr<Part>(static_cast<Part*>(SafeCreateObject(runtimeClass)));
}

std::unique_ptr<CDIB> NewPicture() {
    return CreatePart<CDIB>(RUNTIME_CLASS(CDIB));
}

std::unique_ptr<CSound> NewSound() {
    return CreatePart<CSound>(RUNTIME_CLASS(CSound));
}

// Takes 64 bits so that a mapped coordinate is judged before it is narrowed.
bool InDeviceRange(std::int64_t v) {
    return v >= -32766 && v <= 32767;
}

} // namespace

// --- Transfer header ---------------------------------------------------------------------------

std::vector<BYTE> ImageTransferHeader::Encode() const {
    std::vector<BYTE> out;
    out.reserve(kSize);
    // The fields lie at offsets 0, 4, 6 and 8, twelve bytes in all. Decode reads the same offsets,
    // so the order here must not change alone.
    PutLittleEndian(out, pictureLength, 4);
    PutLittleEndian(out, width, 2);
    PutLittleEndian(out, height, 2);
    PutLittleEndian(out, waveLength, 4);
    return out;
}

std::optional<ImageTransferHeader> ImageTransferHeader::Decode(std::span<const BYTE> bytes) {
    // Only the exact size is taken, which keeps the fixed offsets below inside the span.
    if (bytes.size() != kSize)
        return std::nullopt;
    ImageTransferHeader header;
    header.pictureLength = GetLittleEndian(bytes, 0, 4);
    header.width = static_cast<WORD>(GetLittleEndian(bytes, 4, 2));
    header.height = static_cast<WORD>(GetLittleEndian(bytes, 6, 2));
    header.waveLength = GetLittleEndian(bytes, 8, 4);
    return header;
}

// --- Life --------------------------------------------------------------------------------------

CImage::CImage() : m_picture(NewPicture()), m_sound(NewSound()) {}

CImage::~CImage() {
    m_sound.reset();
    m_picture.reset();
}

CDIB* CImage::EnsurePicture() {
    if (!m_picture)
        m_picture = NewPicture();
    return m_picture.get();
}

BOOL CImage::Load(const std::filesystem::path& name) {
    EnsurePicture();
    if (!m_sound)
        m_sound = NewSound();
    if (!m_picture || !m_sound)
        return FALSE;
    // An ordinary picture silences the shape, but only once it has loaded; a failed load leaves
    // the old sound in place.
    if (!CDIB::IsWaveName(name)) {
        if (!m_picture->Load(name))
            return FALSE;
        m_sound->Clear();
        return TRUE;
    }
    // For a wave the sound decides: if it fails, the picture is not touched. A missing side
    // picture is no failure, as the built-in one takes its place.
    if (!m_sound->Load(name))
        return FALSE;
    if (m_picture->Load(name))
        return TRUE;
    const BOOL loaded = m_picture->LoadResource(CDIB::kSoundPictureResource);
    // LoadResource leaves the picture without a name, so the wave's name is set after it.
    m_picture->SetFileName(name);
    return loaded;
}

void CImage::CopyImageData(const CImage& source) {
    // The copy is created before anything changes, so a shortage leaves the shape as it was. The
    // sound is not copied.
    auto picture = NewPicture();
    if (!picture)
        return;
    m_imageFlags = source.m_imageFlags;
    if (source.m_picture)
        picture->CopyFrom(*source.m_picture);
    // Ownership of the old picture passes to DeleteWithUndo, so it must be released from the
    // pointer here and not used afterwards.
    DeleteWithUndo(m_picture.release());
    m_picture = std::move(picture);
}

void CImage::CopyGeometry(const CShape& source) {
    m_penWidth = source.GetPenWidth();
    m_color = source.GetColor();
    // The qualified calls take CRectObList's own rectangles and pass by any override in the
    // source's class.
    MutableBounds() = source.CRectObList::GetBoundsRect();
    MutableFrame() = source.CRectObList::GetFrameRect();
}

// Shrinks one side and never enlarges, holding the left and top edges. With a 200 x 100 picture,
// bounds of 300 x 100 compare 30000 with 20000 and become 200 wide; bounds of 200 x 300 compare
// 20000 with 60000 and become 100 high.
void CImage::KeepAspect() {
    if (!m_picture)
        return;
    const std::int64_t w = m_picture->GetWidth();
    const std::int64_t h = m_picture->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const std::int32_t width = Bounds().Width();
    const std::int32_t height = Bounds().Height();
    const std::int64_t absWidth = width < 0 ? -std::int64_t{width} : width;
    const std::int64_t absHeight = height < 0 ? -std::int64_t{height} : height;
    // The products stay exact in 64 bits, and either quotient then fits its side.
    if (absWidth * h > absHeight * w)
        MutableBounds().right =
            Wrap32Add(Bounds().left,
                      MulDiv32(height, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)));
    else
        MutableBounds().bottom =
            Wrap32Add(Bounds().top,
                      MulDiv32(width, static_cast<std::int32_t>(h), static_cast<std::int32_t>(w)));
    MutableFrame() = Bounds();
}

// --- Transfer ----------------------------------------------------------------------------------

unsigned CImage::PictureCount() {
    return m_picture ? m_picture->GetChunkCount() : 0;
}

unsigned CImage::SoundCount() {
    return m_sound ? m_sound->GetChunkCount() : 0;
}

unsigned CImage::GetTransferCount() {
    // The header piece counts even when there is no picture to send, hence at least 1.
    return std::max(PictureCount(), 1u) + SoundCount();
}

std::optional<CImage::TransferChunk> CImage::GetTransferChunk(unsigned n) {
    if (!m_picture || !m_sound || n == 0)
        return std::nullopt;
    const unsigned pictureCount = std::max(PictureCount(), 1u);
    const unsigned total = pictureCount + SoundCount();
    if (n > total)
        return std::nullopt;
    TransferChunk chunk;
    if (n == 1) {
        // Both calls are made before either result is tested, so both parts have their data ready
        // when the lengths are read. One of the two is enough.
        const bool picture = m_picture->EnsureMemoryCopy() != FALSE;
        const bool sound = m_sound->EnsureData() != FALSE;
        if (!picture && !sound)
            return std::nullopt;
        ImageTransferHeader header;
        header.pictureLength = static_cast<DWORD>(m_picture->HeldBytes().size());
        header.width = m_picture->GetWidth();
        header.height = m_picture->GetHeight();
        header.waveLength = m_sound->GetLength();
        chunk.header = header.Encode();
        // The span refers to the chunk's own header storage and is good only while that stays
        // unchanged.
        chunk.bytes = chunk.header;
        return chunk;
    }
    // With a picture count of 4 and 2 sound pieces, numbers 2 to 4 are the picture's, and 5 and 6
    // are the sound's 1 and 2. These spans point into the parts themselves, not into a copy.
    if (n <= pictureCount) {
        BYTE* at = m_picture->GetChunkPtr(n);
        chunk.bytes = std::span<const BYTE>(at, at ? m_picture->GetChunkSize(n) : 0);
    } else {
        BYTE* at = m_sound->GetChunkPtr(n - pictureCount);
        chunk.bytes = std::span<const BYTE>(at, at ? m_sound->GetChunkSize(n - pictureCount) : 0);
    }
    if (chunk.bytes.empty())
        return std::nullopt;
    return chunk;
}

// Data pieces may come in any order, and a repeated one overwrites the same bytes. Nothing here
// counts arrivals or marks the parts complete; that is left to the caller.
BOOL CImage::PutTransferChunk(std::span<const BYTE> bytes, unsigned n) {
    if (bytes.empty() || !m_picture || !m_sound || n == 0)
        return FALSE;
    const bool soundOnly = (m_imageFlags & FlagSoundOnly) != 0;
    if (n == 1) {
        const auto header = ImageTransferHeader::Decode(bytes);
        if (!header)
            return FALSE;
        // The lengths are a peer's claim, so the pieces are added in 64 bits and limited before
        // any memory is allocated. A sound-only image leaves the picture length out.
        const std::uint64_t pieces = 1 + (soundOnly ? 0 : PieceCount(header->pictureLength)) +
                                     PieceCount(header->waveLength);
        if (pieces > kMaxTransferPieces)
            return FALSE;
        // Both blocks first: a shortage refuses the header before anything has changed.
        std::optional<std::vector<BYTE>> picture;
        if (!soundOnly && !(picture = AllocateBlock(header->pictureLength)))
            return FALSE;
        auto wave = AllocateBlock(header->waveLength);
        if (!wave)
            return FALSE;
        if (picture) {
            // SetSize clears the picture, so the block must be put in after it.
            m_picture->SetSize(header->width, header->height);
            m_picture->SetMemoryCopy(std::move(*picture));
            m_picture->SetComplete(FALSE);
        }
        m_sound->SetData(std::move(*wave), header->waveLength);
        m_sound->SetComplete(FALSE);
        return TRUE;
    }
    // Pieces go only into what a header announced and that is still being received.
    const auto fits = [&bytes](DWORD size) { return size != 0 && size == bytes.size(); };
    // Sound-only transfers have no picture pieces, so piece 2 is the sound's first.
    if (soundOnly) {
        if (m_sound->IsComplete() || !fits(m_sound->GetChunkSize(n - 1)))
            return FALSE;
        return m_sound->PutChunk(n - 1, bytes) != 0;
    }
    if (m_picture->IsComplete() || m_sound->IsComplete())
        return FALSE;
    // The same split as in GetTransferChunk. It works here because the held block already has the
    // length the header announced.
    const unsigned pictureCount = std::max(PictureCount(), 1u);
    if (n > pictureCount + SoundCount())
        return FALSE;
    if (n <= pictureCount)
        return fits(m_picture->GetChunkSize(n)) && m_picture->PutChunk(n, bytes) != 0;
    return fits(m_sound->GetChunkSize(n - pictureCount)) &&
           m_sound->PutChunk(n - pictureCount, bytes) != 0;
}

// --- Drawing -----------------------------------------------------------------------------------

std::int16_t CImage::Draw(CDC* dc, CCoordMapper* mapper) {
    if (!mapper->IsVisible(Bounds()))
        return 0;
    DrawBoxFeedback(*dc, *mapper);
    // In this drawing mode the box alone is drawn, without picture or sound mark.
    if (dc->GetROP2() == R2_NOTXORPEN)
        return 1;
    // The top-left corner mapped and the sides as lengths, checked in wide arithmetic: a
    // rectangle beyond the device range is not drawn into at all.
    const auto corner = mapper->LogToDevWide(Bounds().TopLeft());
    const auto far = mapper->LogToDevWide(Bounds().BottomRight());
    if (!InDeviceRange(corner.x) || !InDeviceRange(corner.y) || !InDeviceRange(far.x) ||
        !InDeviceRange(far.y))
        return 1;
    const RECT place = mapper->LogToDevRect(Bounds(), TRUE);
    if (m_picture)
        m_picture->Draw(dc, &place, FALSE);
    // The mark comes last so that it lies on top of the picture, at the top-left corner.
    if (m_sound && m_sound->HasData())
        DrawSoundMark(*dc, {place.left, place.top});
    return 1;
}

void CImage::DrawSoundMark(CDC& dc, POINT at) {
    CDIB mark;
    if (!mark.LoadResource(kSoundMarkResource))
        return;
    // The mark keeps its own pixel size whatever the scale, and its far edges are held to the
    // 16-bit range.
    const RECT place{at.x, at.y, SaturateToShort(std::int64_t{at.x} + mark.GetWidth()),
                     SaturateToShort(std::int64_t{at.y} + mark.GetHeight())};
    mark.Draw(&dc, &place, FALSE);
}

// --- Overrides ---------------------------------------------------------------------------------

std::int16_t CImage::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    // The frame is tested before the body, so a point near an edge counts as a frame hit even when
    // it also lies inside.
    if (HitTestFrame(Bounds(), point, distance, tolerance) != HitMiss)
        return GetLastHit();
    SetLastHit(HitTestBody(Bounds(), point, distance));
    return GetLastHit();
}

void CImage::CountImages(std::int16_t& count, CRectObList*& lastImage, const LRect* filter,
                         std::int16_t release) {
    if (filter) {
        LRect overlap;
        if (!overlap.IntersectRect(Bounds(), *filter))
            return;
        ++count;
    }
    lastImage = this;
    // Frees the decoded picture of each image visited; UnloadImage keeps it when there is neither
    // a held copy nor a name to make it from again.
    if (release && m_picture)
        m_picture->UnloadImage();
}

std::int16_t CImage::IsImage() {
    return 1;
}

std::int16_t CImage::IsRectangular() {
    return 1;
}

std::int16_t CImage::KeepsProportions() {
    return !Bounds().IsRectEmpty() && (m_imageFlags & FlagKeepAspect) ? 1 : 0;
}

// Hands the point back unchanged, so images do not snap to the grid; SnapMoveOffset does the same
// for moves.
void CImage::SnapPointToGrid(LPoint& out, LPoint point) {
    out = point;
}

void CImage::SnapMoveOffset(LSize& out, LSize offset) {
    out = offset;
}

void CImage::CopyShape(const CShape& source) {
    CopyBoxOf(source);
}

// The description is not used: the bounds are simply put in order and fitted as after tracking.
// The answer is 1 even if they are empty.
std::int16_t CImage::ApplyResize(const ResizeDescription&) {
    EndTrack();
    return 1;
}

std::int16_t CImage::AdjustProportions(LRect& rect) {
    if (Bounds().IsRectEmpty())
        return 0;
    // The caller receives the bounds from before KeepAspect shrinks them, and 1 tells it that the
    // fitting was applied.
    rect = Bounds();
    if (!(m_imageFlags & FlagKeepAspect))
        return 0;
    KeepAspect();
    return 1;
}

void CImage::BeginTrack(LPoint point) {
    BeginBox(point, BoxTrack::Free);
}

void CImage::TrackTo(CDC* dc, CCoordMapperList* mappers, LPoint point) {
    TrackBox(dc, mappers, point, BoxTrack::Free);
}

std::int16_t CImage::EndTrack() {
    // A drag up or to the left leaves the edges swapped. They are put in order first because
    // KeepAspect holds the left and top edges.
    MutableBounds().NormalizeRect();
    if (Bounds().IsRectEmpty())
        return 0;
    if (m_imageFlags & FlagKeepAspect)
        KeepAspect();
    return 1;
}

// --- Archive record -------------------------------------------------------------------------

void CImage::SerializeIso(CObjectArchive& archive) {
    auto* media = dynamic_cast<CMediaArchive*>(&archive);
    ASSERT(media); // the program stores pictures only through the document archive
    if (!media)
        return;
    ASSERT(!archive.IsStoring() || m_picture);
    // A PDF export draws the shape and returns before any archive record is begun.
    if (CPdfDrawing* pdf = archive.GetPdfDrawing()) {
        pdf->DrawRectangle(*this); // the frame, then the picture inside it
        pdf->DrawImage(*this);
        return;
    }
    if (!m_sound)
        m_sound = NewSound();
    // Both parts must exist before BeginObject, so a shortage throws before the record is opened.
    EnsurePicture();
    if (!m_sound || !m_picture)
        throw std::bad_alloc(); // reported by the object factory
    archive.BeginObject(ArchiveClass::Image, "IMAGE");
    // The order of these transfers is the stored format, and loading runs through the same lines,
    // so storing and loading change together.
    CRectangle::SerializeIso(archive);
    archive.XferByte(m_imageFlags);
    media->XferSound(*m_sound);
    m_sound->SetFileName({}); // files carry no sound names, and a loaded sound has none
    // Read only after XferByte, because on loading that call is what brings in the flags.
    const BOOL kept = (m_imageFlags & FlagStoreImage) != 0;
    media->XferDib(*m_picture, kept);
    // Without stored bytes a loaded picture is just a name, so the file it names has to be read
    // now.
    if (archive.IsLoading() && !kept && !m_picture->GetFileName().empty())
        ReloadNamedPicture(media->IsPeerTransfer());
    archive.EndObject();
}

void CImage::ReloadNamedPicture(BOOL peerTransfer) {
    // The name is copied, since GetFileName returns a reference to the member that Load and Clear
    // overwrite.
    const std::filesystem::path name = m_picture->GetFileName();
    std::filesystem::path opened = name;
    if (CDIB::IsWaveName(name))
        opened.replace_extension(".wa~");
    std::error_code error;
    // The peer test stands first, so a name that came by transfer is not even looked up on the
    // disk. The error argument makes is_regular_file answer false on failure instead of throwing.
    if (peerTransfer) {
        TRACE("CImage: a picture named by a peer is not opened\n");
    } else if (!std::filesystem::is_regular_file(opened, error)) {
        TRACE("CImage: the picture %s is no regular file\n", opened.string().c_str());
    } else if (m_picture->Load(name)) {
        return;
    }
    // With bytes and name both gone, a later EnsureImage has nothing to open and fails, rather
    // than trying the file again.
    m_picture->Clear();
    m_picture->SetFileName({});
}
