/*
 * Builds the network dialogs in code and hands their results back through plain getters, the
 * callers supplying data and actions as references and callbacks. The host and user dialogs share
 * a history combo box, filled from the profile in the constructor and read in accept, so their
 * results are set only once the dialog has been accepted. The two lists of peer names show
 * converted text but keep the original bytes with each item, and look-ups and answers use those
 * bytes. Disconnecting works directly on the live talks while its dialog stays open.
 */
#include "shell/NetworkDialogs.h"

#include "document/History.h"
#include "document/NetDialogs.h"
#include "document/NetDoc.h"
#include "net/NetDocPart.h"
#include "net/Talk.h"
#include "platform/MessageBox.h"
#include "shell/MainFrame.h"
#include "shell/ProgramText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* AddButton(QDialog& dialog, QBoxLayout& row, int id, const char* text,
                       bool isDefault = false) {
    auto* button = new QPushButton(text, &dialog);
    SetControlId(*button, id);
    button->setDefault(isDefault);
    // Qt makes a dialog's push buttons auto-default unless told otherwise, and Enter would then
    // press whichever of them has the focus. Switching it off for the others keeps Enter on the
    // one default button.
    button->setAutoDefault(isDefault);
    row.addWidget(button);
    return button;
}

QLineEdit* AddReadOnlyField(QDialog& dialog, QGridLayout& grid, int row, int labelId,
                            const char* label, int id, const CString& text) {
    auto* caption = new QLabel(label, &dialog);
    SetControlId(*caption, labelId);
    auto* field = new QLineEdit(ToQString(text.View()), &dialog);
    SetControlId(*field, id);
    field->setReadOnly(true);
    grid.addWidget(caption, row, 0);
    grid.addWidget(field, row, 1);
    return field;
}

// The program's line ends as the edit control shows them: line breaks.
QString WithLineBreaks(const CString& text) {
    return ToQString(text.View()).replace("\r\n", "\n");
}

// A name from a peer is kept with its item as it came, to be answered back byte for byte.
QByteArray Bytes(const CString& text) {
    // The length is passed explicitly, so the copy does not stop at a zero byte inside the name.
    return QByteArray(text.c_str(), text.GetLength());
}

// The inverse of Bytes: it rebuilds the name from the stored bytes and their count, with no text
// conversion on the way. An item without data gives an empty name.
CString FromBytes(const QVariant& bytes) {
    const QByteArray data = bytes.toByteArray();
    return CString(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
}

// A pen dialog's history combo box under its caption, the buttons in a row below.
CHistoryCombo* AddHistoryRow(PenDialog& dialog, QVBoxLayout& layout, int labelId, const char* label,
                             int id, CProfileStrings& profile) {
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(label, &dialog);
    SetControlId(*caption, labelId);
    auto* combo = new CHistoryCombo(dialog, id, kHistorySeparator, profile);
    combo->setMinimumWidth(200);
    caption->setBuddy(combo);
    row->addWidget(caption);
    row->addWidget(combo, 1);
    layout.addLayout(row);
    return combo;
}

} // namespace

// --- TCP / IP ---------------------------------------------------------------------------------

CString SockInfoText(const winsock::WSADATA& data) {
    // The low byte of wVersion is the major number and the high byte the minor one: 0x0101 gives 1
    // and 1, shown as 1.1, and 0x0002 gives 2 and 0, shown as 2.0.
    const int major = data.wVersion & 0xff;
    const int minor = data.wVersion >> 8;
    CString text;
    // lpVendorInfo may be null, and a null pointer must not reach %s, so the second format leaves
    // that line out.
    if (data.lpVendorInfo)
        text.Format(" %s %s\r\nWindows Sockets Version %d.%d.\r\nSockets for single process : "
                    "%d.\r\n %s",
                    data.szDescription, data.szSystemStatus, major, minor,
                    static_cast<int>(data.iMaxSockets), data.lpVendorInfo);
    else
        text.Format(" %s %s\r\nWindows Sockets Version %d.%d.\r\nSockets for single process : "
                    "%d.\r\n",
                    data.szDescription, data.szSystemStatus, major, minor,
                    static_cast<int>(data.iMaxSockets));
    CString datagram;
    // A size of 0 is shown as no limit and not as the number 0.
    if (data.iMaxUdpDg == 0)
        datagram = "Datagram size : unlimited.\r\n";
    else
        datagram.Format("Datagram size : %u.\r\n", static_cast<unsigned>(data.iMaxUdpDg));
    return text + datagram;
}

