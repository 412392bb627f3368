// The document's tools: the tool commands and their update rules, the pen width and colour,
// picture and sound placement, the default tool, and a rectangle turned into a picture.
#include "document/AppServices.h"
#include "document/PageGrid.h"
#include "document/PenPrompt.h"
#include "document/ProfileSettings.h"
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/FontTable.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"

#include <algorithm>
#include <limits>

namespace {

bool IsPlacementTool(std::int16_t tool) {
    return tool == ToolPicturePlacement || tool == ToolSoundPlacement;
}

// The selected objects, in order.
template <typename Action>
void ForEachSelected(CRectObList& selection, Action action) {
    // GetNext moves the position on before the action runs, and entries that are not a CRectObList
    // are skipped.
    for (POSITION position = selection.GetHeadPosition(); position;)
        if (CRectObList* object = CRectObList::AsList(selection.GetNext(position)))
            action(*object);
}

} // namespace

BOOL CVornDoc::CanEdit() {
    // Editing needs both conditions: no word is under correction and the network side reports the
    // pen. Most update rules below take their answer from here.
    return !m_wordUnderCorrection && NetHasPen() ? TRUE : FALSE;
}

// The last drawing tool is kept apart from the previous tool, so leaving the eraser or another
// non-drawing tool does not overwrite it.
void CVornDoc::SetPreviousTool(std::int16_t tool) {
    m_previousTool = tool;
    if (IsDrawingTool(tool))
        m_lastDrawingTool = tool;
}

// Choosing the tool that is already active switches back to the last drawing tool. With the eraser
// active and the brush as last drawing tool, a second Eraser command selects the brush.
void CVornDoc::SelectTool(std::int16_t tool, UINT commandId) {
    MakeCurrent();
    BeginChange();
    // Read before the tool changes, so that the views are told only when the switch really turns
    // the ruled lines on or off.
    const BOOL ruledLines = ShowsRuledLines();
    // The peers apply the same change to the same state.
    SendCommandPacket(commandId);
    // This has to come before SetPreviousTool, which may replace m_lastDrawingTool with the tool
    // being left.
    if (tool == m_tool)
        tool = m_lastDrawingTool;
    SetPreviousTool(m_tool);
    m_tool = tool;
    if (ShowsRuledLines() != ruledLines)
        UpdateAllViews(nullptr, HintRuledLines);
    CAppServices& app = AppServices();
    m_cursor = app.GetCursor(ToolCursor(m_tool));
    app.ShowToolInPenBar(m_tool == ToolEraser ? EraserWidth : m_penWidth, m_penColor);
    EndChange();
}

// The eraser and the pen have separate widths. With the eraser active only EraserWidth changes;
// otherwise the new width goes to the pen, to the ink stroke and to the selected objects, which
// are then deselected. Zero and negative widths are dropped.
void CVornDoc::SetPenWidth(std::int16_t width) {
    if (width <= 0)
        return;
    if (width > MaxPenWidth) {
        // Every local source stays within the dialog's range; a wider pen or eraser would
        // not survive a save and could wipe pages.
        TRACE("CVornDoc::SetPenWidth: a width of %d is ignored\n", width);
        return;
    }
    if (m_tool == ToolEraser) {
        EraserWidth = width;
        return;
    }
    if (width == m_penWidth)
        return;
    m_penWidth = width;
    m_inkStroke.SetPenWidth(width);
    // The selection is updated before and after the change, so that both the old and the new look
    // of the objects are covered.
    UpdateSelection(HintObject);
    ForEachSelected(m_selection, [width](CRectObList& object) { object.SetStrokeWidth(width); });
    UpdateSelection(HintObject);
    ClearSelection(1);
}

