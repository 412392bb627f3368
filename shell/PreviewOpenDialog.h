// The Open dialog with a live preview: Qt's own (non-native) file dialog with the preview
// window (200), "<< &Prev" (207), "&Next >>" (208) and an information area with the file's
// creation and modification dates and the page line. Selecting a file loads it into the
// dialog's preview document; OK hands that document over, so the file is read once.
#pragma once

#include "model/CoordMapper.h"
#include "platform/String.h"
#include "shell/FrameDocument.h"

#include <QFileDialog>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

class CVornDoc;
class PreviewOpenDialog;
class QLineEdit;
class QPushButton;

inline constexpr int IDC_PREVIEW_WINDOW = 200;
inline constexpr int IDC_PREVIEW_PREV = 207;
inline constexpr int IDC_PREVIEW_NEXT = 208;
inline constexpr int IDB_BINDING = 148;

// The window that shows the visible area of the preview document, the binding strip down its
// left edge.
class PreviewWnd final : public QWidget {
public:
    PreviewWnd(PreviewOpenDialog& dialog, QWidget* parent);
    CCoordMapper& Mapper() { return m_mapper; }
    int BindingWidth() const { return m_binding.width(); }
    // The window as it paints: the strip, then the document through the mapper.
    QImage Render();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewOpenDialog& m_dialog;
    CCoordMapper m_mapper;
    QImage m_binding; // white is transparent
};

// The information area: the two date texts and "%d of %d page(s)" in a sunken frame.
class PreviewInfoArea final : public QWidget {
public:
    PreviewInfoArea(PreviewOpenDialog& dialog, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewOpenDialog& m_dialog;
};

class PreviewOpenDialog final : public QFileDialog, public CKeyboardCharTarget {
public:
    // documentCount: the application's open documents when the dialog is made.
    PreviewOpenDialog(QWidget* parent, int documentCount);
    ~PreviewOpenDialog() override;

    // The file list's current file changed: a path other than the previewed one is previewed
    // when it is a regular file that opens for reading, else nothing is.
    void OnSelectionChange(const QString& path);
    void OnPrev();
    void OnNext();
    // Gives the preview document away (null when none); the dialog no longer owns it.
    CVornDoc* TakePreviewDocument();
    // An on-screen keyboard character, typed into the file-name field.
    BOOL ForwardChar(UINT message, UINT character) override;

    const std::string& GetPreviewedPath() const { return m_previewedPath; }
    std::int32_t GetPageCount() const { return m_pageCount; }
    // From 1; 0 while nothing is previewed.
    std::int32_t GetCurrentPage() const;
    const std::string& GetCreationText() const { return m_creationText; }
    const std::string& GetModificationText() const { return m_modificationText; }
    std::string PageLine() const;
    CVornDoc* GetPreviewDocument() const { return m_previewDocument.get(); }
    PreviewWnd* GetPreviewWindow() const { return m_preview; }
    QPushButton* PrevButton() const { return m_prev; }
    QPushButton* NextButton() const { return m_next; }
    QLineEdit* FileNameField() const { return m_fileName; }
    int GetDocumentCountAtOpen() const { return m_documentCount; }
    const LRect& GetVisibleArea() const { return m_visible; }
    const LRect& GetExtent() const { return m_extent; }

    // Creation and modification texts of a file: "Created : mm/dd/yyyy." from its birth time
    // where the file system keeps one (else empty), "Last modified : mm/dd/yyyy.".
    static void FileDateTexts(const char* path, std::string& created, std::string& modified);
    // A regular file that opens for reading without waiting.
    static bool IsPreviewable(const char* path);

private:
    void LoadPreview();
    void ShowPage(std::int32_t page);
    void UpdateButtons();
    std::int32_t PageHeight() const;

    std::string m_previewedPath;
    std::int32_t m_pageCount = 0;
    PreviewWnd* m_preview = nullptr;
    PreviewInfoArea* m_info = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    std::string m_creationText;
    std::string m_modificationText;
    std::unique_ptr<CVornDoc> m_previewDocument;
    QLineEdit* m_fileName = nullptr;
    int m_documentCount;
    LRect m_extent = EmptyLRect;
    LRect m_visible = EmptyLRect;
    std::int32_t m_pageHeight = 0;
};
