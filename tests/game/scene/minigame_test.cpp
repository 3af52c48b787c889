// The minigame base and its hosting in the quest view, over a level whose minigame blocks make probe minigames:
// the block's arguments, the scene's fit, completion and skip with their events and sound, the temporary widget
// types of a template, the working area, attachment as scenes and miniscenes open and close, the lens reminder,
// and the sample's chest puzzle played by clicks and saved.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/game_interfaces.h"
#include "game/minigames/chest_puzzle.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/minigame.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "qe/area_object.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace
{
using game::CMinigame;
using game::MinigamePtr;
using qe::LevelText;
using Name = CMinigame::Name;

// Stands in for a real minigame. The constructors are inherited as they are,
// GetTemporaryWidgetTypes is re-declared in the public section so that tests can call it, and
// Setup is replaced by a counter, which lets a test prove that starting a block sets its minigame
// up exactly once.
class CProbeMinigame : public CMinigame
{
public:
    using CMinigame::CMinigame;
    using CMinigame::GetTemporaryWidgetTypes;
    void Setup() override { ++m_Setups; }
    int m_Setups = 0;
};

using lk::test::CFakeGameWindow;

// Counts the completion sounds. It lives outside the fixture because the lambda given to
// SetGameSoundPlayer captures nothing; SetUp puts it back to zero, so counts do not leak from one
// test into the next.
int g_Sounds = 0;

// Writes a rectangle as its four corners, walking round the edge: Area("box", 0, 0, 10, 10) gives
// the points "0 0", "10 0", "10 10" and "0 10". Nothing is escaped, so the id must be plain text.
std::string Area(const char* id, int x0, int y0, int x1, int y1)
{
    const auto p = [](int x, int y) {
        return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    return std::string("<area id=\"") + id + "\">" + p(x0, y0) + p(x1, y0) + p(x1, y1) + p(x0, y1) + "</area>";
}

// Writes a block that waits for a posted key and value, the pair that Post() sends. With unblock
// null the inputs element is left out; with it, as in Event("w6", "minigame", "lens", "w5"), the
// block names w5 as the input that unblocks it.
std::string Event(const char* guid, const char* key, const char* value, const char* unblock = nullptr)
{
    std::string inputs =
        unblock ? std::string("<unblock_inputs><input guid=\"") + unblock + "\"/></unblock_inputs>" : "";
    return std::string("<external_event_block guid=\"") + guid + "\" id=\"on_" + guid +
           "\"><arguments><argument key=\"" + key + "\" value=\"" + value + "\"/></arguments>" + inputs +
           "</external_event_block>";
}

// An auto action that hides the object once the block of the guid completes.
std::string HideAfter(const char* guid, const char* input, const char* object)
{
    // HideAfter("w4", "w3", "lens_a") thus turns the completion of w3 into something a test can
    // read through Hidden("w/lens_a").
    return std::string("<auto_action_block guid=\"") + guid + "\" id=\"hide_" + guid +
           "\"><unblock_inputs><input guid=\"" + input + "\"/></unblock_inputs><commands><hide object=\"" + object +
           "\"/></commands></auto_action_block>";
}

// Builds a small level on disk and a quest view to host it, but creates no minigame by itself: the
// blocks make theirs once Play() has created the level and started its scripts. A test then moves
// time with Frames(), triggers blocks with Post() and reads the results from m_Made, m_Events and
// g_Sounds.
class MinigameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock gets the address of m_Now, so advancing time means writing the member and
        // ticking the time system, as Frames() does later. The first tick here makes the starting
        // value current before anything else is set up.
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        m_Now = 20.0;
        lk::core::GetTimeSystem()->Tick();
        qe::scripts::ResetMinigameFactory();
        game::SetGameWindowInterface(&m_Window);
        g_Sounds = 0;
        // Returns a non-zero sound number for "minigame_completed" and 0 for other ids, so other
        // sounds leave g_Sounds untouched.
        game::SetGameSoundPlayer([](const Name& id) -> uint32_t {
            return id == Name("minigame_completed") ? static_cast<uint32_t>(++g_Sounds) : 0u;
        });
        // The creator hands a raw pointer to the factory's caller and keeps a counted reference in
        // m_Made. That reference keeps a probe alive after the view has let go of it, so tests can
        // still ask a completed minigame for its parent. The key is the registered name, so a
        // second creation under one name would replace the first entry.
        for (const char* name : {"plain", "args", "gated", "late", "away", "fits", "wide", "lens_minigame"})
            qe::scripts::GetMinigameFactory()->Register(LevelText(name), [this](const LevelText& made) {
                auto* minigame = new CProbeMinigame(Name(made.c_str()), &m_Window.m_States);
                m_Made[made.c_str()] = minigame;
                return minigame;
            });
        game::RegisterChestPuzzle();
        game::RegisterEmptyMinigame();
        game::RegisterLensReminder();

        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::ofstream(m_Dir / "level.xml") << decl
                                           << R"(<level id="l"><scenes><scene id="s"/><scene id="w"/><scene id="g"/>)"
                                              R"(<scene id="m"/><scene id="big"/></scenes></level>)";
        // The order matters: "first" has to stay at the front, because the tests expect the
        // scene's first object as the hint object when a block names none. The other areas lie
        // well outside the 100 x 100 working area.
        const std::string sObjects = Area("first", 300, 500, 310, 510) + Area("working_area", 0, 0, 100, 100) +
                                     Area("box", 0, 0, 10, 10) + Area("chest", 320, 500, 330, 510) +
                                     Area("piece", 340, 500, 350, 510);
        // The arguments of "args" are irregular on purpose of the test: a key given twice, a key
        // with a capital letter and a number field holding "x". Block m5 has x1 as an unblocking
        // input, so its minigame does not exist until that event, whereas m6 has x3 as a
        // condition, so its puzzle exists from the start but stays closed.
        const std::string sScripts =
            R"(<minigame_block guid="m1" id="b_plain" minigame="plain"/>)"
            R"(<minigame_block guid="m2" id="b_args" minigame="args"><arguments>)"
            R"(<argument key="say_hint" value="3"/><argument key="say_hint" value="7"/>)"
            R"(<argument key="Hint_object" value="piece"/><argument key="name" value="chest"/>)"
            R"(<argument key="say_string" value="x"/><argument key="prev_scene" value="w"/>)"
            R"(<argument key="music" value="tune"/><argument key="music_volume" value="0.5"/>)"
            R"(</arguments></minigame_block>)" +
            Event("x1", "go", "late") +
            R"(<minigame_block guid="m5" id="b_late" minigame="late"><unblock_inputs><input guid="x1"/>)"
            R"(</unblock_inputs></minigame_block>)" +
            Event("x3", "chest", "open") +
            R"(<minigame_block guid="m6" id="b_chest" minigame="chest_puzzle"><arguments>)"
            R"(<argument key="pieces" value="4"/></arguments><condition_inputs><input guid="x3"/></condition_inputs>)"
            R"(<commands><hide object="chest"/></commands></minigame_block>)";
        Scene("s", "1", 800, 600, sObjects, sScripts);
        // Two reminders can be told apart here. The first "lens" post completes w3, and w4 hides
        // lens_a. Block w6 listens for the same pair but needs w5 first, so lens_b is hidden only
        // by a "lens" post that comes after "probe" = "next".
        const std::string wScripts = std::string(R"(<minigame_block guid="w1" id="b_away" minigame="away"/>)") +
                                     R"(<minigame_block guid="w2" id="b_lens" minigame="lens_minigame"/>)" +
                                     Event("w3", "minigame", "lens") + HideAfter("w4", "w3", "lens_a") +
                                     Event("w5", "probe", "next") + Event("w6", "minigame", "lens", "w5") +
                                     HideAfter("w7", "w6", "lens_b");
        Scene("w", "0", 800, 600, Area("lens_a", 0, 0, 5, 5) + Area("lens_b", 10, 0, 15, 5), wScripts);
        Scene("g", "0", 800, 600, "",
              Event("g1", "open", "gate") +
                  R"(<minigame_block guid="g2" id="b_gated" minigame="gated">)"
                  R"(<condition_inputs><input guid="g1"/></condition_inputs></minigame_block>)");
        // Scenes "m" and "big" carry flags 2 and are the miniscenes of this level; they differ in
        // width alone, 1024 against 1366, which is what the fitting test compares.
        Scene("m", "2", 1024, 768, "", R"(<minigame_block guid="n1" id="b_fits" minigame="fits"/>)");
        Scene("big", "2", 1366, 768, "", R"(<minigame_block guid="n2" id="b_wide" minigame="wide"/>)");
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));

        // The types have to be registered before LoadFromTemplate, which creates widgets from the
        // type names found in the template.
        lk::test::RegisterMinisceneTemplateTypes();
        ASSERT_TRUE(m_Template.LoadXmlString(
            (decl +
             R"(<quest_view_widget id="quest_view" width="1366" height="768">)"
             R"(<layout_widget id="minigame" abs_pos="true" width="1366" height="768" hidden="true" )"
             R"(fade_in="0" fade_out="0"/>)" +
             lk::test::MinisceneWidgetXml(1366, 768) + "</quest_view_widget>")
                .c_str()));
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_View->SetSize(1366.0f, 768.0f);
        m_View->SetGameWindow(&m_Window);

        // Makes one handler per event, each appending text such as "completed plain" to m_Events.
        // The entries keep the order in which events fire, so comparing the whole list also checks
        // the sequence.
        const auto log = [this](const char* what) {
            return [this, what](const MinigamePtr& minigame) {
                m_Events.push_back(std::string(what) + " " + minigame->GetId().c_str());
            };
        };
        m_Listener.On(game::MinigameStartedEvent(), log("started"));
        m_Listener.On(game::MinigameCompletedEvent(), log("completed"));
        m_Listener.On(game::MinigameSkipedEvent(), log("skiped"));
        m_Listener.On(game::MinigameClosedEvent(), log("closed"));
        m_Listener.On(game::MinigameLoadedEvent(), log("loaded"));
    }
    // References to the minigames and the view are dropped first, while the level description and
    // the global services still exist. The window interface must be cleared here too, since it
    // points at a member that is destroyed with the fixture right after this.
    void TearDown() override
    {
        m_Made.clear();
        m_View.reset();
        m_Description.reset();
        game::SetGameSoundPlayer(nullptr);
        game::SetGameWindowInterface(nullptr);
        qe::scripts::ResetMinigameFactory();
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
    }

    // Writes the file that level.xml refers to by id, so the id has to be one of those listed
    // there. The scene's guid is the id with an underscore, as in "s_", which keeps it apart from
    // the guids of the blocks.
    void Scene(const char* id, const char* flags, int w, int h, const std::string& objects, const std::string& scripts)
    {
        std::ofstream(m_Dir / (std::string(id) + ".xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scene id=\"" << id << "\" guid=\"" << id << "_\" flags=\""
            << flags << "\" size=\"" << w << " " << h << "\"><objects>" << objects << "</objects><scripts>" << scripts
            << "</scripts></scene>";
    }
    void Play()
    {
        // Scripts start before the view receives the level, so minigames made by blocks without
        // inputs already exist when SetLevel runs. Opening "s" last then puts that scene's
        // minigames on screen.
        std::unique_ptr<qe::CLevel> level = m_Description->CreateLevel(game::ContextOfGameWindow(&m_Window), nullptr);
        ASSERT_NE(level, nullptr);
        level->StartScripts();
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(LevelText("s"), true);
    }
    // Advances time by count steps of ms milliseconds: Frames(90, 100) is 9 seconds. The tick
    // comes before UpdateTree so that the widgets see the new time within the same step.
    void Frames(int count, uint32_t ms = 20)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Now += ms;
            lk::core::GetTimeSystem()->Tick();
            m_View->UpdateTree();
        }
    }
    // Running two frames after the post gives the script blocks time to react, so callers can
    // check the outcome directly. It also moves the clock by 40 ms, which counts towards any
    // running delay.
    void Post(const char* key, const char* value)
    {
        m_View->GetLevel()->PostScriptEvent({{LevelText(key), LevelText(value)}});
        Frames(2);
    }
    CProbeMinigame& Made(const char* name)
    {
        EXPECT_TRUE(m_Made.count(name)) << name;
        return *m_Made[name];
    }
    // The template holds further layouts with the id "minigame", one in each miniscene state.
    // Tests mean the view's own child here and use FindMinigameWidget() for the one of an open
    // miniscene.
    lk::gui::CBaseWidget* Container() const { return m_View->FindChild(Name("minigame"), false).get(); }
    // Tells whether the view lists this very object, compared by address. Being listed is separate
    // from being shown: a minigame of a scene that is not current is tracked and has no parent.
    bool Tracked(const CMinigame& minigame) const
    {
        for (const MinigamePtr& entry : m_View->GetMinigames())
            if (entry.get() == &minigame)
                return true;
        return false;
    }
    // The path has the form "scene/object" and must name an existing object, as the result is
    // dereferenced at once.
    bool Hidden(const char* path) const
    {
        return m_View->GetLevel()->FindObjectByPath(path)->HasFlag(qe::CSceneObject::kHidden);
    }
    // Hands over the log and leaves it empty, so the next check sees just what happened since this
    // call.
    std::vector<std::string> TakeEvents() { return std::exchange(m_Events, {}); }

    double m_Now = 0.0;
    lk::test::TempDir m_Dir;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    lk::core::CSettings m_Template;
    // Declared ahead of m_View and m_Made because the minigames are built on its m_States; members
    // are destroyed in reverse order, so the states outlive them.
    CFakeGameWindow m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    std::map<std::string, boost::intrusive_ptr<CProbeMinigame>> m_Made;
    std::vector<std::string> m_Events;
    // Comes after m_Events and is therefore destroyed before it, which matters because its
    // handlers append to that list.
    game::Listener m_Listener;
};

