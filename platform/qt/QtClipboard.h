// The system clipboard through QClipboard: plain text as text/plain in UTF-8, every
// registered format as a MIME type of ours ("application/x-tandrel-" and its name).
#pragma once

#include "platform/Clipboard.h"

#include <QByteArray>
#include <QString>

class CQtClipboard final : public CClipboard {
public:
    bool IsFormatAvailable(UINT format) const override;
    bool SetContents(ClipboardContents&& contents) override;
    std::optional<std::span<const BYTE>> GetData(UINT format) override;

    // The MIME type of a registered format; empty for others.
    static QString MimeType(UINT format);

private:
    QByteArray m_held; // the block last read, alive until the next read
};
