/*
 * Drives the ways a station can come to share a document: opening it at a host, being invited by
 * the owner, or being invited by a station with only a copy, which must first ask the owner. The
 * table-driven test queues box answers, starts a join, runs the harness until quiet and compares
 * boxes, status texts, ids and talks. Some fault tests replace one end by PeerLink and feed single
 * packets to TalkMonitor. A failed join may leave no pending talk and no reserved id. Station
 * indexes start at 0 but the texts count from 1, so At(1) is "station 2".
 */
#include "net/Joining.h"

#include "net/NetPacket.h"
#include "net/TalkMonitor.h"
#include "net/TalkSenders.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "tests/support/StationHarness.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Way = StationHarness::JoinWay;

// Matches the whole text at any place in the list, so a scenario checks that its boxes appeared,
// not their order nor that no others did.
bool HasBox(const StationHarness::Station& station, const std::string& text) {
    for (const std::string& box : station.boxes)
        if (box == text)
            return true;
    return false;
}

bool HasStatus(StationHarness::Station& station, const std::string& text) {
    for (const std::string& status : station.app.statusTexts)
        if (status == text)
            return true;
    return false;
}

// Talks still waiting in the application; a finished attempt must leave none, whether it joined or
// not.
int PendingTalks(StationHarness::Station& station) {
    return station.app.GetPendingTalks().GetCount();
}

// Three stations; station 0 owns "Notes". A copy's invite first brings station 1 in.
struct Scenario {
    const char* name;
    // What the test does before the join it watches, then the join.
    std::function<void(StationHarness&)> setUp;
    std::function<void(StationHarness&)> join;
    // Index of the station whose joining is checked: 1 when the owner is at one end, 2 when a copy
    // invites.
    std::size_t newStation;
    bool joins;
    std::vector<std::pair<std::size_t, std::string>> boxes;  // station, text
    std::vector<std::pair<std::size_t, std::string>> status; // station, text
    int ownerIds;                                            // ids in use at the owner afterwards
};

// Runs the invite to its end, so that station 1 holds an id and a parent talk before the test goes
// on. Its title matters later, as the boxes of a copy's invite quote it.
void JoinOne(StationHarness& harness) {
    harness.Invite(0, 1);
    harness.RunUntilQuiet();
    harness.At(1).document->SetTitle("Notes"); // as the transfer names it
}

// Each RequestJoin takes an id from the owner's table, which has room for 20, so the next join
// finds none.
void FillTable(StationHarness& harness) {
    for (int i = 0; i < 20; ++i)
        harness.At(0).document->RequestJoin("somebody");
}

const std::string kOpenBox = "station 2 requests opening Notes on this station";
const std::string kCreateBox = "station 1 offers to share Notes with this station";
const std::string kCopyBox = "station 2 requests creating Notes on station 3";

