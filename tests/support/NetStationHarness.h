// Stations for tests of the talk layer, in one process: each with its own recording
// application and handlers, documents whose network parts are recording doubles that deliver
// broadcasts by the broadcast rule (every other talk that is ready for the type), and test
// talks. Feed hands a packet to the monitor as a transport would, with the talk's next
// sequence number, and closes and deletes the talk when the monitor says so.
#pragma once

#include "document/AppServices.h"
#include "document/DocParts.h"
#include "document/RecordingAppServices.h"
#include "document/RecordingDocView.h"
#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"
#include "model/DocFontHandler.h"
#include "net/NetStation.h"
#include "net/RecordingNetAppServices.h"
#include "net/RecordingTalkHandlers.h"
#include "net/TestTalk.h"
#include "net/TimerWheel.h"
#include "platform/ManualTimerClock.h"
#include "platform/SolidSchemeBrushes.h"
#include "tests/support/WheelWindow.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What every document of a test needs of the process: the font table, the application of the
// document layer, network parts that are recording doubles, scheme brushes and a fresh wheel.
class NetTestWorld : public CDocPartsFactory {
public:
    NetTestWorld();
    ~NetTestWorld() override;
    NetTestWorld(const NetTestWorld&) = delete;
    NetTestWorld& operator=(const NetTestWorld&) = delete;

    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override;
    void InitNetUserName(CNetDoc&) override {}

    // Lets count ticks of the wheel pass.
    void Ticks(int count) { clock.Advance(static_cast<DWORD>(count) * CTimerWheel::kTickMs); }

    CManualTimerClock clock;
    CTimerWheel wheel;

private:
    CRecordingAppServices m_app;
    CDocFontHandler m_fonts;
    CSolidSchemeBrushes m_brushes;
    ScopedAppServices m_appScope;
    ScopedSchemeBrushes m_brushScope;
    ScopedCurrentTimerWheel m_wheelScope;
    CWheelWindow m_window{wheel};
    CDocPartsFactory* m_previousParts;
    CDocFontHandler* m_previousTable;
};

// A packet as a peer builds it: the header (sequence 0), then the body.
std::vector<std::uint8_t> MakePacket(WORD type, BYTE cnid, std::span<const std::uint8_t> body = {});
// A body of a byte, a pad byte and a NUL-terminated text (the layout of 4, 6, 8, 9, 10).
std::vector<std::uint8_t> ByteAndText(BYTE value, std::string_view text);
// A pen move as a writing view sends it: document packet 33 with ten points, cnid 1.
std::vector<std::uint8_t> PenMovePacket();
// A NUL-terminated text.
std::vector<std::uint8_t> TextBody(std::string_view text);

// The writing view's side of the pen holder's countdown, for a recording view of document:
// hint 15 starts its pen-hold timer on the document's wheel, hint 14 stops it, and each expiry
// is a tick of the countdown.
void RunPenHoldTimer(CRecordingDocView& view, CVornDoc& document);

class TestStation {
public:
    TestStation();
    ~TestStation();
    TestStation(const TestStation&) = delete;
    TestStation& operator=(const TestStation&) = delete;

    // A document on the application's list, its network part with the given own cnid and the
    // broadcast rule.
    CVornDoc* MakeDocument(BYTE ownCnid = 1);
    static CRecordingNetDoc& Net(CVornDoc* document);
    // A talk of the document (null: pending) with the peer's cnid; parent: it leads to the
    // owner (and becomes the network part's parent talk).
    CTestTalk* AddTalk(CVornDoc* document, BYTE cnid, bool parent = false, bool ready = true,
                       WORD kind = TalkKindTcp);

    // Stamps the talk's next input sequence into packet and runs the monitor, then acts as the
    // transport: on 0 closes and deletes the talk still standing for the link. Answers the
    // monitor's result; ref afterwards in lastRef.
    int Feed(CTalk* talk, std::vector<std::uint8_t> packet);
    // The monitor on exactly these bytes, as received.
    int FeedRaw(CTalk* talk, std::span<const std::uint8_t> bytes);

    // Whether the talk is still on a list of this station.
    bool Has(const CTalk* talk);
    // The talks of the pending list go first, with their links, as the documents' close
    // would; then the station's transports stop.
    void StopTransports();

    CRecordingNetAppServices app;
    CRecordingTalkHandlers handlers;
    CNetStation station{app, handlers};
    TalkRef lastRef;

private:
    std::vector<std::unique_ptr<CVornDoc>> m_documents;
};
