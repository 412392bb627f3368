/*
 * Keeps a row of four reusable cells over a longer list of file names and answers the questions a
 * window and its file dialog ask. Initialise must come first, since it makes the cells;
 * FillFromList then takes a list and loads the row. Step, Page and ScrollToFile move m_firstIndex,
 * and LoadCell turns an index into a file through the current pair's directory, so index, list and
 * directory have to agree whenever a cell is loaded. Press records a mode and a pick, and Release
 * acts on that mode and clears it. SaveDirectories ends the cycle by freeing the cells.
 */
#include "imagelib/ImageDlgModel.h"

#include "platform/DC.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace {

constexpr std::string_view kPictureDefault = "*.bmp";
constexpr std::string_view kSoundDefault = "*.wav";

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, so a char above 127 has
               // to become unsigned first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{SaturateToShort(left), SaturateToShort(top), SaturateToShort(right),
                SaturateToShort(bottom)};
}

RECT Shrunk(RECT rect, int by) {
    return MakeRect(rect.left + by, rect.top + by, rect.right - by, rect.bottom - by);
}

// The extension of a pattern or name from its last ".", the dot included; empty without one.
std::string_view ExtensionOf(std::string_view name) {
    // The result points into name. Callers build a new string from it before they change the text
    // it came from.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsRegularFile(const std::filesystem::path& path) {
    // With the error_code form, a missing or unreachable path gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Splits at every "|" and pairs the fields up: "A | *.a ||" gives the fields "A ", " *.a " and "",
// and from them the single type "A" with "*.a". The closing bars therefore add no type.
std::vector<CImageDlgModel::FileType> ParseFilter(std::string_view filter) {
    std::vector<CImageDlgModel::FileType> types;
    std::vector<std::string> fields;
    while (!filter.empty()) {
        const std::size_t bar = filter.find('|');
        fields.emplace_back(filter.substr(0, bar));
        filter = bar == std::string_view::npos ? std::string_view() : filter.substr(bar + 1);
    }
    // The bound i + 1 drops a last field that has no partner. An empty text ends the list even
    // when more fields follow.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const std::string_view text = Trim(fields[i]);
        if (text.empty())
            break;
        types.push_back({std::string(text), std::string(Trim(fields[i + 1]))});
    }
    return types;
}

} // namespace

// --- ImageFilePair ----------------------------------------------------------------------------

std::string ImageFilePair::SettingValue() const {
    // FromSetting splits at the last comma, so a directory with commas survives the round trip,
    // but a pattern must not contain one.
    return directory.string() + ", " + pattern;
}

ImageFilePair ImageFilePair::FromSetting(std::string_view value, std::string_view defaultPattern) {
    ImageFilePair pair{std::string(defaultPattern), {}};
    const std::size_t comma = value.rfind(',');
    // Without a comma, comma is npos and substr takes the whole value. With "C:/a,b, *.bmp" the
    // directory is "C:/a,b" and the pattern "*.bmp"; trimming removes the blank SettingValue adds.
    pair.directory = std::string(Trim(value.substr(0, comma)));
    if (comma != std::string_view::npos) {
        const std::string_view pattern = Trim(value.substr(comma + 1));
        if (!pattern.empty())
            pair.pattern = std::string(pattern);
    }
    return pair;
}

// --- Sizes and cells --------------------------------------------------------------------------

