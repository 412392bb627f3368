// The picture-and-sound object: a rectangle of the document that shows a picture, optionally
// with a recorded sound, and the unit in which pictures and sounds travel to peers. Every
// document also has one as its paper picture.
#pragma once

#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/Rectangle.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The 12 bytes that announce a transfer, little-endian on the wire.
struct ImageTransferHeader {
    static constexpr std::size_t kSize = 12;

    DWORD pictureLength = 0; // bytes of the picture's held file image
    WORD width = 0;          // pixels
    WORD height = 0;
    DWORD waveLength = 0; // bytes of wave data

    std::vector<BYTE> Encode() const;
    // Nothing unless bytes is exactly kSize long.
    static std::optional<ImageTransferHeader> Decode(std::span<const BYTE> bytes);
};

class CImage : public CRectangle {
    DECLARE_DYNCREATE(CImage)

public:
    // Bits of the flags byte.
    static constexpr BYTE FlagKeepAspect = 0x01; // the bounds keep the picture's proportions
    static constexpr BYTE FlagStoreImage = 0x02; // documents store the picture's file image
    static constexpr BYTE FlagSoundOnly = 0x10;  // the transfer in progress carries the sound only
    // Piece numbers are 8-bit: a transfer has at most this many pieces, the header included.
    static constexpr unsigned kMaxTransferPieces = 255;
    // The mark drawn at the top-left corner of an object whose sound holds data.
    static constexpr WORD kSoundMarkResource = 179;

    // Flags FlagStoreImage, an empty picture and sound. Out of memory is reported by the
    // object factory and leaves the part missing.
    CImage();
    // Destroys the sound, then the picture.
    ~CImage() override;

    CDIB* GetPicture() const { return m_picture.get(); }
    // The picture, made when it is missing; null when it cannot be made.
    CDIB* EnsurePicture();
    CSound* GetSound() const { return m_sound.get(); }
    BYTE GetImageFlags() const { return m_imageFlags; }
    void SetImageFlags(BYTE flags) { m_imageFlags = flags; }

    // A ".wav" (any case) loads the sound and then its side picture, or, without one, the
    // picture of a sound; any other name loads the picture and then drops the sound. A failed
    // load changes nothing. 1 on success.
    BOOL Load(const std::filesystem::path& name);
    // The source's flags and a copy of its picture; the old picture goes to DeleteWithUndo.
    // The sound is not copied. Nothing when no picture can be made.
    virtual void CopyImageData(const CImage& source);
    // Pen, colour, bounds and frame of source, a picture or another shape.
    virtual void CopyGeometry(const CShape& source);
    // Shrinks one side of the bounds to the picture's proportions; the frame follows. Nothing
    // while the picture has no positive size.
    void KeepAspect();

    // The pieces of a transfer: 1 the header, 2 to P the picture's (P its chunk count), P + 1
    // to T the sound's.
    struct TransferChunk {
        std::vector<BYTE> header;    // the block of piece 1, freed with the chunk
        std::span<const BYTE> bytes; // what to send: the header or held data, not copied
    };
    unsigned GetTransferCount();
    // Nothing for piece 0, past T, without a picture or sound, or when neither holds data.
    std::optional<TransferChunk> GetTransferChunk(unsigned n);
    // Receives piece n. The header is refused when it is not 12 bytes, when its lengths need
    // more than kMaxTransferPieces pieces, or when the memory cannot be had; otherwise both
    // blocks are allocated first and then given to the picture (unless sound-only) and the
    // sound, which stay incomplete until the transfer ends. Other pieces are refused before a
    // header, outside 2 to T (2 to S + 1 sound-only) and when their size differs from the
    // announced piece's. A refusal (0) changes nothing; 1 when taken.
    BOOL PutTransferChunk(std::span<const BYTE> bytes, unsigned n);

    // --- Overrides ----------------------------------------------------------------------------

    // The IMAGE record: the rectangle's record, the flags, the sound (stored and loaded
    // without its file name) and the picture, whose held file image is stored only with
    // FlagStoreImage; without it only the picture's name is stored, and loading reads the
    // picture from that file again, unless a peer named it or it is not a regular file. The
    // archive must be a CMediaArchive.
    void SerializeIso(CObjectArchive& archive) override;

    // The frame; outside NOT-XOR mode the picture stretched into the bounds and the sound mark.
    std::int16_t Draw(CDC* dc, CCoordMapper* mapper) override;
    // The frame's edges and handles, else anywhere inside the bounds (0).
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;
    void CountImages(std::int16_t& count, CRectObList*& lastImage, const LRect* filter,
                     std::int16_t release) override;
    std::int16_t IsImage() override;
    std::int16_t IsRectangular() override;
    std::int16_t KeepsProportions() override;
    // No grid.
    void SnapPointToGrid(LPoint& out, LPoint point) override;
    void SnapMoveOffset(LSize& out, LSize offset) override;
    void CopyShape(const CShape& source) override;
    std::int16_t ApplyResize(const ResizeDescription& resize) override;
    std::int16_t AdjustProportions(LRect& rect) override;
    // The tracker's free rubber band; EndTrack keeps the aspect with FlagKeepAspect.
    void BeginTrack(LPoint point) override;
    void TrackTo(CDC* dc, CCoordMapperList* mappers, LPoint point) override;
    std::int16_t EndTrack() override;

private:
    // Loading a picture that is not kept: from the named file, or none.
    void ReloadNamedPicture(BOOL peerTransfer);
    // Chunk counts of the parts; 0 for a missing part or one without data.
    unsigned PictureCount();
    unsigned SoundCount();
    void DrawSoundMark(CDC& dc, POINT at);

    std::unique_ptr<CDIB> m_picture; // destroyed after the sound
    std::unique_ptr<CSound> m_sound;
    BYTE m_imageFlags = FlagStoreImage;
};
