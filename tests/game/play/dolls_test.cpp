// The dolls under a hint button, on the clock "qe_actions" with test videos of known length: the steps a held doll
// goes through, each as long as its clip's video, the skin swapped unstored and stored back, the idle draws, and
// "set_doll_state" waiting for its doll with the registration that the first dolls bring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/settings.h"
#include "game/hud/hint_button.h"
#include "game/play/dolls.h"
#include "game/scene/auto_load_fixture.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/scene_events.h"
#include "game/widgets/video_fixture.h"
#include "game/widgets/widget_events.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "qe/scripts/command_factory.h"

namespace
{
using game::CDolls;
using Name = lk::String<char, 88>;

// The clips of one doll state; "stone" has no videos at all.
std::string StateXml(const std::string& id, bool videos)
{
    const auto clip = [videos](const char* clipId, const char* video) {
        return videos ? std::string("<video_widget id=\"") + clipId + "\" video=\"" + video + "\"/>"
                      : std::string("<layout_widget id=\"") + clipId + "\"/>";
    };
    return "<switch_widget id=\"" + id + "\"><layout_widget id=\"\"/>" + clip("hint_disappear", "v200") +
           clip("doll_appear", "v400") + clip("idle1", "v1000") + clip("idle2", "v1000") + clip("idle3", "v1000") +
           clip("wave", "v600") + clip("doll_disappear", "v300") + clip("hint_appear", "v200") + "</switch_widget>";
}

std::string ButtonXml()
{
    return R"(<hint_button id="hint_button" width="60" height="60">
        <universal_button id="hint_area" width="60" height="60"/>
        <dolls id="dolls" width="60" height="60" hidden="true">)" +
           StateXml("doll_default_skin_state", true) + StateXml("cat_default_skin_state", true) +
           StateXml("stone_default_skin_state", false) + StateXml("doll_gold_state", true) + "</dolls></hint_button>";
}

class DollsTest : public lk::test::GameVideoTest
{
protected:
    void SetUp() override
    {
        GameVideoTest::SetUp();
        qe::scripts::ResetCommandFactory();
        game::ResetSetDollStateRegistration();
        for (uint32_t ms : {200u, 300u, 400u, 600u, 1000u})
            AddVideo(("v" + std::to_string(ms)).c_str(), ms);
        m_Skins.On(game::SkinEvent().Get(game::EventName("hint_skin")),
                   [this](const Name& name) { m_SkinsApplied.emplace_back(name.c_str()); });
        MakeObjects({"doll", "cat", "stone", "ring"});
        Restart();
    }
    // A fresh window with a fresh button and dolls.
    void Restart()
    {
        m_Window = new lk::test::CFakeGameWindow();
        m_Button = LoadButton();
        m_Window->AddChild(m_Button);
        m_Dolls = dynamic_cast<CDolls*>(m_Button->FindChild(Name("dolls"), false).get());
        ASSERT_NE(m_Dolls, nullptr);
        m_LastStep = nullptr;
        m_Steps.clear();
        m_SkinsApplied.clear();
    }
    void TearDown() override
    {
        m_Commands.clear();
        m_Window.reset();
        m_Button.reset();
        m_Objects.clear();
        for (lk::fs::FileData& data : m_Data)
            lk::fs::ReleaseFileData(&data);
        qe::scripts::ResetCommandFactory();
        game::ResetSetDollStateRegistration();
        GameVideoTest::TearDown();
    }