CImageDlgModel::CImageDlgModel(const ImageDlgMetrics& metrics)
    : m_arrowWidth(metrics.sizeBoxHeight), m_borderWidth(metrics.borderWidth),
      m_nameBandHeight(metrics.captionHeight) {
    m_cellWidth = std::max(64, 12 * metrics.maxCharWidth + 4);
    // Captures by reference, so the second call sees the reduced cell width. The window is four
    // cells, two arrow columns and two borders wide.
    const auto width = [&] { return 2 * (2 * m_cellWidth + m_arrowWidth + m_borderWidth); };
    m_windowWidth = width();
    if (metrics.screenWidth < m_windowWidth) {
        // One pixel off the cell width takes four off the window, hence the division by 4, with
        // the + 4 rounding up. With 8-pixel characters, an arrow width of 18 and a border of 1, a
        // cell is 100 and the window 438; on a 400-pixel screen 42 / 4 = 10 comes off, giving 90
        // and 398.
        m_cellWidth -= std::max(2, (m_windowWidth - metrics.screenWidth + 4) / 4);
        m_windowWidth = width();
    }
    // The caption height enters twice: once as itself and once as the name band, which was given
    // the same value.
    m_windowHeight = 2 * m_borderWidth + kCellHeight + metrics.captionHeight + m_nameBandHeight;
}

CImageDlgModel::~CImageDlgModel() = default;

void CImageDlgModel::Initialise(bool keepAspect) {
    m_pictures = {std::string(kPictureDefault), {}};
    m_sounds = {std::string(kSoundDefault), {}};
    m_pictureMode = true;
    m_picked = nullptr;
    m_mode = Mode::None;
    m_cells.clear();
    for (int i = 0; i < kCellCount; ++i) {
        CObject* made = RUNTIME_CLASS(CImage)->CreateObject();
        auto* cell = dynamic_cast<CImage*>(made);
        if (!cell) {
            // The object exists but is not a CImage, or made is null, for which delete does
            // nothing.
            delete made;
            // It is all four cells or none: HasCells then answers false, and the loops over
            // m_cells do nothing.
            m_cells.clear();
            return;
        }
        // The cell's ownership passes to the vector here.
        m_cells.emplace_back(cell);
    }
    SetKeepAspect(keepAspect);
}

void CImageDlgModel::SetKeepAspect(bool keepAspect) {
    for (const auto& cell : m_cells) {
        const BYTE flags = cell->GetImageFlags();
        // The other flag bits stay as they are: 0x02 becomes 0x03 and goes back to 0x02.
        cell->SetImageFlags(keepAspect ? flags | CImage::FlagKeepAspect
                                       : flags & ~CImage::FlagKeepAspect);
    }
}

// The pointer leads into m_names, so it is good until the next FillFromList. The test uses
// m_fileCount and not the list's size, because the count is capped.
const std::string* CImageDlgModel::CellName(int i) const {
    const int n = m_firstIndex + i;
    return n >= 0 && n < m_fileCount ? &m_names[static_cast<std::size_t>(n)] : nullptr;
}

// --- Geometry -----------------------------------------------------------------------------------

RECT CImageDlgModel::NameBand(int cell) const {
    const int left = m_arrowWidth + cell * m_cellWidth;
    return MakeRect(left, 0, left + m_cellWidth, m_nameBandHeight);
}

RECT CImageDlgModel::PictureArea(int cell) const {
    // Cell 1, with arrows 18 wide, cells 100 wide and a name band of 20, runs from 118 to 218
    // across and from 20 to 104 down.
    const int left = m_arrowWidth + cell * m_cellWidth;
    return MakeRect(left, m_nameBandHeight, left + m_cellWidth, m_nameBandHeight + kCellHeight);
}

// Page buttons lie above the middle of the strip and step buttons below it. With a strip height of
// 104 the middle is 52 and a button 38 high, so a page button spans 13 to 51 and a step button 53
// to 91.
RECT CImageDlgModel::ButtonRect(Mode button) const {
    const bool right = button == Mode::StepRight || button == Mode::PageRight;
    const bool page = button == Mode::PageLeft || button == Mode::PageRight;
    const int left = right ? m_arrowWidth + kCellCount * m_cellWidth : 0;
    const int middle = GetStripHeight() / 2;
    const int height = kCellHeight / 2 - 4;
    const int top = page ? middle - 1 - height : middle + 1;
    return MakeRect(left + 2, top, left + m_arrowWidth - 2, top + height);
}