// Each row is a set-up, a join and the expected outcome. The rows for a copy's invite begin with
// JoinOne, so the owner already has one id in use: unless the table was filled, 2 are in use after
// a success and 1 after a failure.
std::vector<Scenario> Scenarios() {
    auto open = [](StationHarness& h) { h.Open(1, 0); };
    auto invite = [](StationHarness& h) { h.Invite(0, 1); };
    auto copyInvite = [](StationHarness& h) { h.Invite(1, 2); };
    auto none = [](StationHarness&) {};
    // Makes a set-up step that queues one box answer. The values are captured by copy because the
    // step runs after this call has returned. A station with nothing queued answers OK, which the
    // "OK everywhere" rows depend on.
    auto answer = [](std::size_t station, int value) {
        return [station, value](StationHarness& h) { h.At(station).answers.push_back(value); };
    };
    return {
        {"open, OK everywhere",
         none,
         open,
         1,
         true,
         {{0, kOpenBox}, {1, kCreateBox}},
         {{1, "Open Notes on station 1"}},
         1},
        {"open, Cancel at the host",
         answer(0, IDCANCEL),
         open,
         1,
         false,
         {{0, kOpenBox}, {1, "Failed to open document on station 1"}},
         {},
         0},
        {"open, Cancel at the new station",
         answer(1, IDCANCEL),
         open,
         1,
         false,
         {{0, kOpenBox}, {1, kCreateBox}},
         {},
         0},
        {"open, no such document",
         [](StationHarness& h) { h.chooseDocument = "Drafts"; },
         open,
         1,
         false,
         {{1, "Failed to open document on station 1"}},
         {},
         0},
        {"open, a full table",
         FillTable,
         open,
         1,
         false,
         {{1, "Failed to open document on station 1"}},
         {},
         20},
        {"open, the Remote Documents dialog cancelled",
         [](StationHarness& h) { h.chooseDocument = "-"; },
         open,
         1,
         false,
         {},
         {{1, "See you soon !"}},
         0},
        {"open, a refused connect",
         [](StationHarness& h) { h.At(0).refuseLinks = true; },
         open,
         1,
         false,
         {{1, "Connection failed"}},
         {{1, "Connect : Can't connect to station 1"}},
         0},
        {"invite, OK everywhere",
         none,
         invite,
         1,
         true,
         {{1, kCreateBox}},
         {{0, "Create : Notes on station 2"}},
         1},
        {"invite, Cancel at the new station",
         answer(1, IDCANCEL),
         invite,
         1,
         false,
         {{1, kCreateBox}},
         {},
         0},
        {"invite, a refused connect",
         [](StationHarness& h) { h.At(1).refuseLinks = true; },
         invite,
         1,
         false,
         {{0, "Net Error : Connection failed"}},
         {{0, "Connect : Can't connect to station 2"}},
         0},
        {"invite, no document made",
         [](StationHarness& h) { h.At(1).canCreateDocument = false; },
         invite,
         1,
         false,
         {{1, kCreateBox}},
         {},
         0},
        {"copy's invite, OK everywhere",
         JoinOne,
         copyInvite,
         2,
         true,
         {{0, kCopyBox}, {2, "station 2 offers to share Notes with this station"}},
         {},
         2},
        {"copy's invite, Cancel at the owner",
         [](StationHarness& h) {
             JoinOne(h);
             // Only the owner refuses here: station 1 is told so, and its own id stays in use.
             h.At(0).answers.push_back(IDCANCEL);
         },
         copyInvite,
         2,
         false,
         {{0, kCopyBox}, {1, "station 1 rejected connection to station 3"}},
         {},
         1},
        {"copy's invite, Cancel at the new station",
         [](StationHarness& h) {
             JoinOne(h);
             h.At(2).answers.push_back(IDCANCEL);
         },
         copyInvite,
         2,
         false,
         {{0, kCopyBox}},
         {},
         1},
        {"copy's invite, a full table",
         [](StationHarness& h) {
             JoinOne(h);
             // Station 1 already holds one of the 20 ids, so 19 more fill the table.
             for (int i = 0; i < 19; ++i)
                 h.At(0).document->RequestJoin("somebody");
         },
         copyInvite,
         2,
         false,
         {{1, "station 1 rejected connection to station 3"}},
         {},
         20},
        {"copy's invite, a refused connect",
         [](StationHarness& h) {
             JoinOne(h);
             // Station 1 dials only after the owner has agreed, so an id given out for the new
             // station has to be released again, which brings ownerIds back to 1.
             h.At(2).refuseLinks = true;
         },
         copyInvite,
         2,
         false,
         {{1, "Net Error : Connection failed"}},
         {},
         1},
    };
}

