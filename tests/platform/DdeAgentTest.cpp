// The station's DDE agents: their frames byte by byte, the checks on every frame from the
// network, the conversations they refuse and when their callbacks run.
#include "platform/DdeAgent.h"

#include "platform/Clipboard.h"
#include "platform/DdeFrame.h"
#include "platform/Diagnostics.h"
#include "platform/ManualTimerClock.h"
#include "platform/RecordingMessageQueue.h"
#include "tests/support/FakeSocketsLoaded.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a frame by hand, independently of EncodeDdeFrame, so that malformed ones can be made too.
// The length comes first in four bytes, low byte first, and counts its own 6-byte header: Frame(7,
// {0}) gives 7,0,0,0,7,0,0.
Bytes Frame(std::uint16_t type, const Bytes& body) {
    const auto length = static_cast<std::uint32_t>(body.size() + 6);
    Bytes out{static_cast<std::uint8_t>(length),       static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24),
              static_cast<std::uint8_t>(type),         static_cast<std::uint8_t>(type >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Texts in a frame carry no length; the NUL added here is what ends them.
Bytes Text(const std::string& text) {
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DdeFrameTest, FramesHaveTheirBytesAndReadBack) {
    struct Case {
        DdeFrame frame;
        Bytes bytes;
    };
    // The open frame counts 29 bytes: 6 of header, 8 of identity, 2 of port, 10 for the computer's
    // name with its NUL and 3 for the topic with its NUL. Numbers go low byte first. The data of a
    // poke or an execute has neither length nor terminator and runs to the end of the frame.
    const Case cases[] = {
        {MakeOpenFrame(0x0102030405060708, 0x0757, "\\\\a\\NDDE$", "T$"),
         {29,   0,    0,    0,   1,    0,   8,   7,   6,   5,   4, 3,   2,   1, 0x57,
          0x07, '\\', '\\', 'a', '\\', 'N', 'D', 'D', 'E', '$', 0, 'T', '$', 0}},
        {MakeAcceptFrame(0x1122), {14, 0, 0, 0, 2, 0, 0x22, 0x11, 0, 0, 0, 0, 0, 0}},
        {MakeDdeFrame(DdeFrameType::refuse), {6, 0, 0, 0, 3, 0}},
        {MakeExecuteFrame(0x01020304, {'x', 0}), {12, 0, 0, 0, 4, 0, 4, 3, 2, 1, 'x', 0}},
        {MakePokeFrame(5, "I", "F", {9, 8}), {16, 0, 0, 0, 5, 0, 5, 0, 0, 0, 'I', 0, 'F', 0, 9, 8}},
        {MakeAckFrame(7, true), {11, 0, 0, 0, 6, 0, 7, 0, 0, 0, 1}},
        {MakeAckFrame(7, false), {11, 0, 0, 0, 6, 0, 7, 0, 0, 0, 0}},
        {MakeDdeFrame(DdeFrameType::end), {6, 0, 0, 0, 7, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDdeFrame(c.frame), c.bytes);
        DdeFrameReader reader;
        // One byte at a time: a frame is taken only once whole.
        DdeFrame read;
        // Stops one byte short of the whole frame, so every incomplete prefix is tried and must
        // yield nothing.
        for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) {
            reader.Feed(&c.bytes[i], 1);
            ASSERT_FALSE(reader.Next(read));
        }
        reader.Feed(&c.bytes.back(), 1);
        ASSERT_TRUE(reader.Next(read));
        EXPECT_EQ(read, c.frame);
        EXPECT_FALSE(reader.Failed());
    }
}

// A station's agent with one instance whose callback records what reaches it.
struct AgentStation {
    AgentStation(CTableDdeResolver& resolver, const std::string& name, WORD port)
        : agent(name, port, resolver) {
        EXPECT_TRUE(agent.IsListening());
        // Enters the station in the shared resolver, through which the other station finds its
        // port.
        resolver.AddName(name, {"127.0.0.1", port});
        // The callback keeps the address of this station, so a station must stay where it was
        // built.
        EXPECT_EQ(agent.DdeInitialize(
                      &instance,
                      [this](UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA data, DWORD,
                             DWORD status) -> HDDEDATA {
                          calls.push_back({type, conversation, status});
                          if (type == XTYP_POKE || type == XTYP_EXECUTE) {
                              DWORD size = 0;
                              const BYTE* bytes = agent.DdeAccessData(data, &size);
                              // The bytes are copied because the pointer is good only until the
                              // access ends.
                              received.emplace_back(bytes, bytes + size);
                              agent.DdeUnaccessData(data);
                              // This answer travels back to the sender, where it becomes the
                              // status of its completed transaction.
                              return DDE_FACK;
                          }
                          // Any nonzero answer to XTYP_CONNECT accepts the conversation; the other
                          // notifications need no answer.
                          return type == XTYP_CONNECT ? 1 : 0;
                      },
                      DdeTransportFlags, 0),
                  DMLERR_NO_ERROR);
        service = agent.DdeCreateStringHandle(instance, "TANDRIL", CP_WINANSI);
        topic = agent.DdeCreateStringHandle(instance, "TANDRIL$", CP_WINANSI);
    }
    // Makes the station reachable. Both steps are needed: the share links the topic an opener asks
    // for to an application, and the registered service is that application. With either one
    // missing the agent refuses the conversation.
    void Serve() {
        NDDESHAREINFO share;
        share.szShareName = "TANDRIL$";
        share.lpszTargetApp = "TANDRIL";
        share.lpszTargetTopic = "TANDRIL";
        share.dwPermissions1 = share.dwPermissions2 = 0x1F;
        EXPECT_EQ(agent.NDdeShareAdd(nullptr, 2, &share, sizeof share), NDDE_NO_ERROR);
        EXPECT_TRUE(agent.DdeNameService(instance, service, 0, DNS_REGISTER));
    }
    // The service names the computer, as in \\beta\NDDE$, and the topic names the share there. The
    // handle comes back before the link exists, so even a hopeless connection gets one and learns
    // of its end through XTYP_DISCONNECT.
    HCONV ConnectTo(const std::string& computer) {
        const HSZ name = agent.DdeCreateStringHandle(
            instance, ("\\\\" + computer + "\\NDDE$").c_str(), CP_WINANSI);
        return agent.DdeConnect(instance, name, topic, nullptr);
    }
    int Count(UINT type) const {
        int count = 0;
        for (const auto& call : calls)
            count += call.type == type ? 1 : 0;
        return count;
    }

    struct Call {
        UINT type;
        HCONV conversation;
        DWORD status;
    };
    CDdeAgent agent;
    DWORD instance = 0;
    HSZ service = 0;
    HSZ topic = 0;
    std::vector<Call> calls;
    std::vector<Bytes> received;
};

class DdeAgentTest : public ::testing::Test {
protected:
    // Only starts the transaction and returns its id. The outcome arrives later as
    // XTYP_XACT_COMPLETE, once the queue has been delivered.
    DWORD Poke(HCONV conversation, const Bytes& data) {
        DWORD transaction = 0;
        const UINT format = RegisterClipboardFormat("TANDRIL");
        // The item and the format are both TANDRIL here, so a poke frame is 26 bytes plus its
        // data: 6 of header, 4 of id and 8 for each text with its NUL.
        EXPECT_TRUE(a.agent.DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()),
                                                 conversation, a.service, format, XTYP_POKE,
                                                 TIMEOUT_ASYNC, &transaction));
        return transaction;
    }

    CDiagnosticCapture diagnostics;
    CRecordingMessageQueue queue;
    FakeSocketsLoaded sockets;
    CFakeWinSock& fake = sockets.fake;
    CTableDdeResolver resolver;
    AgentStation a{resolver, "alpha", 1879};
    AgentStation b{resolver, "beta", 1880};
};

