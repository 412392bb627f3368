// The network's dialogs on their real widgets offscreen: the history combo box, "Internet
// Connection" with its "TCP / IP" properties, "Network User Registration", "Connections" over
// test talks and "Remote Documents".
#include "shell/NetworkDialogs.h"

#include "document/NetDialogs.h"
#include "document/RecordingNetDoc.h"
#include "net/NetStation.h"
#include "net/RecordingNetAppServices.h"
#include "net/TalkHandlers.h"
#include "net/TestTalk.h"
#include "platform/MessageBox.h"
#include "platform/ProfileStrings.h"
#include "shell/ProgramText.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr UINT kCharMessage = 0x0102; // WM_CHAR

// The smallest dialog that can hold a history combo box: control 177, with a comma between the
// stored entries. The profile comes from the test, so nothing touches the user's settings.
class HistoryDialog final : public PenDialog {
public:
    explicit HistoryDialog(CProfileStrings& profile)
        : PenDialog(nullptr), combo(new CHistoryCombo(*this, 177, ',', profile)) {
        SetAnyCharacter(true);
    }
    CHistoryCombo* combo;
};

// A missing button is reported with its id. The click runs the handler at once, so when a modal
// dialog opens from it this call returns after that dialog has closed.
void Click(QWidget& dialog, int id) {
    auto* button = qobject_cast<QPushButton*>(FindDialogControl(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Tries the control types in turn. Fatal assertions need a function returning void, so a control
// that is absent or of another type answers "<missing>" and fails in the caller's comparison.
QString TextOf(QWidget& dialog, int id) {
    QWidget* control = FindDialogControl(dialog, id);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
        return text->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return "<missing>";
}

// The order matters: a widget gets the focus when its window is shown and active, and the focus
// events have been handled once processEvents returns.
void Focus(QWidget& window, QWidget& control) {
    window.show();
    QApplication::setActiveWindow(&window);
    control.setFocus();
    QApplication::processEvents();
}

TEST(CHistoryComboTest, LoadingShowsTheNewestAndEveryEntry) {
    EnsureQApplication();
    CMemoryProfileStrings profile;
    // The first stored entry is the newest. It is shown as the current text even though the list
    // itself is sorted, so h2 is shown over the list h1, h2, h3.
    profile.WriteProfileString("Internet", "Hosts", "h2,h1,h3");
    HistoryDialog dialog(profile);
    dialog.combo->addItem("from the template");
    EXPECT_TRUE(dialog.combo->LoadHistory("Internet", "Hosts"));
    EXPECT_EQ(dialog.combo->currentText().toStdString(), "h2");
    // Three and not four: loading replaces the entry added beforehand.
    ASSERT_EQ(dialog.combo->count(), 3);
    EXPECT_EQ(dialog.combo->itemText(0).toStdString(), "h1"); // the list is sorted
    EXPECT_EQ(dialog.combo->itemText(2).toStdString(), "h3");
    CString selection;
    dialog.combo->GetSelection(selection);
    EXPECT_EQ(selection.Std(), "h2");

    CMemoryProfileStrings empty;
    HistoryDialog none(empty);
    EXPECT_FALSE(none.combo->LoadHistory("Internet", "Hosts"));
    EXPECT_EQ(none.combo->count(), 0);
    EXPECT_TRUE(none.combo->currentText().isEmpty());
}

TEST(CHistoryComboTest, ATypedNameIsTheSelection) {
    EnsureQApplication();
    CMemoryProfileStrings profile;
    profile.WriteProfileString("Internet", "Hosts", "h1,h2");
    HistoryDialog dialog(profile);
    dialog.combo->LoadHistory("Internet", "Hosts");
    Focus(dialog, *dialog.combo);
    // The loaded name is selected first, so typing replaces it instead of adding to it.
    dialog.combo->lineEdit()->selectAll();
    QTest::keyClicks(dialog.combo->lineEdit(), "newhost");
    CString selection;
    dialog.combo->GetSelection(selection);
    EXPECT_EQ(selection.Std(), "newhost");
    // Index 1 is h2 in the sorted list; a choice from the list takes over from the text typed
    // before.
    dialog.combo->setCurrentIndex(1);
    dialog.combo->GetSelection(selection);
    EXPECT_EQ(selection.Std(), "h2");
}

TEST(CHistoryComboTest, TheFocusMakesItTheKeyboardTarget) {
    EnsureQApplication();
    CMemoryProfileStrings profile;
    HistoryDialog dialog(profile);
    // A second target gives the combo box something to take the keyboard from, and shows at the
    // end that no character went astray.
    auto* other = new KeyboardTargetEdit(dialog, 135);
    Focus(dialog, *other);
    ASSERT_EQ(dialog.GetKeyboardTarget(), 135);
    Focus(dialog, *dialog.combo);
    EXPECT_EQ(dialog.GetKeyboardTarget(), 177);
    // Character 8 is backspace: "pad" loses its last letter and the t makes it "pat".
    for (const UINT character : {UINT('p'), UINT('a'), UINT('d'), UINT(8), UINT('t')})
        dialog.ForwardChar(kCharMessage, character);
    EXPECT_EQ(dialog.combo->currentText().toStdString(), "pat");
    EXPECT_TRUE(other->text().isEmpty());
}

TEST(CInternetDialogTest, ConnectAnswersTheTypedHost) {
    EnsureQApplication();
    CMemoryProfileStrings profile;
    profile.WriteProfileString("Internet", "Hosts", "old.example");
    // The empty function is the source of the TCP / IP data; this test does not press Properties
    // and so does not need one.
    CInternetDialog dialog(nullptr, profile, {});
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Internet Connection");
    auto* hosts = qobject_cast<QComboBox*>(FindDialogControl(dialog, 177));
    ASSERT_NE(hosts, nullptr);
    EXPECT_EQ(hosts->currentText().toStdString(), "old.example");
    Focus(dialog, *hosts);
    hosts->lineEdit()->selectAll();
    QTest::keyClicks(hosts->lineEdit(), "localhost");
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetHostName().Std(), "localhost");
    EXPECT_TRUE(dialog.AddHostToHistory(dialog.GetHostName()));
    // The new host goes to the front, where the next load looks for the newest entry.
    EXPECT_EQ(profile.GetProfileString("Internet", "Hosts", "").Std(), "localhost,old.example");
}

TEST(CInternetDialogTest, PropertiesShowsTcpIpAndGivesTheKeyboardBack) {
    EnsureQApplication();
    CMemoryProfileStrings profile;
    SockInfo info;
    info.hostName = "pad";
    info.address = "10.0.0.5";
    // The function captures info by reference, so info has to outlive the dialog.
    CInternetDialog dialog(nullptr, profile, [&] { return info; });
    dialog.show();
    dialog.SetKeyboardTarget(-1); // the focus went to the button
    std::string title;
    std::string host;
    // Queued before the click because Properties opens a modal dialog that runs its own event loop
    // and blocks the click until it closes. The timer fires inside that loop, reads the texts and
    // presses OK; queued afterwards, it would not get its turn.
    QTimer::singleShot(0, &dialog, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        title = modal->windowTitle().toStdString();
        host = TextOf(*modal, IDC_SOCK_HOST).toStdString();
        Click(*modal, IDOK);
    });
    Click(dialog, IDC_PROPERTIES);
    EXPECT_EQ(title, "TCP / IP");
    EXPECT_EQ(host, "pad");
    // The keyboard target was set to none above, so the host box has to be made the target again
    // once the properties close. The characters sent next prove that they land there.
    EXPECT_EQ(dialog.GetKeyboardTarget(), IDC_HOST_HISTORY);
    for (const UINT character : {UINT('h'), UINT('1')})
        dialog.ForwardChar(kCharMessage, character);
    EXPECT_EQ(TextOf(dialog, IDC_HOST_HISTORY).toStdString(), "h1");
}

winsock::WSADATA Record(const char* description, const char* status, WORD version, int sockets,
                        int datagram) {
    // The texts are copied without a length check and must fit the record's fixed arrays. The
    // version keeps the major number in its low byte and the minor one in its high byte, so 0x0201
    // reads as 1.2.
    winsock::WSADATA data;
    std::strcpy(data.szDescription, description);
    std::strcpy(data.szSystemStatus, status);
    data.wVersion = version;
    data.iMaxSockets = static_cast<unsigned short>(sockets);
    data.iMaxUdpDg = static_cast<unsigned short>(datagram);
    return data;
}

TEST(CSockInfoDlgTest, TheTextsOfTheDescriptionRecord) {
    EnsureQApplication();
    // An array and not a literal, because the record's vendor field is a pointer to char that is
    // not const.
    static char vendor[] = "Acme";
    // Each row gives a record and the exact texts expected from it. A datagram size of 0 reads
    // "unlimited" and an empty host name "*** No name ***". Vendor text follows one blank and ends
    // without a line break, hence "AcmeDatagram". In the row that was not started both description
    // texts are empty, which leaves just the two blanks around them.
    const struct {
        const char* name;
        winsock::WSADATA data;
        const char* hostName;
        const char* address;
        char* vendor;
        const char* host; // 174
        const char* text; // 178
    } rows[] = {
        {"unlimited datagrams", Record("POSIX sockets", "Running", 0x0101, 1024, 0), "pad",
         "10.0.0.5", nullptr, "pad",
         " POSIX sockets Running\nWindows Sockets Version 1.1.\nSockets for single process : "
         "1024.\nDatagram size : unlimited.\n"},
        {"8192 and no host name", Record("POSIX sockets", "Running", 0x0201, 64, 8192), "",
         "127.0.0.1", nullptr, "*** No name ***",
         " POSIX sockets Running\nWindows Sockets Version 1.2.\nSockets for single process : "
         "64.\nDatagram size : 8192.\n"},
        {"vendor information", Record("d", "s", 0x0101, 8, 0), "pad", "1.2.3.4", vendor, "pad",
         " d s\nWindows Sockets Version 1.1.\nSockets for single process : 8.\n "
         "AcmeDatagram size : unlimited.\n"},
        {"not started", winsock::WSADATA{}, "", "", nullptr, "*** No name ***",
         "  \nWindows Sockets Version 0.0.\nSockets for single process : 0.\nDatagram size : "
         "unlimited.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SockInfo info{row.data, row.hostName, row.address};
        // Record does not set the vendor pointer, so it is put into the dialog's own data here,
        // null for the rows without one.
        info.data.lpVendorInfo = row.vendor;
        CSockInfoDlg dialog(nullptr, info);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "TCP / IP");
        EXPECT_EQ(TextOf(dialog, IDC_SOCK_HOST).toStdString(), row.host);
        EXPECT_EQ(TextOf(dialog, IDC_SOCK_ADDRESS).toStdString(), row.address);
        EXPECT_EQ(TextOf(dialog, IDC_SOCK_TEXT).toStdString(), row.text);
        for (const int id : {IDC_SOCK_HOST, IDC_SOCK_ADDRESS})
            EXPECT_TRUE(qobject_cast<QLineEdit*>(FindDialogControl(dialog, id))->isReadOnly());
        EXPECT_TRUE(
            qobject_cast<QPlainTextEdit*>(FindDialogControl(dialog, IDC_SOCK_TEXT))->isReadOnly());
    }
}

TEST(CNetUserDlgTest, OkTakesTheSelectionAsTheUserName) {
    EnsureQApplication();
    CMemoryProfileStrings profile;
    profile.WriteProfileString("Registration", "Users", "Bo,Ann");
    // Collects the names the dialog reports; comparing the whole vector also shows that OK reports
    // just once.
    std::vector<std::string> changed;
    CNetUserDlg dialog(nullptr, profile,
                       [&](const CString& name) { changed.push_back(name.Std()); });
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Network User Registration");
    auto* users = qobject_cast<QComboBox*>(FindDialogControl(dialog, IDC_USER_HISTORY));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->currentText().toStdString(), "Bo");
    // Chooses the older entry, so the result cannot be mistaken for the name shown on opening.
    users->setCurrentIndex(users->findText("Ann"));
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(changed, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(dialog.GetUserName().Std(), "Ann");
    EXPECT_TRUE(dialog.AddUserToHistory(dialog.GetUserName()));
    CString newest;
    EXPECT_TRUE(CNetUserDlg::GetNewestUser(profile, newest));
    EXPECT_EQ(newest.Std(), "Ann");
    // Ann was second in "Bo,Ann" and moves to the front without being listed twice.
    EXPECT_EQ(profile.GetProfileString("Registration", "Users", "").Std(), "Ann,Bo");
}

TEST(CNetUserDlgTest, ANameThatWouldBreakTheHistoryOrThePenHolderIsRefused) {
    EnsureQApplication();
    // A comma would split one name into two history entries when the list is read back. The form
    // feed, the tab and the empty name are refused in the same way.
    for (const char* name : {"Smith, J.", "Ann\fpad", "Ann\tB", ""}) {
        SCOPED_TRACE(name);
        CMemoryProfileStrings profile;
        // Collects message boxes while it exists without being handed to the dialog, and is made
        // anew for each name so the count starts at zero.
        CRecordingMessageBox boxes;
        int changes = 0;
        CNetUserDlg dialog(nullptr, profile, [&](const CString&) { ++changes; });
        dialog.show();
        qobject_cast<QComboBox*>(FindDialogControl(dialog, IDC_USER_HISTORY))
            ->setEditText(QString::fromLatin1(name));
        Click(dialog, IDOK);
        // A refusal leaves the dialog open for another try, and the change function has not been
        // called.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(changes, 0);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, RefusedUserNameReason(name));
    }
    // Null means there is no objection; a blank inside a name is allowed.
    EXPECT_EQ(RefusedUserNameReason("Ann Smith"), nullptr);
}

// Builds the Connections dialog over a recording document and test talks, so no network is needed.
// Talks are raw pointers: one on the list belongs to the list until Disconnect deletes it, and
// whatever is left is deleted by the destructor.
class CConnectionsDlgTest : public ::testing::Test {
protected:
    CConnectionsDlgTest() { EnsureQApplication(); }
    ~CConnectionsDlgTest() override {
        // The talks are deleted here in the body because they were built on station, and the
        // members are destroyed after the body has run.
        while (!net.GetTalkList().IsEmpty())
            delete static_cast<CTalk*>(net.GetTalkList().RemoveHead());
        for (CTalk* talk : kept)
            delete talk;
    }

    // Returns a pointer the list keeps; it dangles once Disconnect has dropped the talk, so tests
    // ask a TalkGuard instead.
    CTalk* Add(const char* remoteName) {
        auto* talk = new CTestTalk(station);
        talk->SetRemoteName(remoteName);
        net.GetTalkList().AddTail(talk);
        return talk;
    }
    std::unique_ptr<CConnectionsDlg> Open() {
        // The dialog gets two functions: one looks a talk up by name, the other takes it off the
        // list.
        auto dialog = std::make_unique<CConnectionsDlg>(
            nullptr, net,
            [this](const CString& name) -> CTalk* {
                // Walks from the head of the list, so of several talks with the same name the one
                // added first is found.
                for (CObject* entry : net.GetTalkList())
                    if (static_cast<CTalk*>(entry)->GetRemoteName() == name)
                        return static_cast<CTalk*>(entry);
                return nullptr;
            },
            [this](CTalk* talk) {
                ++detaches;
                // Answers 0 without touching the list when the test wants the detach to fail; the
                // count goes up either way.
                return detachAnswer ? net.RemTalkFromDocList(talk) : 0;
            });
        dialog->show();
        // Set as a side effect for the tests to use, and valid as long as the returned dialog
        // lives.
        names = qobject_cast<QComboBox*>(FindDialogControl(*dialog, IDC_TALK_NAMES));
        return dialog;
    }
    QStringList Names() const {
        QStringList list;
        for (int i = 0; i < names->count(); ++i)
            list << names->itemText(i);
        return list;
    }

    CRecordingNetAppServices app;
    CTalkHandlers handlers;
    // Declared after app and handlers because it is built on both; members are destroyed in
    // reverse, so it goes first.
    CNetStation station{app, handlers};
    CRecordingNetDoc net;
    std::vector<CTalk*> kept; // talks off the list the test still owns
    QComboBox* names = nullptr;
    int detaches = 0;
    bool detachAnswer = true;
};

TEST_F(CConnectionsDlgTest, DisconnectDropsTheFirstTalkOfTheNameAndStaysOpen) {
    CTalk* first = Add("pad");
    CTalk* second = Add("pad");
    Add("desk");
    // Guards tell whether a talk still exists without touching memory that may have been freed.
    const TalkGuard firstAlive(first);
    const TalkGuard secondAlive(second);
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Connections");
    // The names are sorted, and a name held by two talks is listed twice.
    ASSERT_EQ(Names(), (QStringList{"desk", "pad", "pad"}));
    // The box holds names and not talks, so choosing either "pad" means the first talk of that
    // name; the guards check that the second one survives.
    names->setCurrentIndex(1);
    Click(*dialog, IDC_DISCONNECT);
    EXPECT_FALSE(firstAlive.IsAlive());
    EXPECT_TRUE(secondAlive.IsAlive());
    EXPECT_EQ(Names(), (QStringList{"desk", "pad"}));
    EXPECT_TRUE(dialog->isVisible());
    // Drops the rest one at a time, so the end also covers the empty list: no entry, and no old
    // name left in the edit field.
    for (const char* name : {"pad", "desk"}) {
        names->setCurrentIndex(names->findText(name));
        Click(*dialog, IDC_DISCONNECT);
    }
    EXPECT_FALSE(secondAlive.IsAlive());
    EXPECT_TRUE(net.GetTalkList().IsEmpty());
    EXPECT_EQ(names->count(), 0);
    EXPECT_TRUE(names->currentText().isEmpty());
    Click(*dialog, IDCANCEL);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(CConnectionsDlgTest, DisconnectWithoutATalkToDropDoesNothing) {
    CTalk* pad = Add("pad");
    CTalk* desk = Add("desk");
    const TalkGuard padAlive(pad);
    const TalkGuard deskAlive(desk);
    auto dialog = Open();
    // Opening the dialog selects nothing, so the click has no name to look up.
    Click(*dialog, IDC_DISCONNECT); // nothing selected
    // The talk went while the dialog was open (a packet in its loop).
    net.RemTalkFromDocList(desk);
    // Off the list, the talk is out of the destructor's first loop, so it is noted here to be
    // deleted by the second.
    kept.push_back(desk);
    names->setCurrentIndex(names->findText("desk"));
    Click(*dialog, IDC_DISCONNECT);
    // Neither click got as far as the detach function: the first had no name, and the lookup for
    // "desk" found no talk.
    EXPECT_EQ(detaches, 0);
    // A talk its list kept is not deleted.
    detachAnswer = false;
    names->setCurrentIndex(names->findText("pad"));
    Click(*dialog, IDC_DISCONNECT);
    // This time the talk is found and the detach is tried, but its answer 0 means the list kept
    // the talk, and the dialog must not delete it.
    EXPECT_EQ(detaches, 1);
    EXPECT_TRUE(padAlive.IsAlive());
    EXPECT_TRUE(deskAlive.IsAlive());
    EXPECT_EQ(net.GetTalkList().GetCount(), 1);
    // "desk" is still shown although its talk has gone: a disconnect that drops nothing leaves the
    // names as they were.
    EXPECT_EQ(Names(), (QStringList{"desk", "pad"}));
}

TEST(CNetDocDlgTest, OkAnswersTheSelectedNameAsItCame) {
    EnsureQApplication();
    // The byte 0x81 is not plain ASCII and may look different on screen, yet the name has to come
    // back byte for byte, as the other station would need it. The escape ends at the dot, which is
    // no hexadecimal digit.
    const CString odd(std::string_view("c\x81.vrn"));
    CNetDocDlg dialog(nullptr, {"b.vrn", "A.vrn", odd});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Remote Documents");
    auto* list = qobject_cast<QListWidget*>(FindDialogControl(dialog, IDC_DOCUMENT_NAMES));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), "A.vrn");
    EXPECT_EQ(list->item(1)->text().toStdString(), "b.vrn");
    // OK without a selected row does nothing: the dialog stays open, and Rejected is merely the
    // result a QDialog starts with.
    Click(dialog, IDOK);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The list is sorted, so a row number is not a position in the names as given; the third row
    // is the odd name here.
    list->setCurrentRow(2);
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSelectedName(), odd);

    CNetDocDlg cancelled(nullptr, {"a"});
    cancelled.show();
    Click(cancelled, IDCANCEL);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // After Cancel the answer is empty, so a caller can tell from the name as well that nothing
    // was chosen.
    EXPECT_TRUE(cancelled.GetSelectedName().IsEmpty());
}

} // namespace