TEST(JoiningTest, EachWayInWithItsAnswers) {
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        CDiagnosticCapture capture;
        CRecordingMessageBox platformBoxes;
        StationHarness harness(3, 5);
        // The title comes before setUp because the invite in JoinOne already offers the document
        // by name.
        harness.At(0).document->SetTitle("Notes");
        scenario.setUp(harness);
        scenario.join(harness);
        harness.RunUntilQuiet();
        StationHarness::Station& added = harness.At(scenario.newStation);
        // A station that did not join may have no document at all, so the null test comes first.
        EXPECT_EQ(added.document != nullptr && added.document->HasParentTalk(), scenario.joins);
        for (const auto& [station, text] : scenario.boxes)
            EXPECT_TRUE(HasBox(harness.At(station), text)) << station << ": " << text;
        for (const auto& [station, text] : scenario.status)
            EXPECT_TRUE(HasStatus(harness.At(station), text)) << station << ": " << text;
        // Checked at every station, since either end of a failed link could be the one still
        // holding a talk.
        for (std::size_t i = 0; i < harness.Count(); ++i)
            EXPECT_EQ(PendingTalks(harness.At(i)), 0) << "station " << i;
        CNetDocPart& owner = harness.At(0).Net();
        EXPECT_EQ(owner.Nodes().Count(), scenario.ownerIds);
        const int joined = scenario.joins ? 1 : 0;
        // The owner counts only links of its own. A station invited by a copy hangs below that
        // copy, so "copy's invite, OK everywhere" gives 2 ids but 1 + 0 = 1 connection, while
        // "open, OK everywhere" gives 0 + 1 = 1.
        const int before = scenario.newStation == 2 ? 1 : 0; // station 1 joined first
        EXPECT_EQ(owner.GetConnectionCount(), before + (scenario.newStation == 1 ? joined : 0));
        // A station that joined has a single talk, the one to its parent; one that failed has
        // none.
        EXPECT_EQ(added.TalkCount(), joined);
        if (scenario.joins) {
            // The copy's user name reached the owner's table.
            const BYTE id = added.Net().GetCnid();
            // Stops the test on an id that is not in use, so that the name lookup below is not
            // made with it.
            ASSERT_TRUE(owner.Nodes().IsValid(id));
            EXPECT_EQ(owner.Nodes().GetUserName(id),
                      CString(("user " + std::to_string(scenario.newStation + 1)).c_str()));
            EXPECT_TRUE(added.Net().IsActive());
        }
        EXPECT_EQ(capture.AssertionCount(), 0u);
    }
}

TEST(JoiningTest, TimeOutsFreeTheTalkAndTheId) {
    struct Case {
        const char* name;
        bool invite;
        bool silent; // opened but never answered (513), else never opened (512)
    };
    for (const Case c : {Case{"open, 512", false, false}, Case{"open, 513", false, true},
                         Case{"invite, 512", true, false}, Case{"invite, 513", true, true}}) {
        SCOPED_TRACE(c.name);
        StationHarness harness(2, 9);
        harness.At(0).document->SetTitle("Notes");
        // The host is the end being dialled: station 1 for an invite, station 0 for an open. With
        // two stations, 1 - host is the caller, and that is where the errors must show.
        const std::size_t host = c.invite ? 1 : 0;
        const std::size_t caller = 1 - host;
        (c.silent ? harness.At(host).silent : harness.At(host).holdLinks) = true;
        if (c.invite)
            harness.Invite(0, 1);
        else
            harness.Open(1, 0);
        // Simulated time has to pass the time-out, so the run is given a length. A link that
        // opened but got no answer fails within 5000, one that never opened within 11000.
        harness.RunFor(c.silent ? 5000 : 11000);
        StationHarness::Station& at = harness.At(caller);
        const std::string error = c.invite ? "Net Error : Connection failed" : "Connection failed";
        EXPECT_TRUE(HasBox(at, error));
        EXPECT_TRUE(
            HasStatus(at, "Connect : Can't connect to station " + std::to_string(host + 1)));
        EXPECT_EQ(at.TalkCount(), 0);
        // The owner's table must be empty whichever side dialled.
        EXPECT_EQ(harness.At(0).Net().Nodes().Count(), 0);
        EXPECT_EQ(harness.At(0).Net().GetConnectionCount(), 0);
        EXPECT_FALSE(harness.At(0).Net().IsActive()); // a failed invite leaves the document lone
    }
}

