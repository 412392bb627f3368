#include "tests/support/StationHarness.h"

#include "document/IsoArchive.h"
#include "document/ScopedCurrentDocument.h"
#include "model/FontTable.h"
#include "net/TalkMonitor.h"
#include "tests/support/ArchiveFuzzInput.h"

#include <algorithm>

// Documents made with the real network part on the station being built.
class StationHarness::World final : public NetTestWorld {
public:
    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override {
        return std::make_unique<CNetDocPart>(document, *next);
    }
    CNetStation* next = nullptr;
    CRecordingAppServices docApp;
    ScopedAppServices docAppScope{docApp};
};

StationHarness::Station::Station(BYTE id) : cnid(id) {}

StationHarness::Station::~Station() {
    view.reset();
    if (document)
        document->GetNetDoc().DisconnectAll();
    document.reset();
}

StationHarness::StationHarness(const std::vector<int>& parents, std::uint32_t seed)
    : m_world(std::make_unique<World>()), m_random(seed) {
    m_world->docApp.logging = false;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        auto station = std::make_unique<Station>(static_cast<BYTE>(i + 1));
        m_world->next = &station->station;
        station->document = std::make_unique<CVornDoc>();
        station->document->m_bAutoDelete = FALSE;
        station->view =
            std::make_unique<CRecordingDocView>(station->document.get(), &station->frame);
        station->app.Documents().AddTail(station->document.get());
        station->app.SetStationName(("station " + std::to_string(i + 1)).c_str());
        station->Net().SetCnid(station->cnid);
        m_stations.push_back(std::move(station));
    }
    for (std::size_t i = 0; i < parents.size(); ++i) {
        if (parents[i] < 0)
            continue;
        const auto p = static_cast<std::size_t>(parents[i]);
        Station& parent = *m_stations[p];
        Station& child = *m_stations[i];
        auto* down = new CTestTalk(parent.station);
        auto* up = new CTestTalk(child.station);
        down->handle = up->handle = child.cnid;
        down->SetCnid(child.cnid);
        up->SetCnid(child.cnid);
        for (CTestTalk* talk : {down, up}) {
            talk->SetReady(TRUE);
            talk->SetDocument(talk == down ? parent.document.get() : child.document.get());
        }
        up->SetParent(TRUE);
        parent.Net().GetTalkList().AddTail(down);
        child.Net().GetTalkList().AddTail(up);
        child.Net().SetParentTalk(child.cnid, up);
        if (!parent.Net().HasParent())
            parent.Net().AddConnection();
        child.Net().SetActive(TRUE, 0);
        m_links.push_back({down, up, p, i});
    }
}

StationHarness::~StationHarness() {
    m_stations.clear();
    m_world.reset();
}

bool StationHarness::DeliverOne(Link& link, bool fromParent) {
    CTestTalk* from = fromParent ? link.a : link.b;
    CTestTalk* to = fromParent ? link.b : link.a;
    if (!link.up || from->sent.empty())
        return false;
    const std::vector<std::uint8_t> packet = from->sent.front();
    from->sent.erase(from->sent.begin());
    Station& receiver = *m_stations[fromParent ? link.child : link.parent];
    TalkRef ref;
    ref.talk = to;
    const TalkGuard alive(to);
    const int kept = TalkMonitor(ref, packet.data(), packet.size());
    if (!kept && alive.IsAlive())
        receiver.handlers.CloseTalk(to, to->GetHandle(), "dropped");
    return true;
}

int StationHarness::RunUntilQuiet() {
    int delivered = 0;
    for (;;) {
        std::vector<std::pair<std::size_t, bool>> waiting;
        for (std::size_t i = 0; i < m_links.size(); ++i) {
            if (!m_links[i].up)
                continue;
            if (!m_links[i].a->sent.empty())
                waiting.emplace_back(i, true);
            if (!m_links[i].b->sent.empty())
                waiting.emplace_back(i, false);
        }
        if (waiting.empty()) {
            // Nothing in flight: let the timers that are due run, then look again.
            m_world->Ticks(1);
            bool any = false;
            for (const Link& link : m_links)
                any = any || (link.up && (!link.a->sent.empty() || !link.b->sent.empty()));
            if (!any)
                return delivered;
            continue;
        }
        const auto& [index, fromParent] =
            waiting[std::uniform_int_distribution<std::size_t>(0, waiting.size() - 1)(m_random)];
        delivered += DeliverOne(m_links[index], fromParent) ? 1 : 0;
    }
}

void StationHarness::PlayBurst(std::size_t i, int inputs) {
    static constexpr UINT kTools[] = {ID_TOOL_PEN,   ID_TOOL_BRUSH,   ID_TOOL_RECTANGLE,
                                      ID_TOOL_LINE,  ID_TOOL_ELLIPSE, ID_TOOL_SELECT,
                                      ID_TOOL_ERASER};
    CVornDoc& document = *m_stations[i]->document;
    CRecordingDocView& view = *m_stations[i]->view;
    m_log += "station " + std::to_string(i) + ":";
    for (int n = 0; n < inputs; ++n) {
        ScopedCurrentDocument current(&document);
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

std::vector<std::uint8_t> StationHarness::DocumentBytes(std::size_t i) {
    CVornDoc& document = *m_stations[i]->document;
    ScopedCurrentDocument current(&document);
    std::vector<std::uint8_t> bytes =
        StoreArchive([&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
    // The transfer form carries the fonts' width tables, which no font back end measures here.
    for (int number = 0; FontTable && number < FontTable->GetFontCount(); ++number)
        if (FontTable->IsFontInUse(number) && !FontTable->GetWidthTable(number))
            FontTable->SetWidthTable(number, WidthTable{});
    document.m_transferFlag = 1;
    const std::vector<std::uint8_t> transfer =
        StoreArchive([&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
    document.m_transferFlag = 0;
    bytes.insert(bytes.end(), transfer.begin(), transfer.end());
    // What the file leaves out but the stations must still agree on: the pen.
    const std::int16_t width = document.m_penWidth;
    const COLORREF colour = document.m_penColor;
    bytes.push_back(static_cast<std::uint8_t>(width));
    for (int b = 0; b < 4; ++b)
        bytes.push_back(static_cast<std::uint8_t>(colour >> (8 * b)));
    return bytes;
}

void StationHarness::DropLinkToParent(std::size_t i) {
    for (Link& link : m_links) {
        if (link.child != i || !link.up)
            continue;
        m_log += "drop " + std::to_string(i) + "\n";
        link.up = false;
        Station& parent = *m_stations[link.parent];
        Station& child = *m_stations[link.child];
        const DWORD handle = link.a->GetHandle();
        parent.handlers.DisconnectHandler(parent.station, TalkKindTcp, handle);
        child.handlers.DisconnectHandler(child.station, TalkKindTcp, handle);
        return;
    }
}
