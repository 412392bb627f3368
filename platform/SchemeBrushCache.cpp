#include "platform/SchemeBrushCache.h"

#include "platform/Diagnostics.h"
#include "platform/ImagingKit.h"
#include "platform/Resources.h"

#include <cstdint>

namespace {

// The bitmap resource (RT_BITMAP) of each entry, scheme x 8 + element.
constexpr std::array<WORD, kSchemeEntryCount> kBitmapIds = {
    162, 156, 166, 167, 168, 169, 158, 157, // scheme 0
    173, 176, 177, 178, 182, 183, 175, 164, // scheme 1
    187, 185, 188, 190, 184, 186, 189, 165, // scheme 2
    195, 193, 196, 198, 191, 194, 197, 192, // scheme 3
};

// The bitmap resource as a device bitmap at its own size; null when the program has no such
// resource or the imaging kit cannot decode it.
std::unique_ptr<CDeviceBitmap> LoadBitmapResource(WORD id) {
    const auto bytes = FindResourceBytes(RT_BITMAP, id);
    if (!bytes || bytes->empty())
        return nullptr;
    CImagingKit& kit = ImagingKit();
    kit.SetGamma(1, 1);
    const ImageHandle handle = kit.DecodeMemory(*bytes);
    if (handle < 0) {
        TRACE("Failed to load Bitmap resource\n");
        return nullptr;
    }
    std::unique_ptr<CDeviceBitmap> bitmap;
    if (const auto info = kit.GetInfo(handle)) {
        const std::int64_t width = info->width;
        const std::int64_t height = info->height < 0 ? -std::int64_t{info->height} : info->height;
        if (IsDecodableSize(width, height))
            bitmap =
                kit.MakeDeviceBitmap(handle, static_cast<int>(width), static_cast<int>(height));
    }
    kit.ReleaseImage(handle);
    return bitmap;
}

std::unique_ptr<CBrush> MakeBrush(int index) {
    auto brush = std::make_unique<CBrush>();
    if (const auto bitmap = LoadBitmapResource(kBitmapIds[static_cast<std::size_t>(index)]))
        if (brush->CreatePatternBrush(*bitmap))
            return brush;
    const int scheme = index / kSchemeElementCount;
    const int element = index % kSchemeElementCount;
    const COLORREF color = SchemeColor(scheme, element);
    if (element == kSchemeRuledLine)
        brush->CreateHatchBrush(HS_BDIAGONAL, color);
    else
        brush->CreateSolidBrush(color);
    return brush;
}

} // namespace

CBrush* CSchemeBrushCache::GetSchemeBrush(int scheme, int element) {
    std::unique_ptr<CBrush>& entry =
        m_entries[static_cast<std::size_t>(SchemeEntryIndex(scheme, element))];
    if (!entry)
        entry = MakeBrush(SchemeEntryIndex(scheme, element));
    return entry.get();
}

void CSchemeBrushCache::FreeAll() {
    // Each entry owns its brush alone, so resetting every entry frees each brush once.
    for (std::unique_ptr<CBrush>& entry : m_entries)
        entry.reset();
}

int CSchemeBrushCache::BrushCount() const {
    int count = 0;
    for (const std::unique_ptr<CBrush>& entry : m_entries)
        count += entry != nullptr;
    return count;
}

CSchemeBrushCache& TheSchemeBrushCache() {
    static CSchemeBrushCache cache;
    return cache;
}

void InitSchemeBrushes() {
    TheSchemeBrushCache().FreeAll();
}

void FreeSchemeBrushes() {
    TheSchemeBrushCache().FreeAll();
}