TEST(JoiningTest, TwentyFailedAdmissionsLeaveEveryIdFree) {
    StationHarness harness(2, 3);
    harness.At(0).document->SetTitle("Notes");
    // Each round fails once in each direction. The table holds 20 ids, so losing even one a round
    // would use them all up by the last.
    for (int i = 0; i < 20; ++i) {
        harness.At(1).answers.push_back(IDCANCEL);
        harness.Invite(0, 1);
        harness.RunUntilQuiet();
        harness.At(0).answers.push_back(IDCANCEL);
        harness.Open(1, 0);
        harness.RunUntilQuiet();
    }
    EXPECT_EQ(harness.At(0).Net().Nodes().Count(), 0);
    // Getting the first id shows that the freed ones are handed out again from the start.
    EXPECT_EQ(harness.At(0).document->RequestJoin("another"), FirstJoinCnid);
}

TEST(JoiningTest, AHostListsWhatItOwnsAndOpensTheFirstOfATitle) {
    StationHarness harness(3, 11);
    harness.At(0).document->SetTitle("Notes");
    JoinOne(harness); // station 1 has a copy of Notes
    // The copy gets a title of its own, so that its absence from the offered list can be told
    // apart from the two documents station 1 owns.
    harness.At(1).document->SetTitle("Shared");
    CVornDoc* own = harness.At(1).app.CreateDocumentForPeer();
    own->SetTitle("Mine");
    CVornDoc* twin = harness.At(1).app.CreateDocumentForPeer();
    twin->SetTitle("Mine");
    harness.Open(2, 1);
    harness.RunUntilQuiet();
    // Both documents with the same title are listed, although the title alone cannot tell them
    // apart when one is opened.
    EXPECT_EQ(harness.offered, (std::vector<std::string>{"Mine", "Mine"}));
    // The first "Mine" is the one shared.
    EXPECT_EQ(own->GetNetDoc().GetTalkList().GetCount(), 1);
    EXPECT_EQ(twin->GetNetDoc().GetTalkList().GetCount(), 0);

    // Asked for the copy by name, the host refuses.
    StationHarness other(3, 12);
    other.At(0).document->SetTitle("Notes");
    JoinOne(other);
    other.At(1).document->SetTitle("Shared");
    other.At(1).app.CreateDocumentForPeer()->SetTitle("Mine");
    // The choice is forced to a name that the host does not offer, so the refusal has to come from
    // the host when it is asked.
    other.chooseDocument = "Shared";
    other.Open(2, 1);
    other.RunUntilQuiet();
    EXPECT_TRUE(HasBox(other.At(2), "Failed to open document on station 2"));
    EXPECT_EQ(other.At(1).document->GetNetDoc().GetTalkList().GetCount(), 1); // its parent only
}

TEST(JoiningTest, ACopyThatInvitesWaitsForTheOwnersAnswer) {
    StationHarness harness(3, 13);
    harness.At(0).document->SetTitle("Notes");
    JoinOne(harness);
    // The two checks after this call come before the harness has run, so they see station 1 with
    // its parent talk alone.
    harness.Invite(1, 2);
    // Nothing is dialled before the owner answers.
    EXPECT_EQ(harness.At(1).TalkCount(), 1);
    EXPECT_EQ(harness.At(1).app.GetPendingTalks().GetCount(), 0);
    harness.RunUntilQuiet();
    EXPECT_TRUE(harness.At(2).document->HasParentTalk());
    // Station 1 took id 2 when it joined, so the next free one is 3.
    EXPECT_EQ(harness.At(2).Net().GetCnid(), 3);
    // The owner routes 3 through its child talk to station 2.
    ASSERT_TRUE(harness.At(0).Net().Nodes().IsValid(3));
    // The owner has no link of its own to the new station, so the route must be its only talk, the
    // one to the copy that invited.
    EXPECT_EQ(harness.At(0).Net().Nodes().GetRoute(3), harness.At(0).Net().GetTalkList().GetHead());
    EXPECT_TRUE(static_cast<CTalk*>(harness.At(0).Net().GetTalkList().GetHead())->IsCnidBehind(3));
}

