// A PDF reader's view of the filters' text: a minimal PDF 1.0 file whose images are written
// through a filter is checked by qpdf, and qpdf's decoding of each image must give back its
// samples. Skipped where qpdf is not installed.
#include "document/Ascii85Filter.h"
#include "document/AsciiHexFilter.h"
#include "platform/PosixFile.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/SampleBytes.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// With 8 bits a sample, each image must hold exactly 32 * 32 = 1024 bytes.
constexpr int kSide = 32; // images are 32 x 32 samples

// Writes the pieces of a PDF file and keeps the offset of every object for the
// cross-reference table.
class PdfFile {
public:
    // The header takes 9 bytes, so the first object begins at offset 9.
    explicit PdfFile(const std::string& path) : m_file(path, CPosixFile::modeCreate) {
        Put("%PDF-1.0\n");
    }
    CFile& File() { return m_file; }
    void Put(const std::string& text) { m_file.Write(text.data(), text.size()); }
    // The offset is taken before the object's first character, as the cross-reference table needs
    // it. Numbers must leave no gap by the time of Finish: a skipped one would keep offset 0 and
    // still be listed as in use.
    void BeginObject(int number) {
        m_offsets.resize(std::max<std::size_t>(m_offsets.size(), number + 1));
        m_offsets[static_cast<std::size_t>(number)] = m_file.GetPosition();
        Put(std::to_string(number) + " 0 obj\n");
    }
    void Object(int number, const std::string& body) {
        BeginObject(number);
        Put(body + "\nendobj\n");
    }
    // The table's own position is noted before anything of it is written, because startxref must
    // point at the word xref. Entry 0 is the fixed head of the free list, so the loop starts at 1.
    // With the test's 8 objects the section reads "0 9".
    void Finish(int root) {
        const std::uint64_t xref = m_file.GetPosition();
        Put("xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n");
        for (std::size_t i = 1; i < m_offsets.size(); ++i) {
            char entry[32];
            // An entry must be exactly 20 bytes, which is why a blank precedes the line feed: 10
            // digits, a blank, 5 digits, a blank, the letter n, a blank and the line feed.
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(m_offsets[i]));
            Put(entry);
        }
        Put("trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root " +
            std::to_string(root) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
        // Closing here makes the file complete on disk before qpdf opens it.
        m_file.Close();
    }

private:
    CPosixFile m_file;
    // The list starts with one element for object 0, which is never written as an object.
    std::vector<std::uint64_t> m_offsets{0};
};

// The samples are 0 to 255, then 256 zeros, then 512 bytes of noise. The test calls this again to
// compare, so the seed is fixed and the result must be the same each time.
Bytes FirstImage() {
    Bytes samples(kSide * kSide, 0);
    for (int i = 0; i < 256; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<BYTE>(i); // every byte value
    const Bytes random = RandomBytes(512, 90);                       // then zeros, then noise
    std::copy(random.begin(), random.end(), samples.begin() + 512);
    return samples;
}

Bytes SecondImage() {
    // Seven zeros in front of 1017 random bytes give ASCII85 one group of four zeros and one that
    // is zero only in its first three bytes.
    Bytes samples = RandomBytes(kSide * kSide - 7, 91);
    samples.insert(samples.begin(), 7, 0);
    return samples;
}

// Image object number, with its length object at number + 1; the samples go through the
// filter, the first image by WriteFile as the export does, the second by Write.
void PutImage(PdfFile& pdf, CPdfFilter& filter, int number, const Bytes& samples,
              const std::string& samplesPath) {
    // The encoded length is unknown until the filter has finished, so the dictionary refers to a
    // second object that is written after the stream.
    pdf.BeginObject(number);
    pdf.Put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
            std::to_string(kSide) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter " +
            filter.GetFilterName() + " /Length " + std::to_string(number + 1) +
            " 0 R >>\nstream\n");
    // Only bytes from here on count as stream data; the dictionary went to the file directly, past
    // the filter.
    const std::uint64_t start = pdf.File().GetPosition();
    if (samplesPath.empty()) {
        ASSERT_TRUE(filter.Write(samples.data(), static_cast<std::uint32_t>(samples.size())));
        // Finish writes what is left and the end mark, so it must come before the length is
        // measured. WriteFile in the other branch does this itself.
        filter.Finish();
    } else {
        CPosixFile input(samplesPath, CPosixFile::modeCreate);
        input.Write(samples.data(), samples.size());
        // The samples must be on disk before the filter opens the same path for reading.
        input.Close();
        ASSERT_TRUE(filter.WriteFile(samplesPath));
    }
    const std::uint64_t length = pdf.File().GetPosition() - start;
    pdf.Put("endstream\nendobj\n");
    pdf.Object(number + 1, std::to_string(length));
}

class PdfFilterQpdfTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PdfFilterQpdfTest, QpdfChecksTheFileAndDecodesEachImage) {
    const std::optional<std::string> qpdf = FindOnPath("qpdf");
    if (!qpdf)
        GTEST_SKIP() << "qpdf is not installed; the reader's check is skipped";

    TempDir dir;
    const std::string path = dir.File("images.pdf");
    {
        PdfFile pdf(path);
        // The filter refers to the file inside pdf, so it is declared after pdf and destroyed
        // first.
        std::unique_ptr<CPdfFilter> filter;
        if (std::string(GetParam()) == "AsciiHex")
            filter = std::make_unique<CAsciiHexFilter>(pdf.File());
        else
            filter = std::make_unique<CAscii85Filter>(pdf.File());
        pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Resources "
                      "<< /XObject << /Im1 5 0 R /Im2 7 0 R >> >> /Contents 4 0 R >>");
        const std::string content =
            "q 100 0 0 100 50 50 cm /Im1 Do Q q 100 0 0 100 250 50 cm /Im2 Do Q\n";
        pdf.Object(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "endstream");
        // Each image takes two object numbers, 5 and 6 here and 7 and 8 next, and the page's
        // resources above name 5 and 7.
        PutImage(pdf, *filter, 5, FirstImage(), dir.File("first.raw"));
        PutImage(pdf, *filter, 7, SecondImage(), {}); // the same object: its counter runs on
        pdf.Finish(1);
    }

    const RunResult check = RunProgram({*qpdf, "--check", path});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    EXPECT_NE(check.output.find("No syntax or stream encoding errors"), std::string::npos)
        << check.output;

    const std::pair<int, Bytes> images[] = {{5, FirstImage()}, {7, SecondImage()}};
    for (const auto& [number, samples] : images) {
        // qpdf undoes the filter for this option, so its output should be the plain samples, equal
        // in length as well as content.
        const RunResult shown = RunProgram(
            {*qpdf, "--show-object=" + std::to_string(number), "--filtered-stream-data", path});
        EXPECT_EQ(shown.exitCode, 0) << shown.output;
        EXPECT_EQ(Bytes(shown.output.begin(), shown.output.end()), samples)
            << "image object " << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, PdfFilterQpdfTest, ::testing::Values("AsciiHex", "Ascii85"));

} // namespace
