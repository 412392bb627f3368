/*
 * Checks the two PDF text filters, ASCIIHex and ASCII85, against exact texts, by decoding their
 * output again, and with files that fail. Most tests take a Kind, build the filter through
 * MakeFilter over a memory file and feed it by Write and Finish or by WriteFile, which finishes
 * the stream and closes its input itself. A filter can be used for several streams in a row. Its
 * group counter, which decides the line breaks, runs on between them, while leftover input bytes
 * must not.
 */
#include "document/Ascii85Filter.h"
#include "document/AsciiHexFilter.h"
#include "platform/Diagnostics.h"
#include "platform/FailingFile.h"
#include "platform/FileException.h"
#include "platform/MemFile.h"
#include "platform/PosixFile.h"
#include "tests/support/PdfDecode.h"
#include "tests/support/SampleBytes.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

enum class Kind { Hex, A85 };

// The filter writes to output by reference, so output has to outlive it; the helpers below declare
// it first for that reason.
std::unique_ptr<CPdfFilter> MakeFilter(Kind kind, CFile& output) {
    if (kind == Kind::Hex)
        return std::make_unique<CAsciiHexFilter>(output);
    return std::make_unique<CAscii85Filter>(output);
}

std::uint32_t ThresholdOf(Kind kind) {
    return kind == Kind::Hex ? CAsciiHexFilter::kThreshold : CAscii85Filter::kThreshold;
}

// No value means that the text was malformed, which differs from an empty result for an empty
// stream.
std::optional<Bytes> Decode(Kind kind, std::string_view text) {
    return kind == Kind::Hex ? DecodeAsciiHex(text) : DecodeAscii85(text);
}

std::string TextOf(const CMemFile& file) {
    return std::string(file.Data().begin(), file.Data().end());
}

Bytes BytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Values wrap to 0 after 255, so a longer sequence repeats itself.
Bytes Sequence(int count) {
    Bytes bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<BYTE>(i);
    return bytes;
}

// A memory file holding bytes, positioned at its start.
class InputFile final : public CMemFile {
public:
    explicit InputFile(const Bytes& bytes) {
        Write(bytes.data(), bytes.size());
        // Writing leaves the position at the end, where a filter would read nothing.
        SeekToBegin();
    }
};

// The three ways a stream reaches a filter; each makes a fresh filter and answers the text.
std::string WriteWhole(Kind kind, const Bytes& input) {
    CMemFile output;
    auto filter = MakeFilter(kind, output);
    EXPECT_TRUE(filter->Write(input.data(), static_cast<std::uint32_t>(input.size())));
    // Until Finish, an incomplete group may still sit in the filter's buffer and the end mark is
    // missing.
    filter->Finish();
    return TextOf(output);
}

std::string WriteInPieces(Kind kind, const Bytes& input, std::size_t piece) {
    CMemFile output;
    auto filter = MakeFilter(kind, output);
    // The piece size must not be 0, or the loop would never advance. Empty input skips the loop,
    // and only Finish writes.
    for (std::size_t at = 0; at < input.size(); at += piece) {
        const std::size_t count = std::min(piece, input.size() - at);
        EXPECT_TRUE(filter->Write(input.data() + at, static_cast<std::uint32_t>(count)));
    }
    filter->Finish();
    return TextOf(output);
}

std::string WriteThroughFile(Kind kind, const Bytes& input) {
    CMemFile output;
    auto filter = MakeFilter(kind, output);
    InputFile file(input);
    EXPECT_TRUE(filter->WriteFile(file));
    // WriteFile closes the file it was given, on success too, so a caller must not go on using it.
    EXPECT_FALSE(file.IsOpen());
    return TextOf(output);
}

struct ExactCase {
    const char* name;
    Kind kind;
    Bytes input;
    std::string text;
};

class PdfFilterExactTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(PdfFilterExactTest, GivesTheTextWholeInPiecesAndThroughWriteFile) {
    const ExactCase& row = GetParam();
    EXPECT_EQ(WriteWhole(row.kind, row.input), row.text);
    // Sizes from one byte up to one more than the threshold make the pieces end at different
    // places within a group and the buffer. The text must not depend on how the input was cut.
    for (std::size_t piece = 1; piece <= ThresholdOf(row.kind) + 1; ++piece)
        ASSERT_EQ(WriteInPieces(row.kind, row.input, piece), row.text) << "pieces of " << piece;
    EXPECT_EQ(WriteThroughFile(row.kind, row.input), row.text);
}

// Writes a file of the directory and answers its path.
std::string WriteTempFile(const TempDir& dir, const char* name, const Bytes& bytes) {
    const std::string path = dir.File(name);
    CPosixFile file(path, CPosixFile::modeCreate);
    file.Write(bytes.data(), bytes.size());
    return path;
}

Bytes ZerosThenFF(std::size_t zeros) {
    Bytes bytes(zeros + 1, 0);
    bytes.back() = 0xFF;
    return bytes;
}

// A group is 12 bytes, or 24 digits. A blank follows each full group, but a line feed follows the
// third. So 13 bytes give a full group, a blank and "0C", and 36 bytes end their line before the
// end mark.
const ExactCase kHexCases[] = {
    {"Empty", Kind::Hex, {}, ">\n"},
    {"ThirteenBytes", Kind::Hex, Sequence(13), "000102030405060708090A0B 0C>\n"},
    {"ThirtySixBytes", Kind::Hex, Sequence(36),
     "000102030405060708090A0B 0C0D0E0F1011121314151617 18191A1B1C1D1E1F20212223\n>\n"},
};

// Four input bytes become five characters, and a rest of n bytes becomes n + 1, so "is" gives
// "Bla" and "M" gives "9`". Only a full group of zeros is shortened to "z"; a lone zero byte stays
// "!!". In the last row the line breaks after the sixth group.
const ExactCase kA85Cases[] = {
    {"FourZeros", Kind::A85, Bytes(4, 0), "z~>\n"},
    {"ManIs", Kind::A85, BytesOf("Man is"), "9jqo^Bla~>\n"},
    {"SingleByte", Kind::A85, BytesOf("M"), "9`~>\n"},
    {"SingleZeroByte", Kind::A85, Bytes{0}, "!!~>\n"},
    {"TwentyFourZerosAndFF", Kind::A85, ZerosThenFF(24), "zzzzzz\nrr~>\n"},
};

// The names become parts of test names, so they may hold only letters and digits and must differ
// within a suite.
const auto kRowName = [](const auto& row) { return std::string(row.param.name); };

INSTANTIATE_TEST_SUITE_P(CAsciiHexFilterTest, PdfFilterExactTest, ::testing::ValuesIn(kHexCases),
                         kRowName);
INSTANTIATE_TEST_SUITE_P(CAscii85FilterTest, PdfFilterExactTest, ::testing::ValuesIn(kA85Cases),
                         kRowName);

TEST(CAsciiHexFilterTest, ASecondFileContinuesTheGroupCounter) {
    TempDir dir;
    CMemFile output;
    CAsciiHexFilter filter(output);
    EXPECT_STREQ(filter.GetFilterName(), "/ASCIIHexDecode");
    // The 13 bytes count as two groups, the second incomplete. The next file's groups are
    // therefore the third and fourth, so the line breaks after its first group instead of its
    // third.
    EXPECT_TRUE(filter.WriteFile(WriteTempFile(dir, "first", Sequence(13))));
    EXPECT_TRUE(filter.WriteFile(WriteTempFile(dir, "second", Sequence(24))));
    EXPECT_EQ(TextOf(output), "000102030405060708090A0B 0C>\n"
                              "000102030405060708090A0B\n0C0D0E0F1011121314151617 >\n");
    EXPECT_EQ(filter.GetGroupCount(), 4);
}