TEST(JoiningTest, ADocumentNameWithoutABackslashIsStoredWithOne) {
    StationHarness harness(2, 17);
    harness.At(0).document->SetTitle("Notes");
    harness.Invite(0, 1);
    harness.RunUntilQuiet();
    auto* parent = static_cast<CTalk*>(harness.At(1).Net().GetParentTalk());
    ASSERT_NE(parent, nullptr);
    // The name comes back without a backslash here, and the box below shows it the same way.
    EXPECT_EQ(parent->GetDocName(), CString("Notes"));
    EXPECT_TRUE(HasBox(harness.At(1), "station 1 offers to share Notes with this station"));
}

using Bytes = std::vector<std::uint8_t>;

// A talk of station that a peer opened, and packets fed to it as its transport would.
struct PeerLink {
    // Sets up the receiving end as if a peer had just connected. Handle 7 is the one Feed passes
    // on, and the incoming step makes NET_CONNECT the first packet expected. onSend captures this,
    // so a PeerLink must stay where it was built.
    explicit PeerLink(StationHarness::Station& at) : station(at) {
        talk = new CTestTalk(at.station);
        talk->handle = 7;
        talk->localName = at.name.c_str();
        talk->SetJoinStep(JoinStep::incoming);
        talk->onSend = [this](const void* packet, UINT length) {
            const auto* bytes = static_cast<const std::uint8_t*>(packet);
            sent.emplace_back(bytes, bytes + length);
        };
        // Feeding a packet can destroy the talk, so the other methods ask the guard and not the
        // raw pointer.
        guard = std::make_unique<TalkGuard>(talk);
    }
    // Deletes the talk only if it is still alive and neither the pending list nor a document holds
    // it; deleting a held one would leave its holder with a dangling pointer.
    ~PeerLink() {
        if (CTalk* left = guard->Get();
            left && !station.app.GetPendingTalks().Find(left) && !left->HasDocument())
            delete left;
    }
    // Returns TalkMonitor's result, 0 when the talk is to be dropped, or -1 when it was already
    // gone. The packet is taken by value because its sequence number is written into it.
    int Feed(std::vector<std::uint8_t> packet) {
        CTalk* at = guard->Get();
        if (!at)
            return -1;
        // Stamps the number the talk expects next, one past its last, so that a refusal comes from
        // the packet's content or step and not from its sequence.
        LittleEndianWriter(packet).PutU16At(PacketSequenceOffset,
                                            static_cast<WORD>(at->GetInputSequence() + 1));
        TalkRef ref;
        ref.talk = at;
        ref.handle = 7;
        const int kept = TalkMonitor(ref, packet.data(), packet.size());
        // TalkMonitor may already have ended the talk, so it is closed here only if it still
        // lives.
        if (!kept && guard->IsAlive())
            station.handlers.CloseTalk(at, 7, "dropped");
        return kept;
    }
    bool Alive() const { return guard->IsAlive(); }
    // Only a reference, and the destructor still uses it, so the harness must be declared before
    // the link.
    StationHarness::Station& station;
    CTestTalk* talk;
    std::unique_ptr<TalkGuard> guard;
    std::vector<std::vector<std::uint8_t>> sent; // what the station answered, unstamped
};

// Builds a NET_CONNECT packet whose body is four leading bytes and then the name as text.
std::vector<std::uint8_t> Connect(std::string_view name) {
    std::vector<std::uint8_t> body{1, 2, 3, 4};
    const std::vector<std::uint8_t> text = TextBody(name);
    body.insert(body.end(), text.begin(), text.end());
    return MakePacket(NET_CONNECT, 0, body);
}

