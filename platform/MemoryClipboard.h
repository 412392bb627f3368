// A clipboard in memory: the default before the program installs the system's, and the test
// double, which can be made to refuse a put or to offer a format without data.
#pragma once

#include "platform/Clipboard.h"

#include <map>

class CMemoryClipboard final : public CClipboard {
public:
    bool IsFormatAvailable(UINT format) const override;
    bool SetContents(ClipboardContents&& contents) override;
    std::optional<std::span<const BYTE>> GetData(UINT format) override;

    // What another program would put there: format's block as it stands (no end added).
    void SetRaw(UINT format, std::vector<BYTE> block);
    void SetRawText(std::string_view text) { SetRaw(CF_TEXT, {text.begin(), text.end()}); }
    void Clear() { m_blocks.clear(); }
    const std::vector<BYTE>* Block(UINT format) const;

    // Puts are refused while set.
    bool refusePut = false;
    // This format is offered but yields no data (0: none).
    UINT formatWithoutData = 0;
    int putCount = 0;
    int getCount = 0;

private:
    std::map<UINT, std::vector<BYTE>> m_blocks;
};
