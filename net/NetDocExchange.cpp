// The acknowledged chunk exchange: a numbered run of items (a picture's or sound's header, then
// its chunks) goes to every talk strictly in order, one item in flight per talk, each
// acknowledged before the next goes. A relay passes each item on as soon as it is here and the
// talk below has acknowledged the one before, so the run streams down the tree. A run that
// breaks the rules is dropped together with the talk it came by.
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/Talk.h"
#include "net/TalkSenders.h"
#include "platform/Diagnostics.h"

#include <memory>
#include <vector>

namespace {

// A talk's exchange states.
constexpr std::int16_t kLeftOut = 0; // the talk the run came from
constexpr std::int16_t kInRun = 1;
constexpr std::int16_t kDone = 2;

CTalk* TalkAt(CObject* entry) {
    return static_cast<CTalk*>(entry);
}

// Guards over talks about to be sent to: a send that fails takes its talk away.
class Guards : public std::vector<std::unique_ptr<TalkGuard>> {
public:
    explicit Guards(const std::vector<CTalk*>& talks) {
        reserve(talks.size());
        for (CTalk* talk : talks)
            push_back(std::make_unique<TalkGuard>(talk));
    }
};

} // namespace

int CNetDocPart::BeginExchange(BYTE count, CTalk* source) {
    if (m_talks.IsEmpty())
        return 0;
    ScopedCurrentDocument current(&m_document);
    if (source)
        source->m_exchangeState = kLeftOut;
    m_exchangeOriginator = source ? 0 : 1;
    m_itemsAvailable = 0;
    m_itemCount = count;
    // The talks first, then the sends: a send that fails takes its talk off the list.
    std::vector<CTalk*> run;
    for (CObject* entry : m_talks) {
        CTalk* talk = TalkAt(entry);
        if (talk->m_exchangeState == kLeftOut)
            continue;
        talk->m_exchangeState = kInRun;
        talk->m_exchangeFlag = 1;
        talk->m_exchangeItem = 0;
        run.push_back(talk);
    }
    if (m_exchangeOriginator)
        m_itemsAvailable = count;
    if (!run.empty())
        m_exchangeActive = 1;
    const Guards guards(run);
    for (const auto& guard : guards)
        if (CTalk* talk = guard->Get())
            SendExchangeNext(talk, 1);
    return static_cast<int>(run.size());
}

int CNetDocPart::SendExchangeNext(CTalk* talk, int item) {
    ScopedCurrentDocument current(&m_document);
    return m_document.GetMediaChunk(talk, item);
}

int CNetDocPart::SendExchangeItem(CTalk* talk, int item, const BYTE* data, std::size_t length) {
    if (!talk || m_talks.IsEmpty() || !m_talks.Find(talk))
        return 0;
    if (talk->m_exchangeState != kInRun || !talk->m_exchangeFlag ||
        talk->m_exchangeItem != item - 1)
        return 0;
    talk->m_exchangeFlag = 0;
    if (item == 1)
        return SendChunkPacket(NET_EXCH_BEGIN, length, data, m_itemCount, talk);
    return SendChunkPacket(NET_EXCH_ITEM, length, data, static_cast<BYTE>(item), talk);
}

bool CNetDocPart::AllExchangeDone() {
    bool done = true;
    for (CObject* entry : m_talks) {
        CTalk* talk = TalkAt(entry);
        if (talk->m_exchangeState != kInRun)
            continue;
        if (talk->m_exchangeItem == m_itemCount)
            talk->m_exchangeState = kDone;
        else
            done = false;
    }
    return done;
}

void CNetDocPart::EndExchange() {
    m_exchangeActive = 0;
    for (CObject* entry : m_talks)
        TalkAt(entry)->m_exchangeState = kDone;
    ScopedCurrentDocument current(&m_document);
    m_document.EndMediaTransfer();
}

int CNetDocPart::DropExchange(CTalk* talk, const char* why) {
    TRACE("NetExchange : run from %s dropped : %s\n", talk->GetRemoteName().c_str(), why);
    m_exchangeActive = 0;
    for (CObject* entry : m_talks)
        TalkAt(entry)->m_exchangeState = kDone;
    m_document.SetCurrentMedia(nullptr);
    return 0;
}

