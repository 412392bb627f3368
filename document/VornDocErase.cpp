// The eraser: its square drawn in NOT-XOR, and each step of it taking away what the square
// covers, whole words at a time.
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/ExtentIndex.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// point +- half in document units, held inside the 32-bit range.
LRect EraserSquare(LPoint point, std::int16_t halfSize) {
    const std::int64_t half = std::abs(std::int64_t{halfSize});
    return {Clamp32(std::int64_t{point.x} - half), Clamp32(std::int64_t{point.y} - half),
            Clamp32(std::int64_t{point.x} + half), Clamp32(std::int64_t{point.y} + half)};
}

// The square on mapper's device, normalised and grown by one pixel on every side.
RECT DeviceSquare(const CCoordMapper& mapper, const LRect& square) {
    RECT device = mapper.LogToDevRect(square, FALSE);
    if (device.left > device.right)
        std::swap(device.left, device.right);
    if (device.top > device.bottom)
        std::swap(device.top, device.bottom);
    return {SaturateToShort(device.left - 1), SaturateToShort(device.top - 1),
            SaturateToShort(device.right + 1), SaturateToShort(device.bottom + 1)};
}

// Closed intervals, so that a flat rectangle (one straight stroke) is met too.
bool Meets(const LRect& square, LRect rect) {
    rect.NormalizeRect();
    return square.left <= rect.right && rect.left <= square.right && square.top <= rect.bottom &&
           rect.top <= square.bottom;
}

// Whether erasing at square can change object: its content lies within its bounds and its
// frame, and an object without extent is always looked at.
bool MayBeErased(const CRectObList& object, const LRect& square) {
    const LRect& bounds = object.GetBoundsRect();
    return bounds.IsRectEmpty() || Meets(square, bounds) || Meets(square, object.GetFrameRect());
}

} // namespace

void CVornDoc::DrawEraserFrame(LPoint point, std::int16_t halfSize, CDC* dc,
                               const CCoordMapperList* areas) {
    if (!dc || !areas)
        return;
    const LRect square = EraserSquare(point, halfSize);
    const int oldMode = dc->SetROP2(R2_NOTXORPEN);
    CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    for (CObject* object : *areas)
        if (const auto* mapper = dynamic_cast<const CCoordMapper*>(object))
            dc->Rectangle(DeviceSquare(*mapper, square));
    if (auto* pen = dynamic_cast<CPen*>(oldPen))
        dc->SelectObject(pen);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
    dc->SetROP2(oldMode);
}

void CVornDoc::EraseObjects(LPoint previous, std::int16_t halfSize, std::int16_t extra1,
                            std::int16_t extra2, CDC* dc, CViewServices* window,
                            const CCoordMapperList* areas, LPoint current) {
    DrawEraserFrame(previous, halfSize, dc, areas);
    const LRect square = EraserSquare(current, halfSize);
    // The objects the square may change, taken first: deleting touched words extracts and lays
    // out again, which can remove or reorder root objects. Each is visited once, and only
    // while it is still a root object.
    std::vector<CRectObList*> candidates;
    // An object that holds nothing is left alone: the eraser did not empty it.
    auto consider = [&](CRectObList* child) {
        if (child && MayBeErased(*child, square) && child->IsEmpty() != 1)
            candidates.push_back(child);
    };
    if (const ExtentIndex* index = ExtentIndex::For(m_rootList)) {
        // From the tail to where no object before reaches the square and none has empty
        // bounds; then back in list order.
        for (std::size_t slot = index->Size(); slot-- > 0;) {
            const ExtentIndex::Entry& entry = (*index)[slot];
            if (entry.spanUpTo < square.top && !entry.emptyBoundsUpTo)
                break;
            consider(entry.object);
        }
        std::reverse(candidates.begin(), candidates.end());
    } else {
        for (CObject* object : m_rootList)
            consider(CRectObList::AsList(object));
    }
    bool rootChanged = false;
    for (CRectObList* object : candidates) {
        if (rootChanged && !m_rootList.Find(object))
            continue;
        CObList hints;
        object->PruneEmpty(current, halfSize, &hints, extra1, extra2);
        while (!hints.IsEmpty())
            delete hints.RemoveHead();
        if (object->IsEmpty() == 1) {
            DisposeRootObject(object);
            continue;
        }
        if (!object->HasMarkedChild(1, 1))
            continue;
        for (CObject* child : *object) {
            CRectObList* touched = CRectObList::AsList(child);
            if (!touched || !touched->TestFlags(CRectObList::FlagTouched))
                continue;
            touched->ClearFlags(CRectObList::FlagTouched);
            AddToSelection(touched, 1, 0);
        }
        DeleteSelection(1);
        rootChanged = true;
    }
    if (window && areas) {
        for (CObject* object : *areas)
            if (const auto* mapper = dynamic_cast<const CCoordMapper*>(object))
                window->InvalidateWithoutErasing(DeviceSquare(*mapper, square));
        window->UpdateNow();
    }
    DrawEraserFrame(current, halfSize, dc, areas);
}

void CVornDoc::EraseAndLayout(LPoint previous, std::int16_t halfSize, std::int16_t extra1,
                              std::int16_t extra2, CDC* dc, CViewServices* window,
                              const CCoordMapperList* areas, LPoint current) {
    EraseObjects(previous, halfSize, extra1, extra2, dc, window, areas, current);
    DrawEraserFrame(current, halfSize, dc, areas);
    for (CObject* object : m_rootList)
        if (CRectObList* child = CRectObList::AsList(object))
            child->CommitErase();
    CRectObList taken;
    ExtractSelection(taken, 1, 1, 1, 1, 1);
    if (taken.IsEmpty())
        return;
    if (!LayoutObject(taken, layout_flags::AfterErase)) {
        // Nothing of the document is lost: what found no place goes back at the end.
        while (!taken.IsEmpty())
            JournalAddTail(JournalRemoveHead(taken), m_rootList);
    }
    ViewHintArg arg(HintValue{1});
    UpdateAllViews(nullptr, HintFlushRemembered, &arg);
}
