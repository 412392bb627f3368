// What the picture and sound browser decides, apart from its window: the strip of four preview
// cells over a list of file names, its sizes and geometry, the mouse modes and scrolling, the
// preview cache beside the pictures, the two directory and pattern pairs with their profile
// values, and the decisions of the browser's file dialog. The window (shell/ImageDlg) draws
// what this holds and hands it the user's input.
//
// Coordinates are the window's client pixels, the strip's top at 0. Names are list texts (file
// names inside the current directory); paths are joined with "/".
#pragma once

#include "imagelib/Image.h"
#include "platform/WinTypes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The sizes the browser is laid out by, from the window system.
struct ImageDlgMetrics {
    int sizeBoxHeight = 18; // SM_CYSIZE: the arrow columns' width
    int borderWidth = 1;    // SM_CXBORDER
    int captionHeight = 20; // SM_CYCAPTION: also the name bands' height
    int maxCharWidth = 8;   // the widest character of the screen's default font
    int screenWidth = 1024; // HORZRES
};

// A directory and the pattern of the files shown from it.
struct ImageFilePair {
    std::string pattern;
    std::filesystem::path directory; // empty: not set

    // The profile value: the directory, ", " and the pattern.
    std::string SettingValue() const;
    // Reads a profile value back: the directory is everything before the last ",", the pattern
    // what follows, both trimmed; a value without "," is all directory. A missing pattern
    // gives defaultPattern; an empty value gives an empty directory.
    static ImageFilePair FromSetting(std::string_view value, std::string_view defaultPattern);
};

// The profile kinds of the two pairs (section "Image and sound directory").
inline constexpr WORD kImagesSettingKind = 0x100; // key "Images"
inline constexpr WORD kSoundSettingKind = 0x8000; // key "Sound"

// Writes one profile value: kind kImagesSettingKind or kSoundSettingKind.
using ImageSettingWriter = std::function<void(WORD kind, const std::string& value)>;

class CImageDlgModel {
public:
    static constexpr int kCellHeight = 84; // the picture area
    static constexpr int kCellCount = 4;

    enum class Mode {
        None = 0,
        StepLeft = 1,
        StepRight = 2,
        Cell = 3,
        PageLeft = 4,
        PageRight = 5
    };

    // The sizes from the metrics: the cell width is the larger of 64 and 12 widest characters
    // + 4, shrunk once when the window would be wider than the screen.
    explicit CImageDlgModel(const ImageDlgMetrics& metrics);
    ~CImageDlgModel();
    CImageDlgModel(const CImageDlgModel&) = delete;
    CImageDlgModel& operator=(const CImageDlgModel&) = delete;

    // The window's initialisation: patterns "*.bmp" and "*.wav", directories empty, the
    // picture pair current, no pick, mode None, and four new cells (made by run-time class)
    // keeping the aspect when keepAspect.
    void Initialise(bool keepAspect);
    // Box 206: the keep-aspect bit of the four cells.
    void SetKeepAspect(bool keepAspect);

    int GetCellWidth() const { return m_cellWidth; }
    int GetArrowWidth() const { return m_arrowWidth; }
    int GetWindowWidth() const { return m_windowWidth; }
    int GetWindowHeight() const { return m_windowHeight; }
    int GetNameBandHeight() const { return m_nameBandHeight; }
    // The strip inside the window's borders: four cells and the two arrow columns.
    int GetStripWidth() const { return 4 * m_cellWidth + 2 * m_arrowWidth; }
    int GetStripHeight() const { return m_nameBandHeight + kCellHeight; }

    // --- Geometry: each rectangle before the 1-pixel shrink it is drawn and tested with ----

    RECT NameBand(int cell) const;
    RECT PictureArea(int cell) const;
    // Mode StepLeft, StepRight, PageLeft or PageRight.
    RECT ButtonRect(Mode button) const;
    // Steps and pages left while the first index is above 0, right while it is below the file
    // count - 4; Cell and None are never buttons.
    bool IsAllowed(Mode button) const;

    // --- The strip ----------------------------------------------------------------------

    // Shows names from directory: the title is the directory, no pick, the first index 0,
    // the four cells loaded. With the wait cursor.
    void FillFromList(std::vector<std::string> names, const std::filesystem::path& directory);
    int GetFirstIndex() const { return m_firstIndex; }
    int GetFileCount() const { return m_fileCount; } // -1 before the first filling
    bool HasMore() const { return m_more; }
    const std::vector<std::string>& GetNames() const { return m_names; }
    const std::filesystem::path& GetTitle() const { return m_title; }
    // The cells in display order; cell i shows entry first index + i.
    CImage& Cell(int i) const { return *m_cells[static_cast<std::size_t>(i)]; }
    bool HasCells() const { return !m_cells.empty(); }
    // The list text cell i shows; null past the end of the list.
    const std::string* CellName(int i) const;

