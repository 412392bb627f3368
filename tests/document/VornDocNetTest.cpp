#include "document/RecordingDocView.h"
#include "document/RecordingNetDialogs.h"
#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"
#include "imagelib/Image.h"
#include "platform/MessageBox.h"
#include "tests/document/VornDocFixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using WorkerCall = CRecordingDocView::WorkerCall;

// Holds one document with two views on it, the second built with TRUE as the remote one. Members
// are built in declaration order, so the document and the frame exist before the views that take
// their addresses, and they are destroyed after them. Keep that order when adding members.
class VornDocNetTest : public VornDocFixture {
protected:
    VornDocNetTest()
        : document(MakeDocument()), local(document.get(), &frame),
          remote(document.get(), &frame, TRUE) {}

    // The cast is to a reference, so a document built with another kind of network part ends the
    // test with std::bad_cast instead of yielding a null pointer.
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    // Reduces a view's recorded calls to the timer ones, as text in call order: the worker name,
    // the first argument and, if there is one, the second, as in "StartViewTimer 16 1000". A timer
    // call recorded without arguments would throw at the at(0).
    static std::vector<std::string> Timers(const CRecordingDocView& view) {
        std::vector<std::string> out;
        for (const WorkerCall& call : view.calls)
            if (call.worker.find("ViewTimer") != std::string::npos)
                out.push_back(call.worker + " " + std::to_string(call.args.at(0)) +
                              (call.args.size() > 1 ? " " + std::to_string(call.args[1]) : ""));
        return out;
    }
    // Matches whole log entries, so "Connect" does not also count "ShowConnections", and an entry
    // logged with an argument must be asked for with it.
    std::size_t Count(const std::string& call) const {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), call));
    }

    std::unique_ptr<CVornDoc> document;
    CRecordingDocFrame frame;
    CRecordingDocView local;
    CRecordingDocView remote;
};