TEST(JoiningFaultTest, HandshakePacketsInTheWrongStepDropTheTalk) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> before; // accepted first
        std::vector<std::uint8_t> wrong;
    };
    // The packets are ones the handshake knows, sent at a step where they are not due, so it is
    // their order that gets them refused.
    const std::vector<Case> cases{
        {"a second NET_CONNECT", {Connect("peer")}, Connect("peer")},
        {"NET_ANS_CONNECT unasked",
         {},
         MakePacket(NET_ANS_CONNECT, 0, Bytes{1, 2, 3, 4, 1, 0, 0, 0})},
        {"NET_CREATE_DOC before NET_CONNECT",
         {},
         MakePacket(NET_CREATE_DOC, 1, ByteAndText(2, "N"))},
        {"NET_ANS_CREATE_DOC unasked",
         {Connect("peer")},
         MakePacket(NET_ANS_CREATE_DOC, 1, Bytes{1, 0})},
        {"NET_ANS_OPEN_DOC unasked",
         {Connect("peer")},
         MakePacket(NET_ANS_OPEN_DOC, 1, Bytes{0, 0})},
        {"a second NET_CREATE_DOC",
         {Connect("peer"), MakePacket(NET_CREATE_DOC, 1, ByteAndText(2, "Notes"))},
         MakePacket(NET_CREATE_DOC, 1, ByteAndText(3, "Other"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDiagnosticCapture capture;
        StationHarness harness(1, 1);
        PeerLink link(harness.At(0));
        for (const auto& packet : c.before)
            EXPECT_EQ(link.Feed(packet), 1);
        // Counted after the accepted packets, so that a document made by them is not mistaken for
        // one made by the wrong packet.
        const std::size_t documents = harness.At(0).documents.size();
        EXPECT_EQ(link.Feed(c.wrong), 0);
        EXPECT_FALSE(link.Alive());
        EXPECT_EQ(harness.At(0).TalkCount(), 0);
        EXPECT_EQ(harness.At(0).documents.size(), documents); // no second document
        EXPECT_EQ(capture.AssertionCount(), 0u);
    }
}

TEST(JoiningFaultTest, APeersOwnIdOutsideTheTableIsRefused) {
    // Ids for joining stations start at 2 and there are 20 of them, so 21 is the last. 1 and 22
    // lie just outside, 0 and 0xFF are the ends of a byte.
    for (BYTE id : {BYTE{0}, BYTE{1}, BYTE{22}, BYTE{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(id));
        StationHarness harness(1, 1);
        PeerLink link(harness.At(0));
        // The talk must be past NET_CONNECT, or the next packet would be dropped for its step and
        // its id would not be what is tested.
        link.Feed(Connect("peer"));
        EXPECT_EQ(link.Feed(MakePacket(NET_CREATE_DOC, 1, ByteAndText(id, "Notes"))), 0);
        EXPECT_TRUE(harness.At(0).boxes.empty()); // nobody was asked
        ASSERT_FALSE(link.sent.empty());
        // The peer still gets an answer although the talk is refused: byte 0 is the packet type
        // and byte 8 the result, 0 for no.
        const std::vector<std::uint8_t>& answer = link.sent.back();
        EXPECT_EQ(answer[0], NET_ANS_CREATE_DOC);
        EXPECT_EQ(answer[8], 0);
        EXPECT_EQ(harness.At(0).documents.size(), 1u);
    }
}

TEST(JoiningFaultTest, NamesWithControlCharactersOrTooLongDropTheTalk) {
    const std::string longName(300, 'n');
    // A control character, a length of 300 and a backslash are each refused at NET_CONNECT itself.
    for (const std::string& name : {std::string("pe\x01er"), longName, std::string("a\\b")}) {
        StationHarness harness(1, 1);
        PeerLink link(harness.At(0));
        EXPECT_EQ(link.Feed(Connect(name)), 0);
        EXPECT_EQ(harness.At(0).TalkCount(), 0);
    }
    // A packet that carries another after its text.
    {
        StationHarness harness(1, 1);
        PeerLink link(harness.At(0));
        std::vector<std::uint8_t> smuggled = Connect("peer");
        const std::vector<std::uint8_t> inner = MakePacket(NET_USER_NAME, 2, TextBody("x"));
        smuggled.insert(smuggled.end(), inner.begin(), inner.end());
        // The header is rewritten to cover both packets, so the length agrees with the bytes
        // received and only a check of the text itself can notice the extra ones.
        InitPacketHeader(smuggled, static_cast<WORD>(smuggled.size()), NET_CONNECT, 0);
        EXPECT_EQ(link.Feed(smuggled), 0);
        EXPECT_EQ(harness.At(0).TalkCount(), 0);
    }
    for (const std::string& name : {std::string("No\ttes"), longName}) {
        StationHarness harness(1, 1);
        PeerLink link(harness.At(0));
        link.Feed(Connect("peer"));
        EXPECT_EQ(link.Feed(MakePacket(NET_OPEN_DOC, 0, ByteAndText(0, name))), 0);
        // The name is refused before it could be shown to anybody.
        EXPECT_TRUE(harness.At(0).boxes.empty());
        EXPECT_EQ(harness.At(0).TalkCount(), 0);
    }
}

TEST(JoiningFaultTest, ATalkClosedWhileABoxIsUpIsLeftAlone) {
    // The box of an open request, of a document offered, and of an owner's admission.
    for (int box = 0; box < 3; ++box) {
        SCOPED_TRACE(box);
        CDiagnosticCapture capture;
        StationHarness harness(3, 21);
        harness.At(0).document->SetTitle("Notes");
        if (box == 2)
            JoinOne(harness);
        // The station that shows the box: station 0 for an open request and for an owner's
        // admission, station 1 for a document offered to it.
        StationHarness::Station& asked = harness.At(box == 1 ? 1 : 0);
        // While the box is up, the asking station's link goes.
        asked.app.onMessageBox = [&](std::string_view, unsigned) {
            const std::size_t lost = box == 2 ? 1 : 1;
            harness.DropLinkToParent(lost);
            for (std::size_t i = 0; i < harness.Count(); ++i) {
                StationHarness::Station& s = harness.At(i);
                CObList& pending = s.app.GetPendingTalks();
                // The head is read afresh each time because DisconnectHandler takes the talk off
                // this list; the loop ends only through that.
                while (!pending.IsEmpty()) {
                    auto* talk = static_cast<CTalk*>(pending.GetHead());
                    s.handlers.DisconnectHandler(s.station, TalkKindTcp, talk->GetHandle());
                }
            }
            // The answer is OK, so the test shows that consent given after the link went does not
            // complete the join.
            return IDOK;
        };
        if (box == 0)
            harness.Open(1, 0);
        else if (box == 1)
            harness.Invite(0, 1);
        else
            harness.Invite(1, 2);
        harness.RunUntilQuiet();
        EXPECT_EQ(PendingTalks(harness.At(0)), 0);
        EXPECT_EQ(PendingTalks(harness.At(1)), 0);
        // The invited station starts without a document and must not get one; the owner keeps just
        // its own.
        EXPECT_EQ(harness.At(box == 1 ? 1 : 0).documents.size(), box == 1 ? 0u : 1u);
        EXPECT_EQ(capture.AssertionCount(), 0u);
    }
}

TEST(JoiningFaultTest, PackAndUnpackNameLists) {
    std::vector<BYTE> buffer;
    // Each name takes one byte more than its length, the empty one included: 6 + 1 + 5 = 12 bytes.
    EXPECT_EQ(PackNameList(buffer, {"Notes", "", "Plan"}), 3);
    EXPECT_EQ(buffer.size(), 12u);
    std::vector<CString> names;
    EXPECT_EQ(UnpackNameList(buffer, 3, names), 3);
    EXPECT_EQ(names, (std::vector<CString>{"Notes", "", "Plan"}));
    names.clear();
    // The first two names take 7 bytes, so 8 bytes leave one letter of "Plan", and the unfinished
    // name is not counted.
    EXPECT_EQ(UnpackNameList(std::span(buffer).first(8), 3, names), 2); // cut inside the last
}

} // namespace
