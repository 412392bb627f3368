// The picture and sound browser: a modeless tool window over the main frame that shows the
// picture or sound files of one directory as a strip of four preview cells between arrow
// buttons, with "&Keep aspect ratio", "&Image...", "&Sound..." and "&Close" below. Pressing a
// cell picks it (a sound plays); releasing starts the main frame's placement of the pick. The
// browser's own file dialog chooses the directory and file type, and the strip follows it
// while it is open. What the browser decides is CImageDlgModel's; this is its window.
#pragma once

#include "imagelib/ImageDlgModel.h"
#include "platform/String.h"
#include "shell/FrameDocument.h"

#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class CImageDlg;

// What the browser asks of the main frame.
class CImageDlgHost {
public:
    virtual ~CImageDlgHost() = default;
    // 1 starts the placement of the pick in the active document, 0 ends it.
    virtual void SetImagePlacement(BOOL on) = 0;
    // One profile value: kImagesSettingKind or kSoundSettingKind.
    virtual void WriteImageSetting(WORD kind, const std::string& value) = 0;
    // The browser's file dialog opened (the on-screen keyboard's target), or closed (null).
    virtual void SetImageFileDialog(CKeyboardCharTarget* dialog) = 0;
    // The browser has closed; the host deletes it once the window's handler has returned.
    virtual void OnImageDlgClosed() = 0;
    virtual void FocusMainWindow() = 0;
};

// The names of the regular files in directory that match pattern, compared without case as
// the Windows file system did, in the order of a file dialog's list (by name, without case).
std::vector<std::string> ListImageFiles(const std::filesystem::path& directory,
                                        const std::string& pattern);

// The browser's file dialog: Qt's non-native file dialog (its hooks need it), open beside the
// browser without blocking it. It starts in the current pair's directory (the process's
// working directory is left alone) on the file type of the current pattern, and follows the
// user's changes into the strip; its own result is not used.
class CImageFileDialog final : public QFileDialog, public CKeyboardCharTarget {
public:
    explicit CImageFileDialog(CImageDlg& browser);
    // Types the character into the file-name field (Backspace and Enter as keys); FALSE when
    // the field is gone.
    BOOL ForwardChar(UINT message, UINT character) override;
    QLineEdit* FileNameEdit() const { return m_fileName; }

    // The dialog's notifications, as its signals bring them (also for tests).
    void OnDirectoryEntered(const QString& directory);
    void OnFilterSelected(const QString& filter);
    void OnCurrentChanged(const QString& path);

protected:
    // OK: the browser's rule decides whether the dialog ends.
    void accept() override;

private:
    // The notifications of the dialog's own set-up (its first listing) are ignored.
    bool IsSettingUp() const;

    CImageDlg& m_browser;
    QPointer<QLineEdit> m_fileName;
    bool m_settingUp = true;
};

class CImageDlg final : public QWidget {
public:
    // Template 163's control ids.
    static constexpr int IDC_KEEP_ASPECT = 206;
    static constexpr int IDC_IMAGE = 209;
    static constexpr int IDC_SOUND = 210;
    // The arrow glyph bitmaps: one step and one page.
    static constexpr WORD kStepBitmap = 161;
    static constexpr WORD kPageBitmap = 170;

    CImageDlg(CImageDlgHost& host, const ImageDlgMetrics& metrics);
    ~CImageDlg() override;

    // Makes the window over parent, its left edge at the anchor's left edge and its bottom at
    // the anchor's top (the parent when anchor is null), moved onto the screen; the anchor gets
    // the focus back. FALSE when the window cannot be made.
    BOOL Create(QWidget* parent, QWidget* anchor = nullptr);
    // Shows the names of directory; the title becomes the directory.
    void FillFromList(const std::vector<std::string>& names,
                      const std::filesystem::path& directory);
    // Opens the file dialog on the pictures or the sounds; 1.
    BOOL BrowsePictures();
    BOOL BrowseSounds();
    // The picked cell, its file name in fileName; null when nothing is picked.
    CImage* GetSelectedFile(CString* fileName);
    // Writes the two directory settings and deletes the cells.
    void SaveDirectories();
    // WM_QUERYNEWPALETTE and WM_PALETTECHANGED: on a true-colour screen no palette is realised
    // and nothing needs repainting; 0 entries changed.
    LRESULT OnQueryNewPalette();
    void OnPaletteChanged(bool causedHere);

    CImageDlgModel& Model() { return m_model; }
    CImageDlgHost& Host() { return m_host; }
    CImageFileDialog* GetFileDialog() const { return m_fileDialog; }
    QCheckBox* KeepAspectBox() const { return m_keepAspect; }
    QPushButton* ImageButton() const { return m_imageButton; }
    QPushButton* SoundButton() const { return m_soundButton; }
    QPushButton* CloseButton() const { return m_closeButton; }
    // The strip as it is drawn now.
    QImage RenderStrip();
    // Lists the current directory with pattern and shows it (the file dialog's refills).
    void RefillFrom(const std::filesystem::path& directory, const std::string& pattern);

    // Writes profile values through the host.
    ImageSettingWriter Writer();

    // Commands 206, 209, 210 and Close (WM_CLOSE and Cancel).
    void OnKeepAspect();
    void OnImage();
    void OnSound();
    void OnCloseBrowser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BOOL Browse(bool pictures);
    void FocusFileDialog();
    void DrawButton(QPainter& painter, CImageDlgModel::Mode button, const QImage& glyphs);

    CImageDlgHost& m_host;
    CImageDlgModel m_model;
    QCheckBox* m_keepAspect = nullptr;
    QPushButton* m_imageButton = nullptr;
    QPushButton* m_soundButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QImage m_stepGlyphs;
    QImage m_pageGlyphs;
    QPointer<CImageFileDialog> m_fileDialog;
    bool m_closed = false;
};