TEST_F(VornDocNetTest, TheForwardersReachTheNetworkPart) {
    auto* talk = reinterpret_cast<CTalk*>(&frame); // opaque here: never dereferenced
    const BYTE data[3] = {1, 2, 3};
    CString out;
    // Pairs the log entry expected from the network part with the document call that should cause
    // it. The names often differ, as with NetAppendReceiveFile and WriteReceiveFile, so the table
    // also records the mapping.
    const struct {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"RemTalkFromDocList", [&] { document->NetRemoveTalk(talk); }},
        {"RemoveParticipant", [&] { document->NetRemoveParticipant(4); }},
        {"ResetSession", [&] { document->NetResetSession(4); }},
        {"Connect", [&] { document->NetConnect(4, TransportTcp, "host"); }},
        {"AttachTalk", [&] { document->NetAttachTalk(talk); }},
        {"AddParticipant", [&] { document->NetAddParticipant(4, "Ann"); }},
        {"CreateReceiveFile", [&] { document->NetCreateReceiveFile(talk); }},
        {"WriteReceiveFile", [&] { document->NetAppendReceiveFile(talk, data, 3); }},
        {"LoadReceivedFile", [&] { document->NetLoadReceivedFile(talk); }},
        {"OnRemoteTmpFile", [&] { document->NetOnRemoteTmpFile(talk, TRUE); }},
        {"SendNextFileChunk", [&] { document->NetSendNextFileChunk(talk); }},
        {"OnExchangeAck", [&] { document->NetOnExchangeAck(talk, 2); }},
        {"OnExchangeItem", [&] { document->NetOnExchangeItem(talk, 4, data, 3, 24, 0); }},
        {"SendExchangeItem", [&] { document->NetSendExchangeItem(talk, 2, data, 3); }},
        {"SetActive", [&] { document->ShowPenState(TRUE, 0); }},
        {"ClearPenRequest", [&] { document->CancelPenRequest(); }},
        {"AddNode", [&] { document->RequestJoin("host"); }},
        {"SetNetDocName", [&] { document->SetRemoteDocName("plan"); }},
        {"OnGetPen", [&] { document->OnGetPen(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // All rows share one document and one log, so each row is measured as a difference:
        // exactly one new entry, whatever earlier rows logged.
        const std::size_t before = Count(c.call);
        c.run();
        EXPECT_EQ(Count(c.call), before + 1);
    }
    // These checks rely on state left by the loop: the ShowPenState(TRUE, 0) row switched the mode
    // on, and the rows after it must not have switched it off.
    EXPECT_TRUE(Net().active);
    EXPECT_TRUE(document->IsPenTokenOn());
    EXPECT_EQ(document->GetPenTick(), 1000u);
    Net().hasPen = FALSE;
    EXPECT_FALSE(document->NetHasPen());
    // From here on the way back is tested: what the network part answers must come out of the
    // document unchanged, including 0xFF as a node id.
    Net().addNodeAnswer = 0xFF;
    EXPECT_EQ(document->RequestJoin("host"), 0xFF);
    Net().penHolderText = "Ann at host";
    document->GetSessionTitle(out);
    EXPECT_EQ(out, CString("Ann at host"));
}

TEST_F(VornDocNetTest, SettingTheParentTalkRestoresTheMainWindowOnSuccess) {
    auto* talk = reinterpret_cast<CTalk*>(&frame);
    EXPECT_TRUE(document->NetSetParentTalk(5, talk));
    EXPECT_EQ(Net().cnid, 5);
    EXPECT_TRUE(document->HasParentTalk());
    EXPECT_EQ(document->NetGetParentTalk(), talk);
    EXPECT_EQ(Count("RestoreMainWindow"), 1u);
    Net().setParentAnswer = FALSE;
    EXPECT_FALSE(document->NetSetParentTalk(6, talk));
    // The count is still the 1 from the first call, so the refused second call did not restore the
    // window.
    EXPECT_EQ(Count("RestoreMainWindow"), 1u);
}

// BeginChange cancels timer 16 on both views, even with the pen-token mode off. EndChange starts
// it again only when the network part is active, and then on one view, so the remote view's list
// stays at its single cancel entry.
TEST_F(VornDocNetTest, TheChangeBracketsStopAndRestartThePenCountdown) {
    document->BeginChange();
    EXPECT_EQ(Timers(local), std::vector<std::string>{"CancelViewTimer 16"});
    EXPECT_EQ(Timers(remote), std::vector<std::string>{"CancelViewTimer 16"});
    document->EndChange(); // outside the pen-token mode: nothing
    EXPECT_EQ(Timers(local).size(), 1u);
    Net().active = TRUE;
    document->EndChange();
    EXPECT_EQ(Timers(local).back(), "StartViewTimer 16 1000");
    EXPECT_EQ(Timers(remote).size(), 1u); // the first view only
}

TEST_F(VornDocNetTest, ALoadedPeerGetsTheRemoteViewReplayed) {
    auto* talk = reinterpret_cast<CTalk*>(&frame);
    document->OnNetFileCloseOk(talk, 0);
    EXPECT_EQ(Count("OnParentNetFileCloseOk"), 1u);
    EXPECT_TRUE(Net().broadcasts.empty());
    // With the flags as they were at the start, the same call broadcast nothing; setting this bit
    // is the only change before the second call, so it is what lets the packet out.
    document->m_viewFlags = 1;
    document->OnNetFileCloseOk(talk, 0);
    ASSERT_EQ(Net().broadcasts.size(), 1u);
    const auto& packet = Net().broadcasts[0].bytes;
    // Stops the test before the reads below could run past the end of a short packet; the highest
    // index used is 9.
    ASSERT_GE(packet.size(), 10u);
    EXPECT_EQ(packet[0] | (packet[1] << 8), 28); // the command packet
    // The words are stored low byte first: bytes 0x4D and 0x80 at offsets 8 and 9 give 77 + 128 *
    // 256 = 32845.
    EXPECT_EQ(packet[8] | (packet[9] << 8), 32845);
}

TEST_F(VornDocNetTest, GetPenAndConnectionsReachTheNetworkPartAndNoPeer) {
    // std::pair deduces const char* from both literals, which gives the two entries one type
    // although the strings differ in length; the braced list needs that.
    for (const auto& [id, call] : {std::pair{ID_NET_GET_PEN, "OnGetPen"},
                                   std::pair{ID_NET_CONNECTIONS, "ShowConnections"}}) {
        SCOPED_TRACE(call);
        CCmdUI rule(id);
        rule.DoUpdate(local);
        EXPECT_TRUE(rule.IsEnabled());
        local.OnCmdMsg(id, 0, nullptr, false);
        EXPECT_EQ(Count(call), 1u);
    }
    // Both commands act on this side only, so nothing may have been broadcast to the peers.
    EXPECT_TRUE(Net().broadcasts.empty());
}

// Two saves under the same title must give two files, so neither overwrites the other. Saving a
// copy is not a normal save: the document keeps its title and stays modified, and the caller
// removes each file by the path it got back.
TEST_F(VornDocNetTest, EachMailCopyIsANewFileOfItsOwn) {
    document->SetTitle("plan");
    document->SetModifiedFlag(TRUE);
    CString first;
    CString second;
    ASSERT_TRUE(document->SaveMailCopy(first));
    ASSERT_TRUE(document->SaveMailCopy(second));
    EXPECT_NE(first, second);
    for (const CString& path : {first, second}) {
        const std::string name = path.Std();
        EXPECT_TRUE(name.ends_with(".QVX")) << name;
        // A result of 0 from rfind with start 0 means the name begins with "mail"; the directory
        // is stripped first so that it cannot affect the match.
        EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("mail", 0), 0u) << name;
        EXPECT_GT(std::filesystem::file_size(name), 0u);
        // Only the owner may read and write the copy, mode 0600. The mask leaves the set-id and
        // sticky bits out of the comparison.
        EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->GetTitle(), CString("plan"));
    EXPECT_TRUE(document->RemoveMailCopy(first));
    EXPECT_TRUE(document->RemoveMailCopy(second));
    EXPECT_FALSE(std::filesystem::exists(first.Std()));
    EXPECT_FALSE(document->RemoveMailCopy(first)); // gone already
}

// A sound of chunks chunks of the transfer size.
void GiveSound(CImage& object, unsigned chunks) {
    object.GetSound()->SetData(std::vector<BYTE>(chunks * CSound::kChunkSize, 7),
                               chunks * CSound::kChunkSize);
}

// The item count offered to the peers is one header plus one item per chunk, here 1 + 3 = 4. The
// count is offered even when nobody accepts; the document then drops the object again.
TEST_F(VornDocNetTest, ASoundOnlyObjectGoesAsItsHeaderAndItsChunks) {
    CImage object;
    GiveSound(object, 3);
    object.SetImageFlags(CImage::FlagSoundOnly);
    EXPECT_FALSE(document->BeginMediaSend(&object)); // no talk takes part
    EXPECT_EQ(Net().exchangeCounts, std::vector<BYTE>{4});
    EXPECT_EQ(document->GetCurrentMedia(), nullptr);
    EXPECT_EQ(object.GetImageFlags() & CImage::FlagSoundOnly, 0);

    Net().exchangeAnswer = 2;
    // The refused attempt cleared this flag, so it has to be set again before the second try.
    object.SetImageFlags(CImage::FlagSoundOnly);
    EXPECT_TRUE(document->BeginMediaSend(&object));
    EXPECT_EQ(document->GetCurrentMedia(), &object);
    // Items are numbered from 1: item 1 is the header and items 2 to 4 are the three chunks. Item
    // 5 then returns 0 and sends nothing.
    for (int item = 1; item <= 4; ++item)
        document->GetMediaChunk(nullptr, item);
    EXPECT_EQ(Count("SendExchangeItem"), 4u);
    EXPECT_EQ(document->GetMediaChunk(nullptr, 5), 0); // past the sound
    EXPECT_EQ(Count("SendExchangeItem"), 4u);
    document->EndMediaTransfer();
    EXPECT_EQ(document->GetCurrentMedia(), nullptr);
    EXPECT_EQ(object.GetImageFlags() & CImage::FlagSoundOnly, 0);
}

TEST_F(VornDocNetTest, AnObjectOfMoreThan255ItemsIsNotSent) {
    CImage object;
    // The count travels as a BYTE, where 256 would wrap to 0. 254 chunks plus the header would be
    // the most that fits.
    GiveSound(object, 255); // with the header 256 items
    object.SetImageFlags(CImage::FlagSoundOnly);
    CRecordingMessageBox boxes;
    // The peers would accept, so the refusal can only come from the document itself, before it
    // offers a count.
    Net().exchangeAnswer = 2;
    EXPECT_FALSE(document->BeginMediaSend(&object));
    EXPECT_TRUE(Net().exchangeCounts.empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("255"), std::string::npos);
    EXPECT_EQ(document->GetCurrentMedia(), nullptr);
}

// Covers three refusals: null data, a length of zero, and item 2 arriving before item 1, the
// header. None of them may leave a current object behind.
TEST_F(VornDocNetTest, ReceivedItemsAreRefusedUntilAHeaderCame) {
    const BYTE data[12] = {};
    document->EndMediaTransfer(); // no run: nothing
    EXPECT_EQ(document->GetCurrentMedia(), nullptr);
    EXPECT_FALSE(document->PutMediaChunk(nullptr, 12, 1));
    EXPECT_FALSE(document->PutMediaChunk(data, 0, 1));
    EXPECT_FALSE(document->PutMediaChunk(data, 12, 2)); // no header yet
    EXPECT_EQ(document->GetCurrentMedia(), nullptr);
}

// Each of the first four rows breaks one condition and keeps an ordinary id, so a skipped check
// would show up as a Connect. The last three vary the id from AddNode: 0xFF ends quietly, 0 shows
// the message box, and 5 connects.
TEST_F(VornDocNetTest, SharingOverTheInternetNeedsAUserAHostAndAFreeId) {
    struct Case {
        const char* name;
        bool tcpUp;
        const char* user;
        int dialog;
        const char* host;
        BYTE id;
        bool connects;
        bool full; // "No more connections available"
    };
    for (const Case c : {
             Case{"TCP not up", false, "Ann", IDOK, "host", 2, false, false},
             Case{"no user name", true, "", IDOK, "host", 2, false, false},
             Case{"the dialog cancelled", true, "Ann", IDCANCEL, "host", 2, false, false},
             Case{"an empty host", true, "Ann", IDOK, "", 2, false, false},
             Case{"the owner asked (copy)", true, "Ann", IDOK, "host", 0xFF, false, false},
             Case{"no free id", true, "Ann", IDOK, "host", 0, false, true},
             Case{"a free id", true, "Ann", IDOK, "host", 5, true, false},
         }) {
        SCOPED_TRACE(c.name);
        // The document and log outlive a row, so without this the counts below would include
        // earlier rows.
        log.clear();
        CRecordingMessageBox boxes;
        CRecordingNetDialogs dialogs;
        ScopedNetDialogs installed(dialogs);
        m_app.availableTransports.clear();
        if (c.tcpUp)
            m_app.availableTransports.insert(TransportTcp);
        m_app.netUserName = c.user;
        dialogs.internetAnswer = c.dialog;
        dialogs.host = c.host;
        Net().addNodeAnswer = c.id;
        CCmdUI rule(ID_NET_SHARE_INTERNET);
        rule.DoUpdate(local);
        // Only the transport decides whether the command is enabled; a missing user name leaves it
        // enabled. The command is sent below even when disabled, so the handler has to check for
        // itself.
        EXPECT_EQ(rule.IsEnabled(), c.tcpUp);
        local.OnCmdMsg(ID_NET_SHARE_INTERNET, 0, nullptr, false);
        EXPECT_EQ(Count("Connect"), c.connects ? 1u : 0u);
        EXPECT_EQ(boxes.Boxes().size(), c.full ? 1u : 0u);
        if (c.full) {
            EXPECT_EQ(boxes.Boxes()[0].text, "No more connections available");
        }
        // The host is remembered once the dialog is confirmed with a non-empty one, before the id
        // matters: the rows with 0xFF and 0 expect it in the list although they never connect.
        const bool hostTaken = c.tcpUp && *c.user && c.dialog == IDOK && *c.host;
        EXPECT_EQ(dialogs.hosts,
                  hostTaken ? std::vector<std::string>{"host"} : std::vector<std::string>{});
        EXPECT_TRUE(Net().broadcasts.empty());
    }
}

TEST_F(VornDocNetTest, WorkgroupsDoesNothingWithoutNetworkDde) {
    CRecordingNetDialogs dialogs;
    ScopedNetDialogs installed(dialogs);
    m_app.availableTransports = {TransportTcp};
    // With a user name set, a missing name cannot be the reason that nothing happens.
    m_app.netUserName = "Ann";
    CCmdUI rule(ID_NET_SHARE_WORKGROUPS);
    rule.DoUpdate(local);
    EXPECT_FALSE(rule.IsEnabled());
    local.OnCmdMsg(ID_NET_SHARE_WORKGROUPS, 0, nullptr, false);
    EXPECT_EQ(Count("AddNode"), 0u);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(VornDocNetTest, RegisterPutsTheNameFirstAndMakesItTheUsersName) {
    CRecordingNetDialogs dialogs;
    ScopedNetDialogs installed(dialogs);
    dialogs.users = {"Bo"};
    // Of the three answers only the last counts: the cancelled "Cy" and the confirmed empty name
    // must change nothing, while "Ann" goes in front of "Bo". The dialog opens all three times,
    // hence the three calls.
    for (const auto& [answer, name] :
         {std::pair{IDCANCEL, "Cy"}, std::pair{IDOK, ""}, std::pair{IDOK, "Ann"}}) {
        dialogs.userAnswer = answer;
        dialogs.userName = name;
        local.OnCmdMsg(ID_NET_REGISTER, 0, nullptr, false);
    }
    EXPECT_EQ(dialogs.users, (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(Count("ChangeNetUserName Ann"), 1u);
    EXPECT_EQ(dialogs.calls.size(), 3u);
}

} // namespace