TEST_F(DdeAgentTest, CallbacksRunFromTheLoopAndPokesArriveInOrder) {
    b.Serve();
    const HCONV conversation = a.ConnectTo("beta");
    ASSERT_NE(conversation, 0u);
    // Transactions started before the link is up wait for it.
    const DWORD first = Poke(conversation, {1, 2, 3});
    const DWORD second = Poke(conversation, {4});
    // Connecting and poking have called nobody back: callbacks run only when the queue delivers,
    // never from inside an agent's own call.
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(b.calls.empty());
    queue.DeliverAll();
    ASSERT_EQ(b.Count(XTYP_CONNECT), 1);
    ASSERT_EQ(b.Count(XTYP_CONNECT_CONFIRM), 1);
    EXPECT_EQ(b.received, (std::vector<Bytes>{{1, 2, 3}, {4}}));
    ASSERT_EQ(a.Count(XTYP_XACT_COMPLETE), 2);
    // The value the serving callback returned, carried back by the acknowledgement.
    EXPECT_EQ(a.calls.back().status, DDE_FACK);
    EXPECT_LT(first, second);
    CONVINFO info;
    ASSERT_TRUE(a.agent.DdeQueryConvInfo(conversation, 0, &info));
    EXPECT_EQ(info.partner.identity, b.agent.Identity());
    EXPECT_EQ(info.partner.address, "127.0.0.1");
    EXPECT_EQ(info.partner.port, 1880);
    // The serving side sees the opener's agent: where its link came from, the port it named.
    ASSERT_TRUE(b.agent.DdeQueryConvInfo(b.agent.NewestServingConversation(), 0, &info));
    EXPECT_EQ(info.partner.identity, a.agent.Identity());
    EXPECT_EQ(info.partner.address, "127.0.0.1");
    EXPECT_EQ(info.partner.port, 1879);
    // Each conversation is a link of its own between the two agents.
    const winsock::SOCKET link = a.agent.SocketOf(conversation);
    EXPECT_EQ(fake.PeerOf(link), b.agent.SocketOf(b.agent.NewestServingConversation()));
    // A disconnect reaches the other side's callback once.
    EXPECT_TRUE(a.agent.DdeDisconnect(conversation));
    queue.DeliverAll();
    EXPECT_EQ(b.Count(XTYP_DISCONNECT), 1);
    // The side that ends the conversation is not told of it.
    EXPECT_EQ(a.Count(XTYP_DISCONNECT), 0);
    EXPECT_FALSE(fake.IsOpen(link));
    EXPECT_EQ(fake.OpenCount(), 2); // the two listeners
}

