/*
 * Creates the view's Qt widget and routes its paint events to OnDraw. The widget points back to
 * its view, and the view's destructor clears that pointer, so a widget that outlives the view
 * paints only its background.
 */
#include "shell/ViewDataBase.h"

#include "platform/qt/QtDC.h"

#include <QSize>
#include <QWidget>

IMPLEMENT_DYNCREATE(CViewDataBaseFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CViewDataBase, CQtView)

namespace {

class DataBaseViewWidget final : public QWidget {
public:
    DataBaseViewWidget(CViewDataBase* owner, QWidget* parent) : QWidget(parent), view(owner) {
        // OnDraw paints nothing, so Qt has to fill the area.
        setAutoFillBackground(true);
    }
    CViewDataBase* view; // null once the view is gone
    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!view)
            return;
        CQtDC dc(static_cast<QPaintDevice&>(*this), false);
        view->OnDraw(dc);
    }
};

} // namespace

CViewDataBase::~CViewDataBase() {
    // The cast gives null when no widget exists, and nothing needs clearing.
    if (auto* widget = dynamic_cast<DataBaseViewWidget*>(GetWidget()))
        widget->view = nullptr;
}

void CViewDataBase::OnDraw(CDC&) {
    [[maybe_unused]] CDocument* document = GetDocument();
}

QWidget* CViewDataBase::NewWidget(QWidget* parent) {
    return new DataBaseViewWidget(this, parent);
}
