/*
 * Translates between the program's clipboard formats and Qt's MIME data. CF_TEXT is converted
 * between code page 1252 and Unicode, while registered formats pass through as raw bytes under a
 * type that MimeType derives from their name. Reading keeps the bytes in m_held, and callers get a
 * view into it.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cctype>
#include <cstring>

namespace {

const QMimeData* Current() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

} // namespace

// Only letters and digits of the name are kept, in lower case: a format named "My Format 2"
// becomes "application/x-tandrel-myformat2".
QString CQtClipboard::MimeType(UINT format) {
    const std::string name = ClipboardFormatName(format);
    if (name.empty())
        return {};
    std::string type = "application/x-tandrel-";
    for (const char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch)))
            type += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return QString::fromLatin1(type);
}

bool CQtClipboard::IsFormatAvailable(UINT format) const {
    const QMimeData* data = Current();
    if (!data)
        return false;
    if (format == CF_TEXT)
        return data->hasText();
    const QString type = MimeType(format);
    return !type.isEmpty() && data->hasFormat(type);
}

bool CQtClipboard::SetContents(ClipboardContents&& contents) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // One data object carries all the formats, since setting it replaces the whole clipboard
    // content.
    auto* data = new QMimeData;
    for (const auto& [format, block] : contents) {
        const auto* bytes = reinterpret_cast<const char*>(block.data());
        if (format == CF_TEXT) {
            // The text ends at the first NUL, or at the end of the block if there is none.
            const std::size_t length = strnlen(bytes, block.size());
            data->setText(QString::fromStdString(Cp1252ToUtf8({bytes, length})));
        } else if (const QString type = MimeType(format); !type.isEmpty()) {
            data->setData(type, QByteArray(bytes, static_cast<qsizetype>(block.size())));
        }
    }
    clipboard->setMimeData(data, QClipboard::Clipboard); // the clipboard owns data
    return true;
}

// The span points into m_held, so the next successful read invalidates it; copy what must last
// longer.
std::optional<std::span<const BYTE>> CQtClipboard::GetData(UINT format) {
    const QMimeData* data = Current();
    if (!data)
        return std::nullopt;
    if (format == CF_TEXT) {
        if (!data->hasText())
            return std::nullopt;
        const std::string text = Utf8ToCp1252(data->text().toStdString());
        m_held = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        // The NUL counts in the returned size: "abc" gives four bytes.
        m_held.append('\0');
    } else {
        const QString type = MimeType(format);
        if (type.isEmpty() || !data->hasFormat(type))
            return std::nullopt;
        m_held = data->data(type);
    }
    return std::span<const BYTE>(reinterpret_cast<const BYTE*>(m_held.constData()),
                                 static_cast<std::size_t>(m_held.size()));
}
