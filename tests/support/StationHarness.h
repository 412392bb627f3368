// Several stations sharing one document, in one process: each station has its own network
// application, talk handlers and station, and documents whose network parts are the real ones;
// stations reach each other over pairs of test talks that the harness links when one dials the
// other. What a station sends waits on its link until the pump delivers it to the other end's
// talk monitor, which checks it, applies it and relays it on; the pump picks the next link to
// deliver from a seed. Sharing is set up through the joining handshake and the whole-document
// transfer: the owner (station 0) has a document, and every other station joins its parent's
// document, the open way or by an invite (the owner's, or a copy's through the owner), and
// receives it through real temporary files in a directory of the harness's own (TMPDIR for
// its life), with every box answered by its station's script (OK when the script is empty).
#pragma once

#include "document/NetDialogs.h"
#include "document/RecordingAppServices.h"
#include "document/RecordingDocView.h"
#include "net/NetDocPart.h"
#include "net/NetStation.h"
#include "net/RecordingNetAppServices.h"
#include "net/TalkHandlers.h"
#include "net/TestTalk.h"
#include "tests/support/NetStationHarness.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

class StationHarness {
public:
    // How a station comes into its parent's document.
    enum class JoinWay {
        invite, // the parent shares the document with it (an owner's or a copy's invite)
        open,   // it opens the document on its parent (the parent must own it)
    };

    struct Station {
        explicit Station(std::size_t index);
        ~Station();
        std::string name; // "station N", as the peers know it
        CRecordingNetAppServices app;
        CTalkHandlers handlers;
        CNetStation station{app, handlers};
        // The documents of this station in the order they were made; the first is the shared
        // one (null before the station joined).
        std::vector<std::unique_ptr<CVornDoc>> documents;
        CVornDoc* document = nullptr;
        CRecordingDocFrame frame;
        std::unique_ptr<CRecordingDocView> view;
        // Every box this station showed, and the answers to give (IDOK when none is left).
        std::vector<std::string> boxes;
        std::deque<int> answers;
        // The link a station dials to this one: refused (a failed connect, timer 512 at once),
        // never opened (timer 512 runs out), or opened but never answered (timer 513).
        bool refuseLinks = false;
        bool holdLinks = false;
        bool silent = false;
        // What this station's "Create" box makes: a document, or none (nullptr answers).
        bool canCreateDocument = true;
        // It closed its copy of the shared document (Leave).
        bool left = false;
        CNetDocPart& Net() const { return static_cast<CNetDocPart&>(document->GetNetDoc()); }
        // Every talk of this station: pending, and of each document.
        int TalkCount();
    };

    // parents[i] is the index of station i's parent (station 0, the owner, has none: -1);
    // ways[i] how station i joins (invite when not given). Each station joins in index order,
    // its copy loaded by the transfer. With filled, the owner's document holds ink, a text
    // block, shapes and a picture with a sound before anyone joins.
    StationHarness(const std::vector<int>& parents, std::uint32_t seed,
                   const std::vector<JoinWay>& ways = {}, bool filled = false);
    // count stations, the owner's document open, nobody joined: a test drives the joins.
    StationHarness(std::size_t count, std::uint32_t seed);

    // --- Over network DDE and over loopback TCP ---
    // As the first form, but the stations reach each other as computers do over network DDE:
    // CTalkNDDE talks, a DDE agent per station named as the station ("station N") on the
    // in-memory sockets library, the transport started on it; links are opened over the
    // Workgroups transport. The pump delivers the posted messages (the agents' work and their
    // sockets' notifications) in the order they were posted: the seed plays no part in it.
    struct OverNetDde {};
    StationHarness(OverNetDde, const std::vector<int>& parents, std::uint32_t seed,
                   bool filled = false);
    // Two stations over CTalkNDDE's sibling, CTalkTCP, on real loopback sockets (each station
    // listens on a free port and dials the other's); nobody joined: a test drives the join.
    // The pump runs until no message waits and no socket has anything for 20 ms.
    struct OverLoopbackTcp {};
    struct Carrier; // the sockets and transports of these forms
    StationHarness(OverLoopbackTcp, std::uint32_t seed);
    bool IsOverNetDde() const;

    // --- Delivery with a delay ---
    // The test links deliver each packet delay microseconds of a virtual clock after it was
    // sent, all links at once, in the order they fall due (0: the seed's order, no clock).
    void SetDeliveryDelay(std::uint64_t delay) { m_delay = delay; }
    // The virtual clock: the time the last packet delivered fell due.
    std::uint64_t VirtualTime() const { return m_now; }
    ~StationHarness();
    StationHarness(const StationHarness&) = delete;
    StationHarness& operator=(const StationHarness&) = delete;

    std::size_t Count() const { return m_stations.size(); }
    Station& At(std::size_t i) { return *m_stations[i]; }

    // Station at's document shared with station with (its share command over TCP).
    void Invite(std::size_t at, std::size_t with);
    // Station at opens a document on station host (File, Open Internet); the Remote Documents
    // dialog picks chooseDocument (empty: the first offered; "-": cancels).
    void Open(std::size_t at, std::size_t host);
    std::string chooseDocument;
    // The names the last Remote Documents dialog offered.
    std::vector<std::string> offered;
    // Fills station i's document with ink, a text block, shapes and a picture with a sound.
    void FillDocument(std::size_t i);
    // The directory where the stations' transfer files are made.
    const std::filesystem::path& TransferDirectory() const { return m_tempDir.Path(); }

