/*
 * Holds the one pointer through which the program reaches its imaging kit, and the size arithmetic
 * used to judge pictures. The pointer is never null: it starts at a built-in kit that fails, and
 * installing null puts that kit back. An installed kit is not owned here, so whoever installs it
 * must keep it alive until it is replaced.
 */
#include "platform/ImagingKit.h"

#include "platform/Diagnostics.h"

namespace {

// Answers failure to everything, with a trace, until the shell installs a kit.
class CNoImagingKit final : public CImagingKit {
public:
    int ProbeFileType(const std::filesystem::path&) override { return Missing(); }
    ImageHandle DecodeFile(const std::filesystem::path&) override { return Missing(); }
    void SetGamma(int, int) override {}
    ImageHandle DecodeMemory(std::span<const BYTE>) override { return Missing(); }
    std::optional<ImageInfo> GetInfo(ImageHandle) override { return std::nullopt; }
    bool PromoteTo8Bits(ImageHandle) override { return false; }
    bool Resample(ImageHandle, int, int) override { return false; }
    std::vector<BYTE> EncodeToMemory(ImageHandle, int) override { return {}; }
    int EncodeToFile(ImageHandle, const std::filesystem::path&, int) override { return -1; }
    std::unique_ptr<CDeviceBitmap> MakeDeviceBitmap(ImageHandle, int, int) override {
        return nullptr;
    }
    void DrawDeviceBitmap(const CDeviceBitmap&, CDC&, int, int) override {}
    bool PrintImage(ImageHandle, CDC&, int, int, int, int) override { return false; }
    ImageHandle ImageFromDeviceBitmap(const CDeviceBitmap&, const CPalette*) override {
        return Missing();
    }
    void ReleaseImage(ImageHandle) override {}
    void SetAutoColor(bool) override {}

private:
    static ImageHandle Missing() {
        TRACE("No imaging kit installed\n");
        return NoImage;
    }
};

CNoImagingKit g_noKit;
CImagingKit* g_kit = &g_noKit;

} // namespace

bool IsDecodableSize(std::int64_t width, std::int64_t height) {
    // Checked before multiplying, so the product below stays small. 8192 x 8192 pixels take
    // exactly 268435456 bytes and pass; 8193 x 8192 do not.
    if (width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension)
        return false;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 <=
           kMaxDecodedBytes;
}

std::uint64_t DibImageSize(std::int64_t width, std::int64_t height, int bitCount) {
    const std::uint64_t w = static_cast<std::uint64_t>(width < 0 ? -width : width);
    const std::uint64_t h = static_cast<std::uint64_t>(height < 0 ? -height : height);
    // Rounds the row up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // = 8 units, 32 bytes.
    const std::uint64_t rowBytes = (w * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
    return rowBytes * h;
}

CImagingKit& ImagingKit() {
    return *g_kit;
}

CImagingKit* SetImagingKit(CImagingKit* kit) {
    // The failing kit is answered as null, so passing the answer back in restores it, as
    // ScopedImagingKit does.
    CImagingKit* previous = g_kit == &g_noKit ? nullptr : g_kit;
    g_kit = kit ? kit : &g_noKit;
    return previous;
}
