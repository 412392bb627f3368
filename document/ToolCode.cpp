/*
 * Turns a tool code into its menu command or cursor through two stateless switches, and holds the
 * eraser width that all documents share.
 */
#include "document/ToolCode.h"

std::int16_t EraserWidth = 2;

UINT ToolCommand(std::int16_t tool) {
    // Code 13 becomes 7 before the switch and so yields 32792; a case for ToolRectangleSecond
    // would never match.
    switch (CanonicalTool(tool)) {
    case ToolPen:
        return 32830;
    case ToolBrush:
        return 32790;
    case ToolRectangle:
        return 32792;
    case ToolLine:
        return 32795;
    case ToolEllipse:
        return 32793;
    case ToolEraser:
        return 32794;
    case ToolFormatPainter:
        return 32879;
    default:
        return 0;
    }
}

WORD ToolCursor(std::int16_t tool) {
    switch (CanonicalTool(tool)) {
    case ToolBrush:
        return 146;
    case ToolSelect:
        return 148;
    case ToolPaste:
        return 154;
    case ToolRectangle:
        return 143;
    case ToolLine:
        return 145;
    case ToolEllipse:
        return 144;
    case ToolEraser:
        return 147;
    case ToolPicturePlacement:
        return 159;
    case ToolFormatPainter:
        return 165;
    case ToolSoundPlacement:
        return 175;
    // The pen has no case and gets CursorPen's value here, as do codes 3, 5, 6, 15 and invalid
    // ones.
    default:
        return 142;
    }
}
