// Message boxes: a text, a caption, buttons and an icon, answered with the button pressed.
// The shell shows them as dialogs; until it installs its presenter, and in tests, others do.
#pragma once

#include "platform/WinTypes.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Buttons (low four bits) and icons.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_YESNOCANCEL = 0x03;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class CMessageBoxPresenter {
public:
    virtual ~CMessageBoxPresenter() = default;
    virtual int Show(std::string_view text, std::string_view caption, unsigned type) = 0;
};

// Installs a presenter and answers the one it replaces; null restores the default, which
// writes the box to the trace and answers its first button.
CMessageBoxPresenter* SetMessageBoxPresenter(CMessageBoxPresenter* presenter);

// The program's caption is used when caption is empty.
int ShowMessageBox(std::string_view text, unsigned type = MB_OK, std::string_view caption = {});

// The first button of a box type: what a box answers when nobody presses anything.
int DefaultButton(unsigned type);

// Records every box while it lives and answers as scripted: the queued answers in order,
// then each box's first button. A queued answer may carry a step that runs while its box is
// up, as messages arriving in the box's modal loop do.
class CRecordingMessageBox final : public CMessageBoxPresenter {
public:
    struct Box {
        std::string text;
        std::string caption;
        unsigned type;
    };

    CRecordingMessageBox();
    ~CRecordingMessageBox() override;
    CRecordingMessageBox(const CRecordingMessageBox&) = delete;
    CRecordingMessageBox& operator=(const CRecordingMessageBox&) = delete;

    int Show(std::string_view text, std::string_view caption, unsigned type) override;
    void QueueAnswer(int answer, std::function<void()> whileUp = {}) {
        m_answers.push_back({answer, std::move(whileUp)});
    }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    struct Answer {
        int answer;
        std::function<void()> whileUp;
    };
    CMessageBoxPresenter* m_previous;
    std::deque<Answer> m_answers;
    std::vector<Box> m_boxes;
};
