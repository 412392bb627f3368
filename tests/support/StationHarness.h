// Several stations sharing one document, in one process: each station has its own network
// application, talk handlers and station, and a document whose network part is the real one;
// neighbouring stations are linked by pairs of test talks. What a station sends waits on its
// talk until the pump delivers it to the other end's talk monitor, which checks it, applies it
// and relays it on; the pump picks the next link to deliver from a seed. Sharing is set up as
// joining would leave it: the owner's document and its copies in a tree, the talks ready,
// parent talks, cnids and connection counts set.
#pragma once

#include "document/RecordingAppServices.h"
#include "document/RecordingDocView.h"
#include "net/NetDocPart.h"
#include "net/NetStation.h"
#include "net/RecordingNetAppServices.h"
#include "net/TalkHandlers.h"
#include "net/TestTalk.h"
#include "tests/support/NetStationHarness.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

class StationHarness {
public:
    struct Station {
        explicit Station(BYTE cnid);
        ~Station();
        CRecordingNetAppServices app;
        CTalkHandlers handlers;
        CNetStation station{app, handlers};
        std::unique_ptr<CVornDoc> document;
        CRecordingDocFrame frame;
        std::unique_ptr<CRecordingDocView> view;
        BYTE cnid;
        CNetDocPart& Net() const { return static_cast<CNetDocPart&>(document->GetNetDoc()); }
    };

    // parents[i] is the index of station i's parent (station 0, the owner, has none: -1).
    StationHarness(const std::vector<int>& parents, std::uint32_t seed);
    ~StationHarness();
    StationHarness(const StationHarness&) = delete;
    StationHarness& operator=(const StationHarness&) = delete;

    std::size_t Count() const { return m_stations.size(); }
    Station& At(std::size_t i) { return *m_stations[i]; }

    // Delivers, link by link in an order drawn from the seed (each link in its own order),
    // until no packet waits and no timer is due. Answers the packets delivered.
    int RunUntilQuiet();
    // A burst of random input at station i, as its user would make it; written to the log.
    void PlayBurst(std::size_t i, int inputs);
    // The station's document in file form and in transfer form, one after the other.
    std::vector<std::uint8_t> DocumentBytes(std::size_t i);
    // Drops the link between station i and its parent as the transport would on a lost link,
    // at both ends.
    void DropLinkToParent(std::size_t i);

    // Every input played and every link dropped, in order.
    const std::string& Log() const { return m_log; }

private:
    struct Link {
        CTestTalk* a; // at the parent
        CTestTalk* b; // at the child
        std::size_t parent;
        std::size_t child;
        bool up = true;
    };
    // One waiting packet of a link delivered to the far end; false when none waited.
    bool DeliverOne(Link& link, bool fromParent);

    class World;
    std::unique_ptr<World> m_world;
    std::vector<std::unique_ptr<Station>> m_stations;
    std::vector<Link> m_links;
    std::mt19937 m_random;
    std::string m_log;
};