bool CImageDlgModel::IsAllowed(Mode button) const {
    switch (button) {
    case Mode::StepLeft:
    case Mode::PageLeft:
        return m_firstIndex > 0;
    case Mode::StepRight:
    case Mode::PageRight:
        // With 6 files the limit is 2, so moving right is allowed from 0 and 1. With 4 files or
        // fewer, or the initial count of -1, it is never allowed.
        return m_firstIndex < m_fileCount - kCellCount;
    default:
        return false;
    }
}

// --- Filling and scrolling ----------------------------------------------------------------------

void CImageDlgModel::FillFromList(std::vector<std::string> names,
                                  const std::filesystem::path& directory) {
    CWaitCursor wait;
    m_title = directory;
    m_names = std::move(names);
    m_firstIndex = 0;
    m_picked = nullptr;
    m_more = false;
    // The index range stops at 32767 entries. Names beyond that stay in m_names but CellName and
    // LoadCell do not reach them.
    m_fileCount = static_cast<int>(std::min<std::size_t>(m_names.size(), 0x7fff));
    // Has to precede LoadAllCells, because LoadCell joins each name to the current pair's
    // directory.
    CurrentPair().directory = directory;
    LoadAllCells();
    m_more = m_fileCount > kCellCount;
}

void CImageDlgModel::LoadAllCells() {
    for (int i = 0; i < static_cast<int>(m_cells.size()); ++i)
        LoadCell(*m_cells[static_cast<std::size_t>(i)], m_firstIndex + i);
}

void CImageDlgModel::Step(int direction) {
    // The test for no cells matters because back and front below are undefined on an empty vector.
    if (m_cells.empty() || !IsAllowed(direction > 0 ? Mode::StepRight : Mode::StepLeft))
        return;
    CWaitCursor wait;
    if (direction > 0) {
        ++m_firstIndex;
        // Only the pointers move, so three cells keep what they have loaded and one file is read.
        // Cells A B C D showing 0 to 3 become B C D A, and A is loaded with entry 4.
        std::rotate(m_cells.begin(), m_cells.begin() + 1, m_cells.end());
        LoadCell(*m_cells.back(), m_firstIndex + kCellCount - 1);
    } else {
        --m_firstIndex;
        // Rotating through reverse iterators goes the other way: A B C D becomes D A B C, and D
        // takes the new first entry.
        std::rotate(m_cells.rbegin(), m_cells.rbegin() + 1, m_cells.rend());
        LoadCell(*m_cells.front(), m_firstIndex);
    }
}

void CImageDlgModel::Page(int direction) {
    if (!IsAllowed(direction > 0 ? Mode::PageRight : Mode::PageLeft))
        return;
    CWaitCursor wait;
    // The last page may overlap the one before: with 10 files, paging right from 4 aims at 8 and
    // is held at 6.
    m_firstIndex = std::clamp(m_firstIndex + (direction > 0 ? kCellCount : -kCellCount), 0,
                              std::max(0, m_fileCount - kCellCount));
    LoadAllCells();
}

void CImageDlgModel::ScrollToFile(std::string_view name) {
    const auto found = std::find(m_names.begin(), m_names.end(), name);
    if (found == m_names.end())
        return;
    const int n = static_cast<int>(found - m_names.begin());
    // An entry that is already visible leaves the strip where it is.
    if (n >= m_firstIndex && n < m_firstIndex + kCellCount)
        return;
    CWaitCursor wait;
    // One to three entries past either end are reached by single steps, which load fewer cells
    // than the four of a full reload.
    if (n >= m_firstIndex + kCellCount && n < m_firstIndex + kCellCount + 3) {
        while (m_firstIndex + kCellCount - 1 < n)
            Step(1);
    } else if (n > m_firstIndex - kCellCount && n < m_firstIndex) {
        while (m_firstIndex > n)
            Step(-1);
    } else {
        // The entry becomes the leftmost cell unless the list ends too soon: with 10 files, entry
        // 9 gives a first index of 6 and appears in the last cell.
        m_firstIndex = std::max(0, std::min(n, m_fileCount - kCellCount));
        LoadAllCells();
    }
}

