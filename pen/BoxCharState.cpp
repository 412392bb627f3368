/*
 * Keeps each text in its displayed form and gets the plain character back as the text's first one,
 * which works because only "&" is doubled. An edit session starts with ToggleEditMode, picks a
 * button through GetButtonChar, writes to it through SetEditedChar, and ends with a second
 * ToggleEditMode that yields the string to store.
 */
#include "pen/BoxCharState.h"

#include <algorithm>

namespace {

std::string ButtonText(char character) {
    return character == '&' ? std::string("&&") : std::string(1, character);
}

const std::string kNoText;

} // namespace

void CBoxCharState::LoadCharacters(std::string_view stored) {
    // Without a NUL, find answers npos, which min turns into the full length.
    const std::size_t end = std::min(stored.find('\0'), stored.size());
    const std::size_t count = std::min<std::size_t>(end, kBoxCharCount);
    for (std::size_t n = 0; n < m_texts.size(); ++n)
        m_texts[n] = n < count ? ButtonText(stored[n]) : std::string();
}

const std::string& CBoxCharState::GetText(UINT id) const {
    return IsBoxCharButton(id) ? m_texts[static_cast<std::size_t>(IndexOf(id))] : kNoText;
}

bool CBoxCharState::IsPushed(UINT id) const {
    return IsBoxCharButton(id) && m_pushed[static_cast<std::size_t>(IndexOf(id))];
}

std::int16_t CBoxCharState::ToggleEditMode(std::string& saved) {
    if (m_mode == kBoxModeUse) {
        m_mode = kBoxModeEdit;
        return m_mode;
    }
    m_pushed.fill(false);
    // Empty buttons leave no gap: texts "a", "" and "b" save as "ab", which loads onto the first
    // two buttons.
    saved.clear();
    for (const std::string& text : m_texts)
        if (!text.empty())
            saved += text.front();
    m_mode = kBoxModeUse;
    return m_mode;
}

bool CBoxCharState::IsCharButtonEnabled(UINT id) const {
    if (m_mode == kBoxModeEdit || !IsBoxCharButton(id))
        return true;
    return !GetText(id).empty();
}

int CBoxCharState::GetButtonChar(UINT id) {
    if (m_mode == kBoxModeEdit) {
        if (IsBoxCharButton(id)) {
            m_pushed.fill(false);
            m_pushed[static_cast<std::size_t>(IndexOf(id))] = true;
        }
        return -1;
    }
    if (id == kBoxEnter)
        return 13;
    if (id == kBoxBackspace)
        return 8;
    const std::string& text = GetText(id);
    // The unsigned cast keeps characters above 127 positive, so 0xFF types 255 and is not mistaken
    // for the -1 of edit mode.
    return text.empty() ? ' ' : static_cast<unsigned char>(text.front());
}

void CBoxCharState::SetEditedChar(char character) {
    if (m_mode != kBoxModeEdit || character == '\0')
        return;
    for (std::size_t n = 0; n < m_pushed.size(); ++n)
        if (m_pushed[n]) {
            m_texts[n] = ButtonText(character);
            return;
        }
}
