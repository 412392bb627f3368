// The base of the PDF stream filters: buffers the bytes of a stream, hands whole groups to the
// concrete filter, which writes them as printable text into the output file, and names the
// PDF decode filter that undoes it.
#pragma once

#include "platform/File.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPdfFilter {
public:
    // output receives the text; it is not owned and must outlive the filter.
    explicit CPdfFilter(CFile& output);
    virtual ~CPdfFilter();
    // A filter holds a file it does not own and a group counter that belongs to one batch of
    // streams: it is neither copied nor moved.
    CPdfFilter(const CPdfFilter&) = delete;
    CPdfFilter& operator=(const CPdfFilter&) = delete;

    // Encodes every whole group at the start of the buffer and writes their text in one piece;
    // the bytes of an incomplete last group move to the start of the buffer.
    virtual void Encode() = 0;
    // Encode, then the incomplete group and the end mark; the buffer is empty afterwards.
    virtual void Finish() = 0;
    // The PDF name of the decode filter, with its slash.
    virtual const char* GetFilterName() const = 0;

    // Takes effect only while no buffer has been made.
    void SetBufferSize(std::uint32_t size);
    // Sets the threshold and raises the buffer size to at least the threshold.
    void SetThreshold(std::uint32_t threshold);
    // Makes the buffer when there is none; answers whether one exists. A buffer size of 0 or
    // below the threshold is the caller's fault (assertion) and makes no buffer.
    bool AllocBuffer();

    // Buffers count bytes, encoding whenever the threshold is reached or the buffer is full;
    // does not finish the stream. Answers TRUE, or FALSE when no buffer can be made (nothing
    // is written). Write errors of the output pass on as CFileException.
    BOOL Write(const BYTE* bytes, std::uint32_t count);
    // Encodes the whole file at path and finishes the stream. Answers TRUE, or FALSE when no
    // buffer can be made, the file cannot be opened (nothing written), or a file error
    // occurred: the text written so far stays in the output, without end mark, and the
    // buffered bytes are dropped so that the next stream starts clean.
    BOOL WriteFile(const std::string& path);
    // As above, for a file that is already open; it is closed on every way out. Exceptions
    // other than file errors pass on.
    BOOL WriteFile(CFile& input);

    // Groups written by this object so far; runs on across streams and wraps at 16 bits.
    WORD GetGroupCount() const { return m_groupCounter; }

protected:
    // Counts one more group and answers the new count.
    WORD CountGroup() { return ++m_groupCounter; }
    // Encodes every whole group of groupBytes at the start of the buffer in one write:
    // putGroup(text, bytes) writes the text of one group with its separator, at most
    // maxGroupText characters, and answers where it ended. The bytes left move to the front.
    template <class PutGroup>
    void EncodeGroups(std::uint32_t groupBytes, std::size_t maxGroupText, PutGroup putGroup) {
        const std::uint32_t groups = m_fillCount / groupBytes;
        if (groups == 0)
            return;
        char* const text = TextBuffer(groups * maxGroupText);
        char* end = text;
        for (std::uint32_t group = 0; group < groups; ++group)
            end = putGroup(end, m_buffer.get() + std::size_t{group} * groupBytes);
        WriteText(text, static_cast<std::size_t>(end - text));
        Consume(groups * groupBytes);
    }
    // A text buffer of at least size characters, reused across calls.
    char* TextBuffer(std::size_t size);
    void WriteText(const char* text, std::size_t length);
    // Drops the first count buffered bytes, moving the rest to the front.
    void Consume(std::uint32_t count);

    const BYTE* Buffer() const { return m_buffer.get(); }
    std::uint32_t FillCount() const { return m_fillCount; }

private:
    // After Encode the buffer must have room again, or no progress is possible.
    bool EncodeMadeRoom();

    CFile& m_output;
    std::unique_ptr<BYTE[]> m_buffer;
    std::uint32_t m_bufferSize = 0;
    std::uint32_t m_threshold = 0;
    std::uint32_t m_fillCount = 0;
    WORD m_groupCounter = 0;
    std::vector<char> m_text;
};