using Names = std::vector<std::string>;

TEST_F(MinigameTest, StartReadsTheBlocksArgumentsAndTheSceneFits)
{
    Play();
    CProbeMinigame& plain = Made("plain");
    qe::CScene* s = m_View->GetLevel()->FindScene(LevelText("s"));
    EXPECT_EQ(plain.GetHintObject(LevelText()), s->FindObject(LevelText("first"))) << "the scene's first object";
    EXPECT_EQ(plain.GetSayHintId(), 0);
    // A missing argument and an unreadable one differ: without "say_string" the id is 725, while
    // the "x" given to "args" below reads as 0.
    EXPECT_EQ(plain.GetSayStringId(), 725);
    EXPECT_EQ(plain.GetName(), Name());
    EXPECT_FLOAT_EQ(plain.GetMusicVolume(), 1.0f);
    EXPECT_EQ(static_cast<qe::CSceneObject*>(plain.GetWorkingArea()), s->FindObject(LevelText("working_area")));
    EXPECT_EQ(plain.m_Setups, 1);

    CProbeMinigame& args = Made("args");
    EXPECT_EQ(args.GetSayHintId(), 7) << "the later of two";
    EXPECT_EQ(args.GetHintObject(LevelText()), s->FindObject(LevelText("first"))) << "\"Hint_object\" is no key";
    EXPECT_EQ(args.GetName(), Name("chest"));
    EXPECT_EQ(args.GetSayStringId(), 0) << "no number reads 0";
    EXPECT_EQ(args.GetPrevScene(), m_View->GetLevel()->FindScene(LevelText("w")));
    EXPECT_EQ(args.GetMusicId(), Name("tune"));
    EXPECT_FLOAT_EQ(args.GetMusicVolume(), 0.5f);
    EXPECT_EQ(args.GetId(), Name("args")) << "the registered name is the widget id";
    // The qualified call is needed because the plain GetId() gives the widget's id; this one asks
    // the saved-state base of the same object.
    EXPECT_EQ(args.gamestate::CSavableGameState::GetId(), gamestate::Id("args")) << "and the saved-state id";

    EXPECT_TRUE(plain.IsSceneFitting()) << "no miniscene, whatever its size";
    EXPECT_TRUE(Made("fits").IsSceneFitting()) << "a miniscene of 1024 x 768";
    EXPECT_FALSE(Made("wide").IsSceneFitting()) << "a miniscene of 1366 x 768";
}

