/*
 * Collects input bytes in a fixed buffer and runs Encode whenever enough have gathered, with
 * output going to m_output. Write copies from memory, while WriteFile reads straight into the free
 * part of the buffer. Encoding takes bytes off the front through Consume, and what it leaves stays
 * there for the next round. The buffer is allocated at first use, so its size must be set before
 * that.
 */
#include "document/PdfFilter.h"

#include "platform/Diagnostics.h"
#include "platform/FileException.h"
#include "platform/PosixFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kFileBufferSize = 4096;

// Closes a file on every way out of a scope.
class InputCloser {
public:
    explicit InputCloser(CFile& file) : m_file(file) {}
    ~InputCloser() { m_file.Abort(); } // only read from: closing cannot lose anything
    InputCloser(const InputCloser&) = delete;
    InputCloser& operator=(const InputCloser&) = delete;

private:
    CFile& m_file;
};

} // namespace

CPdfFilter::CPdfFilter(CFile& output) : m_output(output) {}

CPdfFilter::~CPdfFilter() = default;

void CPdfFilter::SetBufferSize(std::uint32_t size) {
    // Once the buffer exists its size is fixed, because m_bufferSize must keep describing the real
    // allocation.
    if (!m_buffer)
        m_bufferSize = size;
}

void CPdfFilter::SetThreshold(std::uint32_t threshold) {
    m_threshold = threshold;
    if (m_bufferSize < threshold)
        SetBufferSize(threshold);
}

bool CPdfFilter::AllocBuffer() {
    if (m_buffer)
        return true;
    ASSERT(m_bufferSize != 0);
    ASSERT(m_bufferSize >= m_threshold);
    if (m_bufferSize == 0 || m_bufferSize < m_threshold)
        return false;
    m_buffer.reset(new (std::nothrow) BYTE[m_bufferSize]);
    return m_buffer != nullptr;
}

// Both write loops depend on this check: with a full buffer, Write would copy pieces of 0 bytes
// and WriteFile would read 0 into a room of 0, and neither would ever end.
bool CPdfFilter::EncodeMadeRoom() {
    Encode();
    ASSERT(m_fillCount < m_bufferSize);
    return m_fillCount < m_bufferSize;
}

BOOL CPdfFilter::Write(const BYTE* bytes, std::uint32_t count) {
    if (!AllocBuffer())
        return FALSE;
    while (count > 0) {
        const std::uint32_t piece = std::min(count, m_bufferSize - m_fillCount);
        std::memcpy(m_buffer.get() + m_fillCount, bytes, piece);
        m_fillCount += piece;
        bytes += piece;
        count -= piece;
        // The second test covers a threshold raised above the size of an existing buffer. With a
        // buffer of 10, a threshold of 8 and an Encode that empties it, 25 bytes go in as 10, 10
        // and 5, and the last 5 stay buffered.
        if ((m_fillCount >= m_threshold || m_fillCount == m_bufferSize) && !EncodeMadeRoom())
            return FALSE;
    }
    return TRUE;
}

BOOL CPdfFilter::WriteFile(const std::string& path) {
    SetBufferSize(kFileBufferSize);
    if (!AllocBuffer())
        return FALSE;
    CPosixFile input;
    CFileException error(CFileException::generic, 0, path);
    if (!input.Open(path, CPosixFile::modeRead, &error)) {
        TRACE("PDF filter: %s\n", error.what());
        return FALSE;
    }
    return WriteFile(input);
}

BOOL CPdfFilter::WriteFile(CFile& input) {
    InputCloser closer(input);
    SetBufferSize(kFileBufferSize);
    if (!AllocBuffer())
        return FALSE;
    try {
        for (;;) {
            const std::uint32_t room = m_bufferSize - m_fillCount;
            const std::size_t got = input.Read(m_buffer.get() + m_fillCount, room);
            if (got > 0) {
                m_fillCount += static_cast<std::uint32_t>(got);
                if (!EncodeMadeRoom())
                    return FALSE;
            }
            // A read shorter than the room marks the end of the input; a read that fills it
            // exactly needs another round to find out.
            if (got < room)
                break;
        }
        Finish();
        return TRUE;
    } catch (const CFileException& error) {
        TRACE("PDF filter: %s\n", error.what());
        // Drops the bytes still buffered, so that they do not run into the data of a later write.
        m_fillCount = 0;
        return FALSE;
    }
}

char* CPdfFilter::TextBuffer(std::size_t size) {
    // Grows but never shrinks, and growing may move the storage, so a pointer from an earlier call
    // must not be used after a larger request.
    if (m_text.size() < size)
        m_text.resize(size);
    return m_text.data();
}

void CPdfFilter::WriteText(const char* text, std::size_t length) {
    if (length > 0)
        m_output.Write(text, length);
}

void CPdfFilter::Consume(std::uint32_t count) {
    ASSERT(count <= m_fillCount);
    m_fillCount -= count;
    // The count is already the remainder here: with 10 bytes held and 8 consumed, 2 move to the
    // front. The ranges may overlap, which memmove allows and memcpy does not.
    if (m_fillCount > 0)
        std::memmove(m_buffer.get(), m_buffer.get() + count, m_fillCount);
}
