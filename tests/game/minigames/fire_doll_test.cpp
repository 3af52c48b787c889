// The fire doll over ten threads (groups Thread0 to Thread9 with the images "primary" and "active"), the pair clips
// of the group "clips", the doll's skin and a button per thread: picks, unpicks, mismatches and matches in either
// order, the fifth pair completing in its press, a skip keeping the threads, and templates refused at load.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/minigames/fire_doll.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/image_object.h"
#include "qe/scene_object.h"

namespace
{
using game::CFireDoll;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;
using Thread = CFireDoll::Thread;

class FireDollTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterFireDollMinigame();
    }
    // The reference to the doll is dropped first, while the kit that holds the scene still stands.
    void TearDown() override
    {
        m_Doll.reset();
        PuzzleKit::TearDown();
    }
    // Button ids as given ("" for the usual digits); without the action holder when asked.
    void Start(const char* oddButton = nullptr, bool holder = true)
    {
        std::string layout = R"(<layout_widget id="fire_doll" stretch="true">)";
        if (holder)
            layout += R"(<layout_widget id="action_holder"/>)";
        std::string objects;
        for (int i = 0; i < 10; ++i)
        {
            const std::string n = std::to_string(i);
            const std::string at = std::to_string(60 + i * 70) + " 200";
            // Just the tenth button can get another id; with nullptr it keeps its digit like the
            // rest.
            const std::string id = (i == 9 && oddButton != nullptr) ? oddButton : n;
            layout += "<button id=\"" + id + "\" objects=\"Thread" + n +
                      ".primary\" center=\"false\" use_alpha=\"false\" abs_pos=\"true\"/>";
            // Both pictures of a thread lie at the same offset, and "active" starts with flag 2,
            // the one Hidden() tests. Picking a thread therefore shows up in the tests as that
            // flag being cleared.
            objects += "<group id=\"Thread" + n + "\" guid=\"t" + n + "\"><image id=\"primary\" guid=\"tp" + n +
                       "\" image_id=\"pic\" offset=\"" + at + "\" size=\"50 50\" color=\"-1\"/><image id=\"active\" " +
                       "guid=\"ta" + n + "\" image_id=\"pic\" offset=\"" + at +
                       "\" size=\"50 50\" color=\"-1\" object_flags=\"2\"/></group>";
        }
        Templates(layout + "</layout_widget>");
        objects += R"(<group id="clips" guid="cl">)";
        // The five names cover each digit from 0 to 9 once, lower digit first. Whichever thread of
        // a pair is pressed first, the clip to look for has the same name.
        for (const char* pair : {"0-6", "1-9", "2-4", "3-8", "5-7"})
            objects += Clip(pair);
        // The skin is laid out hidden, so finding it shown after Start proves that set-up revealed
        // it.
        objects += R"(</group><group id="doll" guid="dl"><image id="skin" guid="sk" image_id="pic" offset="400 400" )"
                   R"(size="100 100" color="-1" object_flags="2"/></group>)" +
                   Clip("press_sound") + Area("door", 40, 560, 30);
        Play(objects, Block("m1", "fire_doll", {}, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* found = dynamic_cast<CFireDoll*>(made.get()))
                m_Doll = found;
        ASSERT_NE(m_Doll, nullptr);
        Frames(1);
        TakeEvents();
    }
    // The press's clips on the doll's own list.
    size_t Pick(int thread)
    {
        // The count covers everything still queued, not just this press. A test that compares it
        // runs a frame after an earlier pick, or that pick's sound would be counted again.
        Press(*m_Doll, std::to_string(thread).c_str());
        return m_Doll->GetActions().GetPendingCount();
    }
    // Searches the list afresh on each call, because joined threads are taken out of it; the
    // result is then null, which the tests use as proof of removal.
    const Thread* Record(int thread) const
    {
        for (const Thread& t : m_Doll->GetThreads())
            if (t.m_Id == Name(std::to_string(thread).c_str()))
                return &t;
        return nullptr;
    }
    bool Hidden(const std::string& path) const { return Object(("p/" + path).c_str())->HasFlag(2); }
    bool SkinShown() const { return !m_Doll->GetDollSkin()->HasFlag(2); }
    // Takes the events off the queue, so a second call doesn't see a completion already reported.
    bool Completed()
    {
        const std::vector<std::string> events = TakeEvents();
        return std::find(events.begin(), events.end(), "completed fire_doll") != events.end();
    }

    boost::intrusive_ptr<CFireDoll> m_Doll;
};

TEST_F(FireDollTest, SetupShowsTheThreadsAndTheSkinAndHidesThePairClips)
{
    Start();
    ASSERT_TRUE(m_Doll->IsPlayable());
    ASSERT_EQ(m_Doll->GetThreads().size(), 10u);
    // Partner links are checked once from the lower digit and once from the higher, since both
    // directions must be set for pairs to join in either order.
    EXPECT_EQ(Record(0)->m_Partner, Record(6));
    EXPECT_EQ(Record(9)->m_Partner, Record(1));
    EXPECT_TRUE(SkinShown());
    EXPECT_TRUE(Hidden("clips.3-8"));
    EXPECT_FALSE(Hidden("Thread4.primary"));
    EXPECT_TRUE(Hidden("Thread4.active"));
}

