#include "shell/VornView.h"

#include "model/CurrentDocument.h"
#include "platform/Document.h"

IMPLEMENT_DYNCREATE(CVornView, CQtView)

void CVornView::OnActivateView(BOOL active) {
    if (!active)
        return;
    if (auto* document = dynamic_cast<CModelDocument*>(GetDocument()))
        CurrentDocument = document;
}
