#include "platform/CmdTarget.h"

#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

constexpr MessageMapEntry kNoEntries[] = {{0, 0, 0, 0, nullptr}};

// The texts of ScopedMessageText, innermost last; lParam is the index + 1.
std::vector<const char*>& MessageTexts() {
    static std::vector<const char*> texts;
    return texts;
}

} // namespace

const MessageMapEntry* MessageMap::FindMessage(UINT message) const {
    for (const MessageMap* map = this; map; map = map->base ? map->base() : nullptr)
        for (const MessageMapEntry* entry = map->entries; entry->handler; ++entry)
            if (entry->message == message && message != WM_COMMAND)
                return entry;
    return nullptr;
}

const MessageMapEntry* MessageMap::FindCommand(UINT id, UINT code) const {
    for (const MessageMap* map = this; map; map = map->base ? map->base() : nullptr)
        for (const MessageMapEntry* entry = map->entries; entry->handler; ++entry)
            if (entry->message == WM_COMMAND && entry->code == code && entry->firstId <= id &&
                id <= entry->lastId)
                return entry;
    return nullptr;
}

const MessageMap* CCmdTarget::GetThisMessageMap() {
    static constexpr MessageMap map = {nullptr, kNoEntries};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) {
    return DispatchCommand(id, code, ui, probe);
}

BOOL CCmdTarget::DispatchCommand(UINT id, UINT code, CCmdUI* ui, bool probe) {
    const MessageMapEntry* entry = GetMessageMap()->FindCommand(id, code);
    if (!entry)
        return FALSE;
    if (!probe)
        entry->handler(*this, {WM_COMMAND, MAKELONG(static_cast<WORD>(id), static_cast<WORD>(code)),
                               0, id, ui});
    return TRUE;
}

void CCmdUI::DoUpdate(CCmdTarget& target) {
    if (target.OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, false))
        return;
    if (!target.OnCmdMsg(m_nID, CN_COMMAND, nullptr, true))
        Enable(FALSE);
}

ScopedMessageText::ScopedMessageText(const char* text) : m_param(0) {
    if (!text)
        return;
    MessageTexts().push_back(text);
    m_param = static_cast<LPARAM>(MessageTexts().size());
}

ScopedMessageText::~ScopedMessageText() {
    if (m_param != 0)
        MessageTexts().pop_back();
}

const char* MessageText(LPARAM lParam) {
    const auto& texts = MessageTexts();
    if (lParam <= 0 || static_cast<std::size_t>(lParam) > texts.size())
        return nullptr;
    return texts[static_cast<std::size_t>(lParam) - 1];
}
