#include "shell/ViewDataBase.h"

IMPLEMENT_DYNCREATE(CViewDataBaseFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CViewDataBase, CQtView)