TEST_F(MinigameTest, SkipCompletesThenSkipsOnceWithOneSoundAndTheBlockGoesOn)
{
    Play();
    CProbeMinigame& plain = Made("plain");
    Names order;
    plain.m_OnCompleted.AddHandler([&] { order.push_back("member completed"); });
    plain.m_OnSkipped.AddHandler([&] { order.push_back("member skiped"); });
    game::Listener other;
    int otherHeard = 0;
    other.On(game::MinigameCompletedEvent().Get(Name("args")), [&](const MinigamePtr&) { ++otherHeard; });
    m_Listener.On(game::MinigameCompletedEvent().Get(Name("plain")),
                  [&](const MinigamePtr&) { order.push_back("named completed"); });
    // Throws away what Play() logged, such as the start events, before the part under test.
    TakeEvents();
    plain.Skip();
    // Skipping goes through completion first: the member handlers and then the named subscribers
    // hear "completed", and only afterwards is the skip announced. Code that reacts to a skip can
    // thus rely on the minigame being complete.
    EXPECT_EQ(order, (Names{"member completed", "named completed", "member skiped"}));
    EXPECT_EQ(TakeEvents(), (Names{"completed plain", "skiped plain"}));
    EXPECT_EQ(g_Sounds, 1);
    EXPECT_EQ(otherHeard, 0) << "another name's subscribers hear nothing";
    EXPECT_TRUE(plain.IsCompleted());

    // Completing a completed minigame again would finish its block twice.
    plain.Complete();
    plain.Skip();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(g_Sounds, 1);
    Frames(2);
    EXPECT_TRUE(plain.IsDone()) << "the block finished";
}

