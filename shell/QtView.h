// The shell's view base: a CView with a Qt widget inside its document frame. The base view
// draws nothing; derived views paint and take input through their widget.
#pragma once

#include "platform/View.h"

#include <QPointer>
#include <QWidget>

class CFrameWnd;
class QWidget;

class CQtView : public CView {
    DECLARE_DYNCREATE(CQtView)
public:
    CQtView() = default;
    ~CQtView() override;

    // Makes the view's widget inside parent; the frame owns the view and places the widget.
    virtual QWidget* CreateWidget(QWidget* parent);
    QWidget* GetWidget() const { return m_widget; }

    void SetParentFrame(CFrameWnd* frame) { m_frame = frame; }
    CFrameWnd* GetParentFrame() const { return m_frame; }

    // Repaints the widget.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // Destroys the frame, which deletes this view.
    void DestroyParentFrame() override;
    void OnUpdateFrameTitle() override;

protected:
    // The widget CreateWidget makes: a plain one in the base.
    virtual QWidget* NewWidget(QWidget* parent) { return new QWidget(parent); }

private:
    QPointer<QWidget> m_widget;
    CFrameWnd* m_frame = nullptr;
};