// Unlike a width, a colour equal to the current one is still applied to the selection; only the
// pen, the ink stroke and the pen bar are skipped.
void CVornDoc::SetPenColor(COLORREF colour) {
    if (colour != m_penColor) {
        m_penColor = colour;
        m_inkStroke.SetColor(colour);
        AppServices().ShowToolInPenBar(m_penWidth, colour);
    }
    // Without selected objects the colour goes to the text manager; the steps after it then have
    // nothing to recolour.
    if (IsSelectionEmpty())
        m_textManager.SetCurrentColor(1, &colour);
    UpdateSelection(HintObject);
    ForEachSelected(m_selection, [colour](CRectObList& object) { object.SetStrokeColor(colour); });
    UpdateSelection(HintObject);
    ClearSelection(1);
}

// One call changes one setting. A width of -1 means that only the colour is applied; with another
// width only the width is applied, and the colour just goes to the pen bar. Thus (colour, -1) ends
// in SetPenColor and (m_penColor, width) in SetPenWidth.
void CVornDoc::ApplyPenSetting(COLORREF colour, std::int16_t width) {
    MakeCurrent();
    const bool colourOnly = width == -1;
    // A width outside the range is kept from the pen bar here; SetPenWidth makes its own check
    // before it stores anything.
    if (colourOnly || (width >= MinPenWidth && width <= MaxPenWidth))
        AppServices().ShowToolInPenBar(width, colour);
    if (colourOnly)
        SetPenColor(colour);
    else
        SetPenWidth(width);
}

// The test is needed because OnPen with the pen already active would switch to the last drawing
// tool.
void CVornDoc::SelectPenTool() {
    if (m_tool != ToolPen)
        OnPen();
}

// With start set, placement of the picked image begins; without it, a running placement ends.
// ApplyMediaTool works as a switch, so starting during a placement calls it twice: once to leave,
// once to enter again. Each call is followed by its packet, which lets the peers make the same
// steps.
void CVornDoc::SelectMediaTool(BOOL start) {
    BeginChange();
    BYTE flags = 0;
    WORD width = 0;
    WORD height = 0;
    CImage* picked = nullptr;
    if (start) {
        picked = AppServices().GetPickedImage(nullptr);
        CDIB* picture = picked ? picked->GetPicture() : nullptr;
        // Without a picked picture nothing has changed yet and nothing was sent, so only the
        // change bracket is closed.
        if (!picture) {
            EndChange();
            return;
        }
        flags = picked->GetImageFlags();
        width = picture->GetWidth();
        height = picture->GetHeight();
    }
    // Placement in progress is left first, so that the save area keeps the tool from before.
    if (m_tool == ToolPicturePlacement || (m_tool == ToolSoundPlacement && start)) {
        const auto tool = static_cast<WORD>(m_tool);
        ApplyMediaTool(flags, width, height, tool);
        SendMediaToolPacket(flags, width, height, tool);
    }
    // Reached without a placement tool when there was no placement, or when the block above has
    // just ended a picture placement. A sound placement being stopped passes on and is ended by
    // the call below.
    if (!start && !IsPlacementTool(m_tool)) {
        EndChange();
        return;
    }
    WORD tool = static_cast<WORD>(m_tool);
    if (start) {
        const CSound* sound = picked->GetSound();
        // Only a sound with a file name makes this a sound placement; an image without one is
        // placed as a picture.
        tool = !sound || sound->GetFileName().empty() ? ToolPicturePlacement : ToolSoundPlacement;
    }
    ApplyMediaTool(flags, width, height, tool);
    SendMediaToolPacket(flags, width, height, tool);
    EndChange();
}

// In a placement tool this call leaves placement, whatever tool code it gets; in another tool it
// enters placement with the given code. Callers therefore have to know the current tool before
// they call.
void CVornDoc::ApplyMediaTool(BYTE flags, WORD width, WORD height, WORD tool) {
    MakeCurrent();
    CAppServices& app = AppServices();
    if (IsPlacementTool(m_tool)) {
        m_tool = m_placementSave.tool;
        m_cursor = app.GetCursor(m_placementSave.cursorId);
    } else {
        // Only the two placement tools start placement; a peer's other code would leave the
        // station in a tool that no worker expects.
        if (tool != ToolPicturePlacement && tool != ToolSoundPlacement) {
            TRACE("CVornDoc::ApplyMediaTool: tool code %u is no placement tool; ignored\n",
                  static_cast<unsigned>(tool));
            return;
        }
        m_imageTool.SetImageFlags(flags);
        m_imageTool.EnsurePicture();
        if (CDIB* picture = m_imageTool.GetPicture())
            picture->SetSize(width, height);
        // The save area is filled before m_tool and m_cursor change, because both ways out of
        // placement, here and in RestoreTool, read the earlier tool from it.
        m_placementSave.tool = m_tool;
        m_placementSave.cursorId = ToolCursor(m_tool);
        m_placementSave.commandId = ToolCommand(m_tool);
        m_placementSave.cursor = m_cursor;
        m_tool = static_cast<std::int16_t>(tool);
        m_cursor = app.GetCursor(ToolCursor(m_tool));
    }
    app.UpdateToolBar();
}

