// The on-screen keyboard in the running program: opened and closed by its command, tapped
// with the mouse on its real window, its characters followed to the main frame's router and
// into the local view, and the focus watched after every tap.
#include "shell/KeyboardDlg.h"

#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "platform/KeyMessages.h"
#include "platform/SystemMetrics.h"
#include "shell/FrameDocument.h"
#include "shell/MDIChildWnd.h"
#include "shell/MainFrame.h"
#include "shell/QtView.h"
#include "tests/shell/VornAppFixture.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

namespace {

// What reaches the main frame's router, in the place of a modal dialog's field.
class RecordingTarget final : public CKeyboardCharTarget {
public:
    BOOL ForwardChar(UINT message, UINT character) override {
        received.emplace_back(message, character);
        return TRUE;
    }
    std::vector<std::pair<UINT, UINT>> received;
};

// A keyboard whose key table cannot be had.
class NoTableKeyboard final : public CKeyboardDlg {
protected:
    std::unique_ptr<KeyEntry[]> AllocateKeyTable() override { return nullptr; }
};

QColor SysColour(int index) {
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

class CKeyboardDlgTest : public VornAppFixture {
protected:
    void TearDown() override {
        if (app && app->GetMainFrame())
            Frame().m_modalKeyboardTarget = nullptr;
    }

    CKeyboardDlg& Keyboard() const { return Frame().GetKeyboard(); }
    // The characters go to the recorder, and no further.
    void Record() { Frame().m_modalKeyboardTarget = &target; }
    // Opens the keyboard through the View menu's entry.
    QWidget* OpenFromMenu() const {
        QAction* item = Frame().FindMenuAction(ID_KEYBOARD);
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        item->trigger();
        ProcessEvents();
        return Keyboard().GetWindow();
    }
    // The menu entry's check mark, as the menu shows it when it opens.
    bool MenuChecked() const {
        QAction* item = Frame().FindMenuAction(ID_KEYBOARD);
        for (QObject* owner : item->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                Frame().UpdateMenu(*menu);
        return item->isChecked();
    }
    // The window pixel in the middle of the first key with this label.
    static QPoint KeyPoint(const CKeyboardDlg& keyboard, const char* label) {
        for (const KeyEntry& key : keyboard.GetKeys().Keys())
            if (std::string(key.label) == label)
                return CKeyboardDlg::ToWindow(
                    POINT{static_cast<std::int16_t>((key.rect.left + key.rect.right) / 2),
                          static_cast<std::int16_t>((key.rect.top + key.rect.bottom) / 2)});
        ADD_FAILURE() << "no key " << label;
        return {};
    }
    // The window pixel of a key's top-left corner, where its 3-D edge shows.
    static QPoint KeyCorner(const CKeyboardDlg& keyboard, const char* label) {
        for (const KeyEntry& key : keyboard.GetKeys().Keys())
            if (std::string(key.label) == label)
                return CKeyboardDlg::ToWindow(POINT{key.rect.left, key.rect.top});
        ADD_FAILURE() << "no key " << label;
        return {};
    }
    static QImage Shot(QWidget* window) { return window->grab().toImage(); }
    QWidget* LocalViewWidget() const {
        CMDIChildWnd* child = Frame().MDIGetActive();
        return child && child->GetView() ? child->GetView()->GetWidget() : nullptr;
    }

    RecordingTarget target;
    // The keyboard holds neither the focus nor the activation; the main window keeps both. An
    // X11 server hands the activation over some time after it is asked.
    void ExpectFocusInTheMainFrame(QWidget* keyboard) const {
        RunUntil([this] {
            return QApplication::activeWindow() == Frame().GetMainWindow() &&
                   QApplication::focusWidget() == LocalViewWidget();
        });
        EXPECT_FALSE(keyboard->isActiveWindow());
        EXPECT_NE(QGuiApplication::focusWindow(), keyboard->windowHandle());
        EXPECT_EQ(QApplication::activeWindow(), Frame().GetMainWindow());
        EXPECT_EQ(QApplication::focusWidget(), LocalViewWidget());
    }
};

TEST_F(CKeyboardDlgTest, TheCommandOpensAndClosesTheKeyboardAndChecksItsEntry) {
    ASSERT_TRUE(Start(""));
    EXPECT_FALSE(MenuChecked());
    QWidget* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    const QPointer<QWidget> watch(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(MenuChecked());
    EXPECT_EQ(window->size(), QSize(455, 175));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    // Centred, its bottom the status bar's height above the bottom of the free area.
    const QRect free = Frame().GetMainWindow()->screen()->availableGeometry();
    const QWidget* statusBar = Frame().GetStatusBar().GetWidget();
    ASSERT_NE(statusBar, nullptr);
    const int status = statusBar->height();
    EXPECT_EQ(window->pos(), QPoint(free.left() + free.width() / 2 - 455 / 2,
                                    free.top() + free.height() - status - 175));
    EXPECT_EQ(Keyboard().GetKeys().Keys().size(), 59u);
    ExpectFocusInTheMainFrame(window);

    Frame().FindMenuAction(ID_KEYBOARD)->trigger();
    ProcessEvents();
    EXPECT_EQ(Keyboard().GetWindow(), nullptr);
    EXPECT_TRUE(watch.isNull());
    EXPECT_FALSE(Keyboard().GetKeys().HasTable());
    EXPECT_FALSE(MenuChecked());

    // Without a document too.
    app->CloseAllDocuments();
    ProcessEvents();
    ASSERT_NE(OpenFromMenu(), nullptr);
    EXPECT_TRUE(MenuChecked());
    Close();
}

TEST_F(CKeyboardDlgTest, TapsGoThroughTheRouterAndNeverTakeTheFocus) {
    ASSERT_TRUE(Start(""));
    QWidget* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(LocalViewWidget(), nullptr);
    Record();
    const char* taps[] = {"ShiftL", "1",    "1", "Caps",   "ShiftR", "a", "a",  "Caps",
                          "CtrlL",  "AltR", "q", "EnterU", "EnterL", " ", "\b", "Tab"};
    for (const char* tap : taps) {
        SCOPED_TRACE(tap);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, KeyPoint(Keyboard(), tap));
        ProcessEvents();
        ExpectFocusInTheMainFrame(window);
    }
    const std::vector<std::pair<UINT, UINT>> sent = {
        {WM_CHAR, '!'}, {WM_CHAR, '1'}, {WM_CHAR, 'a'}, {WM_CHAR, 'A'}, {WM_CHAR, 'q'},
        {WM_CHAR, 13},  {WM_CHAR, 13},  {WM_CHAR, ' '}, {WM_CHAR, 8},   {WM_CHAR, 9}};
    EXPECT_EQ(target.received, sent);

    // The second press of a double click on a key is a second tap: the window gets a press,
    // a release, the double click and a release.
    target.received.clear();
    const QPoint z = KeyPoint(Keyboard(), "z");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, z);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, z);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, z);
    ProcessEvents();
    ExpectFocusInTheMainFrame(window);
    EXPECT_EQ(target.received,
              (std::vector<std::pair<UINT, UINT>>{{WM_CHAR, 'z'}, {WM_CHAR, 'z'}}));
    Close();
}

