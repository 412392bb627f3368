/*
 * Runs several stations in one process, each with its own application, document and view, and
 * carries packets between them. Without a carrier, a dial made by MakeTalk becomes a Link in
 * OpenDials, sent packets wait in the link's queues, and Step hands them to the receiver one at a
 * time. With a carrier, real network DDE or TCP talks are used and the message queue is pumped
 * instead. RunUntilQuiet drives both until nothing is left to do, and must run after an action for
 * its packets to arrive. Random choices come from the seeded generator, and the pen and gesture
 * helpers act only for a station that holds the pen.
 */
#include "tests/support/StationHarness.h"

#include "document/DocumentPacket.h"
#include "document/IsoArchive.h"
#include "document/ScopedCurrentDocument.h"
#include "document/WordGroupCluster.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/FontTable.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "net/NddeTransport.h"
#include "net/TalkMonitor.h"
#include "net/TalkNDDE.h"
#include "net/TalkTCP.h"
#include "net/TransportStartup.h"
#include "platform/DdeAgent.h"
#include "platform/PosixWinSock.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/FakeSocketsLoaded.h"
#include "tests/support/TcpTestStation.h"

#include <algorithm>
#include <cstdlib>

// Documents made with the real network part on the station being built.
class StationHarness::World final : public NetTestWorld {
public:
    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override {
        return std::make_unique<CNetDocPart>(document, *next);
    }
    // The station that the next network part belongs to. MakeDocument sets it before it constructs
    // a document; CreateNetDoc dereferences it without a check.
    CNetStation* next = nullptr;
    // Declared before the scope that refers to it, so it is built first and destroyed last.
    CRecordingAppServices docApp;
    ScopedAppServices docAppScope{docApp};
};

// The Remote Documents dialog as the harness's script answers it; the other dialogs cancel.
class StationHarness::Dialogs final : public CNetDialogs {
public:
    explicit Dialogs(StationHarness& harness) : m_harness(harness) {}
    int RunInternetDialog(CString&) override { return IDCANCEL; }
    void AddHostToHistory(const CString&) override {}
    int RunUserDialog(CString&) override { return IDCANCEL; }
    void AddUserToHistory(const CString&) override {}
    BOOL GetNewestUser(CString&) override { return FALSE; }
    // Records the offered names, then answers from chooseDocument: "-" cancels, an empty string
    // takes the first name, and other text is returned as it is, in the list or not. The empty
    // choice needs at least one name.
    int RunRemoteDocuments(const std::vector<CString>& names, CString& chosen) override {
        m_harness.offered.clear();
        for (const CString& name : names)
            m_harness.offered.push_back(name.Std());
        if (m_harness.chooseDocument == "-")
            return IDCANCEL;
        chosen = m_harness.chooseDocument.empty() ? names.front()
                                                  : CString(m_harness.chooseDocument.c_str());
        return IDOK;
    }

private:
    StationHarness& m_harness;
};

struct StationHarness::Carrier {
    // Over TCP the real socket library replaces the current one, which is kept for the destructor
    // to put back. Over network DDE a fake socket library stands in, and the DDE agents come later
    // in StartCarrier.
    explicit Carrier(bool overTcp) : tcp(overTcp) {
        if (tcp) {
            posix = std::make_unique<CPosixWinSock>(readiness);
            previous = SetWinSockLibrary(posix.get());
            LoadWinSock();
        } else {
            fake = std::make_unique<FakeSocketsLoaded>();
        }
    }
    ~Carrier() {
        // Members are destroyed only after this body, so agents and windows are cleared by hand:
        // the socket windows must be gone before the library is freed and the previous one
        // restored.
        agents.clear();
        windows.clear();
        if (tcp) {
            FreeWinSock();
            SetWinSockLibrary(previous);
        }
    }
    Carrier(const Carrier&) = delete;
    Carrier& operator=(const Carrier&) = delete;

    bool tcp;
    CRecordingMessageQueue queue;
    // Declared before the socket library that refers to it, so it outlives that library. The
    // resolver stands before the agents for the same reason.
    CPollSocketReadiness readiness;
    std::unique_ptr<CPosixWinSock> posix;
    CWinSockLibrary* previous = nullptr;
    std::unique_ptr<FakeSocketsLoaded> fake;
    CTableDdeResolver resolver;
    std::vector<std::unique_ptr<CDdeAgent>> agents;
    std::vector<std::unique_ptr<CSocketWindow>> windows;
};

namespace {

// The caller takes over the new talk. The station passed in must be the one that dials, not the
// one dialled.
CTalk* NewCarrierTalk(const StationHarness::Carrier& carrier, CNetStation& station) {
    if (carrier.tcp)
        return new CTalkTCP(station);
    return new CTalkNDDE(station);
}

int CarrierTransport(const StationHarness::Carrier& carrier) {
    return carrier.tcp ? TransportTcp : TransportNetDde;
}

// Where a station is reached: its computer over network DDE, the other station over TCP.
std::string CarrierAddress(const StationHarness::Carrier& carrier, const std::string& name) {
    // Over TCP the address is the same for both stations and their ports tell them apart. Over
    // network DDE "station 2" becomes its name after two backslashes.
    return carrier.tcp ? "127.0.0.1" : "\\\\" + name;
}

} // namespace

// MakeStations passes its index plus one, so the station at index 0 is named "station 1".
StationHarness::Station::Station(std::size_t index) : name("station " + std::to_string(index)) {}

