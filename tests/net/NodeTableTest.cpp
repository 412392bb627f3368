/*
 * Drives NodeTable through scripted steps and checks who holds the pen, who released it last and
 * who still waits. Each case starts with a fresh table, runs its steps in order with optional
 * checks of their answers, and then compares the final state. Id 1 is the owner and has no talk,
 * participants get ids from 2 to 21, and 0 means nobody or a refusal. A separate test covers the
 * names stored with a slot.
 */
#include "net/NodeTable.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Talks are only stored and compared by the table: distinct addresses stand for them.
std::array<char, 32> g_talks;
// These pointers must never be dereferenced, as no CTalk lives there. 0 gives null, matching the
// talk of an empty holder, and n must stay below the array's 32 elements.
CTalk* Talk(int n) {
    return n ? reinterpret_cast<CTalk*>(&g_talks[static_cast<std::size_t>(n)]) : nullptr;
}

enum class Op {
    allocate, // Allocate: answers the id (0: full); the route is the talk numbered by the id
    route,    // SetRoute (id, talk)
    request,  // SetRequest (id, the talk numbered by the id; none for 1)
    hold,     // SetRequest and SetHolder (id, its talk): it asked and got the pen
    release,  // NextHolder (id): answers the next holder's id
    timeout,  // NextHolder (id) without the previous-releaser rule
    remove,   // Remove (id)
    routed,   // RemoveRoutedThrough (talk): answers how many went
    name,     // SetUserName (id)
};

struct Step {
    Op op;
    // The station id, except for routed, where it is the number of a talk, and allocate, which
    // ignores it.
    int arg;
    // Leave this at -1 for route and hold: they produce no answer, so an expected value of 0 or
    // more would fail.
    int answer = -1; // -1: not checked
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    int holder;
    int lastReleaser;
    // Ids in ascending order, as the final scan collects them. The owner's request is not listed
    // here but in ownerWaiting.
    std::vector<int> waiting;
    bool ownerWaiting = false;
    int count = -1; // -1: not checked
};

// The expected ids count up from 2, so Allocate(4) expects 2, 3, 4 and 5. That holds just for an
// empty table, so these steps must come first in a case.
std::vector<Step> Allocate(int count) {
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back({Op::allocate, 0, 2 + i});
    return steps;
}

std::vector<Step> Then(std::vector<Step> steps, std::initializer_list<Step> more) {
    steps.insert(steps.end(), more);
    return steps;
}

