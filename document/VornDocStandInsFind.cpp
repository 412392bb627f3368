// Stand-ins for members that other work builds; each goes when the real one arrives.
#include "document/VornDoc.h"

BOOL CVornDoc::NetHasPen() {
    return m_netDoc->HasPen();
}

BOOL CVornDoc::IsPenTokenOn() {
    return FALSE;
}

UINT CVornDoc::GetPenTick() {
    return m_netDoc->GetPenRequestPeriod();
}