    boost::intrusive_ptr<game::CHintButton> LoadButton()
    {
        m_Settings.push_back(std::make_unique<lk::core::CSettings>());
        EXPECT_TRUE(m_Settings.back()->LoadXmlString(("<?xml version=\"1.0\"?>" + ButtonXml()).c_str()));
        boost::intrusive_ptr<game::CHintButton> button(new game::CHintButton());
        EXPECT_TRUE(button->LoadFromTemplate(m_Settings.back()->GetFirstGroup(), nullptr));
        return button;
    }
    // Areas of the ids in a compiled scene; their records stay loaded while they live.
    void MakeObjects(const std::vector<std::string>& ids)
    {
        const std::filesystem::path folder = m_Dir / "level";
        std::filesystem::create_directories(folder);
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::string objects;
        for (size_t i = 0; i < ids.size(); ++i)
            objects +=
                "<area id=\"" + ids[i] + "\" guid=\"" + std::to_string(i + 1) + "\"><point offset=\"0 0\"/></area>";
        std::ofstream(folder / "level.xml") << decl << "<level id=\"l\"><scenes><scene id=\"s\"/></scenes></level>";
        std::ofstream(folder / "s.xml") << decl << "<scene id=\"s\"><objects>" << objects << "</objects></scene>";
        qe::CLevelCompiler compiler;
        lk::fs::FileData& data = m_Data.emplace_back();
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), data), 0u);
        qe::CObjectView cursor = qe::CLevelView(data.data).GetFirstScene().GetFirstObject();
        for (const std::string& id : ids)
            m_Objects[id] = m_Scene.CreateObject(cursor);
    }
    void Select(const char* id) { game::kSceneObjectSelectedPath.Get().Fire(m_Objects.at(id).get()); }
    void Deselect(const char* id) { game::kSceneObjectDeselectedPath.Get().Fire(m_Objects.at(id).get()); }

    // "<state>/<clip>" of the shown clip.
    std::string Shown() const
    {
        const game::CSwitchWidget* state = m_Dolls->GetShownState();
        return std::string(state != nullptr ? state->GetId().c_str() : "?") + "/" + m_Dolls->GetShownClipId().c_str();
    }
    // Frames of 50 ms; each step that begins is noted as "<state>/<clip>", the end of the show as "hidden".
    void Run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 50)
        {
            Frames(*m_Window, 1, 50);
            // A clip asked for by a command becomes the step before it starts: noted when it starts.
            const CDolls::Step* step = m_Dolls->GetRunningStep();
            const uint32_t start = step != nullptr ? step->GetStartTime() : 0;
            if (step != nullptr && start != 0 && (step != m_LastStep || start != m_LastStart))
                m_Steps.push_back(Shown());
            if (step == nullptr && m_LastStep != nullptr)
                m_Steps.emplace_back("hidden");
            m_LastStep = step;
            m_LastStart = start;
        }
    }
    // The steps noted since the last look, the state's prefix dropped when it is the doll's.
    std::vector<std::string> Steps()
    {
        std::vector<std::string> out;
        for (std::string& step : std::exchange(m_Steps, {}))
        {
            const std::string prefix = "doll_default_skin_state/";
            out.push_back(step.rfind(prefix, 0) == 0 ? step.substr(prefix.size()) : step);
        }
        return out;
    }
    // The first steps after selecting: the hint's disappearance was noted by hand.
    void PickUp(const char* id)
    {
        Select(id);
        m_LastStep = m_Dolls->GetRunningStep();
        m_LastStart = m_LastStep != nullptr ? m_LastStep->GetStartTime() : 0;
        if (m_LastStep != nullptr)
            m_Steps.push_back(Shown());
    }
    static bool IsIdle(const std::string& step) { return step.rfind("idle", 0) == 0; }

    qe::scripts::CommandPtr Command(const lk::test::Pairs& arguments)
    {
        m_Records.push_back(lk::test::CommandRecord("set_doll_state", arguments));
        return qe::scripts::GetCommandFactory()->Create(qe::CCommandView(m_Records.back().data()), &m_Scene,
                                                        game::ContextOfGameWindow(m_Window.get()));
    }

    std::vector<std::unique_ptr<lk::core::CSettings>> m_Settings;
    std::list<lk::fs::FileData> m_Data;
    qe::CScene m_Scene;
    std::map<std::string, std::unique_ptr<qe::CSceneObject>> m_Objects;
    boost::intrusive_ptr<lk::test::CFakeGameWindow> m_Window;
    boost::intrusive_ptr<game::CHintButton> m_Button;
    CDolls* m_Dolls = nullptr;
    game::Listener m_Skins;
    std::vector<std::string> m_SkinsApplied;
    const CDolls::Step* m_LastStep = nullptr;
    uint32_t m_LastStart = 0;
    std::vector<std::string> m_Steps;
    std::list<std::vector<uint8_t>> m_Records;
    std::vector<qe::scripts::CommandPtr> m_Commands;
};

TEST_F(DollsTest, AnObjectWithoutAStateOfTheSkinLeavesTheButtonAlone)
{
    Select("ring");
    Run(500);
    Deselect("ring");
    EXPECT_TRUE(m_Dolls->IsHidden());
    EXPECT_EQ(m_Dolls->GetRunningStep(), nullptr);
    EXPECT_TRUE(m_SkinsApplied.empty());
    // The doll's state of another skin does not count under this one.
    m_Button->SetSkin(game::CHintButton::Id("silver"), true);
    m_SkinsApplied.clear();
    Select("doll");
    EXPECT_TRUE(m_Dolls->IsHidden());
    EXPECT_TRUE(m_SkinsApplied.empty());
}

