#include "shell/VornView.h"

#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "platform/Document.h"
#include "platform/qt/QtDC.h"
#include "shell/VornDocStyle.h"
#include "shell/VornFrame.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CVornView, CQtView)

CVornView::CVornView() = default;
CVornView::~CVornView() = default;

void CVornView::OnActivateView(BOOL active) {
    if (!active)
        return;
    if (CVornDoc* document = GetVornDoc())
        document->MakeCurrent();
    else if (auto* other = dynamic_cast<CModelDocument*>(GetDocument()))
        CurrentDocument = other;
}

CVornDoc* CVornView::GetVornDoc() const {
    return dynamic_cast<CVornDoc*>(GetDocument());
}

CFrameDocument* CVornView::GetFrameDocument() {
    CVornDoc* document = GetVornDoc();
    if (!document) {
        m_style.reset();
        return nullptr;
    }
    if (!m_style || &m_style->GetVornDoc() != document)
        m_style = std::make_unique<CVornDocStyle>(*document);
    return m_style.get();
}

CFrameServices* CVornView::GetFrame() {
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return nullptr;
    if (auto* own = dynamic_cast<CFrameServices*>(frame))
        return own;
    if (m_frameServices.GetFrameWnd() != frame)
        m_frameServices = CChildFrameServices(frame);
    return &m_frameServices;
}

std::unique_ptr<CDC> CVornView::CreateClientDC() {
    QWidget* widget = GetWidget();
    const int width = widget ? std::max(widget->width(), 1) : 1;
    const int height = widget ? std::max(widget->height(), 1) : 1;
    return std::make_unique<CQtDC>(width, height);
}