TEST_F(MinigameTest, ApplyTemplateDropsTheTemporaryTypesAlsoWhenTheLoadThrows)
{
    lk::res::CGuiFactory::CreateInstance();
    lk::gui::RegisterEngineWidgetTypes();
    game::RegisterLayoutWidgetType();
    auto data = std::make_unique<lk::res::AssetData>();
    // The file entries below store pointers into these strings and copy nothing, so the strings
    // are static to stay valid for as long as the factory might read them.
    static const std::string documents[2] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<GUI><layout_widget id="board"><temp_a id="a"/><temp_b id="b"/></layout_widget>)"
        R"(<layout_widget id="boom_board"><temp_boom id="c"/></layout_widget></GUI>)",
        R"(<?xml version="1.0" encoding="UTF-8"?><GUITemplates/>)"};
    for (const std::string& document : documents)
    {
        lk::fs::FileData& file = data->files[data->count++];
        file.data = reinterpret_cast<const uint8_t*>(document.data());
        file.size = static_cast<uint32_t>(document.size());
    }
    ASSERT_EQ(lk::res::CGuiFactory::GetInstance()->OnNewResource(new lk::res::CGuiAssetDesc("Gui", "gui", "en"),
                                                                 std::move(data)),
              lk::res::kOk);

    const boost::intrusive_ptr<CProbeMinigame> minigame(new CProbeMinigame(Name("probe"), nullptr));
    auto& creators = lk::gui::GetWidgetCreators();
    // Called before each load, because ApplyTemplate empties the list of temporary types. "board"
    // never uses temp_boom, so its throwing creator does not run in the first load, yet its
    // registration has to disappear along with the two that were used.
    const auto registerTypes = [&] {
        for (const char* type : {"temp_a", "temp_b", "temp_boom"})
        {
            minigame->RegisterLocalWidgetType(Name(type), [type]() -> lk::gui::WidgetPtr {
                if (std::string(type) == "temp_boom")
                    throw std::runtime_error("no such piece");
                return new game::CLayoutWidget();
            });
        }
    };
    registerTypes();
    EXPECT_TRUE(minigame->ApplyTemplate(Name("board")));
    EXPECT_NE(minigame->FindChild(Name("b")), nullptr) << "the types served the load";
    EXPECT_EQ(game::FindChildSceneObject(minigame.get(), Name("b")), nullptr) << "a layout binds no object";
    for (const char* type : {"temp_a", "temp_b", "temp_boom"})
        EXPECT_EQ(creators.count(type), 0u) << type;
    EXPECT_TRUE(minigame->GetTemporaryWidgetTypes().empty());

    registerTypes();
    // The cast discards the result, leaving the exception as the thing checked. The creators must
    // be gone even though the load never returned normally; otherwise a global table would keep
    // types that belong to this one minigame.
    EXPECT_THROW(static_cast<void>(minigame->ApplyTemplate(Name("boom_board"))), std::runtime_error);
    for (const char* type : {"temp_a", "temp_b", "temp_boom"})
        EXPECT_EQ(creators.count(type), 0u) << type;
    EXPECT_TRUE(minigame->GetTemporaryWidgetTypes().empty());
    lk::res::CGuiFactory::DestroyInstance();
}

