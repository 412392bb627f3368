/*
 * Holds the two menu bars as constant tables, one for the time without a document and one for an
 * open document. Each bar is an array of pop-ups, and each pop-up refers to an item array declared
 * above it. The two functions at the end hand out views of the bars, so nothing is copied and the
 * views stay valid for the whole run. No command is handled here: an item only carries the id that
 * its handler is found by.
 */
#include "shell/Menus.h"

#include "platform/CommandIds.h"

#include <array>

namespace {

// Whoever walks a table has to test for the id 0 before using the text, which is null here.
constexpr MenuItem kSeparator{0, nullptr};

// The array's length is deduced from its entries, so an item can be added without changing a
// count, but each entry must be spelled as a MenuItem. The plain numbers have to agree with the
// main frame's constants: 32863 is ID_OPEN_IMAGE, 32883 ID_OPEN_INTERNET. The Recent File entries
// share one text and differ only by id.
constexpr std::array kFileNoDocument = {
    MenuItem{ID_FILE_NEW, "&New\tCtrl+N"},
    MenuItem{ID_FILE_OPEN, "&Open...\tCtrl+O"},
    MenuItem{32863, "Open &image..."},
    kSeparator,
    MenuItem{32883, "Open &Internet..."},
    MenuItem{32884, "Open &Workgroups..."},
    kSeparator,
    MenuItem{57606, "P&rint Setup..."},
    kSeparator,
    MenuItem{ID_FILE_MRU_FILE1, "Recent File"},
    MenuItem{ID_FILE_MRU_FILE1 + 1, "Recent File"},
    MenuItem{ID_FILE_MRU_FILE1 + 2, "Recent File"},
    MenuItem{ID_FILE_MRU_LAST, "Recent File"},
    kSeparator,
    MenuItem{ID_APP_EXIT, "E&xit"},
};

// Mail (32854, ID_MAIL) and the window grab (32861, ID_GRAB) work on the active document, so they
// are listed in this File table only.
constexpr std::array kFileDocument = {
    MenuItem{ID_FILE_NEW, "&New\tCtrl+N"},
    MenuItem{ID_FILE_OPEN, "&Open...\tCtrl+O"},
    MenuItem{ID_FILE_CLOSE, "&Close"},
    MenuItem{ID_FILE_SAVE, "&Save\tCtrl+S"},
    MenuItem{ID_FILE_SAVE_AS, "Save &As..."},
    kSeparator,
    MenuItem{32863, "Open &image..."},
    MenuItem{32861, "&Grab window image"},
    MenuItem{32857, "Load &background...\tCtrl+B"},
    MenuItem{32854, "&Mail..."},
    kSeparator,
    MenuItem{ID_FILE_PRINT, "&Print...\tCtrl+P"},
    MenuItem{ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
    MenuItem{57606, "P&rint Setup..."},
    kSeparator,
    MenuItem{ID_FILE_MRU_FILE1, "Recent File"},
    MenuItem{ID_FILE_MRU_FILE1 + 1, "Recent File"},
    MenuItem{ID_FILE_MRU_FILE1 + 2, "Recent File"},
    MenuItem{ID_FILE_MRU_LAST, "Recent File"},
    kSeparator,
    MenuItem{ID_APP_EXIT, "E&xit"},
};

// Copy carries no accelerator because Ctrl+C is given to Correct word; the same key on two items
// would be ambiguous.
constexpr std::array kEdit = {
    MenuItem{57643, "&Undo\tCtrl+Z"},
    kSeparator,
    MenuItem{57635, "Cu&t\tCtrl+X"},
    MenuItem{57634, "&Copy"},
    MenuItem{57637, "&Paste\tCtrl+V"},
    MenuItem{32800, "&Delete"},
    kSeparator,
    MenuItem{57636, "&Find..."},
    MenuItem{32856, "Find &Next\tF3"},
    MenuItem{32855, "Find &Prev\tShift+F3"},
    MenuItem{57641, "R&eplace..."},
    kSeparator,
    MenuItem{32828, "&Break"},
    MenuItem{32829, "&Join"},
    kSeparator,
    MenuItem{32831, "&Recognize\tCtrl+R"},
    MenuItem{32849, "Correct &word\tCtrl+C"},
};

// The pen bar and the keyboard belong to the main frame, so they can be offered without a
// document.
constexpr std::array kViewNoDocument = {
    MenuItem{32859, "Toggle &pen bar"},
    MenuItem{32853, "On-screen &keyboard"},
};

constexpr std::array kViewDocument = {
    MenuItem{32887, "&Style bar"},
    MenuItem{32859, "Toggle &pen bar"},
    MenuItem{32853, "On-screen &keyboard"},
    kSeparator,
    MenuItem{32784, "Zoom &in"},
    MenuItem{32785, "Zoom &out"},
    kSeparator,
    MenuItem{32845, "Show &remote view"},
    MenuItem{32850, "Show &guides"},
};

constexpr std::array kFormat = {
    MenuItem{32864, "&Enlarge font"},
    MenuItem{32865, "&Reduce font"},
    kSeparator,
    MenuItem{32869, "&Bold"},
    MenuItem{32870, "&Italic"},
    MenuItem{32872, "&Underline"},
    kSeparator,
    MenuItem{32876, "&Left"},
    MenuItem{32878, "&Center"},
    MenuItem{32877, "R&ight"},
    kSeparator,
    MenuItem{32879, "Format &painter"},
};

constexpr std::array kToolsNoDocument = {
    MenuItem{32843, "&Preferences..."},
};

// Preferences has the id 32843 here and in the table without a document, so both entries reach the
// same command.
constexpr std::array kToolsDocument = {
    MenuItem{32874, "&Select"},
    MenuItem{32794, "&Eraser"},
    MenuItem{32830, "&Pen"},
    MenuItem{32790, "&Brush"},
    MenuItem{32792, "&Rectangle"},
    MenuItem{32795, "&Line"},
    MenuItem{32793, "E&llipse"},
    kSeparator,
    MenuItem{32779, "Pen &width..."},
    MenuItem{32827, "Pen &color..."},
    MenuItem{32860, "&Use current  tool as default"},
    kSeparator,
    MenuItem{32842, "&Immediate recognition"},
    kSeparator,
    MenuItem{32843, "P&references..."},
};

// The ids are those of Open Internet and Open Workgroups in the File pop-up, so both places run
// the same commands.
constexpr std::array kNetworkNoDocument = {
    MenuItem{32883, "&Internet..."},
    MenuItem{32884, "&Workgroups..."},
};

// With a document, Internet and Workgroups have their own ids, 32885 and 32886, so a handler bound
// to 32883 or 32884 does not cover these entries by itself.
constexpr std::array kNetworkDocument = {
    MenuItem{32885, "&Internet..."},
    MenuItem{32886, "&Workgroups..."},
    kSeparator,
    MenuItem{32834, "Create I&nternet..."},
    MenuItem{32769, "Create W&orkgroups..."},
    MenuItem{32852, "&Register..."},
    kSeparator,
    MenuItem{32851, "&Connections"},
    MenuItem{32810, "&Get pen"},
};

constexpr std::array kWindow = {
    MenuItem{ID_WINDOW_CASCADE, "&Cascade"},
    MenuItem{ID_WINDOW_TILE_HORZ, "&Tile"},
    MenuItem{ID_WINDOW_ARRANGE, "&Arrange Icons"},
};

// Used by both bars, so a change here shows with and without a document.
constexpr std::array kHelp = {
    MenuItem{ID_HELP_INDEX, "&Help\tF1"},
    MenuItem{ID_APP_ABOUT, "&About Tandrel..."},
};

constexpr std::array kNoDocumentMenu = {
    MenuPopup{"&File", kFileNoDocument},
    MenuPopup{"&View", kViewNoDocument},
    MenuPopup{"&Tools", kToolsNoDocument},
    MenuPopup{"&Network", kNetworkNoDocument},
    MenuPopup{"&Help", kHelp},
};

// Edit, Format and Window exist only in this bar, which shifts the others: counted from 0, Help is
// pop-up 4 without a document and 7 with one. Code that finds a pop-up by position has to know
// which bar is shown.
constexpr std::array kDocumentMenu = {
    MenuPopup{"&File", kFileDocument},   MenuPopup{"&Edit", kEdit},
    MenuPopup{"&View", kViewDocument},   MenuPopup{"F&ormat", kFormat},
    MenuPopup{"&Tools", kToolsDocument}, MenuPopup{"&Network", kNetworkDocument},
    MenuPopup{"&Window", kWindow},       MenuPopup{"&Help", kHelp},
};

} // namespace

// The array converts to a span that carries its length, here 5 pop-ups; the caller owns nothing
// and must not free it.
MenuBarTable NoDocumentMenu() {
    return kNoDocumentMenu;
}

MenuBarTable DocumentMenu() {
    return kDocumentMenu;
}
