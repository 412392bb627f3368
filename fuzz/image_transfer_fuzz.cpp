// Transfer pieces of a picture-and-sound object as a peer sends them: each input is a run of
// pieces, each a piece number (byte), a length (16-bit little-endian) and that many bytes. Whatever
// is taken, the object must hold exactly what its accepted header announced, in no more pieces
// than 8-bit numbers reach.
#include "imagelib/Image.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CImage image;
    if (size > 0 && (data[0] & 0x80))
        image.SetImageFlags(CImage::FlagStoreImage | CImage::FlagSoundOnly);
    std::optional<ImageTransferHeader> announced;
    std::size_t at = size > 0 ? 1 : 0;
    while (at + 3 <= size) {
        const unsigned n = data[at];
        std::size_t length = data[at + 1] | std::size_t{data[at + 2]} << 8;
        at += 3;
        length = std::min(length, size - at);
        const std::span<const BYTE> bytes(data + at, length);
        at += length;
        const BOOL taken = image.PutTransferChunk(bytes, n);
        if (taken && n == 1)
            announced = ImageTransferHeader::Decode(bytes);
        if (taken && n == 1 && !announced)
            std::abort(); // a header was taken that does not decode
    }
    if (!announced)
        return 0;
    const bool soundOnly = (image.GetImageFlags() & CImage::FlagSoundOnly) != 0;
    if (!soundOnly && image.GetPicture()->HeldBytes().size() != announced->pictureLength)
        std::abort();
    if (image.GetSound()->GetLength() != announced->waveLength)
        std::abort();
    if (image.GetTransferCount() > CImage::kMaxTransferPieces)
        std::abort();
    return 0;
}
