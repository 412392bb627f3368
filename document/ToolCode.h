// The tool codes of a document, the two fixed lookups from a tool code to its menu command and
// its cursor, and the tool state that all documents share.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

// A document's current tool (signed 16-bit).
enum ToolCode : std::int16_t {
    ToolPen = 0,   // ink that is grouped into words
    ToolBrush = 1, // ink that stays a drawing
    ToolSelect = 2,
    ToolSelecting = 3, // set by the views while a selection is drawn
    ToolPaste = 4,
    ToolMoving = 5,   // set by the views and by packet replay
    ToolResizing = 6, // set by the views
    ToolRectangle = 7,
    ToolLine = 8,
    ToolEllipse = 9,
    ToolEraser = 10,
    ToolPicturePlacement = 11,
    ToolRectangleSecond = 13, // counts as ToolRectangle wherever that is tested
    ToolFormatPainter = 14,
    ToolZoomRectangle = 15,
    ToolSoundPlacement = 16,
};

// 13 is the rectangle under its second code.
constexpr std::int16_t CanonicalTool(std::int16_t tool) {
    return tool == ToolRectangleSecond ? std::int16_t{ToolRectangle} : tool;
}

// Whether a value is one of the codes above (12 is none).
constexpr bool IsToolCode(std::int16_t tool) {
    return tool >= ToolPen && tool <= ToolSoundPlacement && tool != 12;
}

// The menu command of a tool: 0 32830, 1 32790, 7 and 13 32792, 8 32795, 9 32793, 10 32794,
// 14 32879; 0 for every other code (select, paste and placement have no entry).
UINT ToolCommand(std::int16_t tool);
// The cursor id of a tool: 1 146, 2 148, 4 154, 7 and 13 143, 8 145, 9 144, 10 147, 11 159,
// 14 165, 16 175; 142 for every other code.
WORD ToolCursor(std::int16_t tool);

// Cursor ids the document uses beyond ToolCursor.
inline constexpr WORD CursorPen = 142;
inline constexpr WORD CursorBrush = 146;
inline constexpr WORD CursorWaitPen = 149; // the system hourglass
inline constexpr WORD CursorPenElsewhere = 30982;

// The distance in device pixels within which a tap hits an object; the views map it to
// document units.
inline constexpr std::int16_t HitTolerancePixels = 6;
// The eraser width shared by all documents; 2 until a document's settings say otherwise.
extern std::int16_t EraserWidth;