TEST_F(MinigameTest, TheWorkingAreaClampsAndTestsObjects)
{
    Play();
    CProbeMinigame& plain = Made("plain");
    qe::CSceneObject& box = *m_View->GetLevel()->FindObjectByPath("s/box");
    // The box is 10 wide and its position is its centre, so inside a working area of 0 to 100 the
    // centre may range from 5 to 95. For (-20, 120) the clamp moves each axis on its own and gives
    // (5, 95); for (150, 50) only x changes.
    const struct
    {
        lk::misc::FloatVector at, clamped;
    } cases[] = {{{5.0f, 5.0f}, {5.0f, 5.0f}}, {{-20.0f, 120.0f}, {5.0f, 95.0f}}, {{150.0f, 50.0f}, {95.0f, 50.0f}}};
    for (const auto& c : cases)
    {
        box.SetPosition(c.at.x, c.at.y);
        plain.ClampToWorkingArea(box);
        EXPECT_EQ(box.GetPosition(), c.clamped);
    }
    box.SetPosition(50.0f, 50.0f);
    EXPECT_TRUE(plain.IsInWorkingArea(box));
    // With its centre at 96 the box reaches to 101, one past the edge, although the centre itself
    // is still inside.
    box.SetPosition(96.0f, 50.0f);
    EXPECT_FALSE(plain.IsInWorkingArea(box)) << "a corner outside";
    EXPECT_TRUE(plain.IsPointInWorkingArea({50, 50}));
    EXPECT_FALSE(plain.IsPointInWorkingArea({150, 50}));
    EXPECT_EQ(Made("away").GetWorkingArea(), nullptr) << "a scene without one";
    EXPECT_FALSE(Made("away").IsInWorkingArea(box));
}