CSockInfoDlg::CSockInfoDlg(QWidget* parent, const SockInfo& info) : PenDialog(parent) {
    setWindowTitle("TCP / IP");
    SetControlId(*this, IDD_SOCK_INFO);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Only the displayed text gets the placeholder; info.hostName stays empty.
    const CString host = info.hostName.IsEmpty() ? CString("*** No name ***") : info.hostName;
    AddReadOnlyField(*this, *grid, 0, 173, "Host : ", IDC_SOCK_HOST, host);
    AddReadOnlyField(*this, *grid, 1, 175, "IP : ", IDC_SOCK_ADDRESS, info.address);
    auto* vendor = new QLabel("Vendor : ", this);
    SetControlId(*vendor, 177);
    auto* text = new QPlainTextEdit(WithLineBreaks(SockInfoText(info.data)), this);
    SetControlId(*text, IDC_SOCK_TEXT);
    text->setReadOnly(true);
    text->setMinimumSize(320, 110);
    grid->addWidget(vendor, 2, 0, Qt::AlignTop);
    grid->addWidget(text, 2, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(AddButton(*this, *buttons, IDOK, "OK", true), &QPushButton::clicked, this,
            &QDialog::accept);
    layout->addLayout(buttons);
}

// --- Internet Connection ----------------------------------------------------------------------

CInternetDialog::CInternetDialog(QWidget* parent, CProfileStrings& profile,
                                 std::function<SockInfo()> sockInfo)
    : PenDialog(parent), m_sockInfo(std::move(sockInfo)) {
    setWindowTitle("Internet Connection");
    SetControlId(*this, IDD_INTERNET);
    auto* layout = new QVBoxLayout(this);
    // The caption has no id of its own in this dialog, so it gets -1, the usual value for static
    // controls in dialog templates.
    m_hosts = AddHistoryRow(*this, *layout, -1, "Host :", IDC_HOST_HISTORY, profile);
    auto* buttons = new QHBoxLayout;
    connect(AddButton(*this, *buttons, IDOK, "Connect", true), &QPushButton::clicked, this,
            &CInternetDialog::accept);
    connect(AddButton(*this, *buttons, IDC_PROPERTIES, "Properties"), &QPushButton::clicked, this,
            &CInternetDialog::OnProperties);
    connect(AddButton(*this, *buttons, IDCANCEL, "Cancel"), &QPushButton::clicked, this,
            &QDialog::reject);
    layout->addLayout(buttons);
    // The combo box must exist before its history is loaded. AddHostToHistory uses the same
    // section and key, so a host added there is found again by the next dialog.
    m_hosts->LoadHistory(kHostHistorySection, kHostHistoryKey);
    SetAnyCharacter(true);
}

BOOL CInternetDialog::AddHostToHistory(const CString& host) {
    return m_hosts->AddToHistory(host, kHostHistorySection, kHostHistoryKey);
}

void CInternetDialog::OnProperties() {
    // The details are fetched anew at each click, so they show the state at that moment; without a
    // callback a default record is shown.
    CSockInfoDlg info(this, m_sockInfo ? m_sockInfo() : SockInfo{});
    info.DoModal();
    info.ReleaseKeyboard();
    // The nested dialog has had the keyboard, so the target is set back to the host field here,
    // and the frame's modal target to this dialog. The frame must not go on pointing at info,
    // which is a local and dies when this method returns.
    SetKeyboardTarget(static_cast<std::int16_t>(IDC_HOST_HISTORY));
    if (CMainFrame* frame = RunningMainFrame())
        frame->m_modalKeyboardTarget = this;
}

void CInternetDialog::accept() {
    // The text is copied out before the dialog closes, so GetHostName can be called afterwards.
    // Cancel goes to reject and leaves m_host as it was, empty at first.
    m_hosts->GetSelection(m_host);
    PenDialog::accept();
}

// --- Network User Registration ----------------------------------------------------------------

CNetUserDlg::CNetUserDlg(QWidget* parent, CProfileStrings& profile,
                         std::function<void(const CString&)> changeUserName)
    : PenDialog(parent), m_changeUserName(std::move(changeUserName)) {
    setWindowTitle("Network User Registration");
    SetControlId(*this, IDD_NET_USER);
    auto* layout = new QVBoxLayout(this);
    m_users = AddHistoryRow(*this, *layout, 202, "User name :", IDC_USER_HISTORY, profile);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(AddButton(*this, *buttons, IDOK, "OK", true), &QPushButton::clicked, this,
            &CNetUserDlg::accept);
    connect(AddButton(*this, *buttons, IDCANCEL, "Cancel"), &QPushButton::clicked, this,
            &QDialog::reject);
    layout->addLayout(buttons);
    m_users->LoadHistory(kUserHistorySection, kUserHistoryKey);
    SetAnyCharacter(true);
}

// accept does not touch the stored history; a name enters it only when the caller calls this.
BOOL CNetUserDlg::AddUserToHistory(const CString& name) {
    return m_users->AddToHistory(name, kUserHistorySection, kUserHistoryKey);
}

// Static, so the last name can be read from the profile without building a dialog.
BOOL CNetUserDlg::GetNewestUser(CProfileStrings& profile, CString& out) {
    return CHistoryCombo::GetNewest(profile, out, kUserHistorySection, kUserHistoryKey);
}

void CNetUserDlg::accept() {
    CString name;
    m_users->GetSelection(name);
    // A null reason means the name is acceptable. Otherwise the method returns before the callback
    // and before m_userName is set, so a refused name leaves no trace.
    if (const char* reason = RefusedUserNameReason(name)) {
        ShowMessageBox(reason, MB_OK | MB_ICONEXCLAMATION);
        m_users->setFocus();
        return;
    }
    // The callback runs while the dialog is still open, ahead of the closing accept; an empty
    // callback is allowed.
    if (m_changeUserName)
        m_changeUserName(name);
    m_userName = name;
    PenDialog::accept();
}

// --- Connections ------------------------------------------------------------------------------

CConnectionsDlg::CConnectionsDlg(QWidget* parent, CNetDocPart& net)
    : CConnectionsDlg(
          parent, net, [&net](const CString& name) { return net.FindTalkByRemoteName(name); },
          [](CTalk* talk) { return DetachTalk(talk); }) {}

// net is read only while the list is filled; afterwards the dialog works through find and detach.
// The other constructor's look-up holds a reference to its net, which must therefore outlive the
// dialog. Each entry of the talk list must be a CTalk, as the cast is unchecked.
CConnectionsDlg::CConnectionsDlg(QWidget* parent, CNetDoc& net, FindTalk find, DetachTalkFn detach)
    : QDialog(parent), m_find(std::move(find)), m_detach(std::move(detach)) {
    setWindowTitle("Connections");
    SetControlId(*this, IDD_CONNECTIONS);
    auto* layout = new QHBoxLayout(this);
    m_names = new QComboBox(this);
    SetControlId(*m_names, IDC_TALK_NAMES);
    m_names->setMinimumWidth(200);
    for (CObject* entry : net.GetTalkList()) {
        const CString name = static_cast<CTalk*>(entry)->GetRemoteName();
        // AddSortedItem answers the index where the text landed, which need not be the end, so the
        // bytes are attached at that index. Items inserted later move text and bytes together.
        m_names->setItemData(AddSortedItem(*m_names, ToQString(name.View())), Bytes(name));
    }
    // Starts with nothing selected, so Disconnect, which Enter also presses, does nothing until
    // the user picks a name.
    m_names->setCurrentIndex(-1);
    layout->addWidget(m_names, 1, Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    connect(AddButton(*this, *buttons, IDC_DISCONNECT, "Disconnect", true), &QPushButton::clicked,
            this, &CConnectionsDlg::OnDisconnect);
    connect(AddButton(*this, *buttons, IDCANCEL, "Cancel"), &QPushButton::clicked, this,
            &QDialog::reject);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void CConnectionsDlg::OnDisconnect() {
    const int index = m_names->currentIndex();
    if (index < 0)
        return;
    // Looked up at the click: packets run while the dialog is open, and talks come and go.
    CTalk* talk = m_find(FromBytes(m_names->itemData(index)));
    // The talk may have ended since the list was filled. Its entry then stays in the list and the
    // click has no effect.
    if (!talk)
        return;
    // A talk its list still holds is not deleted.
    if (!m_detach(talk))
        return;
    // Once detached, the talk belongs to this method, which deletes it. Only one entry is removed:
    // with two talks of the same name, the second entry stays and finds the remaining talk at the
    // next click.
    delete talk;
    m_names->removeItem(index);
    m_names->setCurrentIndex(-1);
    if (m_names->count() == 0)
        m_names->clear();
}

// --- Remote Documents -------------------------------------------------------------------------

CNetDocDlg::CNetDocDlg(QWidget* parent, const std::vector<CString>& names) : QDialog(parent) {
    setWindowTitle("Remote Documents");
    SetControlId(*this, IDD_NET_DOCUMENTS);
    auto* layout = new QVBoxLayout(this);
    m_names = new QListWidget(this);
    SetControlId(*m_names, IDC_DOCUMENT_NAMES);
    // As in the connections list, the item is found again by the index AddSortedItem answers, and
    // duplicate names each get an item of their own.
    for (const CString& name : names)
        m_names->item(AddSortedItem(*m_names, ToQString(name.View())))
            ->setData(Qt::UserRole, Bytes(name));
    layout->addWidget(m_names);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(AddButton(*this, *buttons, IDOK, "OK", true), &QPushButton::clicked, this,
            &CNetDocDlg::accept);
    connect(AddButton(*this, *buttons, IDCANCEL, "Cancel"), &QPushButton::clicked, this,
            &QDialog::reject);
    layout->addLayout(buttons);
}

void CNetDocDlg::accept() {
    const QList<QListWidgetItem*> selected = m_names->selectedItems();
    if (selected.isEmpty())
        return;
    // The name comes from the stored bytes and not from the visible text, whose conversion might
    // not be reversible. m_chosen stays empty if the dialog is cancelled.
    m_chosen = FromBytes(selected.front()->data(Qt::UserRole));
    QDialog::accept();
}
