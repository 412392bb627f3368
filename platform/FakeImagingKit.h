// A fake imaging kit for tests of the code above the kit. Its pictures are a tiny raw format
// of its own: "FK", the format code (byte), the bit count (byte), width and height (16-bit
// little-endian), then one byte a pixel. It counts its calls per operation and encodings per
// format, fails operations on demand, and notes every call that decodes, encodes, converts or
// prints outside the wait cursor, and every decode from memory without SetGamma (1, 1) before.
#pragma once

#include "platform/ImageHandleTable.h"
#include "platform/ImagingKit.h"

#include <array>
#include <map>

class CFakeImagingKit final : public CImagingKit {
public:
    enum class Op {
        Probe,
        DecodeFile,
        SetGamma,
        DecodeMemory,
        GetInfo,
        Promote,
        Resample,
        EncodeMemory,
        EncodeFile,
        MakeBitmap,
        DrawBitmap,
        Print,
        FromBitmap,
        Release,
        AutoColor,
        Count
    };

    static constexpr std::size_t kHeaderSize = 8;
    // The file image of a raw picture whose pixels are all `shade`.
    static std::vector<BYTE> MakeRaw(int format, int bitCount, int width, int height,
                                     BYTE shade = 0x80);

    int ProbeFileType(const std::filesystem::path& path) override;
    ImageHandle DecodeFile(const std::filesystem::path& path) override;
    void SetGamma(int numerator, int denominator) override;
    ImageHandle DecodeMemory(std::span<const BYTE> bytes) override;
    std::optional<ImageInfo> GetInfo(ImageHandle handle) override;
    bool PromoteTo8Bits(ImageHandle handle) override;
    bool Resample(ImageHandle handle, int width, int height) override;
    std::vector<BYTE> EncodeToMemory(ImageHandle handle, int format) override;
    int EncodeToFile(ImageHandle handle, const std::filesystem::path& path, int format) override;
    std::unique_ptr<CDeviceBitmap> MakeDeviceBitmap(ImageHandle handle, int width,
                                                    int height) override;
    void DrawDeviceBitmap(const CDeviceBitmap& bitmap, CDC& dc, int x, int y) override;
    bool PrintImage(ImageHandle handle, CDC& dc, int x, int y, int width, int height) override;
    ImageHandle ImageFromDeviceBitmap(const CDeviceBitmap& bitmap,
                                      const CPalette* palette) override;
    void ReleaseImage(ImageHandle handle) override;
    void SetAutoColor(bool on) override;

    int Calls(Op op) const { return m_calls[static_cast<std::size_t>(op)]; }
    int Encodes(int format) const;
    // The next `count` calls of op fail.
    void FailNext(Op op, int count = 1) { m_failures[static_cast<std::size_t>(op)] = count; }
    // GetInfo answers this header for the handle from now on.
    void ScriptInfo(ImageHandle handle, const ImageInfo& info) { m_scriptedInfo[handle] = info; }
    int CallsOutsideWaitCursor() const { return m_outsideWaitCursor; }
    int DecodesWithoutGamma() const { return m_decodesWithoutGamma; }
    int LiveImages() const { return m_images.LiveCount(); }
    bool AutoColor() const { return m_autoColor; }

private:
    struct Picture {
        int format;
        int bitCount;
        int width;
        int height;
        std::vector<BYTE> pixels;
    };

    // Counts the call; answers false when it is to fail.
    bool Enter(Op op, bool needsWaitCursor);
    std::optional<Picture> Parse(std::span<const BYTE> bytes) const;
    static std::vector<BYTE> Serialize(const Picture& picture, int format);

    CImageHandleTable<Picture> m_images;
    std::array<int, static_cast<std::size_t>(Op::Count)> m_calls{};
    std::array<int, static_cast<std::size_t>(Op::Count)> m_failures{};
    std::map<int, int> m_encodes;
    std::map<ImageHandle, ImageInfo> m_scriptedInfo;
    int m_outsideWaitCursor = 0;
    int m_decodesWithoutGamma = 0;
    bool m_gammaSet = false;
    bool m_autoColor = false;
};