TEST_F(MinigameTest, AMinigameShowsWhileItsSceneIsCurrentAndLeavesAFrameAfterItCompletes)
{
    Play();
    CProbeMinigame& away = Made("away");
    EXPECT_TRUE(Tracked(away));
    EXPECT_EQ(away.GetParent(), nullptr) << "its scene is not on screen";
    EXPECT_EQ(Made("plain").GetParent(), Container());
    EXPECT_FALSE(Container()->IsHidden());
    EXPECT_EQ(Made("fits").GetParent(), nullptr);

    // Attach, detach, attach.
    TakeEvents();
    m_View->OpenSceneByName(LevelText("w"), true);
    Frames(1);
    EXPECT_EQ(away.GetParent(), Container());
    m_View->OpenSceneByName(LevelText("s"), true);
    EXPECT_EQ(away.GetParent(), Container()) << "taken off one frame later";
    Frames(1);
    EXPECT_EQ(away.GetParent(), nullptr);
    // No frame runs between this call and TakeEvents(), so the second "started away" shows that
    // attaching happens within the call, while detaching waits for the next frame.
    m_View->OpenSceneByName(LevelText("w"), true);
    const Names events = TakeEvents();
    const auto count = [&](const std::string& event) { return std::count(events.begin(), events.end(), event); };
    EXPECT_EQ(count("started away"), 2);
    EXPECT_EQ(count("closed away"), 1);
    m_View->OpenSceneByName(LevelText("s"), true);
    Frames(1);

    // Created under an open miniscene: it waits for the miniscene to close.
    m_View->OpenSceneByName(LevelText("m"), true);
    EXPECT_EQ(Made("fits").GetParent(), m_View->FindMinigameWidget()) << "a miniscene's own container";
    // Event x1 unblocks m5 while the miniscene is open, so "late" is created and listed but cannot
    // be attached to the scene underneath.
    Post("go", "late");
    CProbeMinigame& late = Made("late");
    EXPECT_TRUE(Tracked(late));
    EXPECT_EQ(late.GetParent(), nullptr);
    m_View->CloseMinisceneByName(LevelText("m"), true);
    EXPECT_EQ(late.GetParent(), Container());
    Frames(1);
    EXPECT_EQ(Made("fits").GetParent(), nullptr) << "its miniscene closed";

    // Completed: off the list at once, off the screen a frame later; the container stays for the others.
    TakeEvents();
    Made("plain").Complete();
    EXPECT_FALSE(Tracked(Made("plain")));
    Frames(1);
    EXPECT_EQ(Made("plain").GetParent(), nullptr);
    EXPECT_FALSE(Container()->IsHidden());
    EXPECT_EQ(TakeEvents(), (Names{"completed plain", "closed plain"}));

    // The player's skip reaches every minigame in the container; the last one out hides it.
    m_View->SkipShownMinigames();
    // The skip marks the minigames complete, but they leave the container during a frame; the
    // container can hide only after that.
    Frames(1);
    EXPECT_FALSE(Tracked(late));
    EXPECT_TRUE(Container()->IsHidden());
    EXPECT_TRUE(Made("args").IsCompleted());
    EXPECT_EQ(Made("args").GetParent(), nullptr);
}