// Relies on a save area filled by ApplyMediaTool. It puts back the saved cursor itself instead of
// fetching it again by its id, and sends no packet.
void CVornDoc::RestoreTool() {
    m_tool = m_placementSave.tool;
    m_cursor = m_placementSave.cursor;
    AppServices().UpdateToolBar();
}

// The built-in font is the answer when there is no font table, the index is negative or the font
// is no longer in use. The result is a copy, so it does not depend on the table afterwards.
LOGFONT CVornDoc::GetDefaultLogFont() const {
    if (m_fontTable && m_defaultFont >= 0 && m_fontTable->IsFontInUse(m_defaultFont))
        return *m_fontTable->GetLogFont(m_defaultFont);
    return BuiltInDefaultFont();
}

std::int32_t CVornDoc::FloorToPage(std::int32_t y) const {
    // The page start is held in 64 bits because it can lie below the 32-bit range. If pages start
    // at multiples of 1000, y = -2147483648 gives -2147484000, which is raised to -2147483648.
    const std::int64_t start = PageStartOf(y, m_pageSetup.height);
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(start, std::numeric_limits<std::int32_t>::min()));
}

// --- Commands ------------------------------------------------------------------------------------

void CVornDoc::OnPen() {
    // GroupSelectedInk ends by making the pen the tool, so with a selection the pen is active
    // afterwards even if SelectTool fell back to another drawing tool.
    SelectTool(ToolPen, ID_TOOL_PEN);
    if (!IsSelectionEmpty())
        GroupSelectedInk();
}

void CVornDoc::OnBrush() {
    SelectTool(ToolBrush, ID_TOOL_BRUSH);
}

void CVornDoc::OnRectangle() {
    SelectTool(ToolRectangle, ID_TOOL_RECTANGLE);
}

void CVornDoc::OnLine() {
    SelectTool(ToolLine, ID_TOOL_LINE);
}

void CVornDoc::OnEllipse() {
    SelectTool(ToolEllipse, ID_TOOL_ELLIPSE);
}

void CVornDoc::OnSelect() {
    SelectTool(ToolSelect, ID_TOOL_SELECT);
}

void CVornDoc::OnEraser() {
    // With a selection the Delete command runs instead; it comes with the editing commands.
    if (IsSelectionEmpty())
        SelectTool(ToolEraser, ID_TOOL_ERASER);
}

void CVornDoc::OnPenWidth() {
    BeginChange();
    std::int16_t width = m_penWidth;
    // A cancelled prompt or an unchanged width sends nothing and leaves the selection alone.
    if (PenPrompt().PromptPenWidth(width) && width != m_penWidth) {
        SendPenPacket(m_penColor, width);
        ApplyPenSetting(m_penColor, width);
    }
    EndChange();
}

void CVornDoc::OnPenColor() {
    BeginChange();
    COLORREF colour = m_penColor;
    if (PenPrompt().PromptPenColor(colour) && colour != m_penColor) {
        // The width of -1 tells ApplyPenSetting to change the colour only.
        SendPenPacket(colour, -1);
        ApplyPenSetting(colour, -1);
    }
    EndChange();
}