TEST_F(FireDollTest, APickLightsTheThreadAndTheSamePickAgainDropsItSilently)
{
    Start();
    EXPECT_EQ(Pick(3), 1u) << "press_sound";
    EXPECT_EQ(Record(3)->m_State, Thread::kPicked);
    EXPECT_FALSE(Hidden("Thread3.active"));
    EXPECT_FALSE(SkinShown());
    Frames(1);
    // A first pick queues one sound and dropping it queues none, so after the frame in between the
    // count is 0.
    EXPECT_EQ(Pick(3), 0u);
    EXPECT_EQ(Record(3)->m_State, Thread::kNormal);
    EXPECT_TRUE(Hidden("Thread3.active"));
    EXPECT_EQ(m_Doll->GetSelected(), nullptr);
    EXPECT_TRUE(SkinShown());
}

TEST_F(FireDollTest, AMismatchDropsBothAndTheNextPressIsAFirstPickAgain)
{
    Start();
    Pick(0);
    Frames(1);
    // Thread 0 belongs with 6, so 1 is a mismatch; as a second pick it queues no sound.
    EXPECT_EQ(Pick(1), 0u);
    EXPECT_EQ(Record(0)->m_State, Thread::kNormal);
    EXPECT_EQ(Record(1)->m_State, Thread::kNormal);
    EXPECT_TRUE(SkinShown());
    Frames(1);
    // The sound is back and thread 2 is selected, which shows that neither 0 nor 1 was left behind
    // as the first half of a pair.
    EXPECT_EQ(Pick(2), 1u);
    EXPECT_EQ(m_Doll->GetSelected(), Record(2));
}

TEST_F(FireDollTest, PartnersJoinInEitherOrderAndTheFifthPairCompletesInItsPress)
{
    Start();
    // The higher digit goes first here, yet the clip shown is still "0-6".
    Pick(6);
    Pick(0);
    EXPECT_EQ(m_Doll->GetThreads().size(), 8u);
    EXPECT_EQ(Record(0), nullptr);
    EXPECT_TRUE(Hidden("Thread0.primary"));
    EXPECT_TRUE(Hidden("Thread6.active"));
    EXPECT_FALSE(Hidden("clips.0-6")) << "the pair's clip";
    // In the press itself the button is closed but can still be found; it leaves the doll during
    // the following frames, which is why the lookup for "0" comes after Frames(2).
    EXPECT_TRUE(m_Doll->FindChild(Name("6"))->IsClosed());
    EXPECT_TRUE(SkinShown());
    Frames(2);
    EXPECT_TRUE(Hidden("clips.0-6")) << "after its length";
    EXPECT_EQ(m_Doll->FindChild(Name("0")), nullptr) << "closed buttons leave";

    // Mixed orders again: 9 before 1 and 8 before 3, but 2 before 4. Two threads, 5 and 7, remain
    // afterwards.
    const int rest[][2] = {{9, 1}, {2, 4}, {8, 3}};
    for (const auto& pair : rest)
    {
        Pick(pair[0]);
        Pick(pair[1]);
    }
    EXPECT_FALSE(Completed());
    Pick(5);
    // No frame runs between this pick and the check, so a completion put off to the next update
    // would fail the test.
    Pick(7);
    EXPECT_TRUE(Completed()) << "in the same press";
    EXPECT_TRUE(m_Doll->GetThreads().empty());
    EXPECT_TRUE(SkinShown());
}

TEST_F(FireDollTest, ASkipKeepsTheThreads)
{
    Start();
    // One thread is left picked on purpose: the skip must complete the minigame without resetting
    // that state or emptying the list.
    Pick(3);
    m_Doll->Skip();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(m_Doll->GetThreads().size(), 10u);
    EXPECT_EQ(Record(3)->m_State, Thread::kPicked);
}

struct BadTemplate
{
    const char* oddButton;
    bool holder;
};

// The parameter interface is mixed in beside the fixture, which already brings the gtest base
// class; deriving from TestWithParam as well would bring in a second one.
class FireDollContentTest : public FireDollTest, public ::testing::WithParamInterface<BadTemplate>
{
};

TEST_P(FireDollContentTest, ARefusedTemplateLeavesTheDollInertButSkippable)
{
    Start(GetParam().oddButton, GetParam().holder);
    EXPECT_FALSE(m_Doll->IsPlayable());
    // The press has no effect, but the thread records exist even for a refused template, so the
    // state can still be read through Record(0).
    EXPECT_EQ(Pick(0), 0u);
    EXPECT_EQ(Record(0)->m_State, Thread::kNormal);
    m_Doll->Skip();
    EXPECT_TRUE(Completed());
}

// Each case spoils one thing: the first two change the tenth button's id and keep the holder, the
// third keeps all the digits and leaves out the holder.
INSTANTIATE_TEST_SUITE_P(Cases, FireDollContentTest,
                         ::testing::Values(BadTemplate{"x9", true}, BadTemplate{"", true},
                                           BadTemplate{nullptr, false}));
} // namespace
