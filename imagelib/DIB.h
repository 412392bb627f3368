// One picture of the document, kept in up to three forms, each made on demand from the
// others: the held file image (the bytes of a picture file: what documents store and peers
// receive), the imaging kit's decoded picture (to draw, print, resize and encode), and one
// cached device bitmap of the size last drawn.
#pragma once

#include "imagelib/TransferPieces.h"
#include "platform/DeviceBitmap.h"
#include "platform/ImagingKit.h"
#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CDC;

class CDIB : public CObject {
    DECLARE_DYNCREATE(CDIB)

public:
    // Bytes of the held file image in one transfer piece; pieces are numbered from 2 (1 is
    // the header of the picture-and-sound object).
    static constexpr DWORD kChunkSize = kTransferPieceSize;
    static constexpr unsigned kFirstChunk = 2;
    // The resource of the picture that stands for a sound without a side picture.
    static constexpr WORD kSoundPictureResource = 150;
    // The format code of a picture of the screen.
    static constexpr int kFormatScreenGrab = 9;

    CDIB() = default;
    ~CDIB() override;

    // The name ends in ".wav", in any case.
    static bool IsWaveName(const std::filesystem::path& name);

    // Loads a picture file; for a ".wav" name the picture beside it with the extension "wa~",
    // keeping the ".wav" name. Kit types 1 and 2 are re-encoded (12 below 5 bits a pixel, else
    // 13) and report format 13; other types are held as they came. 1 on success; on failure 0
    // and the picture unchanged.
    BOOL Load(const std::filesystem::path& name);
    // Loads the compiled-in picture file of resource (id, id). Traces its failures.
    BOOL LoadResource(WORD id);
    // Writes the picture in that format (a temporary file renamed over name). 1 on success.
    BOOL Save(const std::filesystem::path& name, int format);
    // Draws into a device rectangle, fitted to the picture's aspect with fit; a printing DC
    // prints. Nothing while incomplete or without a DC or rectangle.
    void Draw(CDC* dc, const RECT* rect, BOOL fit);
    // Resamples the decoded picture to size (keeping the aspect inside it with keepAspect);
    // (0, 0) unloads the decoded picture. The held file image and the cache stay as they are.
    BOOL Resize(const SIZE* size, BOOL keepAspect);
    // Clears, then takes the size announced by a transfer.
    void SetSize(WORD width, WORD height);
    // Adopts a decoded picture. 0 for a negative or the current handle, or when the kit has
    // no header for it.
    BOOL AttachImage(ImageHandle handle);
    // Releases the device bitmap, the decoded picture and the held file image.
    void Clear();
    // Releases the decoded picture when it can be decoded again (1); else keeps it (0).
    BOOL UnloadImage();
    BOOL EnsureImage();
    BOOL EnsureMemoryCopy();
    // Holds the first length bytes of block as the file image (blocks may carry spare bytes).
    void SetMemoryCopy(std::vector<BYTE> block, std::size_t length);
    void SetMemoryCopy(std::vector<BYTE> block) {
        const std::size_t length = block.size();
        SetMemoryCopy(std::move(block), length);
    }

    // The stored value when known; else decoded on demand; 0 on failure.
    WORD GetWidth();
    WORD GetHeight();
    DWORD GetPackedSize();
    ImageHandle GetImageHandle(); // decoded on demand; NoImage when that fails

    // Format, complete flag, name, sizes and a copy of the held file image; the decoded
    // picture and the device bitmap are made again on demand.
    void CopyFrom(const CDIB& other);

    // Transfer pieces. Numbers come from peers: anything outside 2 to the count answers 0 or
    // null and writes nothing. Each first makes sure of the held file image.
    unsigned GetChunkCount();
    BYTE* GetChunkPtr(unsigned n);
    DWORD GetChunkSize(unsigned n);
    // Copies at most the piece's size; answers the bytes copied (0: no such piece).
    DWORD PutChunk(unsigned n, std::span<const BYTE> bytes);

    // The largest rectangle of picture's aspect centred in target, written into picture.
    // picture must have a positive width and height.
    static void FitRect(const RECT& target, RECT& picture);

    int GetFormat() const { return m_format; }
    void SetFormat(int format) { m_format = static_cast<std::int16_t>(format); }
    BOOL IsComplete() const { return m_complete; }
    void SetComplete(BOOL complete) { m_complete = complete; }
    const std::filesystem::path& GetFileName() const { return m_fileName; }
    void SetFileName(std::filesystem::path name) { m_fileName = std::move(name); }
    bool HasHeldImage() const { return m_held.has_value(); }
    // The held file image; empty when none.
    std::span<const BYTE> HeldBytes() const {
        return m_held ? std::span<const BYTE>(*m_held) : std::span<const BYTE>();
    }
    ImageHandle PeekImageHandle() const { return m_handle; } // without decoding
    const CDeviceBitmap* CachedBitmap() const { return m_bitmap.get(); }

private:
    struct Header {
        WORD width;
        WORD height;
        DWORD packedSize; // header, colour table and pixels of the packed DIB
    };
    // Width, height and packed size from the kit's header of a decoded picture; nothing when
    // the kit has none or its sizes do not fit the fields.
    static std::optional<Header> HeaderOf(ImageHandle handle);
    void ApplyHeader(const Header& header);
    bool ReadHeader(ImageHandle handle);
    BOOL LoadFile(const std::filesystem::path& name);
    BOOL LoadReencoded(const std::filesystem::path& name);
    BOOL LoadAsItCame(const std::filesystem::path& name, int type);
    // Makes the cached device bitmap cx x cy pixels; (0, 0) releases it.
    BOOL MakeBitmap(int cx, int cy);
    // Decodes the held file image; NoImage on failure.
    ImageHandle DecodeHeld();
    void ReleaseHandle();
    // Piece n of the held bytes; empty when there is none.
    std::span<BYTE> Piece(unsigned n);

    std::int16_t m_format = -1;
    BOOL m_complete = TRUE;
    std::filesystem::path m_fileName;
    ImageHandle m_handle = NoImage;
    WORD m_width = 0;
    WORD m_height = 0;
    std::unique_ptr<CDeviceBitmap> m_bitmap;
    WORD m_bitmapWidth = 0;
    WORD m_bitmapHeight = 0;
    DWORD m_packedSize = 0;
    std::optional<std::vector<BYTE>> m_held; // exactly the held length
};