    // Delivers, link by link in an order drawn from the seed (each link in its own order),
    // until no packet waits and no timer is due. Answers the packets delivered.
    int RunUntilQuiet();
    // As RunUntilQuiet, but over network DDE or loopback TCP it stops as soon as done holds.
    int RunUntil(const std::function<bool()>& done);
    // Lets ms pass on the timer wheel, delivering as it goes.
    void RunFor(int ms);
    // A burst of random input at station i, as its user would make it; written to the log.
    void PlayBurst(std::size_t i, int inputs);
    // The station's document in file form and (with transferForm) in transfer form, one after
    // the other, then the pen. The transfer form holds the working state too (caret, text
    // manager), which a copy sets up anew when it loads.
    std::vector<std::uint8_t> DocumentBytes(std::size_t i, bool transferForm = true);
    // Drops the link between station i and its parent as the transport would on a lost link,
    // at both ends.
    void DropLinkToParent(std::size_t i);

    // --- Pen token ----------------------------------------------------------------------------
    // A station writes (PlayBurst) only while it holds the pen; the pen moves by the protocol.
    // Each action is written to the log and does nothing where it does not apply.
    //
    // Station i may write: it holds the pen, or its copy is a lone one.
    bool HoldsPen(std::size_t i);
    // Command 32810 at a station that does not hold the pen (it asks), or that does (it gives
    // it back).
    void AskForPen(std::size_t i);
    void GiveBackPen(std::size_t i);
    // Station i asks, then whoever holds the pen gives it back; answers whether i holds it.
    bool PassPenTo(std::size_t i);
    // Lets the holder's idle countdown run out on the timer clock.
    void RunOutCountdown();
    // Station i closes its copy of the shared document.
    void Leave(std::size_t i);
    // The station at the root of i's group: the owner, or a copy cut off from it.
    std::size_t RootOf(std::size_t i);
    // Called after every packet delivered.
    std::function<void()> onDelivered;

    // Called with every packet as a station sends it (its sequence word set), before it joins
    // its link: the sending station's index, the receiving one's and the bytes.
    std::function<void(std::size_t from, std::size_t to, const std::vector<std::uint8_t>& packet)>
        onSent;

    // Every input played and every link dropped, in order.
    const std::string& Log() const { return m_log; }

    // --- Pen strokes and gestures ---------------------------------------------------------------
    // From the first of these actions on, every station's view carries out the pen workers as the
    // writing view does, in short: the pen tool's strokes go to the collector and its commit, the
    // timer steps commit the collected ink or apply a gesture, a press on the selection moves it.
    // The writer sends what its view sends: pen down, the points and pen up (packets 29, 33 and
    // 31), and at a timer step the recognised text and word starts (45, 46) before packet 43.
    // Each action is written to the log and does nothing where station i may not write.
    //
    // Station i draws a stroke through points (at least one) with its current tool.
    void DrawStroke(std::size_t i, const std::vector<LPoint>& points);
    // Station i's input time-out ends a writing pause: the collected ink is committed.
    void EndWritingPause(std::size_t i);
    // Station i's gesture step reads its last stroke as gesture code over rect at hotSpot.
    void GestureStep(std::size_t i, std::int16_t code, const LRect& rect, LPoint hotSpot);

private:
    struct Link {
        std::shared_ptr<TalkGuard> end[2];
        std::size_t station[2];
        std::deque<std::vector<std::uint8_t>> queue[2]; // sent by end i, waiting
        std::deque<std::uint64_t> due[2];               // when each falls due (with a delay)
        bool up = true;
    };
    struct Dial {
        std::shared_ptr<TalkGuard> talk;
        std::size_t from;
    };
    class Dialogs;

    void MakeStations(std::size_t count);
    CVornDoc* MakeDocument(std::size_t i);
    CTalk* MakeTalk(std::size_t i);
    std::size_t StationOf(const CString& address) const;
    // Links waiting dials; true when one was handled.
    bool OpenDials();
    // A link whose end went: the other end's station loses it.
    bool CloseHalfLinks();
    bool DeliverOne(Link& link, int side);
    // One delivery, dial or link closing; false when nothing was waiting.
    bool Step(int& delivered);
    void Join(std::size_t i, std::size_t parent, JoinWay way);

    class World;
    // Over network DDE or loopback TCP: the transports, then the posted messages (and
    // sockets) until none is left.
    void StartCarrier();
    int RunCarrierUntilQuiet(const std::function<bool()>& done = nullptr);
    // The link side whose packet falls due first (with a delay), else one drawn from the seed.
    std::pair<Link*, int> PickWaiting(const std::vector<std::pair<Link*, int>>& waiting);
    TempDir m_tempDir;
    std::optional<std::string> m_oldTmpDir;
    std::unique_ptr<World> m_world;
    std::unique_ptr<Carrier> m_carrier;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<ScopedNetDialogs> m_dialogScope;
    std::vector<std::unique_ptr<Station>> m_stations;
    std::vector<int> m_parents;
    std::vector<std::unique_ptr<Link>> m_links;
    std::vector<Dial> m_dials;
    DWORD m_nextHandle = 100;
    std::mt19937 m_random;
    std::string m_log;
    std::uint64_t m_delay = 0;
    std::uint64_t m_now = 0;

    // --- Pen strokes and gestures ---------------------------------------------------------------
    void UsePenWorkers();
    // The worker's part that a writing view carries out, at station i.
    void RunPenWorker(std::size_t i, const CRecordingDocView::WorkerCall& call);
    // The writer's timer step of kind and what its view sends with it.
    void SendTimerStep(std::size_t i, WORD kind, const ViewTimerStep& step);
    bool m_penWorkers = false;
};
