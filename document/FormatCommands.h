// The ids of the Format, View and Options commands of a document and their entries in the
// document's message map.
#pragma once

#include "platform/WinTypes.h"

// Gives the document's commands their numbers and, in one macro, the message map entries that tie
// those numbers to member functions. The class whose map uses the macro must declare each handler
// it names, or the map does not compile. ON_COMMAND runs a command and ON_UPDATE_COMMAND_UI sets
// the state of its menu item or control, so a new command normally needs a constant here and both
// entries in the macro. A number arrives in the low 16 bits of WM_COMMAND, so it must stay below
// 65536 and differ from the document's other command ids.
inline constexpr UINT ID_PAGE_SETUP = 32768;
// Has OnParagraph as its handler, yet its update entry is the general OnUpdateDisabled. To let the
// state follow the document, that entry in the macro has to change; changing the handler alone
// does not affect the menu item.
inline constexpr UINT ID_PARAGRAPH = 32783;
// Zooming in and zooming out have separate update handlers, so at the end of a zoom range one can
// be greyed while the other stays available.
inline constexpr UINT ID_ZOOM_IN = 32784;
inline constexpr UINT ID_ZOOM_OUT = 32785;
inline constexpr UINT ID_WORD_GROUPING = 32844;
// The ids of the view commands have gaps: 32848 is followed by 32850. A range entry in the message
// map over them would also take 32849, so they are listed one by one.
inline constexpr UINT ID_SHOW_REMOTE_VIEW = 32845;
inline constexpr UINT ID_TILE_VERTICALLY = 32846;
inline constexpr UINT ID_TILE_HORIZONTALLY = 32847;
inline constexpr UINT ID_TOGGLE_VIEWS = 32848;
inline constexpr UINT ID_SHOW_GUIDES = 32850;
// Enlarge, reduce and ID_FONT share OnUpdateCanEdit with ID_EDIT_RULE; a change to that rule shows
// in all four.
inline constexpr UINT ID_ENLARGE_FONT = 32864;
inline constexpr UINT ID_REDUCE_FONT = 32865;
inline constexpr UINT ID_ADJUST_WINDOW = 32867;
// Bold, italic, strikeout and underline each have their own update handler, so their states are
// set independently, such as bold on with italic off.
inline constexpr UINT ID_BOLD = 32869;
inline constexpr UINT ID_ITALIC = 32870;
inline constexpr UINT ID_STRIKEOUT = 32871;
inline constexpr UINT ID_UNDERLINE = 32872;
inline constexpr UINT ID_FONT = 32873;
inline constexpr UINT ID_REMOTE_WRITING = 32875;
// ON_COMMAND passes no id to its handler, so one shared function could not tell left from right;
// each alignment therefore has its own pair of handlers.
inline constexpr UINT ID_ALIGN_LEFT = 32876;
inline constexpr UINT ID_ALIGN_RIGHT = 32877;
inline constexpr UINT ID_ALIGN_CENTER = 32878;
inline constexpr UINT ID_FORMAT_PAINTER = 32879;
// The one command here without an update entry. In MFC an item that has a handler and no update
// rule stays enabled, so OnZoomToRect must expect to be called in whatever state the document is
// in.
inline constexpr UINT ID_ZOOM_TO_RECT = 32880;
// The style bar's boxes.
inline constexpr UINT ID_FACE_NAME_BOX = 150;
// Like ID_FACE_NAME_BOX it has an update entry and no ON_COMMAND entry: through this macro the
// document can set what the box shows, but does not hear of a choice made in it. Both numbers lie
// below 32768, where the menu commands start, so the two groups cannot collide.
inline constexpr UINT ID_FONT_SIZE_BOX = 151;
// Ids with an update rule and no menu item.
inline constexpr UINT ID_EDIT_RULE = 149;
// Tied to OnNoAction and OnUpdateNoRule. In MFC an item whose id has no command handler is greyed
// unless its update handler sets a state, so the OnNoAction entries make this id and ID_EDIT_RULE
// count as handled.
inline constexpr UINT ID_NO_RULE = 122;

// The cursor of the zoom rectangle tool.
inline constexpr WORD CursorZoom = 160;