TEST_F(DollsTest, PickedUpTheDollComesAndIdlesDroppedItGoesAndTheStoredSkinReturns)
{
    PickUp("doll");
    EXPECT_FALSE(m_Dolls->IsHidden());
    EXPECT_EQ(m_SkinsApplied, std::vector<std::string>{"default_skin_dolls"});
    EXPECT_STREQ(m_Button->GetSkin().c_str(), "default_skin") << "the dolls' variant is not stored";
    Run(3650);
    const std::vector<std::string> steps = Steps();
    ASSERT_EQ(steps.size(), 5u) << ::testing::PrintToString(steps);
    EXPECT_EQ(steps[0], "hint_disappear");
    EXPECT_EQ(steps[1], "doll_appear");
    for (size_t i = 2; i < steps.size(); ++i)
        EXPECT_TRUE(IsIdle(steps[i])) << steps[i];

    Deselect("doll");
    Run(2000);
    const std::vector<std::string> after = Steps();
    EXPECT_EQ(after, (std::vector<std::string>{"doll_disappear", "hint_appear", "hidden"}));
    EXPECT_TRUE(m_Dolls->IsHidden());
    EXPECT_EQ(m_SkinsApplied.back(), "default_skin");
    EXPECT_STREQ(m_Button->GetSkin().c_str(), "default_skin");
}

