/*
 * Plays the program's services and keeps a record of what was asked of them: many calls are logged
 * as text, while prompts and settings are answered from fields filled in beforehand. An unset
 * field answers FALSE, as a cancelled prompt or a missing setting would. Saves are logged, some
 * are also kept in fields, and they are passed on to `settings` when that is set. LoadSettings
 * does not look there, so a saved value is not read back.
 */
#include "document/RecordingAppServices.h"

#include "document/RecordingFindReplaceWindows.h"
#include "platform/RecordingDC.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// out is untyped, so it must point to exactly the type the optional holds. With no value it is
// left unchanged.
template <class Value>
BOOL Answer(const std::optional<Value>& value, void* out) {
    if (!value)
        return FALSE;
    *static_cast<Value*>(out) = *value;
    return TRUE;
}

} // namespace

void CRecordingAppServices::Log(std::string call) {
    // Switching logging off drops only the text; the calls still have their other effects.
    if (logging)
        m_log->push_back(std::move(call));
}

std::unique_ptr<CDC> CRecordingAppServices::CreateFileOpenDialogDC() {
    // Null unless a running dialog is being simulated; otherwise each call makes a new DC, which
    // the caller owns.
    if (!fileOpenDialogRunning)
        return nullptr;
    return std::make_unique<CRecordingDC>();
}

BOOL CRecordingAppServices::PromptBackgroundName(CString& path) {
    Log("PromptBackgroundName");
    return Answer(backgroundName, &path);
}

void CRecordingAppServices::AddDocument(CVornDoc* document) {
    Log("AddDocument");
    // A document added twice is listed once, though both calls are logged.
    if (std::find(documents.begin(), documents.end(), document) == documents.end())
        documents.push_back(document);
}

void CRecordingAppServices::RemoveDocument(CVornDoc* document) {
    Log("RemoveDocument");
    std::erase(documents, document);
}

BOOL CRecordingAppServices::LoadSettings(WORD type, WORD kind, void* out) {
    if (type != 0 || !out)
        return FALSE;
    switch (kind) {
    case SettingsTool:
        return Answer(tool, out);
    case SettingsToolWidth:
        return Answer(toolWidth, out);
    case SettingsEraserWidth:
        return Answer(eraserWidth, out);
    case SettingsToolColor:
        return Answer(toolColor, out);
    case SettingsViews:
        return Answer(viewFlags, out);
    case SettingsPaperPicture:
        return Answer(paperPicture, out);
    case SettingKind::remoteView:
        return Answer(remoteView, out);
    // page holds unjudged numbers, so they go through AcceptPageSettings as the profile's own do,
    // and a refused group leaves setup unchanged.
    case SettingsPage: {
        if (!page)
            return FALSE;
        PageSetup& setup = *static_cast<PageSetup*>(out);
        const std::optional<PageSetup> accepted = AcceptPageSettings(*page, setup);
        if (!accepted)
            return FALSE;
        setup = *accepted;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CRecordingAppServices::UpdateToolBar() {
    Log("UpdateToolBar");
}

void CRecordingAppServices::ShowToolInPenBar(int width, COLORREF color) {
    // The colour is logged as one decimal number: width 5 with RGB(255, 0, 0) gives
    // "ShowToolInPenBar 5 255".
    Log("ShowToolInPenBar " + std::to_string(width) + " " + std::to_string(color));
}

void CRecordingAppServices::SetPenButtonState(int state) {
    Log("SetPenButtonState " + std::to_string(state));
}

void CRecordingAppServices::SaveSettings(WORD type, WORD kind, const void* value) {
    if (type != 0 || !value)
        return;
    switch (kind) {
    case SettingsViews:
    case SettingsTool:
    case SettingsToolWidth:
    case SettingsEraserWidth: {
        // For these kinds value must point to a 16-bit number, since that is what the cast reads.
        const std::int16_t number = *static_cast<const std::int16_t*>(value);
        Log("SaveSettings " + std::to_string(kind) + " " + std::to_string(number));
        if (settings)
            settings->SaveSettings(type, kind, number);
        return;
    }
    case SettingsToolColor: {
        const COLORREF color = *static_cast<const COLORREF*>(value);
        Log("SaveSettings " + std::to_string(kind) + " " + std::to_string(color));
        if (settings)
            settings->SaveSettings(type, kind, color);
        return;
    }
    case SettingsDefaultFont:
        // Copied whatever the logging state, because the log line names only the kind and not the
        // font.
        savedDefaultFont = *static_cast<const LOGFONT*>(value);
        Log("SaveSettings " + std::to_string(kind));
        if (settings)
            settings->SaveSettings(type, kind, savedDefaultFont);
        return;
    case SettingsPage:
        savedPage = *static_cast<const PageSetup*>(value);
        Log("SaveSettings " + std::to_string(kind));
        if (settings)
            settings->SaveSettings(type, kind, savedPage);
        return;
    case SettingsPaperPicture:
        savedPaperPicture = *static_cast<const CString*>(value);
        Log("SaveSettings " + std::to_string(kind));
        if (settings)
            settings->SaveSettings(type, kind, savedPaperPicture);
        return;
    default:
        return;
    }
}

CFindReplaceDialogWindow* CRecordingAppServices::NewFindReplaceDialog() {
    return new CRecordingFindDialog(*this);
}

CFindReplaceBarWindow* CRecordingAppServices::NewFindReplaceBar(CFindReplaceDialogWindow&,
                                                                std::int16_t) {
    // The dialog and the number passed in play no part in making the bar.
    return new CRecordingFindBar(*this);
}