// --- The mouse ----------------------------------------------------------------------------------

CImageDlgModel::Mode CImageDlgModel::Press(POINT point) {
    m_mode = Mode::None;
    // Each press starts without a pick, so a press on a button or an empty spot also drops the
    // earlier one.
    m_picked = nullptr;
    for (const Mode button : {Mode::StepLeft, Mode::StepRight, Mode::PageLeft, Mode::PageRight}) {
        if (IsAllowed(button) && PtInRect(ButtonRect(button), point)) {
            m_mode = button;
            return m_mode;
        }
    }
    for (int i = 0; i < static_cast<int>(m_cells.size()); ++i) {
        const std::string* name = CellName(i);
        // CellName is null for a cell past the end of the list, so such a cell cannot be picked
        // even though it still exists.
        if (!name || !PtInRect(Shrunk(PictureArea(i), 2), point))
            continue;
        m_mode = Mode::Cell;
        m_picked = m_cells[static_cast<std::size_t>(i)].get();
        // The name is copied because GetSelectedFile needs its extension later, when the list may
        // have been replaced.
        m_pickedName = *name;
        if (CSound* sound = m_picked->GetSound(); sound && sound->HasData())
            sound->Play();
        break;
    }
    return m_mode;
}

bool CImageDlgModel::Release(bool fileDialogOpen) {
    switch (m_mode) {
    case Mode::StepLeft:
    case Mode::StepRight:
        // Step and Page test IsAllowed again themselves, so a move that is no longer possible has
        // no effect.
        Step(m_mode == Mode::StepRight ? 1 : -1);
        break;
    case Mode::PageLeft:
    case Mode::PageRight:
        Page(m_mode == Mode::PageRight ? 1 : -1);
        break;
    default:
        break;
    }
    bool placement = false;
    if (fileDialogOpen)
        m_picked = nullptr;
    else
        placement = m_mode == Mode::Cell && m_picked;
    m_mode = Mode::None;
    return placement;
}

CImage* CImageDlgModel::GetSelectedFile(std::string* fileName) {
    if (!m_picked)
        return nullptr;
    const CDIB* picture = m_picked->GetPicture();
    std::filesystem::path name = picture ? picture->GetFileName() : std::filesystem::path();
    const std::string_view pickedExtension = ExtensionOf(m_pickedName);
    // The picture may carry the name of its preview. The picked list name supplies the real
    // extension: "cat.bm~" picked as "cat.jpg" becomes "cat.jpg".
    if (EqualsNoCase(name.extension().string(), ".bm~") && !pickedExtension.empty())
        name.replace_extension(std::string(pickedExtension));
    std::error_code error;
    // The file may have gone since it was listed, so the disk is asked again.
    if (name.empty() || !std::filesystem::exists(name, error)) {
        m_picked = nullptr;
        return nullptr;
    }
    if (fileName)
        *fileName = name.string();
    return m_picked;
}

void CImageDlgModel::SaveDirectories(const ImageSettingWriter& write) {
    if (!m_pictures.directory.empty())
        write(kImagesSettingKind, m_pictures.SettingValue());
    if (!m_sounds.directory.empty())
        write(kSoundSettingKind, m_sounds.SettingValue());
    // m_picked points at an object the vector owns, so it has to be cleared along with the cells.
    m_picked = nullptr;
    m_cells.clear();
}

// --- The file dialog ----------------------------------------------------------------------------