void CVornDoc::OnUseToolAsDefault() {
    BeginChange();
    CAppServices& app = AppServices();
    // With the eraser only its width is stored; the default tool, pen width and colour stay as
    // they were saved before.
    if (m_tool == ToolEraser) {
        app.SaveSettings(0, SettingsEraserWidth, &EraserWidth);
    } else {
        const std::int16_t tool = m_tool;
        app.SaveSettings(0, SettingsTool, &tool);
        app.SaveSettings(0, SettingsToolWidth, &m_penWidth);
        app.SaveSettings(0, SettingsToolColor, &m_penColor);
    }
    EndChange();
}

// Replaces the one selected rectangular shape by a new image with the same geometry at the same
// place in its parent list. Any other selection is ignored before a packet is sent.
void CVornDoc::OnRectToPicture() {
    auto* selected =
        m_selection.GetCount() == 1 ? dynamic_cast<CShape*>(m_selection.GetHead()) : nullptr;
    if (!selected || !selected->IsRectangular())
        return;
    MakeCurrent();
    BeginChange();
    // The peers turn the same rectangle into a picture.
    SendCommandPacket(ID_RECT_TO_PICTURE);
    const CImage prototype;
    CObject* made = CreateObjectLike(&prototype);
    auto* picture = dynamic_cast<CImage*>(made);
    if (!picture) {
        delete made;
        EndChange();
        return;
    }
    picture->CopyGeometry(*selected);
    // The shape may sit inside a group, so its own parent list is searched for, not assumed to be
    // the root. If it is not found, the new picture is discarded.
    CRectObList* parent = m_rootList.FindParent(selected);
    POSITION position = parent ? parent->Find(selected) : nullptr;
    if (!position) {
        DeleteWithUndo(picture);
        EndChange();
        return;
    }
    // Inserting before removing keeps the position usable as an anchor and the order intact: A,
    // shape, B becomes A, shape, picture, B and then A, picture, B.
    JournalInsertAfter(position, picture, *parent);
    JournalRemoveAt(position, *parent);
    // The selection lets go of the shape before the shape is deleted.
    ClearSelection(1);
    DeleteWithUndo(selected);
    ViewHintArg arg(static_cast<CRectObList*>(picture));
    UpdateAllViews(nullptr, HintObject, &arg);
    EndChange();
}

// --- Update rules
// ----------------------------------------------------------------------------------

void CVornDoc::OnUpdatePen(CCmdUI* ui) {
    // This rule does not disable the command; when editing is not possible, only the check mark
    // goes.
    ui->SetCheck(m_tool == ToolPen && CanEdit() ? 1 : 0);
}

void CVornDoc::OnUpdateBrush(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_tool == ToolBrush ? 1 : 0);
}

void CVornDoc::OnUpdateRectangle(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_tool == ToolRectangle ? 1 : 0);
}

void CVornDoc::OnUpdateLine(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_tool == ToolLine ? 1 : 0);
}

void CVornDoc::OnUpdateEllipse(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_tool == ToolEllipse ? 1 : 0);
}

void CVornDoc::OnUpdateSelect(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_tool == ToolSelect || m_tool == ToolSelecting ? 1 : 0);
}

void CVornDoc::OnUpdateEraser(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_tool == ToolEraser ? 1 : 0);
}

void CVornDoc::OnUpdateCanEdit(CCmdUI* ui) {
    ui->Enable(CanEdit());
}

void CVornDoc::OnUpdateUseToolAsDefault(CCmdUI* ui) {
    // CanEdit is not asked, since the command only writes settings and sends nothing to the peers.
    ui->Enable(m_tool == ToolPen || m_tool == ToolBrush || m_tool == ToolEraser);
}

void CVornDoc::OnUpdateLoadBackground(CCmdUI* ui) {
    // This asks for the pen directly, so a word under correction does not disable the command.
    ui->Enable(NetHasPen() && !GetCurrentMedia());
}

void CVornDoc::OnUpdateRectToPicture(CCmdUI* ui) {
    CRectObList* selected =
        m_selection.GetCount() == 1 ? CRectObList::AsList(m_selection.GetHead()) : nullptr;
    ui->Enable(CanEdit() && selected && selected->IsRectangular());
}