TEST_F(DdeAgentTest, ALinkThatCannotBeMadeOrBreaksFailsItsTransactionsAndEnds) {
    b.Serve();
    // Refused: nobody listens where the name leads.
    resolver.AddName("gone", {"127.0.0.1", 1999});
    const HCONV refused = a.ConnectTo("gone");
    Poke(refused, {1});
    queue.DeliverAll();
    // Exactly two calls, in this order: the waiting poke fails with status 0 first, and only then
    // does the conversation end. A client can therefore settle its transactions before it drops
    // the handle.
    ASSERT_EQ(a.calls.size(), 2u);
    EXPECT_EQ(a.calls[0].type, XTYP_XACT_COMPLETE);
    EXPECT_EQ(a.calls[0].status, 0u);
    EXPECT_EQ(a.calls[1].type, XTYP_DISCONNECT);
    EXPECT_EQ(a.calls[1].conversation, refused);
    // Reset under a standing conversation: both ends learn of it once.
    a.calls.clear();
    const HCONV conversation = a.ConnectTo("beta");
    queue.DeliverAll();
    ASSERT_EQ(b.Count(XTYP_CONNECT_CONFIRM), 1);
    fake.SetSendLimit(a.agent.SocketOf(conversation), 0);
    Poke(conversation, {2}); // held: the socket takes nothing
    // The poke never left the opener, so the reset must fail it there, and the serving side must
    // not receive it.
    fake.Reset(b.agent.SocketOf(b.agent.NewestServingConversation()));
    queue.DeliverAll();
    EXPECT_EQ(a.Count(XTYP_XACT_COMPLETE), 1);
    EXPECT_EQ(a.calls.back().type, XTYP_DISCONNECT);
    EXPECT_TRUE(b.received.empty());
    // Only the listeners remain: the refused link and the broken one have both been closed.
    EXPECT_EQ(fake.OpenCount(), 2);
}