TEST(CAsciiHexFilterTest, TheCounterWrapsAt16BitsAndTheTextStaysValid) {
    const Bytes input = RandomBytes(800000, 30); // 66 667 groups
    CMemFile output;
    CAsciiHexFilter filter(output);
    ASSERT_TRUE(filter.Write(input.data(), static_cast<std::uint32_t>(input.size())));
    filter.Finish();
    // 800000 bytes are 66666 full groups and one of 8 bytes. The 16-bit counter passes 65535 once
    // and ends at 1131.
    EXPECT_EQ(filter.GetGroupCount(), 66667 - 65536);
    const std::string text = TextOf(output);
    EXPECT_EQ(DecodeAsciiHex(text), input);
    std::istringstream lines(text);
    // The limit is 3 * 24 digits and the two blanks between the groups, 74 characters.
    for (std::string line; std::getline(lines, line);)
        ASSERT_LE(line.size(), 74u); // three groups and their blanks at most
}

TEST(CAscii85FilterTest, FinishCountsAGroupOnlyForOneToThreeBytesLeft) {
    CMemFile output;
    CAscii85Filter filter(output);
    EXPECT_STREQ(filter.GetFilterName(), "/ASCII85Decode");
    // An empty stream still gets its end mark, which is the first line of the text expected below.
    filter.Finish(); // nothing left: no group
    EXPECT_EQ(filter.GetGroupCount(), 0);
    const Bytes five = BytesOf("12345");
    filter.Write(five.data(), 5);
    // "1234" becomes "0etOA" and the single "5" becomes "2#".
    filter.Finish(); // one whole group and one byte
    EXPECT_EQ(filter.GetGroupCount(), 2);
    EXPECT_EQ(TextOf(output), "~>\n0etOA2#~>\n");
}

struct GroupCase {
    std::uint32_t value;
    const char* text;
};

class EncodeAscii85GroupTest : public ::testing::TestWithParam<GroupCase> {};