// The view goes first because it refers to a document; the documents go last, once their talks are
// disconnected.
StationHarness::Station::~Station() {
    view.reset();
    for (auto& made : documents)
        made->GetNetDoc().DisconnectAll();
    // Pending talks are on no document's list, so DisconnectAll does not reach them. Each is taken
    // off the list before it is disconnected and deleted, so the list holds no dead pointer.
    CObList& pending = app.GetPendingTalks();
    while (!pending.IsEmpty()) {
        auto* talk = static_cast<CTalk*>(pending.RemoveHead());
        talk->Disconnect();
        delete talk;
    }
    documents.clear();
}

// Adds the talks still pending in the application to those on the lists of the station's
// documents.
int StationHarness::Station::TalkCount() {
    int count = app.GetPendingTalks().GetCount();
    for (auto& made : documents)
        count += made->GetNetDoc().GetTalkList().GetCount();
    return count;
}

// Builds the stations and their scripted callbacks, then gives station 0 the document that the
// others will join. The other stations stay without one until their application asks for it.
void StationHarness::MakeStations(std::size_t count) {
    // The old value is kept only if there was one; the destructor removes the variable again when
    // m_oldTmpDir is empty.
    if (const char* old = std::getenv("TMPDIR"))
        m_oldTmpDir = old;
    ::setenv("TMPDIR", m_tempDir.Path().c_str(), 1);
    m_world->docApp.logging = false;
    m_dialogs = std::make_unique<Dialogs>(*this);
    m_dialogScope = std::make_unique<ScopedNetDialogs>(*m_dialogs);
    // Entries set by a constructor stay. The carrier constructors leave the list empty, so there
    // each station starts at -1, which means no parent.
    m_parents.resize(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        auto station = std::make_unique<Station>(i + 1);
        Station& made = *station;
        made.app.SetStationName(made.name.c_str());
        made.app.userName = ("user " + std::to_string(i + 1)).c_str();
        made.app.realTimeouts = true;
        // The callbacks keep the index and look the station up when they are called, which also
        // works for a station not yet in m_stations.
        made.app.SetTalkMaker([this, i](WORD) -> CTalk* { return MakeTalk(i); });
        made.app.onCreateDocument = [this, i]() -> CVornDoc* {
            return At(i).canCreateDocument ? MakeDocument(i) : nullptr;
        };
        // Records the text of each box and takes the scripted answers in order; once they run out,
        // the answer is IDOK. The reference stays good as m_stations grows, since each station
        // lives in its own allocation.
        made.app.onMessageBox = [&made](std::string_view text, unsigned) {
            made.boxes.emplace_back(text);
            if (made.answers.empty())
                return IDOK;
            const int answer = made.answers.front();
            made.answers.pop_front();
            return answer;
        };
        m_stations.push_back(std::move(station));
    }
    // The owner's document as File New makes it, ready for its views.
    CVornDoc* owner = MakeDocument(0);
    // All stations share one process, so the document at work is made the current one until the
    // scope ends. The other helpers here do the same before they call into a document.
    ScopedCurrentDocument current(owner);
    owner->OnNewDocument();
}

// The station owns the document and the caller gets a plain pointer. Only the station's first
// document becomes its main one and gets the recording view; later ones are just listed and kept.
CVornDoc* StationHarness::MakeDocument(std::size_t i) {
    Station& station = *m_stations[i];
    // Must come before the document is made, since creating its network part reads it.
    m_world->next = &station.station;
    auto document = std::make_unique<CVornDoc>();
    // With automatic deletion on, closing the document would delete it, and the station's
    // unique_ptr would then delete it a second time.
    document->m_bAutoDelete = FALSE;
    CVornDoc* raw = document.get();
    static_cast<CNetDocPart&>(raw->GetNetDoc())
        .SetTalkMaker([this, i](CNetStation&, int) -> CTalk* { return MakeTalk(i); });
    station.app.Documents().AddTail(raw);
    station.documents.push_back(std::move(document));
    if (!station.document) {
        station.document = raw;
        station.view = std::make_unique<CRecordingDocView>(raw, &station.frame);
        RunPenHoldTimer(*station.view, *raw);
    }
    return raw;
}

// With a carrier the real talk dials by itself. Otherwise the test talk is noted as a dial, which
// OpenDials answers later. The caller owns the talk in both cases; the dial holds only a guard
// that tells whether it still lives.
CTalk* StationHarness::MakeTalk(std::size_t i) {
    if (m_carrier)
        return NewCarrierTalk(*m_carrier, m_stations[i]->station);
    auto* talk = new CTestTalk(m_stations[i]->station);
    talk->localName = m_stations[i]->name.c_str();
    // One counter numbers the talks of all stations, so handles do not repeat. The incoming end
    // later takes the same number, so the two ends of a link share a handle while belonging to
    // different stations.
    talk->handle = talk->outgoingHandle = m_nextHandle++;
    m_dials.push_back({std::make_shared<TalkGuard>(talk), i});
    return talk;
}

// Compares only the part after the last backslash with the station names. An unknown name answers
// the number of stations, an index past the end, which OpenDials treats as a refusal.
std::size_t StationHarness::StationOf(const CString& address) const {
    const CString name = AfterLastBackslash(address);
    for (std::size_t i = 0; i < m_stations.size(); ++i)
        if (name == m_stations[i]->name.c_str())
            return i;
    return m_stations.size();
}

StationHarness::StationHarness(std::size_t count, std::uint32_t seed)
    : m_world(std::make_unique<World>()), m_parents(count, -1), m_random(seed) {
    MakeStations(count);
}

