// The selection's invariant over a whole document: an object is selected exactly when it is in
// the selection list with its selected bit set.
#pragma once

#include "document/VornDoc.h"

#include <functional>
#include <gtest/gtest.h>

inline void ExpectSelectionConsistent(CVornDoc& document) {
    std::function<void(CRectObList&)> walk = [&](CRectObList& list) {
        for (CObject* object : list) {
            CRectObList* child = CRectObList::AsList(object);
            if (!child)
                continue;
            EXPECT_EQ(child->IsSelected() != FALSE, document.m_selection.Find(child) != nullptr)
                << child->GetRuntimeClass()->m_lpszClassName;
            walk(*child);
        }
    };
    walk(document.GetRootList());
}
