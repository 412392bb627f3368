// The imaging kit on Qt: QImageReader and QImageWriter for BMP, PNG and JPEG (the JPEG
// plugin is looked for at first use), a packed DIB given a BMP file header by our own code,
// smooth scaling, and pictures kept as QImages in a handle table.
#pragma once

#include "platform/ImageHandleTable.h"
#include "platform/ImagingKit.h"

#include <QImage>

class CQtImagingKit final : public CImagingKit {
public:
    // JPEG quality of code 13: a common balance of size and fidelity for photographs.
    static constexpr int kJpegQuality = 75;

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
    void SetAutoColor(bool) override {}

    // For tests: the decoded picture of a handle; null when none.
    const QImage* Image(ImageHandle handle);

private:
    struct Picture {
        QImage image;
        WORD bitCount; // what GetInfo reports
    };

    CImageHandleTable<Picture> m_images;
};

// The device bitmap of an image at its own size; null when too large.
std::unique_ptr<CDeviceBitmap> ToDeviceBitmap(const QImage& image);
