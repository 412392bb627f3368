// The application's wait cursor: shown while long work runs. Calls nest; the cursor shows
// from the first BeginWaitCursor to the matching last EndWaitCursor. The shell installs the
// presenter that changes the real cursor; until then only the depth is kept.
#pragma once

class CWaitCursorPresenter {
public:
    virtual ~CWaitCursorPresenter() = default;
    virtual void Show(bool waiting) = 0;
};

// Installs a presenter and answers the one it replaces; null shows nothing.
CWaitCursorPresenter* SetWaitCursorPresenter(CWaitCursorPresenter* presenter);

void BeginWaitCursor();
// An end without a begin is the program's own fault: asserted and ignored.
void EndWaitCursor();
int WaitCursorDepth(); // 0: not waiting

// The wait cursor for the life of a scope.
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Test double: counts what the cursor did while it lives.
class CCountingWaitCursor final : public CWaitCursorPresenter {
public:
    CCountingWaitCursor();
    ~CCountingWaitCursor() override;
    CCountingWaitCursor(const CCountingWaitCursor&) = delete;
    CCountingWaitCursor& operator=(const CCountingWaitCursor&) = delete;

    void Show(bool waiting) override;
    int ShownCount() const { return m_shown; } // times the cursor went on
    int Depth() const { return WaitCursorDepth(); }
    int MaxDepth() const { return m_maxDepth; }
    void NoteDepth(int depth);

private:
    CWaitCursorPresenter* m_previous;
    int m_shown = 0;
    int m_maxDepth = 0;
};