TEST_F(MinigameTest, AMinigameCountsOnItsSceneOnlyOnceItsConditionsAreMet)
{
    Play();
    qe::CScene* g = m_View->GetLevel()->FindScene(LevelText("g"));
    // The view lists the gated minigame as soon as its block has created it, but g1 is an unmet
    // condition, so HasMinigameOnScene does not report it yet. Posting "open" = "gate" completes
    // g1 and changes the answer.
    EXPECT_TRUE(Tracked(Made("gated")));
    EXPECT_FALSE(m_View->HasMinigameOnScene(g));
    Post("open", "gate");
    EXPECT_TRUE(m_View->HasMinigameOnScene(g));
}

TEST_F(MinigameTest, TheLensReminderPostsAfterTenSecondsAttachedOnly)
{
    Play();
    m_View->OpenSceneByName(LevelText("w"), true);
    Frames(90, 100);
    m_View->OpenSceneByName(LevelText("s"), true);
    Frames(2);
    EXPECT_FALSE(Hidden("w/lens_a")) << "detached after 9 s";

    m_View->OpenSceneByName(LevelText("w"), true);
    // 102 steps of 100 ms are 10.2 s, which passes the 10 s limit and leaves two frames for the
    // posted event to run through w3 and w4.
    Frames(102, 100);
    EXPECT_TRUE(Hidden("w/lens_a")) << "10 s attached";
    EXPECT_FALSE(Hidden("w/lens_b"));
    // Completes w5 and so arms w6. Nothing hides lens_b now, as the reminder has already posted
    // during this attachment; the next post has to come from a new one.
    Post("probe", "next");
    EXPECT_FALSE(Hidden("w/lens_b")) << "one reminder per attachment";
    m_View->OpenSceneByName(LevelText("s"), true);
    Frames(1);
    m_View->OpenSceneByName(LevelText("w"), true);
    Frames(102, 100);
    EXPECT_TRUE(Hidden("w/lens_b")) << "the next attachment starts a new delay";
}