// The value is the four bytes with the first one highest, so 0x4D616E20 is "Man ". Each digit is
// added to '!': 84 is 'u' in the last place, and 85 carries into the place before it. Zero gives
// five '!' here, so the short form "z" is not made by this function.
TEST_P(EncodeAscii85GroupTest, WritesFiveBase85DigitsMostSignificantFirst) {
    const std::array<char, 5> text = EncodeAscii85Group(GetParam().value);
    EXPECT_EQ(std::string(text.begin(), text.end()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, EncodeAscii85GroupTest,
                         ::testing::Values(GroupCase{0, "!!!!!"}, GroupCase{0x4D616E20, "9jqo^"},
                                           GroupCase{0xFFFFFFFF, "s8W-!"}, GroupCase{84, "!!!!u"},
                                           GroupCase{85, "!!!\"!"}));

struct RoundTripCase {
    Kind kind;
    std::size_t size;
};

class PdfFilterRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PdfFilterRoundTripTest, DecodesToItsInputEachWay) {
    const auto [kind, size] = GetParam();
    const Bytes input = RandomBytes(size, 40 + size);
    // The piece size varies with the input size, for example 4 bytes for 100 and 23 for 4096, so
    // group and buffer ends are met at many offsets.
    EXPECT_EQ(Decode(kind, WriteInPieces(kind, input, 1 + size % 97)), input);
    EXPECT_EQ(Decode(kind, WriteThroughFile(kind, input)), input);
    Bytes zeros(size, 0); // the "z" path and its line breaks
    EXPECT_EQ(Decode(kind, WriteWhole(kind, zeros)), zeros);
}

std::vector<RoundTripCase> RoundTripSizes() {
    std::vector<RoundTripCase> rows;
    for (Kind kind : {Kind::Hex, Kind::A85}) {
        // Sizes 0 to 100 meet every remainder of the 4-byte and 12-byte groups several times. The
        // sizes below lie around the 4096 bytes of one file read, and 65536 takes many reads.
        for (std::size_t size = 0; size <= 100; ++size)
            rows.push_back({kind, size});
        for (std::size_t size : {4095, 4096, 4097, 65536})
            rows.push_back({kind, size});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PdfFilterRoundTripTest, ::testing::ValuesIn(RoundTripSizes()),
                         [](const auto& row) {
                             return std::string(row.param.kind == Kind::Hex ? "Hex" : "A85") +
                                    std::to_string(row.param.size);
                         });

// Splits a batch's output at the filter's end marks.
std::vector<std::string> Streams(Kind kind, const std::string& text) {
    // The mark cannot occur within the data: '>' is no hex digit, and '~' lies outside the ASCII85
    // characters '!' to 'u' and 'z'.
    const std::string mark = kind == Kind::Hex ? ">\n" : "~>\n";
    std::vector<std::string> streams;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(mark, start);
        // Text without an end mark is dropped, so an unfinished stream shows up as a wrong number
        // of streams.
        if (end == std::string::npos)
            break;
        streams.push_back(text.substr(start, end + mark.size() - start));
        start = end + mark.size();
    }
    return streams;
}

class CPdfFilterTest : public ::testing::TestWithParam<Kind> {};

TEST_P(CPdfFilterTest, StreamsOfABatchEachDecodeToTheirOwnBytes) {
    const Kind kind = GetParam();
    CMemFile output;
    auto filter = MakeFilter(kind, output);
    // Sizes 1001 and 7 leave incomplete groups, which would spill into the next stream if the
    // filter kept them. The empty input must still give a stream of its own.
    const std::vector<Bytes> inputs = {
        RandomBytes(1001, 1), RandomBytes(7, 2), {}, RandomBytes(5000, 3)};
    for (const Bytes& input : inputs) {
        InputFile file(input);
        ASSERT_TRUE(filter->WriteFile(file));
    }
    const std::vector<std::string> streams = Streams(kind, TextOf(output));
    ASSERT_EQ(streams.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(Decode(kind, streams[i]), inputs[i]) << "stream " << i;
}

TEST_P(CPdfFilterTest, APathThatCannotBeOpenedAnswers0AndWritesNothing) {
    TempDir dir;
    CMemFile output;
    auto filter = MakeFilter(GetParam(), output);
    EXPECT_FALSE(filter->WriteFile(dir.File("missing.jpg")));
    // Not even an end mark is written, so the output stays as it was.
    EXPECT_EQ(output.GetLength(), 0u);
}

TEST_P(CPdfFilterTest, AReadErrorKeepsTheTextSoFarAndTheNextFileStartsClean) {
    const Kind kind = GetParam();
    CMemFile output;
    auto filter = MakeFilter(kind, output);
    const Bytes input = RandomBytes(10000, 50);
    CFailingFile failing;
    failing.Write(input.data(), input.size());
    failing.SeekToBegin();
    failing.FailReadsAfter(5000); // the first 4096 bytes arrive, the second read fails
    EXPECT_FALSE(filter->WriteFile(failing));
    EXPECT_EQ(failing.CloseCount(), 1);

    const std::string partial = TextOf(output);
    // A stream cut short by a read error gets no end mark. The test adds one only to be able to
    // decode the text.
    EXPECT_EQ(partial.find(kind == Kind::Hex ? ">" : "~>"), std::string::npos);
    const std::optional<Bytes> decoded = Decode(kind, partial + (kind == Kind::Hex ? ">" : "~>"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, Bytes(input.begin(), input.begin() + static_cast<long>(decoded->size())));
    // Of the 4096 bytes read, ASCII85 can encode all and ASCIIHex 341 groups, 4092 bytes; both lie
    // above this bound.
    EXPECT_GE(decoded->size(), 4080u);

    const Bytes next = RandomBytes(300, 51);
    InputFile file(next);
    ASSERT_TRUE(filter->WriteFile(file));
    // Decoding starts right after the partial text, so bytes left over from the failed file would
    // appear in front of next.
    EXPECT_EQ(Decode(kind, TextOf(output).substr(partial.size())), next);
}

TEST_P(CPdfFilterTest, AWriteErrorAnswers0AndClosesTheInput) {
    const Kind kind = GetParam();
    CFailingFile output;
    // The limit falls within the encoded text of 10000 bytes, so the output stops at exactly 1000
    // characters.
    output.FailWritesAfter(1000);
    auto filter = MakeFilter(kind, output);
    InputFile input(RandomBytes(10000, 60));
    EXPECT_FALSE(filter->WriteFile(input));
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(output.GetLength(), 1000u);

    output.FailWritesAfter(CFailingFile::kNever); // the disk has room again
    const Bytes next = RandomBytes(333, 61);
    InputFile file(next);
    ASSERT_TRUE(filter->WriteFile(file));
    // What follows the first 1000 characters must be the new stream alone, with nothing of the
    // failed one written late.
    EXPECT_EQ(Decode(kind, TextOf(output).substr(1000)), next);
}

// A file whose reads fail with an error that is not a file error.
class BrokenFile final : public CMemFile {
public:
    std::size_t Read(void*, std::size_t) override { throw std::logic_error("broken"); }
};

TEST_P(CPdfFilterTest, OtherExceptionsPassOnAndTheInputIsClosed) {
    CMemFile output;
    auto filter = MakeFilter(GetParam(), output);
    BrokenFile input;
    // Only file errors are turned into a false answer. Anything else reaches the caller, but the
    // input must be closed on that way too.
    EXPECT_THROW(filter->WriteFile(input), std::logic_error);
    EXPECT_FALSE(input.IsOpen());
}

// A memory file that counts the writes it is given.
class CountingFile final : public CMemFile {
public:
    void Write(const void* buffer, std::size_t count) override {
        ++writes;
        CMemFile::Write(buffer, count);
    }
    int writes = 0;
};

TEST_P(CPdfFilterTest, EachReadIsEncodedInOneWrite) {
    CountingFile output;
    auto filter = MakeFilter(GetParam(), output);
    InputFile input(RandomBytes(3 * 4096, 70));
    ASSERT_TRUE(filter->WriteFile(input));
    // ASCII85 groups divide 4096, so three reads take all; ASCIIHex keeps 4 bytes of each read
    // for the next, so a fourth read brings the last 8. Finish writes once more.
    EXPECT_EQ(output.writes, GetParam() == Kind::A85 ? 3 + 1 : 4 + 1);
}

TEST_P(CPdfFilterTest, WithoutABufferWriteAnswers0AndWritesNothing) {
    for (std::uint32_t size : {0u, ThresholdOf(GetParam()) - 1}) { // no size; below the threshold
        CMemFile output;
        auto filter = MakeFilter(GetParam(), output);
        filter->SetBufferSize(size);
        // The capture starts after SetBufferSize, so the assertion counted below comes from Write.
        CDiagnosticCapture capture;
        const BYTE byte = 1;
        EXPECT_FALSE(filter->Write(&byte, 1)) << size;
        EXPECT_GE(capture.AssertionCount(), 1u);
        EXPECT_EQ(output.GetLength(), 0u);
    }
}

// A memory file that notes the largest read it was asked for.
class ReadNotingFile final : public CMemFile {
public:
    std::size_t Read(void* buffer, std::size_t count) override {
        // The requested count is noted, not the number of bytes delivered, because the request
        // shows the size of the filter's buffer.
        largest = std::max(largest, count);
        return CMemFile::Read(buffer, count);
    }
    std::size_t largest = 0;
};

TEST_P(CPdfFilterTest, WriteFileKeepsTheBufferThatWriteMade) {
    const Kind kind = GetParam();
    CMemFile output;
    auto filter = MakeFilter(kind, output);
    const Bytes head = RandomBytes(5, 80);
    const Bytes rest = RandomBytes(1000, 81);
    ASSERT_TRUE(filter->Write(head.data(), 5)); // makes a buffer of the threshold's size
    ReadNotingFile input;
    input.Write(rest.data(), rest.size());
    input.SeekToBegin();
    ASSERT_TRUE(filter->WriteFile(input));
    EXPECT_LE(input.largest, ThresholdOf(kind)); // never the 4096 of a new buffer
    Bytes whole = head;
    whole.insert(whole.end(), rest.begin(), rest.end());
    // WriteFile neither drops the bytes given to Write nor ends their stream first, so head and
    // rest decode as one.
    EXPECT_EQ(Decode(kind, TextOf(output)), whole); // the file's bytes continue the stream
}

INSTANTIATE_TEST_SUITE_P(Kinds, CPdfFilterTest, ::testing::Values(Kind::Hex, Kind::A85),
                         [](const auto& row) {
                             return std::string(row.param == Kind::Hex ? "Hex" : "A85");
                         });

} // namespace
