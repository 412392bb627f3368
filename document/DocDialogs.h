// The dialogs that the document's commands open: the font dialog and the page setting dialog.
// The document fills in what a dialog shows and takes back what the user chose; the shell puts
// its dialogs behind this seam at start-up. Until one is installed every dialog answers
// IDCANCEL.
#pragma once

#include "platform/LogFont.h"
#include "platform/WinTypes.h"

#include <cstdint>

// The font dialog's values. Heights are in screen pixels: the document converts before the
// dialog opens and after OK; the dialog converts nothing.
struct FontDialogValues {
    LOGFONT current{};         // in: the target's font; out: the chosen font
    LOGFONT defaultFont{};     // in: the default font; out: the default as the dialog left it
    BOOL hasDefault = FALSE;   // in: defaultFont is given
    DWORD flags = 0;           // in: 0x00400000 hides the colour controls
    COLORREF colour = 0;       // out: the colour box's value
    BOOL useAsDefault = FALSE; // out: "&Use as Default Font" was pressed
};

// The page setting dialog's values, lengths in thousandths of an inch.
struct PageDialogValues {
    enum Length { Height, Width, Top, Bottom, Left, Right, Header, Footer, LineSpace, Gutter };
    std::int32_t lengths[10]{};    // in and out
    std::int16_t colourScheme = 0; // in and out: 0 to 3
    std::int32_t pictureWidth = 0; // in: the background picture's size in pixels, 0 for none
    std::int32_t pictureHeight = 0;
    BOOL adjustToBackground = FALSE; // out: "&Adjust page size to background"
    BOOL backgroundThrough = FALSE;  // out: "Use &background through doc."
    BOOL useAsDefault = FALSE;       // out: "&Use page settings as default"
};

class CDocDialogs {
public:
    virtual ~CDocDialogs() = default;
    // Each answers IDOK (values hold the user's choice) or IDCANCEL (values as they came).
    virtual int RunFontDialog(FontDialogValues& values) = 0;
    virtual int RunPageDialog(PageDialogValues& values) = 0;
    // The screen's vertical resolution in pixels per inch (LOGPIXELSY).
    virtual int ScreenLogPixelsY() const = 0;
    // The indent and spacing dialog ("Abzatz") with its four values 0; its answer changes
    // nothing. IDCANCEL unless the shell's dialogs are installed.
    virtual int RunIndentDialog();
};

// The installed dialogs; until others are installed, ones that cancel at 96 pixels per inch.
CDocDialogs& DocDialogs();
// Installs dialogs and answers the ones they replace; null restores the default.
CDocDialogs* SetDocDialogs(CDocDialogs* dialogs);

class ScopedDocDialogs {
public:
    explicit ScopedDocDialogs(CDocDialogs& dialogs) : m_previous(SetDocDialogs(&dialogs)) {}
    ~ScopedDocDialogs() { SetDocDialogs(m_previous); }
    ScopedDocDialogs(const ScopedDocDialogs&) = delete;
    ScopedDocDialogs& operator=(const ScopedDocDialogs&) = delete;

private:
    CDocDialogs* m_previous;
};