const std::vector<CImageDlgModel::FileType>& CImageDlgModel::FileTypes() const {
    // Built on the first call and kept, so the returned reference stays valid. The order counts,
    // because FileTypeIndex answers a position in this list.
    static const std::vector<FileType> pictures = ParseFilter(
        "Bitmaps (*.BMP) | *.BMP |DIB  files (*.DIB) | *.DIB |Meta files (*.WMF) | *.WMF |JPEG "
        "files (*.JPG) | *.JPG |TIFF files (*.TIF) | *.TIF |CX   files (*.PCX) | *.PCX |PICT "
        "files (*.PCT) | *.PCT |PSCRIPT files (*.EPS) | *.EPS |TARGA files (*.TGA) | *.TGA "
        "|Photo CD files (*.PCD) | *.PCD |MacPaint files (*.MAC) | *.MAC |All files (*.*) | *.* "
        "||");
    static const std::vector<FileType> sounds =
        ParseFilter("Sound files (*.WAV) | *.WAV |All files (*.*) | *.* ||");
    return m_pictureMode ? pictures : sounds;
}

std::string CImageDlgModel::InitialFileName() {
    // A reference, so the default chosen below is also stored in the current pair.
    std::string& pattern = CurrentPair().pattern;
    const std::string_view extension = ExtensionOf(pattern);
    if (extension.empty()) {
        pattern = std::string(m_pictureMode ? kPictureDefault : kSoundDefault);
        return pattern;
    }
    return "*" + std::string(extension);
}