TEST_F(CKeyboardDlgTest, TappedLettersAreTypedInTheLocalView) {
    ASSERT_TRUE(Start(""));
    QWidget* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    for (const char* tap : {"ShiftL", "h", "i"})
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, KeyPoint(Keyboard(), tap));
    ProcessEvents();
    std::string text;
    for (CObject* object : document->GetRootList())
        if (auto* block = dynamic_cast<CAbzatz*>(object))
            for (CObject* child : *block)
                if (auto* word = dynamic_cast<CLogos*>(child))
                    text += word->Text().c_str();
    EXPECT_EQ(text, "Hi");
    document->SetModifiedFlag(FALSE); // closed without the question to save
    Close();
}

TEST_F(CKeyboardDlgTest, KeysSinkWhileHeldAndTheStripMovesOrClosesTheWindow) {
    ASSERT_TRUE(Start(""));
    Record();
    const QPoint place(30, 40);
    ASSERT_TRUE(Keyboard().Create(Frame(), &place));
    QWidget* window = Keyboard().GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->pos(), place);
    const QColor white = SysColour(COLOR_BTNHIGHLIGHT);
    const QColor shadow = SysColour(COLOR_BTNSHADOW);
    EXPECT_EQ(Shot(window).pixelColor(KeyCorner(Keyboard(), "a")), white);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, KeyPoint(Keyboard(), "a"));
    EXPECT_EQ(Shot(window).pixelColor(KeyCorner(Keyboard(), "a")), shadow);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, KeyPoint(Keyboard(), "a"));
    EXPECT_EQ(Shot(window).pixelColor(KeyCorner(Keyboard(), "a")), white);
    // Enter is one key: either half held sinks both.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, KeyPoint(Keyboard(), "EnterL"));
    EXPECT_EQ(Shot(window).pixelColor(KeyCorner(Keyboard(), "EnterU")), shadow);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, KeyPoint(Keyboard(), "EnterL"));
    EXPECT_EQ(target.received, (std::vector<std::pair<UINT, UINT>>{{WM_CHAR, 'a'}, {WM_CHAR, 13}}));

    // Dragged by the strip: where the window system does not move it, the window follows.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 6));
    QTest::mouseMove(window, QPoint(250, 46));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 46));
    ProcessEvents();
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        EXPECT_EQ(window->pos(), place + QPoint(50, 40));
    }
    ASSERT_NE(Keyboard().GetWindow(), nullptr);

    // The close box closes at a press, and at a double click.
    const QPoint closeBox = CKeyboardDlg::ToWindow(POINT{5, 5});
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, closeBox);
    EXPECT_EQ(Keyboard().GetWindow(), nullptr);
    ProcessEvents();
    ASSERT_TRUE(Keyboard().Create(Frame(), &place));
    QTest::mouseDClick(Keyboard().GetWindow(), Qt::LeftButton, Qt::NoModifier, closeBox);
    EXPECT_EQ(Keyboard().GetWindow(), nullptr);
    ProcessEvents();
    Close();
}