// The entries, for the document's message map.
#define VORNDOC_FORMAT_AND_VIEW_COMMANDS                                                           \
    ON_COMMAND(ID_BOLD, OnBold)                                                                    \
    ON_UPDATE_COMMAND_UI(ID_BOLD, OnUpdateBold)                                                    \
    ON_COMMAND(ID_ITALIC, OnItalic)                                                                \
    ON_UPDATE_COMMAND_UI(ID_ITALIC, OnUpdateItalic)                                                \
    ON_COMMAND(ID_STRIKEOUT, OnStrikeOut)                                                          \
    ON_UPDATE_COMMAND_UI(ID_STRIKEOUT, OnUpdateStrikeOut)                                          \
    ON_COMMAND(ID_UNDERLINE, OnUnderline)                                                          \
    ON_UPDATE_COMMAND_UI(ID_UNDERLINE, OnUpdateUnderline)                                          \
    ON_COMMAND(ID_ENLARGE_FONT, OnEnlargeFont)                                                     \
    ON_UPDATE_COMMAND_UI(ID_ENLARGE_FONT, OnUpdateCanEdit)                                         \
    ON_COMMAND(ID_REDUCE_FONT, OnReduceFont)                                                       \
    ON_UPDATE_COMMAND_UI(ID_REDUCE_FONT, OnUpdateCanEdit)                                          \
    ON_COMMAND(ID_FONT, OnFont)                                                                    \
    ON_UPDATE_COMMAND_UI(ID_FONT, OnUpdateCanEdit)                                                 \
    ON_UPDATE_COMMAND_UI(ID_FACE_NAME_BOX, OnUpdateFaceName)                                       \
    ON_UPDATE_COMMAND_UI(ID_FONT_SIZE_BOX, OnUpdateFontSize)                                       \
    ON_COMMAND(ID_ALIGN_LEFT, OnAlignLeft)                                                         \
    ON_UPDATE_COMMAND_UI(ID_ALIGN_LEFT, OnUpdateAlignLeft)                                         \
    ON_COMMAND(ID_ALIGN_RIGHT, OnAlignRight)                                                       \
    ON_UPDATE_COMMAND_UI(ID_ALIGN_RIGHT, OnUpdateAlignRight)                                       \
    ON_COMMAND(ID_ALIGN_CENTER, OnAlignCenter)                                                     \
    ON_UPDATE_COMMAND_UI(ID_ALIGN_CENTER, OnUpdateAlignCenter)                                     \
    ON_COMMAND(ID_FORMAT_PAINTER, OnFormatPainter)                                                 \
    ON_UPDATE_COMMAND_UI(ID_FORMAT_PAINTER, OnUpdateFormatPainter)                                 \
    ON_COMMAND(ID_PARAGRAPH, OnParagraph)                                                          \
    ON_UPDATE_COMMAND_UI(ID_PARAGRAPH, OnUpdateDisabled)                                           \
    ON_COMMAND(ID_PAGE_SETUP, OnPage)                                                              \
    ON_UPDATE_COMMAND_UI(ID_PAGE_SETUP, OnUpdatePage)                                              \
    ON_COMMAND(ID_SHOW_REMOTE_VIEW, OnShowRemoteView)                                              \
    ON_UPDATE_COMMAND_UI(ID_SHOW_REMOTE_VIEW, OnUpdateShowRemoteView)                              \
    ON_COMMAND(ID_TILE_VERTICALLY, OnTileVertically)                                               \
    ON_UPDATE_COMMAND_UI(ID_TILE_VERTICALLY, OnUpdateTileVertically)                               \
    ON_COMMAND(ID_TILE_HORIZONTALLY, OnTileHorizontally)                                           \
    ON_UPDATE_COMMAND_UI(ID_TILE_HORIZONTALLY, OnUpdateTileHorizontally)                           \
    ON_COMMAND(ID_TOGGLE_VIEWS, OnToggleViews)                                                     \
    ON_UPDATE_COMMAND_UI(ID_TOGGLE_VIEWS, OnUpdateToggleViews)                                     \
    ON_COMMAND(ID_SHOW_GUIDES, OnShowGuides)                                                       \
    ON_UPDATE_COMMAND_UI(ID_SHOW_GUIDES, OnUpdateShowGuides)                                       \
    ON_COMMAND(ID_REMOTE_WRITING, OnRemoteWriting)                                                 \
    ON_UPDATE_COMMAND_UI(ID_REMOTE_WRITING, OnUpdateRemoteWriting)                                 \
    ON_COMMAND(ID_WORD_GROUPING, OnWordGrouping)                                                   \
    ON_UPDATE_COMMAND_UI(ID_WORD_GROUPING, OnUpdateWordGrouping)                                   \
    ON_COMMAND(ID_ZOOM_IN, OnZoomIn)                                                               \
    ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, OnUpdateZoomIn)                                               \
    ON_COMMAND(ID_ZOOM_TO_RECT, OnZoomToRect)                                                      \
    ON_COMMAND(ID_ZOOM_OUT, OnZoomOut)                                                             \
    ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, OnUpdateZoomOut)                                             \
    ON_COMMAND(ID_ADJUST_WINDOW, OnAdjustWindowToBackground)                                       \
    ON_UPDATE_COMMAND_UI(ID_ADJUST_WINDOW, OnUpdateAdjustWindowToBackground)                       \
    ON_COMMAND(ID_EDIT_RULE, OnNoAction)                                                           \
    ON_UPDATE_COMMAND_UI(ID_EDIT_RULE, OnUpdateCanEdit)                                            \
    ON_COMMAND(ID_NO_RULE, OnNoAction)                                                             \
    ON_UPDATE_COMMAND_UI(ID_NO_RULE, OnUpdateNoRule)