TEST(NodeTableTest, SequencesOfRequestsReleasesAndRemovals) {
    // A participant that is given the pen still counts as waiting until it releases: in the first
    // case 2 drops out on its release while the new holder 4 stays listed. The owner's request, by
    // contrast, is cleared once it is chosen. Removing the holder does not pass the pen on, so the
    // full-table case ends with holder 21 although that id is gone.
    const std::vector<Case> cases = {
        {"waiting stations get the pen in slot order, not request order",
         Then(Allocate(4),
              {{Op::request, 4}, {Op::request, 2}, {Op::release, 1, 2}, {Op::release, 2, 4}}),
         4,
         2,
         {4}},
        {"a full table answers 0 and id 21 is a participant",
         Then(Allocate(20), {{Op::allocate, 0, 0},
                             {Op::name, 21, 1},
                             {Op::request, 21, 1},
                             {Op::release, 1, 21},
                             {Op::remove, 21, 1}}),
         21,
         1,
         {},
         false,
         19},
        {"with nobody waiting the previous releaser gets it back",
         Then(Allocate(2),
              {{Op::hold, 2}, {Op::release, 2, 0}, {Op::hold, 3}, {Op::release, 3, 2}}),
         2,
         3,
         {}},
        {"the owner as previous releaser",
         Then(Allocate(1), {{Op::request, 2}, {Op::release, 1, 2}, {Op::release, 2, 1}}),
         1,
         2,
         {}},
        {"the releasing station never gets it back, the owner included",
         Then(Allocate(1), {{Op::hold, 2},
                            {Op::release, 2, 0},
                            {Op::release, 2, 0},
                            {Op::release, 1, 2},
                            {Op::release, 1, 0}}),
         0,
         1,
         {}},
        {"a time-out skips the previous releaser",
         Then(Allocate(2),
              {{Op::hold, 2}, {Op::release, 2, 0}, {Op::hold, 3}, {Op::timeout, 3, 0}}),
         0,
         3,
         {}},
        {"the owner's own request, after the waiting participants",
         Then(Allocate(2), {{Op::request, 1},
                            {Op::request, 3},
                            {Op::hold, 2},
                            {Op::release, 2, 3},
                            {Op::release, 3, 1}}),
         1,
         3,
         {},
         false},
        {"the owner keeps waiting while another holds",
         Then(Allocate(1), {{Op::hold, 2}, {Op::request, 1}}),
         2,
         0,
         {2},
         true},
        {"removing the last releaser while a station waits makes that station the releaser",
         Then(Allocate(3),
              {{Op::hold, 2}, {Op::release, 2, 0}, {Op::request, 4}, {Op::remove, 2, 1}}),
         0,
         4,
         {4}},
        {"the last releaser removed with nobody waiting is no longer chosen",
         Then(Allocate(2), {{Op::hold, 2},
                            {Op::release, 2, 0},
                            {Op::remove, 2, 1},
                            {Op::hold, 3},
                            {Op::release, 3, 0}}),
         0,
         3,
         {},
         false,
         1},
        {"everyone behind a lost child goes, the pen's pointers to it cleared",
         Then(Allocate(4), {{Op::route, 3},
                            {Op::route, 4},
                            {Op::request, 3},
                            {Op::request, 5},
                            {Op::hold, 2},
                            {Op::routed, 2, 3},
                            {Op::release, 2, 5}}),
         5,
         2,
         {5},
         false,
         1},
        {"an id the table does not know is refused",
         {{Op::request, 9, 0},
          {Op::name, 9, 0},
          {Op::remove, 9, 0},
          {Op::request, 22, 0},
          {Op::request, 0, 0},
          {Op::allocate, 0, 2},
          {Op::remove, 2, 1},
          {Op::remove, 2, 0},
          {Op::request, 2, 0}},
         0,
         0,
         {},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each case keeps pen state and ids from leaking into the next one.
        NodeTable table;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            const auto id = static_cast<BYTE>(step.arg);
            int answer = -1;
            switch (step.op) {
            case Op::allocate:
                answer = table.Allocate(CString(("host " + std::to_string(i)).c_str()));
                // When the table is full the answer is 0, so this becomes a call with id 0 and a
                // null talk, which must leave the table unharmed for the steps that follow.
                table.SetRoute(static_cast<BYTE>(answer), Talk(answer));
                break;
            case Op::route: // routed through the first participant's talk
                table.SetRoute(id, Talk(2));
                break;
            case Op::request:
                answer = table.SetRequest(id, id == 1 ? nullptr : Talk(id));
                break;
            case Op::hold:
                table.SetRequest(id, Talk(id));
                // The holder is set directly, without NextHolder, so the last releaser does not
                // change: after hold 2 alone it is still 0.
                table.SetHolder(id, Talk(id));
                break;
            case Op::release:
            case Op::timeout: {
                // The flag allows the fallback to the previous releaser. After 2 has released and
                // 3 holds with nobody waiting, a release by 3 answers 2 while a time-out answers
                // 0.
                const NodeTable::Entry next = table.NextHolder(id, step.op == Op::release);
                answer = next.id;
                // The entry must carry the right talk as well as the id: null for the owner, null
                // through Talk(0) when nobody is next, and otherwise the participant's own talk.
                EXPECT_EQ(next.talk, next.id == 1 ? nullptr : Talk(next.id)) << "step " << i;
                // NextHolder does more than choose: it also installs its answer as the holder,
                // even when that is nobody.
                EXPECT_EQ(table.GetHolder(), next) << "step " << i;
                break;
            }
            case Op::remove:
                answer = table.Remove(id);
                break;
            case Op::routed:
                answer = table.RemoveRoutedThrough(Talk(step.arg));
                break;
            case Op::name:
                answer = table.SetUserName(id, "anna");
                break;
            }
            // The test is for 0 or more because 0 is a real expectation, meaning a full table, a
            // refused id or no next holder.
            if (step.answer >= 0) {
                EXPECT_EQ(answer, step.answer) << "step " << i;
            }
        }
        EXPECT_EQ(table.GetHolder().id, c.holder);
        EXPECT_EQ(table.GetLastReleaser().id, c.lastReleaser);
        std::vector<int> waiting;
        // Scans the whole id range, so a request left behind by a removed station would show up
        // here.
        for (int id = NodeTable::kFirstId; id <= NodeTable::kLastId; ++id)
            if (table.IsWaiting(static_cast<BYTE>(id)))
                waiting.push_back(id);
        EXPECT_EQ(waiting, c.waiting);
        EXPECT_EQ(table.IsOwnerWaiting(), c.ownerWaiting);
        if (c.count >= 0) {
            EXPECT_EQ(table.Count(), c.count);
        }
    }
}

TEST(NodeTableTest, NamesBelongToTheSlotAndGoWithIt) {
    NodeTable table;
    EXPECT_EQ(table.Allocate("alpha"), 2);
    EXPECT_EQ(table.Allocate("beta"), 3);
    EXPECT_EQ(table.SetUserName(3, "Bea"), 1);
    EXPECT_EQ(table.GetStationName(3), CString("beta"));
    EXPECT_EQ(table.GetUserName(3), CString("Bea"));
    // The owner has no station name in the table, so id 1 gives an empty string.
    EXPECT_EQ(table.GetStationName(1), CString());
    table.Remove(2);
    EXPECT_FALSE(table.IsValid(2));
    EXPECT_EQ(table.GetStationName(2), CString());
    // The freed slot is handed out again, with none of the old names.
    EXPECT_EQ(table.Allocate("gamma"), 2);
    EXPECT_EQ(table.GetUserName(2), CString());
    // Station 3 was never removed on its own, so the checks below show that FreeAll also clears
    // slots in use.
    table.FreeAll();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_FALSE(table.IsValid(3));
}

} // namespace