std::string CImageDlgModel::PatternOfType(std::string_view text) {
    const std::size_t open = text.find('(');
    // When there is no "(", npos is passed on and the single test below covers both missing
    // brackets.
    const std::size_t close = open == std::string_view::npos ? open : text.find(')', open);
    if (close == std::string_view::npos)
        return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

int CImageDlgModel::FileTypeIndex(std::string_view pattern) const {
    const std::vector<FileType>& types = FileTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (EqualsNoCase(PatternOfType(types[i].text), pattern))
            return static_cast<int>(i);
    return -1;
}

bool CImageDlgModel::DirectoryChangeRefills(int dialogFileCount,
                                            const std::filesystem::path& dialogDir) const {
    // A count of -1 means nothing was listed yet, so the number of files says nothing and only the
    // directories are compared.
    if (m_fileCount != -1 && dialogFileCount != m_fileCount)
        return true;
    // Compares the paths as text without touching the disk, so "a/./b" equals "a/b".
    return dialogDir.lexically_normal() != CurrentPair().directory.lexically_normal();
}

bool CImageDlgModel::ChangeFileType(const std::string& pattern) {
    // "*.JPG" against "*.jpg" is no change, and the pair keeps its old spelling.
    if (EqualsNoCase(pattern, CurrentPair().pattern))
        return false;
    CurrentPair().pattern = pattern;
    return true;
}

// An existing file or the current pattern itself accepts the pair. Anything else is taken as a
// wish for another type: "cats.jpg", when there is no such file, sets the pattern "*.jpg" and asks
// for a new listing.
CImageDlgModel::OkAction CImageDlgModel::Ok(std::string_view typed,
                                            const ImageSettingWriter& write) {
    while (!typed.empty() && typed.front() == ' ')
        typed.remove_prefix(1);
    if (typed.empty())
        return OkAction::Nothing;
    ImageFilePair& pair = CurrentPair();
    std::error_code error;
    // If the typed text is an absolute path, the "/" operator drops the directory and the path is
    // tested as it stands.
    const bool exists = std::filesystem::exists(pair.directory / std::string(typed), error);
    if (!exists && typed != pair.pattern) {
        const std::string_view extension = ExtensionOf(typed);
        // Without a dot there is no pattern to form, and the pair stays unchanged.
        if (extension.empty())
            return OkAction::Nothing;
        pair.pattern = "*" + std::string(extension);
        // The pair is not written yet: AfterPatternListed does that once the listing has found
        // files.
        return OkAction::ListPattern;
    }
    write(CurrentSettingKind(), pair.SettingValue());
    return m_fileCount > 0 ? OkAction::End : OkAction::DefaultOk;
}

bool CImageDlgModel::AfterPatternListed(const ImageSettingWriter& write) {
    // A pattern that matches nothing stays current but is not written to the profile.
    if (m_fileCount <= 0)
        return false;
    write(CurrentSettingKind(), CurrentPair().SettingValue());
    return true;
}

// --- The preview cache --------------------------------------------------------------------------

std::optional<std::filesystem::path>
CImageDlgModel::PreviewPath(const std::filesystem::path& path) {
    // Only the file name is searched, so a dot in a directory name does not count. "a.b.jpg" gives
    // "a.b.bm~".
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    const std::string preview = name.substr(0, dot + 1) + "bm~";
    if (EqualsNoCase(preview, name))
        return std::nullopt;
    return path.parent_path() / preview;
}

// Tries the preview first, then the file itself, and writes a new preview after the second way. A
// cell is reused for one entry after another, so every failing path has to run fail, or the
// earlier picture and sound would remain.
void CImageDlgModel::LoadCell(CImage& cell, int n) {
    CDIB* picture = cell.EnsurePicture();
    if (!picture)
        return;
    CSound* sound = cell.GetSound();
    const auto fail = [&] {
        picture->SetComplete(FALSE);
        if (sound)
            sound->Clear(); // a cell that shows nothing plays nothing either
    };
    if (n < 0 || n >= m_fileCount) {
        fail();
        return;
    }
    const std::filesystem::path path =
        CurrentPair().directory / m_names[static_cast<std::size_t>(n)];
    picture->SetFileName(path);
    // A FIFO or a device named like a picture would hang or harm the reader.
    if (!IsRegularFile(path)) {
        fail();
        return;
    }
    std::optional<std::filesystem::path> preview;
    bool fresh = false;
    if (!CDIB::IsWaveName(path))
        preview = PreviewPath(path);
    if (preview) {
        std::error_code error;
        const auto status = std::filesystem::status(*preview, error);
        if (std::filesystem::exists(status)) {
            if (!std::filesystem::is_regular_file(status)) {
                // With preview empty, the steps below neither load it nor save over it.
                preview.reset(); // not ours to read or replace
            } else {
                const auto length = std::filesystem::file_size(*preview, error);
                const auto previewTime = std::filesystem::last_write_time(*preview, error);
                const auto pictureTime = std::filesystem::last_write_time(path, error);
                // A preview as old as its picture still counts as fresh; an empty or older one is
                // removed so that it is made anew.
                if (error || length == 0 || previewTime < pictureTime)
                    std::filesystem::remove(*preview, error);
                else
                    fresh = true;
            }
        }
    }
    BOOL loaded = FALSE;
    if (fresh) {
        loaded = cell.Load(*preview);
        if (!loaded) { // a damaged preview: made again from the picture
            std::error_code error;
            std::filesystem::remove(*preview, error);
            // With fresh false again, the save below replaces the damaged preview.
            fresh = false;
        }
    }
    if (!loaded)
        loaded = cell.Load(path);
    // Sounds never get here, since they have no preview path, and a preview that was just read is
    // not written again.
    if (loaded && preview && !fresh) {
        const SIZE size{SaturateToShort(m_cellWidth - 4), SaturateToShort(kCellHeight - 4)};
        // Saved only after the resize succeeds, so no full-size picture is stored as a preview.
        // The result of Save is ignored: the cell is shown either way. With cells 100 wide the
        // size asked for is 96 by 80.
        if (cell.GetPicture()->Resize(&size, TRUE))
            cell.GetPicture()->Save(*preview, IMAGE_BMP);
    }
    if (!loaded) {
        // A cell that shows nothing still carries the name of its own entry.
        picture->SetFileName(path);
        fail();
        return;
    }
    // The picture is fetched from the cell again instead of using the pointer taken before the
    // load.
    cell.GetPicture()->SetComplete(TRUE);
}
