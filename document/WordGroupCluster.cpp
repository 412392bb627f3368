/*
 * Resets the base cluster first, then the derived class's grouping state.
 */
#include "document/WordGroupCluster.h"

IMPLEMENT_DYNAMIC(CWordGroupCluster, CCluster)

CWordGroupCluster::~CWordGroupCluster() = default;

void CWordGroupCluster::Reset() {
    CCluster::Reset();
    ResetGrouping();
}