TEST_F(DdeAgentTest, FramesHeldBySocketThatWouldBlockGoWhenItTakesDataAgain) {
    b.Serve();
    const HCONV conversation = a.ConnectTo("beta");
    queue.DeliverAll();
    const winsock::SOCKET link = a.agent.SocketOf(conversation);
    // A limit of 0 makes the socket take nothing, so the agent has to keep the three frames in
    // order itself.
    fake.SetSendLimit(link, 0);
    for (BYTE i = 0; i < 3; ++i)
        Poke(conversation, {i});
    queue.DeliverAll();
    EXPECT_TRUE(b.received.empty());
    // A few bytes at a time from now on, the reader takes the frames whole.
    fake.MakeWritable(link, 5);
    queue.DeliverAll();
    fake.MakeWritable(link, -1);
    queue.DeliverAll();
    EXPECT_EQ(b.received, (std::vector<Bytes>{{0}, {1}, {2}}));
    EXPECT_EQ(a.Count(XTYP_XACT_COMPLETE), 3);
}

TEST_F(DdeAgentTest, ConversationsWithoutShareServiceOrComputerAreRefused) {
    // beta has neither share nor service; gamma is no computer; beta with only the share.
    const HCONV noShare = a.ConnectTo("beta");
    const HCONV noComputer = a.ConnectTo("gamma");
    Poke(noComputer, {1});
    queue.DeliverAll();
    // The serving callback is not even asked: the agent checks share and service itself before it
    // raises XTYP_CONNECT.
    EXPECT_EQ(b.Count(XTYP_CONNECT), 0);
    EXPECT_EQ(a.Count(XTYP_DISCONNECT), 2);
    // The waiting poke failed before the end: a completion without data.
    ASSERT_EQ(a.Count(XTYP_XACT_COMPLETE), 1);
    EXPECT_EQ(a.calls[0].type, XTYP_XACT_COMPLETE);
    EXPECT_EQ(a.calls[0].conversation, noComputer);
    EXPECT_EQ(a.calls[0].status, 0u);
    EXPECT_NE(noShare, noComputer);

    NDDESHAREINFO share;
    share.szShareName = "TANDRIL$";
    // The share now exists but leads to an application that has not been registered at beta, so
    // the lookup fails one step later than before.
    share.lpszTargetApp = "ELSEWHERE";
    share.dwPermissions1 = 0x1F;
    ASSERT_EQ(b.agent.NDdeShareAdd(nullptr, 2, &share, sizeof share), NDDE_NO_ERROR);
    a.ConnectTo("beta");
    queue.DeliverAll();
    EXPECT_EQ(b.Count(XTYP_CONNECT), 0);
    // The two refusals from above and this one.
    EXPECT_EQ(a.Count(XTYP_DISCONNECT), 3);
}