int CNetDocPart::OnExchangeAck(CTalk* talk, BYTE cnid) {
    if (cnid != m_ownCnid || m_talks.IsEmpty() || !m_talks.Find(talk)) {
        TRACE("NetExchange : acknowledgement ignored\n");
        return 1;
    }
    if (!m_exchangeActive || talk->m_exchangeState != kInRun || talk->m_exchangeFlag)
        return DropExchange(talk, "acknowledgement for an item not sent");
    ScopedCurrentDocument current(&m_document);
    talk->m_exchangeFlag = 1;
    ++talk->m_exchangeItem;
    if (talk->m_exchangeItem == m_itemCount) {
        talk->m_exchangeState = kDone;
        if (AllExchangeDone())
            EndExchange();
        return 1;
    }
    // The next item when it is here; otherwise it goes as it arrives (OnExchangeItem).
    if (talk->m_exchangeItem < m_itemsAvailable) {
        const TalkGuard alive(talk);
        SendExchangeNext(talk, talk->m_exchangeItem + 1);
        return alive.IsAlive() ? 1 : 0;
    }
    return 1;
}

int CNetDocPart::OnExchangeItem(CTalk* talk, BYTE cnid, const BYTE* data, std::size_t length,
                                WORD type, DWORD value) {
    if (m_talks.IsEmpty() || !m_talks.Find(talk))
        return DropExchange(talk, "a run at a station without that talk");
    ScopedCurrentDocument current(&m_document);
    const bool begin = type == NET_EXCH_BEGIN;
    if (begin && m_exchangeActive) {
        // The run under way stays; only the talk that sent a second one goes.
        TRACE("NetExchange : second run from %s refused\n", talk->GetRemoteName().c_str());
        return 0;
    }
    if (begin && value == 0)
        return DropExchange(talk, "a run of no items");
    const int item = begin ? 1 : static_cast<int>(value);
    if (!begin && (!m_exchangeActive || m_exchangeOriginator || talk->m_exchangeState != kLeftOut ||
                   item != m_itemsAvailable + 1 || item > m_itemCount))
        return DropExchange(talk, "an item out of order");
    // The bytes belong to the packet, which a failing send may take away.
    const std::vector<BYTE> bytes(data, data + length);
    const TalkGuard alive(talk);
    SendHeaderPacket(NET_EXCH_ACK, cnid, talk);
    if (!alive.IsAlive())
        return 0;
    if (begin) {
        m_exchangeActive = 1;
        m_itemCount = static_cast<BYTE>(value);
        if (!m_document.PutMediaChunk(bytes.data(), bytes.size(), 1))
            return DropExchange(talk, "a header the document refused");
        BeginExchange(m_itemCount, talk);
        m_itemsAvailable = 1;
    } else {
        m_itemsAvailable = static_cast<BYTE>(item);
        if (!m_document.PutMediaChunk(bytes.data(), bytes.size(), item))
            return DropExchange(talk, "an item the document refused");
        std::vector<CTalk*> waiting;
        for (CObject* entry : m_talks) {
            CTalk* below = TalkAt(entry);
            if (below->m_exchangeState == kInRun && below->m_exchangeFlag &&
                below->m_exchangeItem == item - 1)
                waiting.push_back(below);
        }
        const Guards ready(waiting);
        for (const auto& guard : ready)
            if (CTalk* below = guard->Get())
                SendExchangeItem(below, item, bytes.data(), bytes.size());
    }
    if (!alive.IsAlive())
        return 0;
    // A station with nobody below in the run ends as soon as the last item is here.
    bool anyBelow = false;
    for (CObject* entry : m_talks)
        anyBelow = anyBelow || TalkAt(entry)->m_exchangeState == kInRun;
    if (m_exchangeActive && !anyBelow && m_itemsAvailable == m_itemCount)
        EndExchange();
    return 1;
}

void CNetDocPart::OnExchangeTalkGone(CTalk* talk) {
    if (!m_exchangeActive)
        return;
    if (talk->m_exchangeState == kLeftOut) {
        // The rest of the run cannot come any more.
        DropExchange(talk, "its talk went");
        return;
    }
    bool anyBelow = false;
    for (CObject* entry : m_talks)
        anyBelow = anyBelow || TalkAt(entry)->m_exchangeState == kInRun;
    if (!anyBelow && (m_exchangeOriginator || m_itemsAvailable == m_itemCount))
        EndExchange();
}
