// The writing view's keys, text caret and focus.
#include "document/PenRecognizer.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "platform/PenExtension.h"
#include "platform/SystemCaret.h"
#include "shell/VornView.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

namespace {

constexpr WORD kPacketChar = 35;
constexpr WORD kPacketKeyDown = 36;
constexpr WORD kPacketKeyUp = 37;

// The tool parked and the pen current while a key is worked, the tool back afterwards: a
// peer's key edits text whatever tool the receiver has.
class ParkedTool {
public:
    explicit ParkedTool(CVornDoc& document) : m_document(document), m_tool(document.m_tool) {
        document.m_tool = ToolPen;
    }
    ~ParkedTool() { m_document.m_tool = m_tool; }
    ParkedTool(const ParkedTool&) = delete;
    ParkedTool& operator=(const ParkedTool&) = delete;

private:
    CVornDoc& m_document;
    std::int16_t m_tool;
};

// Showing, hiding and destroying act on a caret the focused view made: one it could not make
// (the focus came before the page area) leaves the document caret's show count as it was.
bool OwnsSystemCaret(const CVornView& view) {
    const HWND window = view.GetSafeHwnd();
    return view.HasInputFocus() && window && SystemCaret().GetOwner() == window;
}

// Only while this station holds the pen: the pen tick stops at a key-down and runs again after
// a key-up in pen-token mode; then the key's packet goes. Answers whether the key is worked.
bool SendKey(CVornView& view, WORD type, UINT code, UINT repeat, UINT flags) {
    CVornDoc* document = view.GetVornDoc();
    if (!document || !document->NetHasPen())
        return false;
    if (type == kPacketKeyDown)
        view.CancelTimer(CVornView::PenTickTimer, FALSE);
    else if (type == kPacketKeyUp && document->IsPenTokenOn())
        view.StartTimer(CVornView::PenTickTimer, document->GetPenTick(), FALSE);
    document->SendKeyPacket(type, static_cast<WORD>(code), static_cast<WORD>(repeat),
                            static_cast<WORD>(flags), FALSE);
    return true;
}

} // namespace

// --- Key handlers ----------------------------------------------------------------------------

void CVornView::OnChar(UINT character, UINT repeat, UINT flags) {
    if (SendKey(*this, kPacketChar, character, repeat, flags))
        ProcessChar(static_cast<WORD>(character), static_cast<WORD>(repeat),
                    static_cast<WORD>(flags));
}

void CVornView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (SendKey(*this, kPacketKeyDown, key, repeat, flags))
        ProcessKeyDown(static_cast<WORD>(key), static_cast<WORD>(repeat), static_cast<WORD>(flags));
}

void CVornView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (SendKey(*this, kPacketKeyUp, key, repeat, flags))
        ProcessKeyUp(static_cast<WORD>(key), static_cast<WORD>(repeat), static_cast<WORD>(flags));
}

// --- Key workers -----------------------------------------------------------------------------

void CVornView::ProcessChar(WORD character, WORD repeat, WORD flags) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    const ParkedTool parked(*document);
    HideTextCaret();
    document->GetTextManager().OnChar(character, repeat, flags, this, GetFirstPageArea());
    ShowTextCaret();
}

void CVornView::ProcessKeyDown(WORD key, WORD repeat, WORD flags) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    const ParkedTool parked(*document);
    HideTextCaret();
    document->GetTextManager().OnKeyDown(key, repeat, flags, this, GetFirstPageArea());
    ShowTextCaret();
}

void CVornView::ProcessKeyUp(WORD key, WORD repeat, WORD flags) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    document->GetTextManager().OnKeyUp(key, repeat, flags, this, GetFirstPageArea());
}

// --- Focus -----------------------------------------------------------------------------------

void CVornView::OnSetFocus(HWND) {
    if (m_hasFocus) { // a second notice: the caret is made afresh, its counts kept
        HideTextCaret();
        DestroyTextCaret();
    }
    m_hasFocus = true;
    CreateTextCaret();
    ShowTextCaret();
    if (CVornDoc* document = GetVornDoc())
        document->ShowPenState(document->NetGetTalkList().IsEmpty() ? FALSE : TRUE, 0);
}

void CVornView::OnKillFocus(HWND) {
    // Pending ink is committed; with nothing pending no empty commit goes to the peers.
    if (GetPendingTimers() & CommitTimer)
        OnTimer(CommitTimer);
    HideTextCaret();
    DestroyTextCaret();
    m_hasFocus = false;
    RefreshCaret();
}

// --- The text caret --------------------------------------------------------------------------

void CVornView::CreateTextCaret() {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!m_hasFocus || !document || !area)
        return;
    ScopedCurrentDocument current(document);
    document->GetCaret().CreateSystemCaret(GetSafeHwnd(), area);
    RefreshCaret();
}

void CVornView::DestroyTextCaret() {
    CVornDoc* document = GetVornDoc();
    if (!OwnsSystemCaret(*this) || !document)
        return;
    document->GetCaret().DestroySystemCaret();
    RefreshCaret();
}

void CVornView::ShowTextCaret() {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    if (!OwnsSystemCaret(*this) || !document || !area)
        return;
    ScopedCurrentDocument current(document);
    document->GetCaret().ShowSystemCaret(GetSafeHwnd(), area);
    RefreshCaret();
}

void CVornView::HideTextCaret() {
    CVornDoc* document = GetVornDoc();
    if (!OwnsSystemCaret(*this) || !document)
        return;
    document->GetCaret().HideSystemCaret(GetSafeHwnd());
    RefreshCaret();
}

QRect CVornView::SystemCaretRect() const {
    const CSystemCaret& caret = SystemCaret();
    const HWND window = GetSafeHwnd();
    if (!window || caret.GetOwner() != window || !caret.IsVisible())
        return {};
    const POINT at = caret.GetPosition();
    return QRect(at.x, at.y, caret.GetWidth(), caret.GetHeight());
}

void CVornView::RefreshCaret() {
    QWidget* widget = GetWidget();
    const QRect now = SystemCaretRect();
    if (now == m_caretOnScreen)
        return;
    if (widget) {
        widget->update(m_caretOnScreen);
        widget->update(now);
    }
    m_caretOnScreen = now;
    // A moved caret shows at once and blinks from there.
    m_caretPhaseOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (now.isEmpty() || flash <= 0 || !widget) {
        if (m_caretBlink)
            m_caretBlink->stop();
        return;
    }
    if (!m_caretBlink) {
        m_caretBlink = new QTimer(widget);
        QObject::connect(m_caretBlink, &QTimer::timeout, widget, [this] { OnCaretBlink(); });
    }
    m_caretBlink->start(flash / 2);
}

void CVornView::OnCaretBlink() {
    m_caretPhaseOn = !m_caretPhaseOn;
    if (QWidget* widget = GetWidget())
        widget->update(m_caretOnScreen);
}

// --- Messages handed on ----------------------------------------------------------------------

LRESULT CVornView::OnRCResult(WPARAM wParam, LPARAM lParam) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return 0;
    ScopedCurrentDocument current(document);
    const BOOL boxed = document->IsBoxedWriting() || document->IsCorrectingText() ? TRUE : FALSE;
    document->GetRecognizer().OnRCResult(wParam, GetRCResult(lParam), boxed);
    return 0;
}