TEST_F(DdeAgentTest, AShareCarriesOnlyWhatItPermits) {
    NDDESHAREINFO share;
    share.szShareName = "TANDRIL$";
    share.lpszTargetApp = "TANDRIL";
    share.dwPermissions1 = share.dwPermissions2 = 0x08; // execute only
    ASSERT_EQ(b.agent.NDdeShareAdd(nullptr, 2, &share, sizeof share), NDDE_NO_ERROR);
    ASSERT_TRUE(b.agent.DdeNameService(b.instance, b.service, 0, DNS_REGISTER));
    const HCONV conversation = a.ConnectTo("beta");
    Poke(conversation, {1});
    queue.DeliverAll();
    // The poke is stopped before the serving callback, and its sender sees status 0 instead of
    // DDE_FACK.
    EXPECT_TRUE(b.received.empty());
    ASSERT_EQ(a.Count(XTYP_XACT_COMPLETE), 1);
    EXPECT_EQ(a.calls.back().status, 0u); // refused
}

TEST_F(DdeAgentTest, ABadFrameEndsItsConversationWithNothingDelivered) {
    b.Serve();
    // A well-formed poke with id 9, item, format and one data byte, for the last case, where
    // garbage follows it in the same write.
    const Bytes poke = Frame(5, Bytes{9, 0, 0, 0} + Text("TANDRIL") + Text("TANDRIL") + Bytes{1});
    // Each row breaks one rule. A length of 5 cannot hold the 6-byte header, and the bytes 1,0,1,0
    // make 65537, one more than 64 KiB. Some frames are well formed but come from the wrong side
    // or at the wrong time, such as a second open or an accept sent to the serving end.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"length below the header", Bytes{5, 0, 0, 0, 5, 0}},
        {"length beyond 64 KiB", Bytes{1, 0, 1, 0, 5, 0}},
        {"unknown type", Frame(9, {})},
        {"type 0", Frame(0, {})},
        {"item without its NUL", Frame(5, Bytes{9, 0, 0, 0, 'T', 'A'})},
        {"format without its NUL", Frame(5, Bytes{9, 0, 0, 0} + Text("TANDRIL") + Bytes{'x'})},
        {"control character in a text", Frame(5, Bytes{9, 0, 0, 0} + Text("TAN\x01") + Text("F"))},
        {"no transaction id", Frame(4, Bytes{1, 0})},
        {"a used transaction id", Frame(5, Bytes{1, 0, 0, 0} + Text("T") + Text("F"))},
        {"an acknowledgement at the serving end", Frame(6, Bytes{1, 0, 0, 0, 1})},
        {"a second open", Frame(1, Bytes(8, 1) + Bytes{0, 0} + Text("x\\NDDE$") + Text("T"))},
        {"an accept at the serving end", Frame(2, Bytes(8, 1))},
        {"an end with a body", Frame(7, Bytes{0})},
        {"a good poke then garbage in the same piece", poke + Bytes{1, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b.calls.clear();
        b.received.clear();
        // Every row needs a new conversation, since the bad frame ends it. The good poke first
        // proves that the link works, so that what follows can be blamed on the bad bytes alone.
        const HCONV conversation = a.ConnectTo("beta");
        Poke(conversation, {7});
        queue.DeliverAll();
        ASSERT_EQ(b.received.size(), 1u);
        b.received.clear();
        // The list of bad frames grows over the whole loop, so each row compares with its length
        // just before.
        const std::size_t bad = b.agent.BadFrames().size();
        // On the wire, as from the opener's agent.
        fake.Write(a.agent.SocketOf(conversation), c.bytes);
        queue.DeliverAll();
        EXPECT_EQ(b.agent.BadFrames().size(), bad + 1);
        EXPECT_TRUE(b.received.size() <= 1u); // only the whole good poke before the bad bytes
        EXPECT_EQ(b.Count(XTYP_DISCONNECT), 1);
        // The opener learns of the end too; its conversation is gone.
        CONVINFO info;
        // The query fails because the handle no longer names a conversation.
        EXPECT_FALSE(a.agent.DdeQueryConvInfo(conversation, 0, &info));
        EXPECT_EQ(fake.OpenCount(), 2);
    }
}

TEST_F(DdeAgentTest, HandlesAreSerialsAndCountedOnce) {
    const std::size_t before = a.agent.LiveStringHandles();
    const HSZ handle = a.agent.DdeCreateStringHandle(a.instance, "x", CP_WINANSI);
    // Handles are handed out in rising order, so a new one is greater than those the station made
    // at its start.
    EXPECT_GT(handle, a.topic);
    EXPECT_EQ(a.agent.LiveStringHandles(), before + 1);
    EXPECT_TRUE(a.agent.DdeFreeStringHandle(a.instance, handle));
    EXPECT_FALSE(a.agent.DdeFreeStringHandle(a.instance, handle)); // freed already
    EXPECT_EQ(a.agent.LiveStringHandles(), before);
    EXPECT_EQ(a.agent.DdeCreateStringHandle(a.instance, "x", 0), 0u); // not CP_WINANSI
    // A transaction form the agent does not carry answers 0 with an error.
    b.Serve();
    const HCONV conversation = a.ConnectTo("beta");
    DWORD transaction = 0;
    // Refused in the call itself, so no completion follows; the reason is left for
    // DdeGetLastError.
    EXPECT_FALSE(a.agent.DdeClientTransaction(nullptr, 0, conversation, a.service, 0, XTYP_REQUEST,
                                              TIMEOUT_ASYNC, &transaction));
    EXPECT_NE(a.agent.DdeGetLastError(a.instance), DMLERR_NO_ERROR);
    // Any timeout other than TIMEOUT_ASYNC would mean waiting for the answer inside the call,
    // which the agent does not do.
    EXPECT_FALSE(a.agent.DdeClientTransaction(nullptr, 0, conversation, a.service, 0, XTYP_POKE,
                                              1000, &transaction)); // synchronous
    // A conversation handle is never handed out again.
    a.agent.DdeDisconnect(conversation);
    // The earlier conversation has already ended, yet its number is not reused, so an old handle
    // cannot come to mean a new partner.
    EXPECT_GT(a.ConnectTo("beta"), conversation);
}

TEST_F(DdeAgentTest, TheNodeNameIsTheFirstLabelOfAtMostFifteen) {
    CDdeAgent agent("averyveryverylongname.example.org", 1890, resolver);
    char name[NDdeNodeNameSize] = {};
    ASSERT_EQ(agent.NDdeGetNodeName(name, sizeof name), NDDE_NO_ERROR);
    // The first label, averyveryverylongname, cut to 15 characters; the buffer also needs room for
    // the NUL.
    EXPECT_STREQ(name, "averyveryverylo");
    CDdeAgent taken("other", 1890, resolver);
    // A port that is taken does not stop the agent from being built; it only leaves it not
    // listening, and the first agent keeps the port.
    EXPECT_FALSE(taken.IsListening());
    EXPECT_TRUE(agent.IsListening());
}

// A resolver whose answers come only when the test releases them, as a name service's do.
class LateResolver final : public CDdeResolver {
public:
    // Only the ticket is kept, since the test must quote it when it releases an answer.
    void Start(unsigned ticket, const std::string&) override { started.push_back(ticket); }
    std::optional<Answer> TakeAnswer() override {
        // Counts the empty looks as well, which is how the test sees whether the timer is still
        // running.
        ++asked;
        if (released.empty())
            return std::nullopt;
        Answer answer = released.front();
        released.erase(released.begin());
        return answer;
    }
    bool AnswersLater() const override { return true; }
    std::vector<unsigned> started;
    std::vector<Answer> released;
    int asked = 0;
};

TEST_F(DdeAgentTest, ANameThatTakesTimeIsCollectedOnTheAgentsTimerThenTheTimerStops) {
    // Time moves only through Advance, so the test decides when the agent looks for answers.
    CManualTimerClock clock;
    b.Serve();
    LateResolver late;
    // The station's agent asks the late resolver instead.
    CDdeAgent agent("slow2", 1886, late);
    DWORD instance = 0;
    int disconnects = 0;
    agent.DdeInitialize(
        &instance,
        [&](UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) -> HDDEDATA {
            disconnects += type == XTYP_DISCONNECT ? 1 : 0;
            return 0;
        },
        DdeTransportFlags, 0);
    const HCONV found =
        agent.DdeConnect(instance, agent.DdeCreateStringHandle(instance, "beta\\NDDE$", CP_WINANSI),
                         agent.DdeCreateStringHandle(instance, "TANDRIL$", CP_WINANSI), nullptr);
    const HCONV missing = agent.DdeConnect(
        instance, agent.DdeCreateStringHandle(instance, "nowhere\\NDDE$", CP_WINANSI),
        agent.DdeCreateStringHandle(instance, "TANDRIL$", CP_WINANSI), nullptr);
    // The ticket is the conversation handle itself, so an answer leads straight back to the
    // conversation that waits for it.
    ASSERT_EQ(late.started, (std::vector<unsigned>{found, missing}));
    queue.DeliverAll();
    // Without an address no link can be opened, so beta has heard nothing yet.
    EXPECT_EQ(b.Count(XTYP_CONNECT), 0);
    clock.Advance(50);
    queue.DeliverAll();
    const int polls = late.asked;
    EXPECT_GT(polls, 1); // the timer looked again
    // One name is found and one is not: an answer without an endpoint means that no such computer
    // exists, whereas no answer at all means keep waiting.
    late.released.push_back({found, DdeEndpoint{"127.0.0.1", 1880}});
    late.released.push_back({missing, std::nullopt});
    clock.Advance(20);
    queue.DeliverAll();
    EXPECT_EQ(b.Count(XTYP_CONNECT_CONFIRM), 1);
    EXPECT_EQ(disconnects, 1); // the name no computer has
    // Nothing is waited for any more: the timer stopped.
    const int after = late.asked;
    // Much longer than the 20 ms that were enough to collect the answers, so a timer still running
    // would have asked again.
    clock.Advance(100);
    EXPECT_EQ(late.asked, after);
}

TEST(DdeResolverTest, NamesAreFoundWithoutCaseAndTheSystemsOwnNamesAnswerAtOnce) {
    CTableDdeResolver table;
    table.AddName("Alpha", {"10.0.0.1", 1879});
    table.Start(1, "ALPHA");
    table.Start(2, "beta");
    EXPECT_EQ(table.TakeAnswer()->endpoint, (DdeEndpoint{"10.0.0.1", 1879}));
    // Two levels of empty: this answer is there but has no endpoint, because the name is unknown.
    // The next line finds no answer at all, since both requests have been taken.
    EXPECT_EQ(table.TakeAnswer()->endpoint, std::nullopt);
    EXPECT_FALSE(table.TakeAnswer());

    CSystemDdeResolver system("Station.example.org", 20701);
    // The full name, its first label and localhost, in differing case, all mean this station and
    // are answered without the worker.
    for (const char* own : {"station.example.org", "STATION", "localhost"})
        system.Start(7, own);
    for (int i = 0; i < 3; ++i) {
        const auto answer = system.TakeAnswer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->ticket, 7u);
        // The own names lead to the loopback address with the port given to the resolver, which is
        // also the port used for other computers below.
        EXPECT_EQ(answer->endpoint, (DdeEndpoint{"127.0.0.1", 20701}));
    }
    // Any other name goes to the worker; its answer comes later.
    system.Start(8, "127.0.0.2");
    std::optional<CDdeResolver::Answer> answer;
    // Waits at most about five seconds, 500 looks with 10 ms between them, and stops at the first
    // answer.
    for (int i = 0; i < 500 && !answer; ++i) {
        answer = system.TakeAnswer();
        if (!answer)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ticket, 8u);
    EXPECT_EQ(answer->endpoint, (DdeEndpoint{"127.0.0.2", 20701}));
}

} // namespace
