// What the document frame asks of the views in its panes, and the factory that makes them.
#pragma once

#include "platform/WinTypes.h"

#include <memory>

class CQtView;

class CPaneView {
public:
    virtual ~CPaneView() = default;
    // The local view's width at which one page fills clientHeight; 0 while it has no page.
    virtual int GetPageFitWidth(int clientHeight) const = 0;
    // The client size the view needs for its page; 0 x 0 when it needs nothing.
    virtual SIZE GetMinimumWidth() const = 0;
    // The area the page is drawn in, in the view's client coordinates.
    virtual RECT GetDrawArea() const = 0;
    virtual BOOL IsRemoteView() const = 0;
    // The text caret follows the view between panes.
    virtual void HideCaret() {}
    virtual void DestroyCaret() {}
    virtual void CreateCaret() {}
    virtual void ShowCaret() {}
};

// The view behind a pane, or null for a view without the interface.
CPaneView* AsPaneView(CQtView* view);

// Makes the views of the document frame's panes.
class CPaneFactory {
public:
    virtual ~CPaneFactory() = default;
    virtual std::unique_ptr<CQtView> CreateWritingView() = 0;
    virtual std::unique_ptr<CQtView> CreateRemoteView() = 0;
};

// The program's views: CVornView and CRemoteView. Process-wide; tests replace it.
CPaneFactory& GetPaneFactory();
// Installs factory (null: the program's) and answers the previous one.
CPaneFactory* SetPaneFactory(CPaneFactory* factory);