    // Button press (mouse captured by the window): the mode it starts. An allowed button is
    // pressed; otherwise a hit on a picture area (shrunk by 2) whose entry exists picks the
    // cell and plays its sound.
    Mode Press(POINT point);
    // Button release: a still allowed step or page scrolls; with the file dialog open the pick
    // is dropped. Answers whether the main frame's placement starts (mode Cell, a pick, no
    // file dialog). The mode returns to None.
    bool Release(bool fileDialogOpen);
    Mode GetMode() const { return m_mode; }
    CImage* GetPickedCell() const { return m_picked; }
    const std::string& GetPickedName() const { return m_pickedName; }

    // Steps by one (+1 or -1), held inside the list.
    void Step(int direction);
    // Pages by 4 (+1 or -1), held between 0 and file count - 4.
    void Page(int direction);
    // Scrolls so that the named entry is shown; nothing for a name not in the list.
    void ScrollToFile(std::string_view name);

    // The picked cell when its file still exists, its file name in fileName (the picture's
    // own name where a preview was loaded); else the pick is dropped and null answered.
    CImage* GetSelectedFile(std::string* fileName);
    // Writes the two pairs that have a directory, then deletes the cells.
    void SaveDirectories(const ImageSettingWriter& write);

    // --- The two pairs ------------------------------------------------------------------

    ImageFilePair& PicturePair() { return m_pictures; }
    ImageFilePair& SoundPair() { return m_sounds; }
    ImageFilePair& CurrentPair() { return m_pictureMode ? m_pictures : m_sounds; }
    const ImageFilePair& CurrentPair() const { return m_pictureMode ? m_pictures : m_sounds; }
    bool IsPictureMode() const { return m_pictureMode; }
    void SetPictureMode(bool pictures) { m_pictureMode = pictures; }
    WORD CurrentSettingKind() const {
        return m_pictureMode ? kImagesSettingKind : kSoundSettingKind;
    }

    // --- The file dialog's decisions ----------------------------------------------------

    // The file types of the dialog for the current mode, "text | pattern" each.
    struct FileType {
        std::string text;    // e.g. "Bitmaps (*.BMP)"
        std::string pattern; // e.g. "*.BMP"
    };
    const std::vector<FileType>& FileTypes() const;
    // "*" and the current pattern's extension; a pattern without "." is replaced by "*.bmp"
    // (or "*.wav"), which is also the name.
    std::string InitialFileName();
    // The file type whose text holds the pattern between "(" and ")", without case; -1 none.
    int FileTypeIndex(std::string_view pattern) const;
    // The text between "(" and ")" of a file type's text; empty when it has none.
    static std::string PatternOfType(std::string_view text);
    // A directory or drive change refills the strip when the dialog lists another number of
    // files than the strip (once filled) or stands in another directory.
    bool DirectoryChangeRefills(int dialogFileCount, const std::filesystem::path& dialogDir) const;
    // A file-type change to another pattern (without case) makes it current: answers true,
    // and the strip is refilled.
    bool ChangeFileType(const std::string& pattern);

    enum class OkAction {
        Nothing,     // nothing happens; the dialog stays
        ListPattern, // list the current directory with the typed name as the pattern, refill,
                     // then AfterPatternListed
        End,         // the pair was written; the dialog ends
        DefaultOk,   // the pair was written; the dialog's own OK handling runs
    };
    // The typed name, without leading blanks.
    OkAction Ok(std::string_view typed, const ImageSettingWriter& write);
    // After ListPattern's refill: with files in the strip the pair is written and the dialog
    // ends (true); without, it stays open on the matching file type (false).
    bool AfterPatternListed(const ImageSettingWriter& write);

    // --- The preview cache ----------------------------------------------------------------

    // The preview of a picture file: its name with everything after the last "." of the
    // file name replaced by "bm~". None for a name without ".", and for a preview itself.
    static std::optional<std::filesystem::path> PreviewPath(const std::filesystem::path& path);
    // Loads entry n into cell; past the list the cell's picture is marked incomplete. Only
    // regular files are read; a picture loads its fresh preview, or is loaded and a preview
    // saved beside it (format 1, the picture area shrunk by 2); a sound loads with its side
    // picture. The picture is complete when the load succeeded.
    void LoadCell(CImage& cell, int n);

private:
    void LoadAllCells();

    int m_cellWidth = 64;
    int m_arrowWidth = 18;
    int m_borderWidth = 1;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    int m_nameBandHeight = 20;

    int m_firstIndex = 0;
    bool m_more = false;
    int m_fileCount = -1;
    CImage* m_picked = nullptr;
    Mode m_mode = Mode::None;
    ImageFilePair m_pictures{"*.bmp", {}};
    ImageFilePair m_sounds{"*.wav", {}};
    bool m_pictureMode = true;
    std::string m_pickedName;
    std::vector<std::string> m_names; // list box 208
    std::filesystem::path m_title;
    std::vector<std::unique_ptr<CImage>> m_cells;
};