TEST_F(CKeyboardDlgTest, WithoutAKeyTableOnlyTheFrameAndTitleShowAndTapsDoNothing) {
    ASSERT_TRUE(Start(""));
    Record();
    // The keys' places, from a keyboard that has them.
    CKeyboardDlg withKeys;
    ASSERT_TRUE(withKeys.Create(Frame()));
    const QPoint keyA = KeyPoint(withKeys, "a");
    const QPoint cornerA = KeyCorner(withKeys, "a");
    const QImage keysShown = Shot(withKeys.GetWindow());
    withKeys.Close();

    NoTableKeyboard keyboard;
    ASSERT_TRUE(keyboard.Create(Frame()));
    QWidget* window = keyboard.GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(keyboard.GetKeys().HasTable());
    const QImage shown = Shot(window);
    const QColor face = SysColour(COLOR_BTNFACE);
    EXPECT_NE(keysShown.pixelColor(cornerA), face);
    EXPECT_EQ(shown.pixelColor(cornerA), face);
    const QPoint strip = CKeyboardDlg::ToWindow(POINT{100, 5});
    EXPECT_EQ(shown.pixelColor(strip), keysShown.pixelColor(strip));
    EXPECT_NE(shown.pixelColor(strip), face);
    EXPECT_EQ(shown.pixelColor(0, 100), QColor(Qt::black)); // the border

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, keyA);
    ProcessEvents();
    EXPECT_TRUE(target.received.empty());
    EXPECT_NE(keyboard.GetWindow(), nullptr);
    keyboard.Close();
    ProcessEvents();
    Close();
}

} // namespace