TEST_F(DollsTest, TransitionsFollowWhatIsUnderWay)
{
    struct Row
    {
        const char* name;
        int32_t before;
        const char* second; // picked up as the next request, or "" to drop the doll
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        // Dropped while the doll comes in: it ends coming in, then goes.
        {"drop during doll_appear", 400, "", {"doll_disappear", "hint_appear", "hidden"}},
        // Dropped while the hint goes: the doll's coming and going are skipped.
        {"drop during hint_disappear", 0, "", {"hint_appear", "hidden"}},
        // Another doll while one idles: the idle ends, the first doll goes and the second comes.
        {"another doll while idling", 1500, "cat", {"doll_disappear", "cat_default_skin_state/doll_appear"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Restart();
        PickUp("doll");
        Run(row.before);
        Steps();
        if (*row.second != 0)
            Select(row.second);
        else
            Deselect("doll");
        Run(2500);
        std::vector<std::string> steps = Steps();
        if (steps.size() > row.expected.size())
        {
            for (size_t i = row.expected.size(); i < steps.size(); ++i)
                EXPECT_TRUE(steps[i].find("idle") != std::string::npos) << steps[i];
            steps.resize(row.expected.size());
        }
        EXPECT_EQ(steps, row.expected);
    }
}

TEST_F(DollsTest, ClipsThatAreNoVideoLastUntilTheNextUpdate)
{
    Select("stone");
    EXPECT_EQ(m_Dolls->GetClipDuration(Name("idle1")), 0u);
    EXPECT_EQ(m_Dolls->GetClipDuration(Name("no_such_clip")), 0u);
    Select("doll");
    // Every step of the stone lasts one frame: within a few the doll of the chained request comes in.
    Run(150);
    EXPECT_EQ(Shown(), "doll_default_skin_state/doll_appear");
    EXPECT_EQ(m_Dolls->GetClipDuration(Name("doll_appear")), 400u);
    EXPECT_EQ(m_Dolls->GetClipDuration(Name("")), 0u);
}

TEST_F(DollsTest, EachIdleClipIsDrawnAboutAThirdOfTheTime)
{
    Select("doll");
    CDolls::Step finished(0u, nullptr, nullptr);
    std::map<std::string, int> counts;
    constexpr int kCycles = 3000;
    for (int i = 0; i < kCycles; ++i)
    {
        m_Dolls->PlayIdle(finished);
        ++counts[m_Dolls->GetShownClipId().c_str()];
    }
    ASSERT_EQ(counts.size(), 3u);
    for (const char* idle : {"idle1", "idle2", "idle3"})
    {
        // Three standard deviations of a third of 3000.
        EXPECT_NEAR(counts[idle], kCycles / 3, 78) << idle;
    }
}

TEST_F(DollsTest, TheCommandComesWithTheFirstDollsUnderAHintButtonOnly)
{
    qe::scripts::ResetCommandFactory();
    game::ResetSetDollStateRegistration();
    // Start-up leaves it out.
    game::RegisterGame();
    EXPECT_FALSE(qe::scripts::GetCommandFactory()->IsRegistered(qe::LevelText("set_doll_state")));
    // Dolls elsewhere bring nothing.
    boost::intrusive_ptr<CDolls> loose(new CDolls());
    m_Window->AddChild(loose);
    EXPECT_FALSE(qe::scripts::GetCommandFactory()->IsRegistered(qe::LevelText("set_doll_state")));
    EXPECT_EQ(Command({{"doll", "doll"}, {"to", "wave"}}), nullptr);

    m_Window->AddChild(LoadButton());
    EXPECT_TRUE(qe::scripts::GetCommandFactory()->IsRegistered(qe::LevelText("set_doll_state")));
    // A second one does not register it again.
    int made = 0;
    qe::scripts::GetCommandFactory()->Register(qe::LevelText("set_doll_state"),
                                               [&made](const qe::CCommandView&, qe::CScene*, void*) {
                                                   ++made;
                                                   return qe::scripts::CommandPtr();
                                               });
    m_Window->AddChild(LoadButton());
    EXPECT_EQ(Command({{"doll", "doll"}, {"to", "wave"}}), nullptr);
    EXPECT_EQ(made, 1);
}

TEST_F(DollsTest, SetDollStatePlaysTheClipAfterTheStepUnderWayAndTheIdlingGoesOn)
{
    for (const char* target : {"wave", "idle2"})
    {
        SCOPED_TRACE(target);
        Restart();
        PickUp("doll");
        Run(1000);
        ASSERT_TRUE(IsIdle(m_Dolls->GetShownClipId().c_str()));
        const std::string idling = Shown();
        Steps();
        qe::scripts::CommandPtr command = Command({{"doll", "doll"}, {"to", target}});
        ASSERT_NE(command, nullptr);
        EXPECT_FALSE(command->IsComplete()) << "the idle clip under way ends first";
        EXPECT_EQ(Shown(), idling);
        // Complete in the frame the clip starts, not before.
        while (m_Steps.empty())
        {
            EXPECT_FALSE(command->IsComplete());
            Run(50);
        }
        EXPECT_TRUE(command->IsComplete());
        Run(3000);
        const std::vector<std::string> steps = Steps();
        ASSERT_GE(steps.size(), 3u);
        EXPECT_EQ(steps[0], target);
        for (size_t i = 1; i < steps.size(); ++i)
            EXPECT_TRUE(IsIdle(steps[i])) << steps[i];
    }
}

TEST_F(DollsTest, SetDollStateWaitsForItsDollOrGivesUpWithoutAStep)
{
    // Nothing runs and the cat does not show: complete at once, logged.
    qe::scripts::CommandPtr early = Command({{"doll", "cat"}, {"to", "wave"}});
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(early->IsComplete());
    EXPECT_NE(Log().find("set_doll_state: the state 'cat_default_skin_state' is not shown"), std::string::npos);
    EXPECT_EQ(m_Dolls->GetRunningStep(), nullptr);
    // The hidden dolls still have the doll's state as their shown child: a clip there would never end and would
    // hold every later step back.
    EXPECT_TRUE(Command({{"doll", "doll"}, {"to", "wave"}})->IsComplete());
    EXPECT_EQ(m_Dolls->GetRunningStep(), nullptr);

    // The doll idles; the command for the cat looks again after every step until the cat shows.
    PickUp("doll");
    Run(1000);
    qe::scripts::CommandPtr waiting = Command({{"doll", "cat"}, {"to", "wave"}});
    Run(3000);
    EXPECT_FALSE(waiting->IsComplete());
    Select("cat");
    Steps();
    Run(3000);
    EXPECT_TRUE(waiting->IsComplete());
    std::vector<std::string> steps = Steps();
    ASSERT_GE(steps.size(), 3u);
    steps.resize(3);
    // The cat's coming in is arranged in the update it starts, so the wave takes its place as the step noted.
    EXPECT_EQ(steps, (std::vector<std::string>{"doll_disappear", "cat_default_skin_state/wave",
                                               "cat_default_skin_state/idle" + steps[2].substr(steps[2].size() - 1)}));
}

TEST_F(DollsTest, ACommandDestroyedWhileItWaitsLeavesTheStepsAlone)
{
    PickUp("doll");
    Run(1000);
    // The doll's clip is arranged at once and still comes; the cat's command had only been waiting.
    for (const char* doll : {"doll", "cat"})
    {
        qe::scripts::CommandPtr command = Command({{"doll", doll}, {"to", "wave"}});
        ASSERT_FALSE(command->IsComplete()) << doll;
    }
    Select("cat");
    Steps();
    Run(4000);
    std::vector<std::string> steps = Steps();
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], "wave");
    EXPECT_EQ(steps[1], "doll_disappear");
    EXPECT_EQ(steps[2], "cat_default_skin_state/doll_appear");
    for (size_t i = 3; i < steps.size(); ++i)
        EXPECT_TRUE(steps[i].find("/idle") != std::string::npos) << steps[i];
}

TEST_F(DollsTest, SetDollStateWithoutDollsUnderAHintButtonIsCompleteAtOnce)
{
    m_Window->RemoveChild(m_Button);
    m_Window->UpdateTree();
    qe::scripts::CommandPtr command = Command({{"doll", "doll"}, {"to", "wave"}});
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->IsComplete());
}
} // namespace