TEST_F(MinigameTest, TheChestPuzzleShowsItsPiecesOnceOpenIsSolvedByClicksAndSavesThem)
{
    Play();
    ASSERT_TRUE(m_View->GetMinigames().size() > 0);
    game::CChestPuzzle* chest = nullptr;
    // The puzzle comes from its own registered creator and so is not in m_Made; it has to be
    // picked out of the view's list by type.
    for (const MinigamePtr& minigame : m_View->GetMinigames())
        if (auto* found = dynamic_cast<game::CChestPuzzle*>(minigame.get()))
            chest = found;
    ASSERT_NE(chest, nullptr);
    // Keeps the puzzle alive after the view drops it on completion, since the last checks still
    // read from it.
    const MinigamePtr hold(chest);
    ASSERT_EQ(chest->GetPieceCount(), 4);
    EXPECT_EQ(chest->GetParent(), Container());
    // Presses and releases at one point, 10 units right of and below the piece's position, and
    // sends both through the view so that the normal hit testing decides which widget gets the
    // click.
    const auto click = [&](int piece) {
        const lk::misc::FloatVector at = chest->GetPiece(piece)->GetPosition();
        const lk::misc::IntVector point{static_cast<int32_t>(at.x) + 10, static_cast<int32_t>(at.y) + 10};
        static_cast<void>(m_View->OnMouseDown(point, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
        static_cast<void>(m_View->OnMouseUp(point, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    };
    Frames(1);
    EXPECT_TRUE(chest->GetPiece(0)->IsHidden()) << "the chest was not opened yet";
    click(0);
    EXPECT_FALSE(chest->IsPieceClicked(0));

    Post("chest", "open");
    EXPECT_FALSE(chest->GetPiece(0)->IsHidden());
    click(0);
    click(2);
    // The second click on a piece that is already hidden must not undo the first: a click sets the
    // piece as clicked and does not toggle it.
    click(2);
    EXPECT_TRUE(chest->IsPieceClicked(0));
    EXPECT_TRUE(chest->IsPieceClicked(2));
    EXPECT_FALSE(chest->IsPieceClicked(1));
    EXPECT_TRUE(chest->GetPiece(2)->IsHidden());
    const std::string saved = gamestate::SavedText(m_Window.m_States);
    EXPECT_NE(saved.find("\"chest_puzzle\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"clicked\""), std::string::npos) << saved;

    // A fresh puzzle loads what was clicked.
    gamestate::CSavableGameState states(nullptr, gamestate::Id("minigames"));
    // Built on a separate state root, so CopyState can carry the saved values over to it without
    // touching the puzzle in the view.
    const boost::intrusive_ptr<game::CChestPuzzle> restored(new game::CChestPuzzle(&states));
    TakeEvents();
    gamestate::CopyState(m_Window.m_States, states);
    EXPECT_TRUE(restored->IsPieceClicked(0));
    EXPECT_TRUE(restored->IsPieceClicked(2));
    EXPECT_FALSE(restored->IsPieceClicked(1));
    EXPECT_EQ(TakeEvents(), (Names{"loaded chest_puzzle"}));

    // Pieces 0 and 2 were clicked earlier, so 1 and 3 make up the four and complete the puzzle.
    // The clicks reach the one in the view; the restored copy was never attached to it.
    click(1);
    click(3);
    EXPECT_TRUE(chest->IsCompleted());
    EXPECT_EQ(g_Sounds, 1);
    Frames(3);
    EXPECT_TRUE(Hidden("s/chest")) << "the block's commands ran";
    EXPECT_EQ(chest->GetParent(), nullptr);
    EXPECT_TRUE(Container()->IsHidden() == false) << "the other minigames of s stay";
}

TEST_F(MinigameTest, TheEmptyMinigameIsAPlainOneAndWithoutAGameWindowKeepsNoState)
{
    // Has to come before the creation, which looks for the parent state through this interface. No
    // level is played in this test, so any child found in m_States would have come from this
    // minigame.
    game::SetGameWindowInterface(nullptr);
    const boost::intrusive_ptr<CMinigame> empty(
        dynamic_cast<CMinigame*>(qe::scripts::GetMinigameFactory()->IsRegistered(LevelText("emty_minigame"))
                                     ? CMinigame::CreateEmpty(LevelText("emty_minigame"))
                                     : nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetId(), Name("emty_minigame"));
    EXPECT_TRUE(empty->UsesMinigameHud());
    EXPECT_TRUE(m_Window.m_States.GetChildren().empty()) << "no parent state without a game window";
}
} // namespace
