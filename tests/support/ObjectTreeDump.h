// A structural dump of an object tree as text, one line per object, indented by depth: what
// two trees must share to be the same content (class, bounds, frame, and for strokes their
// stored fields and points). Flags and journal state are left out.
#pragma once

#include "model/RectObList.h"
#include "model/Stroke.h"
#include "tests/support/HexText.h"

#include <span>
#include <sstream>
#include <string>

namespace object_tree_dump {

inline std::string RectText(const LRect& r) {
    std::ostringstream text;
    text << '(' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ')';
    return text.str();
}

inline void DumpObject(const CObject& object, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ')
        << object.GetRuntimeClass()->m_lpszClassName;
    if (const auto* stroke = dynamic_cast<const CStroke*>(&object)) {
        const CString& codec = stroke->GetCodecBytes();
        out << " origin (" << stroke->GetOrigin().x << ',' << stroke->GetOrigin().y << ") width "
            << stroke->GetPenWidth() << " colour " << stroke->GetColor() << " bounds "
            << RectText(stroke->GetBounds()) << " codec "
            << HexText(std::span(reinterpret_cast<const std::uint8_t*>(codec.c_str()),
                                 static_cast<std::size_t>(codec.GetLength())))
            << " points";
        for (const POINT& point : stroke->GetOffsets())
            out << ' ' << point.x << ',' << point.y;
        out << '\n';
        return;
    }
    const CRectObList* list = CRectObList::AsList(&object);
    if (!list) {
        out << '\n';
        return;
    }
    out << " bounds " << RectText(list->GetBoundsRect()) << " frame "
        << RectText(list->GetFrameRect()) << '\n';
    for (const CObject* child : *list)
        DumpObject(*child, depth + 1, out);
}

} // namespace object_tree_dump

inline std::string DumpObjectTree(const CObject& root) {
    std::ostringstream out;
    object_tree_dump::DumpObject(root, 0, out);
    return out.str();
}
