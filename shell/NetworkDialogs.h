// The network's dialogs: "Internet Connection" (a host to connect to), "TCP / IP" (the local
// sockets' details), "Network User Registration" (the user name peers see), "Connections" (the
// talks of a shared document, to drop one) and "Remote Documents" (a document to open on a
// peer). Controls carry the ids of the dialog templates.
#pragma once

#include "platform/String.h"
#include "platform/WinSock.h"
#include "shell/HistoryCombo.h"
#include "shell/PenDialog.h"

#include <QDialog>
#include <functional>
#include <vector>

class CNetDoc;
class CNetDocPart;
class CProfileStrings;
class CTalk;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

inline constexpr int IDD_INTERNET = 142;
inline constexpr int IDD_CONNECTIONS = 146;
inline constexpr int IDD_NET_USER = 147;
inline constexpr int IDD_SOCK_INFO = 156;
inline constexpr int IDD_NET_DOCUMENTS = 162;
inline constexpr int IDC_HOST_HISTORY = 177;
inline constexpr int IDC_PROPERTIES = 178;
inline constexpr int IDC_SOCK_HOST = 174;
inline constexpr int IDC_SOCK_ADDRESS = 176;
inline constexpr int IDC_SOCK_TEXT = 178;
inline constexpr int IDC_DISCONNECT = 201;
inline constexpr int IDC_USER_HISTORY = 203;
inline constexpr int IDC_TALK_NAMES = 204;
inline constexpr int IDC_DOCUMENT_NAMES = 207;

// What "TCP / IP" shows: the record the sockets library filled at start-up and this station's
// host name and dotted address.
struct SockInfo {
    winsock::WSADATA data;
    CString hostName;
    CString address;
};

// Control 178's text: the library's description, status, version and sockets, then the
// datagram size, lines ended by "\r\n".
CString SockInfoText(const winsock::WSADATA& data);

class CSockInfoDlg final : public PenDialog {
public:
    CSockInfoDlg(QWidget* parent, const SockInfo& info);
};

class CInternetDialog final : public PenDialog {
public:
    // profile: where the host history is kept; sockInfo: what Properties shows.
    CInternetDialog(QWidget* parent, CProfileStrings& profile, std::function<SockInfo()> sockInfo);

    CString GetHostName() const { return m_host; }
    BOOL AddHostToHistory(const CString& host);
    // Runs "TCP / IP", then gives the keyboard back to the host history.
    void OnProperties();
    void accept() override;

private:
    CHistoryCombo* m_hosts;
    std::function<SockInfo()> m_sockInfo;
    CString m_host;
};

class CNetUserDlg final : public PenDialog {
public:
    // changeUserName: takes the chosen name as the application's (and tells the peers).
    CNetUserDlg(QWidget* parent, CProfileStrings& profile,
                std::function<void(const CString&)> changeUserName);

    CString GetUserName() const { return m_userName; }
    BOOL AddUserToHistory(const CString& name);
    static BOOL GetNewestUser(CProfileStrings& profile, CString& out);
    // A name RefusedUserNameReason refuses is refused with its message, the dialog staying
    // open and nothing announced.
    void accept() override;

private:
    CHistoryCombo* m_users;
    std::function<void(const CString&)> m_changeUserName;
    CString m_userName;
};

class CConnectionsDlg final : public QDialog {
public:
    using FindTalk = std::function<CTalk*(const CString& remoteName)>;
    using DetachTalkFn = std::function<int(CTalk*)>;
    // The talks of net, dropped through its FindTalkByRemoteName and DetachTalk.
    CConnectionsDlg(QWidget* parent, CNetDocPart& net);
    // The same with the look-up and the detach given (tests).
    CConnectionsDlg(QWidget* parent, CNetDoc& net, FindTalk find, DetachTalkFn detach);

    // Drops the first talk with the selected remote name; the dialog stays open.
    void OnDisconnect();

private:
    QComboBox* m_names;
    FindTalk m_find;
    DetachTalkFn m_detach;
};

class CNetDocDlg final : public QDialog {
public:
    // names: the documents a peer offered, shown sorted.
    CNetDocDlg(QWidget* parent, const std::vector<CString>& names);

    CString GetSelectedName() const { return m_chosen; }
    // Without a selection nothing happens and the dialog stays open.
    void accept() override;

private:
    QListWidget* m_names;
    CString m_chosen;
};
