// A fixture for PDF exports: the document fixture with the Qt imaging kit (which encodes JPEG)
// and a recorded message box, pictures made from QImages, and writers run into memory.
#pragma once

#include "VornDocFixture.h"
#include "document/PdfWriter.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "platform/MemFile.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtImagingKit.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/PdfStructure.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <functional>
#include <string>

class PdfExportFixture : public VornDocFixture {
public:
    PdfExportFixture() { EnsureInkCodecTables(); }

    // The PDF text that draw writes between the header and Finish.
    static std::string Export(const std::function<void(CPdfWriter&)>& draw, int paperIndex = 0) {
        CMemFile file;
        {
            CPdfWriter writer(file, paperIndex);
            writer.WriteHeader();
            draw(writer);
            writer.Finish();
        }
        const auto data = file.Data();
        return std::string(data.begin(), data.end());
    }

    // A picture file (PNG, or format) of width x height: the left half red, the right blue.
    static std::vector<BYTE> PictureFile(int width, int height, const char* format = "PNG") {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        QPainter(&image).fillRect(0, 0, width / 2, height, QColor(255, 0, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format, 95);
        return std::vector<BYTE>(bytes.begin(), bytes.end());
    }
    // A new picture object of bounds holding that picture file.
    static CImage* NewPicture(const LRect& bounds, std::vector<BYTE> file) {
        auto* image = NewShape<CImage>(bounds, 1, 0);
        image->GetPicture()->SetMemoryCopy(std::move(file));
        return image;
    }

protected:
    std::string WriteTemporary(const std::string& name, const std::string& pdf) {
        const auto path = m_dir.Write(name, std::span<const char>(pdf.data(), pdf.size()));
        return path.string();
    }

    CQtImagingKit m_kit;
    ScopedImagingKit m_installedKit{m_kit};
    CRecordingMessageBox m_boxes;
    TempDir m_dir;
};
