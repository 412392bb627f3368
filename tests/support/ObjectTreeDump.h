// A structural dump of an object tree as text, one line per object, indented by depth: what
// two trees must share to be the same content (class, bounds, frame, the stored fields of
// every kind: a word's font by its LOGFONT, not its number; a picture's and a sound's data by
// a digest). Flags and journal state are left out.
#pragma once

#include "imagelib/Image.h"
#include "model/Abzatz.h"
#include "model/Diagram.h"
#include "model/FontTable.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/RectObList.h"
#include "model/Shape.h"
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

// FNV-1a, enough to tell two held images apart.
inline std::string Digest(std::span<const BYTE> bytes) {
    // An empty span leaves the hash at this starting value, so its digest is cbf29ce484222325. A
    // held but empty sound therefore still prints something.
    std::uint64_t hash = 14695981039346656037ULL;
    for (BYTE byte : bytes)
        hash = (hash ^ byte) * 1099511628211ULL;
    std::ostringstream text;
    // The hex text has no leading zeros, so digests can differ in length. They are meant to be
    // compared whole, not by column.
    text << std::hex << hash;
    return text.str();
}

// Writes the font's own properties because two trees may hold the same font under different
// numbers. Without a table, or for a negative or unused number, the text is "font none", so words
// with no usable font dump alike whatever number they hold.
inline void DumpLogFont(std::int16_t number, std::ostringstream& out) {
    if (!FontTable || number < 0 || !FontTable->IsFontInUse(number)) {
        out << " font none";
        return;
    }
    const LOGFONT& font = *FontTable->GetLogFont(number);
    // The int casts matter: the byte-sized fields would otherwise go into the stream as raw
    // characters instead of numbers.
    out << " font '" << font.FaceName() << "' " << font.lfHeight << ' ' << font.lfWidth << ' '
        << font.lfWeight << ' ' << int{font.lfItalic} << int{font.lfUnderline}
        << int{font.lfStrikeOut} << ' ' << int{font.lfCharSet};
}

// The fields of the kinds above the plain list.
inline void DumpFields(const CRectObList& list, std::ostringstream& out) {
    auto& object = const_cast<CRectObList&>(list); // the getters of the family are not const
    // The branches exclude one another and the first match wins. A list of none of these kinds
    // adds nothing here and shows just its class, bounds and frame.
    if (const auto* word = dynamic_cast<const CLogos*>(&list)) {
        out << " text '" << word->Text().c_str() << "' colour " << word->GetTextColor() << " line "
            << word->GetStoredLine() << " baseline " << word->GetBaseLineOffset()
            << " ink baseline " << word->GetInkBaseLine() << " x-height " << word->GetXHeight()
            << " leading " << object.GetLeadingSpace();
        DumpLogFont(object.GetFontIndex(), out);
    } else if (const auto* block = dynamic_cast<const CAbzatz*>(&list)) {
        out << " gap " << block->GetInkWordGap() << " indents " << block->GetLeftIndent() << ' '
            << block->GetRightIndent() << ' ' << block->GetStoredFirstIndent() << " pitch "
            << block->GetLinePitch() << " align " << block->GetAlignment() << " leading "
            << object.GetLeadingSpace() << " after " << block->GetSpacingAfter();
    } else if (dynamic_cast<const CDiagram*>(&list)) {
        out << " leading " << object.GetLeadingSpace();
    } else if (const auto* shape = dynamic_cast<const CShape*>(&list)) {
        out << " pen " << shape->GetPenWidth() << " colour " << shape->GetColor();
        // A line or an image is also a shape, so its own fields follow the pen and colour already
        // written instead of replacing them.
        if (const auto* line = dynamic_cast<const CLine*>(shape))
            out << " ends (" << line->GetStart().x << ',' << line->GetStart().y << ")-("
                << line->GetEnd().x << ',' << line->GetEnd().y << ')';
        if (const auto* image = dynamic_cast<const CImage*>(shape)) {
            out << " flags " << int{image->GetImageFlags()};
            // A missing picture or sound writes nothing, so an image with one and an image without
            // one give different lines.
            if (CDIB* picture = image->GetPicture())
                out << " picture " << picture->GetWidth() << 'x' << picture->GetHeight() << ' '
                    << Digest(picture->HeldBytes());
            if (const CSound* sound = image->GetSound())
                out << " sound " << sound->GetLength() << ' ' << Digest(sound->DataBytes());
        }
    }
}

// Writes the object's line first and then its children by recursion, two blanks deeper for each
// level: depth 3 starts with six blanks. Class names come from the run-time class, so two kinds
// with equal fields still differ.
inline void DumpObject(const CObject& object, int depth, std::ostringstream& out) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ')
        << object.GetRuntimeClass()->m_lpszClassName;
    // Strokes are handled before the list test and return early: their line carries the origin,
    // pen, codec bytes and points, and no children follow.
    if (const auto* stroke = dynamic_cast<const CStroke*>(&object)) {
        // The codec data is binary and may hold zero bytes, so its length is taken from GetLength
        // and not from the first zero.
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
    // An object that is neither a stroke nor a list of this family gets a line with its class name
    // alone.
    const CRectObList* list = CRectObList::AsList(&object);
    if (!list) {
        out << '\n';
        return;
    }
    out << " bounds " << RectText(list->GetBoundsRect()) << " frame "
        << RectText(list->GetFrameRect());
    DumpFields(*list, out);
    out << '\n';
    // Children are dumped in list order, so two trees with the same objects in another order do
    // not compare equal.
    for (const CObject* child : *list)
        DumpObject(*child, depth + 1, out);
}

} // namespace object_tree_dump

// Starts the recursion at depth 0, so the root's line is not indented. Each object's line ends in
// a line break, the last one included.
inline std::string DumpObjectTree(const CObject& root) {
    std::ostringstream out;
    object_tree_dump::DumpObject(root, 0, out);
    return out.str();
}