// Entry i of parents is the station that i joins, or -1. For {-1, 0, 0, 1}, stations 1 and 2 join
// 0 and then 3 joins 1. Joins run in index order, so a parent with a higher index has not joined
// anyone yet when its child does.
StationHarness::StationHarness(const std::vector<int>& parents, std::uint32_t seed,
                               const std::vector<JoinWay>& ways, bool filled)
    : m_world(std::make_unique<World>()), m_parents(parents), m_random(seed) {
    MakeStations(parents.size());
    // Filled before the first join, so the content reaches the others through the join itself.
    if (filled)
        FillDocument(0);
    for (std::size_t i = 0; i < parents.size(); ++i) {
        if (parents[i] < 0)
            continue;
        // Stations beyond the end of ways join by invitation.
        Join(i, static_cast<std::size_t>(parents[i]), i < ways.size() ? ways[i] : JoinWay::invite);
    }
}

// The two ways start at opposite ends: the child opens, the parent invites, hence the swapped
// arguments. The join is run to its end before returning, so joins do not overlap.
void StationHarness::Join(std::size_t i, std::size_t parent, JoinWay way) {
    if (way == JoinWay::open)
        Open(i, parent);
    else
        Invite(parent, i);
    RunUntilQuiet();
}

StationHarness::~StationHarness() {
    m_links.clear();
    m_dials.clear();
    // The transports are shut down while both the stations and the carrier exist. The stations
    // then go before the carrier, whose windows and agents they use, and the world goes after them
    // because it provides the application services for the documents.
    if (m_carrier)
        for (auto& station : m_stations)
            ExitTalkTransports(station->station);
    m_stations.clear();
    m_carrier.reset();
    m_dialogScope.reset();
    m_world.reset();
    if (m_oldTmpDir)
        ::setenv("TMPDIR", m_oldTmpDir->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

namespace {

// The transfer form carries the fonts' width tables, which no font back end measures here.
void GiveFontsWidthTables() {
    // Only fonts in use that lack a table get an empty one; tables already there are kept. Without
    // a font table the loop does nothing.
    for (int number = 0; FontTable && number < FontTable->GetFontCount(); ++number)
        if (FontTable->IsFontInUse(number) && !FontTable->GetWidthTable(number))
            FontTable->SetWidthTable(number, WidthTable{});
}

} // namespace

void StationHarness::Invite(std::size_t at, std::size_t with) {
    GiveFontsWidthTables();
    // Noted before the link is up, so this is the intended parent and no proof of a connection.
    // RootOf asks for a live parent talk as well.
    m_parents[with] = static_cast<int>(at);
    CVornDoc& document = *m_stations[at]->document;
    ScopedCurrentDocument current(&document);
    if (m_carrier)
        document.ShareWith(CarrierTransport(*m_carrier),
                           CarrierAddress(*m_carrier, m_stations[with]->name).c_str());
    else
        document.ShareWith(TransportTcp, m_stations[with]->name.c_str());
}

// The joining station starts here, through its application and not through a document, because it
// need not have one yet. The document comes from onCreateDocument, which canCreateDocument can
// make fail.
void StationHarness::Open(std::size_t at, std::size_t host) {
    GiveFontsWidthTables();
    m_parents[at] = static_cast<int>(host);
    if (m_carrier)
        m_stations[at]->app.Connect(static_cast<WORD>(CarrierTransport(*m_carrier)),
                                    CarrierAddress(*m_carrier, m_stations[host]->name).c_str());
    else
        m_stations[at]->app.Connect(TalkKindTcp, m_stations[host]->name.c_str());
}

void StationHarness::FillDocument(std::size_t i) {
    EnsureInkCodecTables();
    CVornDoc& document = *m_stations[i]->document;
    ScopedCurrentDocument current(&document);
    CRectObList& root = document.GetRootList();
    JournalAddTail(NewFullDrawing({500, 800}), root);
    JournalAddTail(NewInkCluster({300, 4000}, 3, 5), root);
    JournalAddTail(NewTextBlock({1000, 5250}), root);
    // The bounds are worked out once, after the three objects are in, so that they cover all of
    // them when the document is saved.
    root.RecalcBounds();
    // Saved and opened again, as a user's document comes from its file: laid out as loaded.
    const std::string path = (m_tempDir.Path() / "filled.vrd").string();
    document.OnSaveDocument(path.c_str());
    document.OnOpenDocument(path.c_str());
    std::filesystem::remove(path);
}

// Settles the dials that can be settled now and answers whether there were any. The index moves on
// only past a dial that stays; an erased one is replaced by its successor at the same index.
bool StationHarness::OpenDials() {
    bool any = false;
    for (std::size_t d = 0; d < m_dials.size();) {
        // A copy, since the entry is erased below while its talk and station are still needed.
        const Dial dial = m_dials[d];
        auto* talk = static_cast<CTestTalk*>(dial.talk->Get());
        // The talk was deleted before anyone answered; its dial is dropped and does not count as
        // progress.
        if (!talk) {
            m_dials.erase(m_dials.begin() + static_cast<std::ptrdiff_t>(d));
            continue;
        }
        if (talk->GetConnectState() != TalkConnecting) {
            ++d;
            continue;
        }
        const std::size_t to = StationOf(talk->GetRemoteName());
        // The index is clamped so that the reference is valid for an unknown name too. Both uses
        // of target check the real index first.
        Station& target = *m_stations[std::min(to, m_stations.size() - 1)];
        // A station that holds its links leaves the dial waiting, and a later call tries it again.
        if (to < m_stations.size() && target.holdLinks) {
            ++d;
            continue;
        }
        // Erased before the completion is reported: that call runs network code, which may dial
        // again and so append to this same list through MakeTalk.
        m_dials.erase(m_dials.begin() + static_cast<std::ptrdiff_t>(d));
        any = true;
        CNetStation& from = m_stations[dial.from]->station;
        // An unknown name and a refusing station look the same to the caller: the connection
        // completes with failure.
        if (to >= m_stations.size() || target.refuseLinks) {
            OnTalkConnectComplete(from, TalkKindTcp, talk->outgoingHandle, FALSE);
            continue;
        }
        auto* incoming = new CTestTalk(target.station);
        incoming->localName = target.name.c_str();
        incoming->handle = talk->handle;
        incoming->SetJoinStep(JoinStep::incoming);
        auto link = std::make_unique<Link>();
        link->end[0] = dial.talk;
        link->end[1] = std::make_shared<TalkGuard>(incoming);
        link->station[0] = dial.from;
        link->station[1] = to;
        // The send handlers keep this pointer. It stays valid when m_links grows, because each
        // link has its own allocation.
        Link* raw = link.get();
        for (int side = 0; side < 2; ++side) {
            auto* end = static_cast<CTestTalk*>(raw->end[side]->Get());
            // Sent packets join the link at once, as a socket takes them, so that a talk
            // closed right after a send still has its packet delivered.
            end->onSend = [this, raw, side, end](const void* packet, UINT length) {
                const auto* bytes = static_cast<const std::uint8_t*>(packet);
                std::vector<std::uint8_t> copy(bytes, bytes + length);
                // The copy is numbered one above the sender's output count: after 7 it carries 8,
                // and after 65535 the cast wraps it to 0. The sender's own buffer is not changed.
                LittleEndianWriter(copy).PutU16At(PacketSequenceOffset,
                                                  static_cast<WORD>(end->GetOutputSequence() + 1));
                if (onSent)
                    onSent(raw->station[side], raw->station[1 - side], copy);
                raw->queue[side].push_back(std::move(copy));
                // One due time for each queued packet, in the same order. DeliverOne takes from
                // both together and PickWaiting reads the first due time, so the two must stay in
                // step.
                raw->due[side].push_back(m_now + m_delay);
            };
        }
        m_links.push_back(std::move(link));
        // Success is reported last, when the handlers are set and the link is listed, so packets
        // sent from inside this call already find their queue.
        OnTalkConnectComplete(from, TalkKindTcp, talk->outgoingHandle, TRUE);
    }
    return any;
}

// Closes the surviving end of a link whose other end has gone, as a transport reports a closed
// connection. Answers whether a link was closed.
bool StationHarness::CloseHalfLinks() {
    bool any = false;
    for (auto& link : m_links) {
        if (!link->up)
            continue;
        for (int side = 0; side < 2; ++side) {
            // A dead end is left alone while packets it sent are still queued, so its last words
            // arrive before the other side learns of the close.
            if (link->end[side]->IsAlive() || !link->queue[side].empty())
                continue;
            link->up = false;
            any = true;
            // With both ends gone there is nobody to tell; the link is just marked down.
            auto* other = static_cast<CTestTalk*>(link->end[1 - side]->Get());
            if (!other)
                break;
            Station& station = *m_stations[link->station[1 - side]];
            // The handle is looked up first, and the normal disconnect is used only if it leads to
            // this very talk.
            if (station.TalkCount() &&
                FindTalkByIncomingHandle(station.station, TalkKindTcp, other->GetHandle()) == other)
                station.handlers.DisconnectHandler(station.station, TalkKindTcp,
                                                   other->GetHandle());
            else // an incoming link on no list: its transport closes it
                station.handlers.CloseTalk(other, other->GetHandle(), "link closed");
            break;
        }
    }
    return any;
}

// Takes the oldest packet of one direction and gives it to the receiving talk. The answer is true
// once a packet has left the queue, even if the receiver is gone or silent and nothing was handed
// over.
bool StationHarness::DeliverOne(Link& link, int side) {
    if (!link.up || link.queue[side].empty())
        return false;
    // Moved out and popped before it is processed, because the receiver's answer may add packets
    // while it runs.
    const std::vector<std::uint8_t> packet = std::move(link.queue[side].front());
    link.queue[side].pop_front();
    if (!link.due[side].empty()) {
        // The clock jumps to the packet's due time but does not go back: at 10, a packet due at 15
        // sets it to 15, and one due at 8 leaves it at 10.
        m_now = std::max(m_now, link.due[side].front());
        link.due[side].pop_front();
    }
    auto* to = static_cast<CTestTalk*>(link.end[1 - side]->Get());
    if (!to)
        return true;
    Station& receiver = *m_stations[link.station[1 - side]];
    // A silent station swallows packets on a link that is still joining, so the other side waits
    // for an answer that does not come.
    if (receiver.silent && to->GetJoinStep() == JoinStep::incoming)
        return true;
    TalkRef ref;
    ref.talk = to;
    ref.handle = to->GetHandle();
    // Processing may delete the talk, so the guard is asked before the talk is touched again. A
    // result of 0 means the monitor did not keep it, and a talk that still lives is then closed
    // here.
    const TalkGuard alive(to);
    const int kept = TalkMonitor(ref, packet.data(), packet.size());
    if (!kept && alive.IsAlive())
        receiver.handlers.CloseTalk(to, to->GetHandle(), "dropped");
    return true;
}

// Does one unit of work: answers dials, then delivers one packet, or, if none can be delivered,
// closes half-dead links. False means there was nothing to do. Delivering one at a time lets links
// interleave differently from seed to seed.
bool StationHarness::Step(int& delivered) {
    const bool dialled = OpenDials();
    std::vector<std::pair<Link*, int>> waiting;
    for (auto& link : m_links)
        for (int side = 0; side < 2; ++side)
            if (link->up && !link->queue[side].empty() && link->end[1 - side]->IsAlive())
                waiting.emplace_back(link.get(), side);
    if (!waiting.empty()) {
        const auto [link, side] = PickWaiting(waiting);
        if (DeliverOne(*link, side)) {
            ++delivered;
            if (onDelivered)
                onDelivered();
        }
        return true;
    }
    // Packets to a dead end cannot be delivered. If both ends were dead and both queues still held
    // packets, CloseHalfLinks would keep waiting and RunUntilQuiet would not end.
    for (auto& link : m_links)
        for (int side = 0; side < 2; ++side)
            if (link->up && !link->end[1 - side]->IsAlive()) {
                link->queue[side].clear();
                link->due[side].clear();
            }
    // CloseHalfLinks stands first so that it runs even when a dial was settled in this step.
    return CloseHalfLinks() || dialled;
}

// Answers how many packets were taken from the queues. It ends only when a timer tick after the
// last step has neither queued a packet nor left a link to close.
int StationHarness::RunUntilQuiet() {
    if (m_carrier)
        return RunCarrierUntilQuiet();
    int delivered = 0;
    for (;;) {
        if (Step(delivered))
            continue;
        // Nothing in flight: let the timers that are due run, then look again.
        m_world->Ticks(1);
        bool any = false;
        for (auto& link : m_links)
            for (int side = 0; side < 2; ++side)
                any = any || (link->up && !link->queue[side].empty());
        if (!any && !CloseHalfLinks())
            return delivered;
    }
}

void StationHarness::RunFor(int ms) {
    // Counts only the ticks made in this loop, while RunUntilQuiet ticks too, so the timers
    // advance by more than ms. Take ms as a lower bound.
    for (int passed = 0; passed < ms; passed += static_cast<int>(CTimerWheel::kTickMs)) {
        RunUntilQuiet();
        m_world->Ticks(1);
    }
    RunUntilQuiet();
}
void StationHarness::PlayBurst(std::size_t i, int inputs) {
    static constexpr UINT kTools[] = {ID_TOOL_PEN,   ID_TOOL_BRUSH,   ID_TOOL_RECTANGLE,
                                      ID_TOOL_LINE,  ID_TOOL_ELLIPSE, ID_TOOL_SELECT,
                                      ID_TOOL_ERASER};
    CVornDoc& document = *m_stations[i]->document;
    CRecordingDocView& view = *m_stations[i]->view;
    m_log += "station " + std::to_string(i) + ":";
    // The pen is asked for once, before the burst. A station without it logs that and draws no
    // random numbers, so who holds the pen also shapes the later random sequence.
    if (!HoldsPen(i)) {
        m_log += " no pen\n";
        return;
    }
    for (int n = 0; n < inputs; ++n) {
        ScopedCurrentDocument current(&document);
        document.CancelPenRequest(); // the holder's input starts its countdown again
        // 0 is a tool command through the view, 1 a pen setting and 2 word guides. The latter two
        // are sent and then applied locally with the same values, so sender and receivers should
        // end up alike.
        const int kind = std::uniform_int_distribution<int>(0, 2)(m_random);
        if (kind == 0) {
            const UINT id = kTools[std::uniform_int_distribution<std::size_t>(0, std::size(kTools) -
                                                                                     1)(m_random)];
            m_log += " command " + std::to_string(id);
            view.OnCmdMsg(id, 0, nullptr, false);
        } else if (kind == 1) {
            const auto width =
                static_cast<std::int16_t>(std::uniform_int_distribution<int>(1, 20)(m_random));
            const auto colour =
                static_cast<COLORREF>(std::uniform_int_distribution<int>(0, 0xFFFFFF)(m_random));
            m_log += " pen " + std::to_string(width) + "/" + std::to_string(colour);
            document.SendPenPacket(colour, width);
            document.ApplyPenSetting(colour, width);
        } else {
            const auto baseline = std::uniform_int_distribution<std::int32_t>(0, 5000)(m_random);
            const auto xHeight = std::uniform_int_distribution<std::int32_t>(10, 500)(m_random);
            const auto cut = std::uniform_int_distribution<std::int32_t>(0, 300)(m_random);
            m_log += " guides " + std::to_string(baseline) + "," + std::to_string(xHeight) + "," +
                     std::to_string(cut);
            document.SendWordGuidesPacket(baseline, xHeight, cut);
            document.ApplyWordGuides(baseline, xHeight, cut);
        }
    }
    m_log += "\n";
}

// Gives a station's document as bytes so that stations can be compared: the file form, on request
// the transfer form after it, and last the pen. Compare only results made with the same
// transferForm.
std::vector<std::uint8_t> StationHarness::DocumentBytes(std::size_t i, bool transferForm) {
    CVornDoc& document = *m_stations[i]->document;
    ScopedCurrentDocument current(&document);
    std::vector<std::uint8_t> bytes =
        StoreArchive([&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
    if (transferForm) {
        GiveFontsWidthTables();
        // The flag is set just around this one store and cleared after it, so later saves write
        // the file form again.
        document.m_transferFlag = 1;
        const std::vector<std::uint8_t> transfer =
            StoreArchive([&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
        document.m_transferFlag = 0;
        bytes.insert(bytes.end(), transfer.begin(), transfer.end());
    }
    // What the file leaves out but the stations must still agree on: the pen.
    const std::int16_t width = document.m_penWidth;
    const COLORREF colour = document.m_penColor;
    bytes.push_back(static_cast<std::uint8_t>(width));
    // The lowest byte goes first: colour 0x00112233 is written as 33 22 11 00.
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<std::uint8_t>(colour >> (8 * b)));
    return bytes;
}

// Cuts the first live link on which station i is the child and does nothing if there is none.
// Packets still in its queues are not delivered.
void StationHarness::DropLinkToParent(std::size_t i) {
    for (auto& link : m_links) {
        if (!link->up)
            continue;
        CTalk* at[2] = {link->end[0]->Get(), link->end[1]->Get()};
        if (!at[0] || !at[1])
            continue;
        // Which end of the link is station i: 0, 1, or -1 for neither. The talk at that end must
        // call the other side its parent, otherwise this is a link to one of i's own children.
        const int child = link->station[0] == i ? 0 : link->station[1] == i ? 1 : -1;
        if (child < 0 || !at[child]->IsParent())
            continue;
        m_log += "drop " + std::to_string(i) + "\n";
        // Marked down before the handlers run, so packets they send are not delivered and
        // CloseHalfLinks does not close the link again.
        link->up = false;
        for (int side = 0; side < 2; ++side) {
            Station& station = *m_stations[link->station[side]];
            station.handlers.DisconnectHandler(station.station, TalkKindTcp, at[side]->GetHandle());
        }
        return;
    }
}

std::pair<StationHarness::Link*, int>
StationHarness::PickWaiting(const std::vector<std::pair<Link*, int>>& waiting) {
    // Without a delay a waiting link is drawn at random. Only the order between directions varies,
    // since each queue still gives its oldest packet first.
    if (m_delay == 0)
        return waiting[std::uniform_int_distribution<std::size_t>(0, waiting.size() - 1)(m_random)];
    // The earliest due; links due together in the order found.
    return *std::min_element(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) {
        return a.first->due[a.second].front() < b.first->due[b.second].front();
    });
}

// --- Over network DDE and over loopback TCP ----------------------------------------------------

bool StationHarness::IsOverNetDde() const {
    return m_carrier && !m_carrier->tcp;
}

StationHarness::StationHarness(OverNetDde, const std::vector<int>& parents, std::uint32_t seed,
                               bool filled)
    : m_world(std::make_unique<World>()), m_carrier(std::make_unique<Carrier>(false)),
      m_random(seed) {
    MakeStations(parents.size());
    // Needs the stations, so it follows MakeStations, and the first join needs the transports, so
    // it comes before that.
    StartCarrier();
    if (filled)
        FillDocument(0);
    for (std::size_t i = 0; i < parents.size(); ++i)
        if (parents[i] >= 0)
            Join(i, static_cast<std::size_t>(parents[i]), JoinWay::invite);
}

// Always two stations, because StartCarrier gives out just two crossed ports. They are not joined;
// the caller does that.
StationHarness::StationHarness(OverLoopbackTcp, std::uint32_t seed)
    : m_world(std::make_unique<World>()), m_carrier(std::make_unique<Carrier>(true)),
      m_random(seed) {
    MakeStations(2);
    StartCarrier();
}

void StationHarness::StartCarrier() {
    const WORD ports[2] = {FreeLoopbackPort(), FreeLoopbackPort()};
    for (std::size_t i = 0; i < m_stations.size(); ++i) {
        Station& station = *m_stations[i];
        if (m_carrier->tcp) {
            m_carrier->windows.push_back(std::make_unique<CSocketWindow>(station.station));
            // The pair is crossed: station 0 gets (p0, p1) and station 1 gets (p1, p0), so each
            // one's second port is the other's first.
            station.station.Tcp().SetPorts(ports[i], ports[1 - i]);
            InitTalkTransports(station.station, m_carrier->windows.back()->GetSafeHwnd());
            // Links to the station's own address: no Nagle delay, as the program has it.
            station.app.SetHostStrings(station.name.c_str(), "127.0.0.1");
            continue;
        }
        // Each station has its own port on the one machine, 1879 for the first and 1880 for the
        // second, and the resolver maps its name to that port.
        const auto port = static_cast<WORD>(1879 + i);
        m_carrier->agents.push_back(
            std::make_unique<CDdeAgent>(station.name, port, m_carrier->resolver));
        m_carrier->resolver.AddName(station.name, {"127.0.0.1", port});
        // The agent must be set as the library before the transports start on it.
        station.station.Ndde().SetLibrary(m_carrier->agents.back().get());
        InitTalkTransports(station.station, nullptr);
    }
}

// Only a carrier run looks at done. In memory the run goes on until quiet whatever done would say,
// so callers should check their condition afterwards.
int StationHarness::RunUntil(const std::function<bool()>& done) {
    return m_carrier ? RunCarrierUntilQuiet(done) : RunUntilQuiet();
}

// Counts delivered queue messages, not packets, so its result cannot be compared with that of the
// in-memory run.
int StationHarness::RunCarrierUntilQuiet(const std::function<bool()>& done) {
    int delivered = 0;
    for (;;) {
        while (m_carrier->queue.DeliverNext()) {
            ++delivered;
            // Cleared after each message so that the queue's records do not pile up over a long
            // run.
            m_carrier->queue.ClearRecords();
            // Checked after each message and not only when quiet, so the caller can stop in the
            // middle of an exchange.
            if (done && done())
                return delivered;
        }
        // When sockets had something to report, the loop goes back to deliver it before timers get
        // a turn.
        if (m_carrier->tcp && m_carrier->readiness.Pump(20) > 0)
            continue;
        // Nothing in flight: let the timers that are due run, then look again.
        m_world->Ticks(1);
        if (m_carrier->queue.PendingCount() == 0)
            return delivered;
    }
}

// --- Pen token -------------------------------------------------------------------------------

bool StationHarness::HoldsPen(std::size_t i) {
    // False for a station without a document and for one that has left, whose document object
    // still exists.
    const Station& station = *m_stations[i];
    return station.document && !station.left && station.document->NetHasPen();
}

void StationHarness::AskForPen(std::size_t i) {
    Station& station = *m_stations[i];
    m_log += "ask " + std::to_string(i) + "\n";
    // The same command asks for the pen and gives it back, depending on who holds it. Sent by the
    // holder it would give the pen away, so a holder stops here. The log line is written either
    // way.
    if (!station.document || station.left || HoldsPen(i))
        return;
    ScopedCurrentDocument current(station.document);
    station.view->OnCmdMsg(ID_NET_GET_PEN, 0, nullptr, false);
}

void StationHarness::GiveBackPen(std::size_t i) {
    Station& station = *m_stations[i];
    m_log += "give back " + std::to_string(i) + "\n";
    if (!HoldsPen(i))
        return;
    ScopedCurrentDocument current(station.document);
    station.view->OnCmdMsg(ID_NET_GET_PEN, 0, nullptr, false);
}

// Asks first, and if that is not enough, makes the holder in the same tree give the pen back.
// Holders in other trees are left alone, as their pen cannot reach i. Answers whether i has the
// pen in the end.
bool StationHarness::PassPenTo(std::size_t i) {
    if (HoldsPen(i))
        return true;
    AskForPen(i);
    RunUntilQuiet();
    for (std::size_t holder = 0; holder < Count() && !HoldsPen(i); ++holder)
        if (holder != i && RootOf(holder) == RootOf(i) && HoldsPen(holder)) {
            GiveBackPen(holder);
            RunUntilQuiet();
        }
    return HoldsPen(i);
}

void StationHarness::RunOutCountdown() {
    m_log += "countdown\n";
    // One tick more than the hold time, so that the timer passes its end and does not just reach
    // it.
    RunFor(static_cast<int>(CNetDocPart::kPenHoldMs + CNetDocPart::kPenTickMs));
}

void StationHarness::Leave(std::size_t i) {
    Station& station = *m_stations[i];
    m_log += "leave " + std::to_string(i) + "\n";
    if (!station.document || station.left)
        return;
    // The leave waits for the parent's answer: the world goes on meanwhile.
    station.app.onPump = [this] {
        // Each pump does one step of the in-memory links, so the parent's answer can arrive while
        // the close is waiting. The count is not needed.
        int delivered = 0;
        return Step(delivered) ? TRUE : FALSE;
    };
    station.document->OnCloseDocument();
    station.app.onPump = nullptr;
    // The document stays in memory after closing because automatic deletion is off; from here on
    // this flag keeps the helpers away from it.
    station.left = true;
}

// Climbs the intended parents as long as each station has a live parent talk. With parents {-1, 0,
// 1}, station 2 leads to 0; if station 1 has no parent talk, the climb stops at 1.
std::size_t StationHarness::RootOf(std::size_t i) {
    while (m_parents[i] >= 0 && m_stations[i]->document && m_stations[i]->document->HasParentTalk())
        i = static_cast<std::size_t>(m_parents[i]);
    return i;
}

// --- Pen strokes and gestures ------------------------------------------------------------------

namespace {

// The writing view's timer kinds.
constexpr WORD kCommitTimer = 1;
constexpr WORD kGestureTimer = 8;

} // namespace

// Connects the recorded worker calls of the views to RunPenWorker. It runs once and covers the
// views that exist then, so stations should have joined before the first stroke.
void StationHarness::UsePenWorkers() {
    if (m_penWorkers)
        return;
    m_penWorkers = true;
    for (std::size_t i = 0; i < m_stations.size(); ++i)
        if (m_stations[i]->view)
            m_stations[i]->view->onWorker = [this, i](const CRecordingDocView::WorkerCall& call) {
                RunPenWorker(i, call);
            };
}

// Does to the document what a worker call stands for, on the writing station and on those
// replaying its packets alike. The stroke lives in the document between calls, so down, move and
// up must come in that order.
void StationHarness::RunPenWorker(std::size_t i, const CRecordingDocView::WorkerCall& call) {
    CVornDoc& document = *m_stations[i]->document;
    ScopedCurrentDocument current(&document);
    CStroke& stroke = document.m_inkStroke;
    const std::span<const LPoint> points(call.points);
    if (call.worker == "ProcessPenDown") {
        stroke.Reset();
        stroke.AddPoints(points);
        stroke.SetPenWidth(document.m_penWidth);
        stroke.SetColor(document.m_penColor);
    } else if (call.worker == "ProcessPenMove") {
        // While an object is being moved the points belong to the move and must not become ink.
        if (document.m_tool != ToolMoving)
            stroke.AddPoints(points);
    } else if (call.worker == "ProcessPenUp") {
        if (document.m_tool == ToolMoving) {
            document.EndMove(0);
            // Puts back the tool and cursor that were saved when the stroke turned into a move.
            document.m_tool = document.m_previousTool;
            document.m_cursor = document.m_savedCursor;
        } else if (document.m_tool == ToolPen) {
            stroke.AddPoints(points);
            const BOOL boxed =
                document.IsBoxedWriting() || document.IsCorrectingText() ? TRUE : FALSE;
            document.GetCollector().AddStroke(stroke, 0, 0, boxed);
            document.CommitInk(0, 0, 0, 0);
        }
    } else if (call.worker == "ProcessTimer" && call.args.front() == kCommitTimer) {
        if (document.GetCollector().GetCount() != 0)
            document.CommitInk(0, 0, 1, 1);
    } else if (call.worker == "ProcessTimer" && call.args.front() == kGestureTimer) {
        // As the view's gesture step: the gesture's stroke leaves the collector.
        const ViewTimerStep& step = call.step;
        // The code travels as an unsigned word; the cast restores negative codes, so -1 sent as
        // 65535 is -1 again.
        const auto gesture = static_cast<std::int16_t>(step.gesture);
        if (gesture == 0)
            return;
        // Gestures 8 and 1 act before the collector is emptied, the others after it. If gesture 1
        // is not accepted, the function returns and the collected strokes stay as writing.
        if (gesture == 8) {
            document.m_pendingGesture = 1;
            document.BreakAt(&step.hotSpot);
        } else if (gesture == 1 && !document.ApplyGesture(1, &step.rect, nullptr, &step.hotSpot)) {
            return;
        }
        document.m_pendingGesture = 1;
        CWordGroupCluster& collector = document.GetCollector();
        if (!collector.IsEmpty())
            DeleteWithUndo(JournalRemoveTail(collector));
        stroke.Reset();
        collector.Reset();
        // 1 and 8 are excluded because they have already been carried out above.
        if (gesture != 1 && gesture != 8)
            document.ApplyGesture(gesture, &step.rect, nullptr, &step.hotSpot);
    }
}

// Plays one stroke as the pen holder, sending each part and running it on the local view. Points
// A, B, C give a pen down at A, moves to B and C, and a pen up at C again; a single point sends no
// move packet.
void StationHarness::DrawStroke(std::size_t i, const std::vector<LPoint>& points) {
    m_log += "stroke " + std::to_string(i) + "\n";
    if (!HoldsPen(i) || points.empty())
        return;
    UsePenWorkers();
    CVornDoc& document = *m_stations[i]->document;
    CRecordingDocView& view = *m_stations[i]->view;
    ScopedCurrentDocument current(&document);
    const LPoint first = points.front();
    const LPoint last = points.back();
    // If StartMove accepts the first point, the stroke drags instead of writing. Tool and cursor
    // are saved here for the pen up to restore.
    if (document.m_tool != ToolEraser && document.StartMove(first, 0) &&
        !document.IsCorrectingText()) {
        document.SetPreviousTool(document.m_tool);
        document.m_savedCursor = document.m_cursor;
        document.m_tool = ToolMoving;
    }
    document.SendInkPacket(NET_DOC_PEN_DOWN, 0, 1, &first, CString(), 0, FALSE);
    view.ProcessPenDown(0, &first, 1, 0, FALSE);
    const auto count = static_cast<int>(points.size() - 1);
    if (count > 0)
        document.SendInkPacket(NET_DOC_PEN_POINTS, 0, count, points.data() + 1, CString(), 0,
                               FALSE);
    for (int n = 1; n <= count; ++n)
        view.ProcessPenMove(0, &points[static_cast<std::size_t>(n)], 1, 0, FALSE);
    // Emptied first, so that whatever it holds after the pen up comes from this stroke. That text
    // is sent ahead of the pen-up packet, so the others have it when they replay the pen up.
    document.m_recognitionPacket.clear();
    view.ProcessPenUp(0, &last, 1, 0, FALSE);
    if (!document.m_recognitionPacket.empty()) {
        document.SendStringPacket(NET_DOC_RECO_TEXT, document.m_recognitionPacket);
        document.m_recognitionPacket.clear();
    }
    document.SendInkPacket(NET_DOC_PEN_UP, 0, 1, &last, CString(), 0, FALSE);
}

// Runs a timer step locally, then sends what it produced: text, words and last the step itself.
// The order matters, because the receivers need the results before they replay the step.
void StationHarness::SendTimerStep(std::size_t i, WORD kind, const ViewTimerStep& step) {
    CVornDoc& document = *m_stations[i]->document;
    ScopedCurrentDocument current(&document);
    document.m_recognitionPacket.clear();
    m_stations[i]->view->ProcessTimer(kind, FALSE, step);
    // Remembered here because the text is cleared before the end, where an empty text packet
    // follows if any text was sent.
    const bool textSent = !document.m_recognitionPacket.empty();
    if (textSent) {
        document.SendStringPacket(NET_DOC_RECO_TEXT, document.m_recognitionPacket);
        document.m_recognitionPacket.clear();
    }
    if (!document.m_recognitionWords.empty()) {
        document.SendWordArrayPacket(NET_DOC_RECO_WORDS, document.m_recognitionWords);
        document.m_recognitionWords.clear();
    }
    document.SendRectsPacket(kind, step, FALSE);
    document.m_strokeEndsOnSelection = 0;
    if (textSent)
        document.SendStringPacket(NET_DOC_RECO_TEXT, {});
}

void StationHarness::EndWritingPause(std::size_t i) {
    m_log += "pause " + std::to_string(i) + "\n";
    if (!HoldsPen(i))
        return;
    UsePenWorkers();
    // An empty step is enough: the commit branch of RunPenWorker looks only at the timer kind and
    // the collector.
    SendTimerStep(i, kCommitTimer, {});
}

void StationHarness::GestureStep(std::size_t i, std::int16_t code, const LRect& rect,
                                 LPoint hotSpot) {
    m_log += "gesture " + std::to_string(i) + " " + std::to_string(code) + "\n";
    if (!HoldsPen(i))
        return;
    UsePenWorkers();
    ViewTimerStep step;
    // Stored as an unsigned word; RunPenWorker casts it back to the signed code.
    step.gesture = static_cast<WORD>(code);
    step.rect = rect;
    step.hotSpot = hotSpot;
    SendTimerStep(i, kGestureTimer, step);
}
