/*
 * Keeps the caret as plain state: an owner, a hide count, a position and a size. The owner tells
 * whether a caret exists, and without one the calls other than CreateCaret answer FALSE.
 * SystemCaret() gives the installed caret or else the program's own, and the recording double runs
 * the same base methods and logs their answers.
 */
#include "platform/SystemCaret.h"

BOOL CSystemCaret::CreateCaret(HWND window, int width, int height) {
    // The old caret goes before the arguments are checked, so a refused call leaves none either.
    m_owner = HWND();
    m_hideCount = 0;
    if (!window || width < 1 || height < 1)
        return FALSE;
    m_owner = window;
    m_hideCount = 1;
    m_position = POINT{};
    m_width = width;
    m_height = height;
    return TRUE;
}

BOOL CSystemCaret::DestroyCaret() {
    if (!m_owner)
        return FALSE;
    // Position and size keep their last values; the empty owner alone marks the caret as gone.
    m_owner = HWND();
    m_hideCount = 0;
    return TRUE;
}

BOOL CSystemCaret::SetCaretPos(std::int16_t x, std::int16_t y) {
    if (!m_owner)
        return FALSE;
    m_position = POINT{x, y};
    return TRUE;
}

BOOL CSystemCaret::ShowCaret(HWND window) {
    if (!Owns(window))
        return FALSE;
    // The count stops at 0, so surplus shows are not saved up against a later hide.
    if (m_hideCount > 0)
        --m_hideCount;
    return TRUE;
}

BOOL CSystemCaret::HideCaret(HWND window) {
    // Unlike ShowCaret, this accepts no window, meaning the owner.
    if (!m_owner || (window && window != m_owner))
        return FALSE;
    // Two hides of a visible caret bring the count to 2, and only the second show makes it visible
    // again.
    ++m_hideCount;
    return TRUE;
}

namespace {

CSystemCaret& ProgramCaret() {
    static CSystemCaret caret;
    return caret;
}

CSystemCaret* Installed = nullptr;

std::string Handle(HWND window) {
    return std::to_string(window.Value());
}

} // namespace

CSystemCaret& SystemCaret() {
    return Installed ? *Installed : ProgramCaret();
}

// A null answer stands for the program's caret, so handing it back restores that one.
CSystemCaret* SetSystemCaret(CSystemCaret* caret) {
    CSystemCaret* previous = Installed;
    Installed = caret;
    return previous;
}

CRecordingSystemCaret::CRecordingSystemCaret() : m_previous(SetSystemCaret(this)) {}

CRecordingSystemCaret::~CRecordingSystemCaret() {
    SetSystemCaret(m_previous);
}

// The call has already run on entry, since its answer is an argument; a refused one logs as
// "CreateCaret 7 0 20 -> 0".
BOOL CRecordingSystemCaret::Log(std::string call, BOOL answer) {
    m_calls.push_back(call + " -> " + std::to_string(answer ? 1 : 0));
    return answer;
}

// The base method is named in full, as an unqualified call would enter this override again.
BOOL CRecordingSystemCaret::CreateCaret(HWND window, int width, int height) {
    return Log("CreateCaret " + Handle(window) + " " + std::to_string(width) + " " +
                   std::to_string(height),
               CSystemCaret::CreateCaret(window, width, height));
}

BOOL CRecordingSystemCaret::DestroyCaret() {
    return Log("DestroyCaret", CSystemCaret::DestroyCaret());
}

BOOL CRecordingSystemCaret::SetCaretPos(std::int16_t x, std::int16_t y) {
    return Log("SetCaretPos " + std::to_string(x) + " " + std::to_string(y),
               CSystemCaret::SetCaretPos(x, y));
}

BOOL CRecordingSystemCaret::ShowCaret(HWND window) {
    return Log("ShowCaret " + Handle(window), CSystemCaret::ShowCaret(window));
}

BOOL CRecordingSystemCaret::HideCaret(HWND window) {
    return Log("HideCaret " + Handle(window), CSystemCaret::HideCaret(window));
}
