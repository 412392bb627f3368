// The imaging kit: decodes pictures from files and memory, encodes them, converts them to
// device bitmaps, draws and prints them. A decoded picture is named by a 16-bit handle;
// a negative handle means none or failure. The program reaches the kit through ImagingKit();
// the shell installs the Qt kit, tests a fake one.
#pragma once

#include "platform/DeviceBitmap.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class CDC;
class CPalette;

using ImageHandle = std::int16_t;
inline constexpr ImageHandle NoImage = -1;

// File-type and format codes. The probe answers 1, 2, 9 or 13; encoding takes 1, 9, 12, 13.
inline constexpr int IMAGE_BMP = 1;       // BMP file; encoded as BMP
inline constexpr int IMAGE_DIB = 2;       // packed DIB (info header, colours, bits); no encoding
inline constexpr int IMAGE_PNG = 9;       // PNG file; encoded as PNG
inline constexpr int IMAGE_PNG_8BIT = 12; // encoded as PNG keeping an 8-bit palette
inline constexpr int IMAGE_JPEG = 13;     // JPEG file; encoded as three-component JPEG

// Pictures larger than this are refused before anything is decoded or allocated.
inline constexpr int kMaxImageDimension = 32767;             // pixels, each way
inline constexpr std::uint64_t kMaxDecodedBytes = 256 << 20; // at 4 bytes a pixel

// True when a picture of that size may be decoded (both sizes positive and within limits).
bool IsDecodableSize(std::int64_t width, std::int64_t height);

// What a DIB of a decoded picture would hold in its header.
struct ImageInfo {
    DWORD headerSize = 40;
    LONG width = 0;
    LONG height = 0;
    WORD bitCount = 0;   // a BMP's or DIB's own until promoted; else 1, 8, 24 or 32
    DWORD imageSize = 0; // bytes of pixels, rows rounded up to 32 bits
    DWORD colorsUsed = 0;
};

// Bytes of the pixels of a DIB: rows of width x bitCount bits rounded up to 32 bits, times
// |height|; 64-bit, so no size of 16-bit fields overflows.
std::uint64_t DibImageSize(std::int64_t width, std::int64_t height, int bitCount);

class CImagingKit {
public:
    virtual ~CImagingKit() = default;

    // The file-type code of the file's bytes; negative: unreadable or not a picture.
    virtual int ProbeFileType(const std::filesystem::path& path) = 0;
    virtual ImageHandle DecodeFile(const std::filesystem::path& path) = 0;
    // Kept for the callers that ask for (1, 1) before decoding from memory: pixels unchanged.
    virtual void SetGamma(int numerator, int denominator) = 0;
    // Decodes a whole picture file image; never reads outside bytes.
    virtual ImageHandle DecodeMemory(std::span<const BYTE> bytes) = 0;
    virtual std::optional<ImageInfo> GetInfo(ImageHandle handle) = 0;
    virtual bool PromoteTo8Bits(ImageHandle handle) = 0;
    virtual bool Resample(ImageHandle handle, int width, int height) = 0;
    // The file image of the picture in that format; empty on failure.
    virtual std::vector<BYTE> EncodeToMemory(ImageHandle handle, int format) = 0;
    // Writes a temporary file beside path and renames it over path, so a failed save leaves
    // the old file. 0 on success, negative on failure.
    virtual int EncodeToFile(ImageHandle handle, const std::filesystem::path& path, int format) = 0;
    // The picture scaled smoothly to that size; null on failure.
    virtual std::unique_ptr<CDeviceBitmap> MakeDeviceBitmap(ImageHandle handle, int width,
                                                            int height) = 0;
    virtual void DrawDeviceBitmap(const CDeviceBitmap& bitmap, CDC& dc, int x, int y) = 0;
    virtual bool PrintImage(ImageHandle handle, CDC& dc, int x, int y, int width, int height) = 0;
    // A picture of a screen grab; the palette matters only on palette displays.
    virtual ImageHandle ImageFromDeviceBitmap(const CDeviceBitmap& bitmap,
                                              const CPalette* palette) = 0;
    virtual void ReleaseImage(ImageHandle handle) = 0;
    // Colour matching for palette displays: nothing to do on a true-colour display.
    virtual void SetAutoColor(bool on) = 0;
};

// The installed kit. Before one is installed, a kit that answers failure to everything.
CImagingKit& ImagingKit();
// Installs a kit and answers the one it replaces; null restores the failing kit.
CImagingKit* SetImagingKit(CImagingKit* kit);

// Installs a kit for the life of a scope.
class ScopedImagingKit {
public:
    explicit ScopedImagingKit(CImagingKit& kit) : m_previous(SetImagingKit(&kit)) {}
    ~ScopedImagingKit() { SetImagingKit(m_previous); }
    ScopedImagingKit(const ScopedImagingKit&) = delete;
    ScopedImagingKit& operator=(const ScopedImagingKit&) = delete;

private:
    CImagingKit* m_previous;
};
