// What the network asks of its application: the open documents, the talks that belong to no
// document yet, the station's and user's names and addresses, the status text and the message
// boxes; and the application's own network services over them: connecting a lone talk to a
// host, picking a document that a peer offers, the connect time-outs, the documents this
// station owns, making a document for a peer, and the user name that travels to the peers.
// The application object supplies the lists, names, boxes and documents; the recording double
// (RecordingNetAppServices.h) stands in for tests.
#pragma once

#include "platform/MessageBox.h"
#include "platform/ObList.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <functional>
#include <string_view>
#include <vector>

class CTalk;
class CVornDoc;

class CNetAppServices {
public:
    virtual ~CNetAppServices() = default;

    // CVornDoc*, in the order they were opened.
    virtual const CObList& GetDocumentList() const = 0;
    // CTalk* that belong to no document yet, oldest first.
    virtual CObList& GetPendingTalks() = 0;

    // The name by which peers know this station; each transport sets it when it starts.
    virtual void SetStationName(const CString& name) = 0;
    virtual CString GetStationName() const = 0;
    // This station's host name and address as the transports report them (empty until then).
    virtual void SetHostStrings(const CString& hostName, const CString& address) = 0;
    virtual CString GetHostName() const = 0;
    virtual CString GetHostAddress() const = 0;

    // The user name registered on this station; empty until registration gives one.
    virtual CString GetUserName() const { return CString(); }
    // Stores the name without telling anybody.
    virtual void SetUserName(const CString&) {}

    // Pane 0 of the main frame's status bar.
    virtual void SetStatusText(std::string_view text) = 0;
    // One pass of a nested message loop: every waiting message removed and dispatched (the
    // application's pre-translation first), then the idle steps with counts 0 and 1. FALSE
    // when WM_QUIT arrived (posted again for the outer loop). Nothing to run by default.
    virtual BOOL PumpWaitingMessages() { return TRUE; }

    // A message box through the platform's service; answers the button pressed.
    virtual int MessageBox(std::string_view text, unsigned type = MB_OK) {
        return ShowMessageBox(text, type);
    }

    // --- The application's network services ----------------------------------------------------
    // How Connect makes the talk of a transport kind (TalkKindTcp, TalkKindNetDde); null: it
    // cannot be made. None is made until a maker is set.
    using TalkMaker = std::function<CTalk*(WORD kind)>;
    void SetTalkMaker(TalkMaker maker) { m_makeTalk = std::move(maker); }

    // Connects a new lone talk of kind (TalkKindTcp or TalkKindNetDde; others do nothing) to
    // host; it waits on the pending list. A connect that fails says so and deletes the talk.
    void Connect(WORD kind, const CString& host);
    // Takes the talk off the pending list, disconnects and deletes it; answers 1.
    int CloseTalk(CTalk* talk);
    // The peer answered NET_CONNECT with the documents it offers: the user picks one in the
    // "Remote Documents" dialog and NET_OPEN_DOC asks for it; no document or Cancel closes the
    // talk. host: the peer as the talk names it.
    void ChooseRemoteDocument(CTalk* talk, const std::vector<CString>& names, const CString& host);
    // Timer 512 (the link did not open in time) or 513 (no answer to NET_CONNECT) of a
    // pending talk ran out, or its connect failed (512): closes the talk and says so. Other
    // ids do nothing.
    virtual void OnConnectTimeout(UINT id, CTalk* talk);
    // The peer refused to open the document asked for: closes the talk and says so.
    void ReportOpenFailure(CTalk* talk);
    // The titles of the open documents that are not copies of a peer's, in list order;
    // answers how many.
    int ListOwnedDocuments(std::vector<CString>& titles) const;
    // The first open document whose title is title exactly, or null.
    CVornDoc* FindDocumentByTitle(const CString& title) const;
    // A new untitled document for a peer (its frame shows no remote pane at first); null when
    // none could be made. None by default.
    virtual CVornDoc* CreateDocumentForPeer() { return nullptr; }
    // The user name, the "Network User Registration" dialog first when none is registered
    // (its OK with a name registers it).
    CString RequireUserName();
    BOOL IsUserNameEmpty() const { return GetUserName().IsEmpty() ? TRUE : FALSE; }
    // Stores the name, gives it to every open document's network part and sends it to the
    // parent talk of each copy of a peer's document.
    void ChangeUserName(const CString& name);

private:
    TalkMaker m_makeTalk;
};

// The station part of a name: what follows its last backslash (all of it without one).
CString AfterLastBackslash(const CString& name);
