// The hidden-object game and its widget over a level whose minigame blocks make real "hog" games: the objects
// collected by prefix, one object per click with its click area or a group's picture, the hint's order, the widget's
// turn (clicks only once shown, completion at an update, the flights, the block finished on leaving, a finished
// search not finished again), the view's back action and "complete_level".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/misc/float_to_int.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/play/scene_commands.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/hog.h"
#include "game/scene/hog_active_object_widget.h"
#include "game/scene/hog_widget.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/fly_widget.h"
#include "game/widgets/layout.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/minigame_factory.h"
#include "res/resource_manager.h"

namespace
{
using game::CHog;
using lk::misc::FloatVector;
using qe::CSceneObject;
using qe::LevelText;
using Name = lk::String<char, 88>;
using Names = std::vector<std::string>;

// Sound ids in the order they were played. It outlives the fixture, so SetUp clears it for each
// test, and a test clears it again just before the step whose sounds it compares.
std::vector<std::string> g_Sounds;

// Counts the calls instead of setting a flag, so a test can tell one request to complete the level
// from a request repeated at each update.
class CLevelWindow : public lk::test::CFakeGameWindow
{
public:
    void CompleteLevel() override { ++m_Completed; }
    int m_Completed = 0;
};

// The corners run round the edge, so the outline never crosses itself: Area("door", 10, 10, 20,
// 20) gives 10 10, 20 10, 20 20 and 10 20.
std::string Area(const char* id, int x0, int y0, int x1, int y1)
{
    const auto p = [](int x, int y) {
        return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    return std::string("<area id=\"") + id + "\">" + p(x0, y0) + p(x1, y0) + p(x1, y1) + p(x0, y1) + "</area>";
}

// A 64 x 64 picture about the point, opaque all over.
std::string Picture(const char* id, int x, int y)
{
    // The offset is the middle of the picture: one at 100, 100 covers 68 to 132 on both axes. The
    // click points and the start of the flight are worked out from this half size of 32.
    return std::string("<image id=\"") + id + "\" image_id=\"pic\" offset=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" size=\"64 64\" color=\"-1\"/>";
}

// The arguments are ready XML made by Argument. Other blocks refer to the guid, not to the id
// derived from it: "portal_up" waits for the guid "h1", while that block's id is "hog_h1".
std::string Hog(const char* guid, const std::string& arguments)
{
    return std::string("<minigame_block guid=\"") + guid + "\" id=\"hog_" + guid + "\" minigame=\"hog\"><arguments>" +
           arguments + "</arguments></minigame_block>";
}

// Nothing is escaped, so the key and the value must hold no quotes, ampersands or angle brackets.
std::string Argument(const char* key, const char* value)
{
    return std::string("<argument key=\"") + key + "\" value=\"" + value + "\"/>";
}

// Each test gets a fresh level on disk, a view built from a template and a log of events. The
// fixture is also the texture provider, so pictures get their texture without an image file.
class HogTest : public ::testing::Test, public lk::graphics::ITextureProvider
{
protected:
    void SetUp() override
    {
        // The clock holds a pointer to m_Now, so time stands still until a test changes that field
        // and ticks the time system, which Frames does.
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        m_Now = 20.0;
        lk::core::GetTimeSystem()->Tick();
        // 16 pixels of 4 bytes fill the 4 x 4 surface. All bits are set, alpha included, so a
        // click anywhere on a picture meets an opaque pixel.
        std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
        m_Surface.SetKeepPixels(true, pixels.data(), pixels.size() * 4);
        // The same id stands in the image_id that Picture writes and in GetTexture; all three must
        // agree.
        m_Texture.GetDescription()->m_Id = "pic";
        lk::graphics::CTexture::SetProvider(this);
        // The factory is shared by the whole process, so it is emptied before "hog" is registered.
        // Both registrations must come before Play, which creates the level with its blocks and
        // commands.
        qe::scripts::ResetMinigameFactory();
        game::RegisterHogMinigame();
        game::RegisterCompleteLevelCommand();
        game::SetGameWindowInterface(&m_Window);
        g_Sounds.clear();
        game::SetGameSoundPlayer([](const Name& id) -> uint32_t {
            g_Sounds.emplace_back(id.c_str());
            return 1u;
        });

        // The level file only names the scenes. The objects and scripts of each come from a file
        // called after its id, which the Scene calls below write to the same folder.
        std::ofstream(m_Dir / "level.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><level id=\"l\"><scenes>"
                                              "<scene id=\"hall\"/><scene id=\"h\"/><scene id=\"c\"/>"
                                              "<scene id=\"p\"/><scene id=\"z\"/></scenes></level>";
        // The portal shows whether the search's block has finished: "portal_up" in scene h shows
        // it, and only after "h1" is done. Tests therefore read its hidden flag.
        Scene("hall",
              "<area id=\"portal\" object_flags=\"2\"><point offset=\"0 0\"/><point offset=\"5 0\"/>"
              "<point offset=\"5 5\"/></area>" +
                  Area("door", 10, 10, 20, 20),
              R"(<scene_block guid="s1" id="to_h" object="door" scene="h"/>)");
        // Two overlapping pictures, a group found by its picture "object" (and hinted by its "hint"), a quill
        // found only at its area, something that only looks alike and a lever for the hint.
        Scene("h",
              Area("*hog1_quill", 500, 68, 530, 100) + Picture("hog1_cup", 100, 100) + Picture("hog1_key", 110, 100) +
                  "<group id=\"hog1_book\">" + Picture("object", 300, 100) + Picture("hint", 300, 200) + "</group>" +
                  Picture("hog1_quill", 500, 100) + Area("lever", 900, 600, 950, 650) +
                  Area("still_lever", 900, 500, 950, 550),
              R"(<action_block guid="a1" id="ignored" object="still_lever" active_object="" ignored_by_hint="true">)"
              R"(<correct_commands><sleep time="10"/></correct_commands></action_block>)"
              R"(<external_event_block guid="a2" id="on_go"><arguments><argument key="go" value="lever"/>)"
              R"(</arguments></external_event_block>)"
              R"(<action_block guid="a3" id="pull" object="lever" active_object="">)"
              R"(<unblock_inputs><input guid="a2"/></unblock_inputs>)"
              R"(<correct_commands><sleep time="10"/></correct_commands></action_block>)" +
                  Hog("h1", Argument("index", "1") + Argument("prev_scene", "hall")) +
                  R"(<auto_action_block guid="h2" id="portal_up"><unblock_inputs><input guid="h1"/></unblock_inputs>)"
                  R"(<commands><show object="hall/portal"/></commands></auto_action_block>)");
        // Index 2 with a popup scene, a reward and the picture list.
        Scene("c",
              Area("hog2_cup", 0, 0, 5, 5) + Area("table_hog2_cup", 0, 0, 5, 5) + Area("hog2_cup*shadow", 0, 0, 5, 5) +
                  Area("hog12_key", 0, 0, 5, 5) + Area("reward", 0, 0, 5, 5),
              Hog("c1", Argument("index", "2") + Argument("popup", "p") + Argument("item1", "reward") +
                            Argument("texture_list_view", "true") + Argument("unknown", "x")));
        // The popup adds one object to the search of scene c: "hog2_lamp" has the prefix, the
        // plain "lamp" has not.
        Scene("p", Area("hog2_lamp", 0, 0, 5, 5) + Area("lamp", 0, 0, 5, 5), "");
        // Arguments that don't fit: an index that is no number, a reward and a popup that name
        // nothing in the level, and "True" with a capital letter. The game must still be set up.
        Scene("z", Area("hog0_a", 0, 0, 5, 5) + Area("hog1_b", 0, 0, 5, 5),
              Hog("z1", Argument("index", "x") + Argument("item1", "none") + Argument("texture_list_view", "True") +
                            Argument("popup", "none")));
        // The description is loaded only now because it reads the files written above.
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));

        // The types are registered before the view is built, since the template names them as
        // tags.
        lk::test::RegisterMinisceneTemplateTypes();
        game::RegisterHogWidgetType();
        game::RegisterHogActiveObjectWidgetType();
        // The times matter to the tests: a fade of 100 ms is over within the 8 frames of
        // EnterSearch, and a flight of 500 ms within 30 frames of 20 ms.
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quest_view_widget id=\"quest_view\" width=\"1366\" "
            "height=\"768\"><hog_widget id=\"hog\" abs_pos=\"true\" width=\"1366\" height=\"768\" hidden=\"true\" "
            "fade_in=\"100\" fade_out=\"100\"><hog_active_object_widget id=\"active_object\"/>"
            "<fly_widget id=\"fly_widget\" move_time=\"500\"/></hog_widget>" +
            lk::test::MinisceneWidgetXml(1366, 768) + "</quest_view_widget>";
        ASSERT_TRUE(m_Template.LoadXmlString(xml.c_str()));
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_View->SetSize(1366.0f, 768.0f);
        m_View->SetGameWindow(&m_Window);
        ASSERT_NE(m_View->GetHogWidget(), nullptr);

        // Makes a handler that writes the event and the scene of its game, such as "started h", or
        // "none" when no game is passed. It keeps only the pointer to the text, so pass string
        // literals.
        const auto log = [this](const char* what) {
            return [this, what](CHog* hog) {
                m_Events.push_back(std::string(what) + " " + (hog ? hog->GetScene()->GetId().c_str() : "none"));
            };
        };
        m_Listener.On(game::HogStartedEvent(), log("started"));
        m_Listener.On(game::HogCompletedEvent(), log("completed"));
        m_Listener.On(game::HogClosedEvent(), log("closed"));
        m_Listener.On(game::SceneObjectTakenEvent(), [this](CSceneObject* object) {
            m_Events.push_back(std::string("taken ") + object->GetId().c_str());
        });
        // The same for the general minigame events, under names of their own, so that "completed
        // h" from the search can't be mistaken for "minigame completed h".
        const auto logMinigame = [this](const char* what) {
            return [this, what](const game::MinigamePtr& minigame) {
                m_Events.push_back(std::string(what) + " " + minigame->GetScene()->GetId().c_str());
            };
        };
        m_Listener.On(game::MinigameCompletedEvent(), logMinigame("minigame completed"));
        m_Listener.On(game::MinigameSkipedEvent(), logMinigame("minigame skiped"));
        // These connections are made under this fixture's address, which lets TearDown remove them
        // all with one call.
        game::CSignalHub::HogSignals& signals = game::CSignalHub::GetInstance().GetHogSignals();
        signals.m_HogClicked.Connect(this, [this] { m_Events.emplace_back("clicked"); });
        signals.m_HogMissed.Connect(this, [this] { m_Events.emplace_back("missed"); });
    }
    void TearDown() override
    {
        // The hub is a singleton that outlives the fixture, and its handlers write to m_Events, so
        // they must go before the fixture does. The view follows while the window, the texture
        // provider and the clock are still in place.
        game::CSignalHub::GetInstance().DisconnectAll(this);
        m_View.reset();
        m_Description.reset();
        game::SetGameSoundPlayer(nullptr);
        game::SetGameWindowInterface(nullptr);
        qe::scripts::ResetMinigameFactory();
        lk::graphics::CTexture::SetProvider(nullptr);
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
    }
    // The fixture keeps ownership of the texture. Any id but "pic" gets null.
    lk::graphics::CTexture* GetTexture(const Name& id) override { return id == Name("pic") ? &m_Texture : nullptr; }

    // Writes one scene file, to the temporary folder unless another is given. The stream is a
    // temporary that closes at the end of the statement, so the file is complete on return. The
    // counter keeps the guids apart: 10, 20, 30 and so on.
    void Scene(const char* id, const std::string& objects, const std::string& scripts,
               const std::filesystem::path& folder = {})
    {
        // Scripts find their scenes by guid.
        std::ofstream((folder.empty() ? std::filesystem::path(m_Dir.Path()) : folder) / (std::string(id) + ".xml"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scene id=\"" << id << "\" guid=\"" << ++m_Scenes
            << "0\" flags=\"0\" size=\"1366 768\">"
            << "<objects>" << objects << "</objects><scripts>" << scripts << "</scripts></scene>";
    }
    // The level played from the hall; the hidden-object games wait for their scenes.
    void Play(const char* first = "hall") { Play(*m_Description, first); }
    // Scripts are started before the view takes the level over; from then on the level is reached
    // through m_View->GetLevel(). A failed ASSERT here leaves only this helper, and the calling
    // test goes on.
    void Play(qe::CLevelDescription& description, const char* first)
    {
        std::unique_ptr<qe::CLevel> level = description.CreateLevel(game::ContextOfGameWindow(&m_Window), nullptr);
        ASSERT_NE(level, nullptr);
        level->StartScripts();
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(LevelText(first), true);
        Frames(1);
    }
    // Each round moves the clock, lets the time system read it and only then updates the widgets,
    // so they see the new time. Frames(8) passes 160 ms in eight updates.
    void Frames(int count, uint32_t ms = 20)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Now += ms;
            lk::core::GetTimeSystem()->Tick();
            m_View->UpdateTree();
        }
    }
    // Into the search, once the widget has shown.
    void EnterSearch()
    {
        m_View->OpenSceneByName(LevelText("h"), true);
        // 160 ms outlast the fade-in of 100 ms; before that the widget isn't active and takes no
        // clicks.
        Frames(8);
        ASSERT_TRUE(Widget().IsActive());
    }
    // A release at the scene point, as the view gets it.
    bool Click(float x, float y)
    {
        // Tests give points in the scene's own coordinates, while the view expects whole screen
        // pixels. The result is the view's answer whether the release was used; no press is sent
        // first.
        const FloatVector p = m_View->SceneToScreenF({x, y});
        return m_View->OnMouseUp(lk::misc::TruncateToInt(p), 1, 0, lk::gui::CBaseWidget::kHitTestPass);
    }
    game::CHogWidget& Widget() const { return *m_View->GetHogWidget(); }
    // Looks only among the games still waiting, so it returns null once a search has finished.
    // Fetch the game before that point if it is needed later.
    CHog* Game(const char* scene) const
    {
        for (const game::MinigamePtr& minigame : m_View->GetPendingHogs())
            if (minigame->GetScene()->GetId() == LevelText(scene))
                return dynamic_cast<CHog*>(minigame.get());
        return nullptr;
    }
    // A path is the scene and the object, as in "h/hog1_cup"; a dot leads into a group, as in
    // "h/hog1_book.hint".
    CSceneObject* Object(const char* path) const { return m_View->GetLevel()->FindObjectByPath(path); }
    // The object must exist, as the result of the lookup is used without a check.
    bool Taken(const char* path) const { return Object(path)->HasFlag(CHog::kTaken); }
    static Names Ids(const std::vector<CSceneObject*>& objects)
    {
        Names ids;
        for (const CSceneObject* object : objects)
            ids.emplace_back(object->GetId().c_str());
        return ids;
    }
    // Hands over the log and leaves it empty, so each comparison covers only what happened since
    // the last call.
    Names TakeEvents() { return std::exchange(m_Events, {}); }

    // The time in milliseconds, read by the hand clock through a pointer. TearDown replaces that
    // clock before this field is gone.
    double m_Now = 0.0;
    int m_Scenes = 0;
    lk::test::TempDir m_Dir;
    lk::graphics::CSurface m_Surface{4, 4, 0, 1};
    // Built from the address of m_Surface, which therefore has to be declared before it.
    lk::graphics::CTexture m_Texture{&m_Surface};
    std::unique_ptr<qe::CLevelDescription> m_Description;
    lk::core::CSettings m_Template;
    CLevelWindow m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    Names m_Events;
    // Declared last and so destroyed first, before m_Events, which its handlers write to.
    game::Listener m_Listener;
};

TEST_F(HogTest, SetupCollectsTheObjectsOfTheIndexAndThePopupAndReadsItsArguments)
{
    Play();
    // Scenes h, c and z have a "hog" block each; the hall and the popup have none.
    ASSERT_EQ(m_View->GetPendingHogs().size(), 3u) << "every game waits for its scene";
    const CHog* c = Game("c");
    ASSERT_NE(c, nullptr);
    // hog2_cup*shadow has a "*"; hog12_key holds no "hog2_".
    EXPECT_EQ(Ids(c->GetObjects()), (Names{"hog2_cup", "table_hog2_cup", "hog2_lamp"}));
    // The reward is named by "item1" and looked up among the scene's objects. The same block
    // carries an argument called "unknown", which doesn't stop the setup.
    EXPECT_EQ(c->GetRewardObject(), Object("c/reward"));
    EXPECT_TRUE(c->IsTextureListView());

    const CHog* z = Game("z");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(Ids(z->GetObjects()), (Names{"hog0_a"})) << "an index that is no number reads 0";
    EXPECT_EQ(z->GetRewardObject(), nullptr);
    EXPECT_FALSE(z->IsTextureListView()) << "only the exact text \"true\"";

    // The objects keep the order of the scene file. "*hog1_quill" stands first there but is only
    // the click area of the quill, and the group counts as one object, without its children.
    EXPECT_EQ(Ids(Game("h")->GetObjects()), (Names{"hog1_cup", "hog1_key", "hog1_book", "hog1_quill"}));
    EXPECT_EQ(Game("h")->GetPrevScene(), m_View->GetLevel()->FindScene(LevelText("hall")));
}

TEST_F(HogTest, AClickTakesTheFirstPendingObjectUnderItAtItsAreaOrItsGroupsPicture)
{
    Play();
    EnterSearch();
    // This also empties the log, so the first case below starts without the event of entering.
    EXPECT_EQ(TakeEvents(), (Names{"started h"}));
    struct Case
    {
        float x, y;
        bool taken;
        Names events;
    };
    // The cup covers 68 to 132 across and the key 78 to 142, so x = 115 lies on both. The quill's
    // picture spans 468 to 532 by 68 to 132, but its area only 500 to 530 by 68 to 100: y = 120
    // misses and y = 80 hits.
    const Case cases[] = {
        // The cup and the key overlap: the first in the list is taken, with one sound.
        {115.0f, 100.0f, true, {"taken hog1_cup", "clicked"}},
        // The taken cup is passed over.
        {115.0f, 100.0f, true, {"taken hog1_key", "clicked"}},
        {115.0f, 100.0f, false, {"clicked", "missed"}},
        // The quill's picture outside its area counts for nothing.
        {500.0f, 120.0f, false, {"clicked", "missed"}},
        {510.0f, 80.0f, true, {"taken hog1_quill", "clicked"}},
        {300.0f, 100.0f, true, {"taken hog1_book", "clicked"}},
    };
    // The cases share one search and depend on their order, since each object taken changes what
    // the next click can find.
    for (const Case& c : cases)
    {
        g_Sounds.clear();
        // A miss returns false and yet reports "clicked" before "missed"; with a hit, "taken"
        // comes first.
        EXPECT_EQ(Click(c.x, c.y), c.taken) << c.x << " " << c.y;
        EXPECT_EQ(TakeEvents(), c.events) << c.x << " " << c.y;
        EXPECT_EQ(g_Sounds, c.taken ? Names{"object_taken"} : Names{}) << c.x << " " << c.y;
    }
    EXPECT_TRUE(Taken("h/hog1_cup") && Taken("h/hog1_key") && Taken("h/hog1_book") && Taken("h/hog1_quill"));
}

TEST_F(HogTest, TheHintIsAReadyActionOfTheSceneFirstThenTheFirstObjectStillToFind)
{
    Play();
    CHog* hog = Game("h");
    ASSERT_NE(hog, nullptr);
    // The ignored block is ready but passed over; the lever's is not ready yet.
    EXPECT_EQ(hog->GetHintObject(LevelText()), Object("h/hog1_cup"));
    // The event matches the argument of "on_go", which in turn unblocks "pull". That makes the
    // lever an action ready to be done, and it now goes before any object.
    m_View->GetLevel()->PostScriptEvent({{LevelText("go"), LevelText("lever")}});
    Frames(2);
    EXPECT_EQ(hog->GetHintObject(LevelText()), Object("h/lever"));

    // The lever pulled, the objects decide: the book's hint child stands for the group.
    EnterSearch();
    // The middle of the lever's area, 900 to 950 by 600 to 650. The click uses up the action, so
    // it can't be hinted again.
    EXPECT_TRUE(Click(925.0f, 625.0f));
    Frames(2);
    // Two clicks at one point take the cup and then the key, which leaves the book as the first
    // object in the list.
    EXPECT_TRUE(Click(115.0f, 100.0f));
    EXPECT_TRUE(Click(115.0f, 100.0f));
    EXPECT_EQ(hog->GetHintObject(LevelText()), Object("h/hog1_book.hint"));
    // An object without a hint child is its own target.
    EXPECT_EQ(CHog::ResolveHintTarget(Object("h/hog1_cup")), Object("h/hog1_cup"));
    EXPECT_TRUE(Click(300.0f, 100.0f));
    EXPECT_TRUE(Click(510.0f, 80.0f));
    EXPECT_EQ(hog->GetHintObject(LevelText()), nullptr) << "everything is flagged";
}

TEST_F(HogTest, SkipDoesNothingAndTheGameNeverCompletesAsAMinigame)
{
    Play();
    EnterSearch();
    CHog* hog = Game("h");
    TakeEvents();
    hog->Skip();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_FALSE(hog->IsCompleted());
    // Marks every object without a click, so the search counts as finished when the scene is left.
    hog->FireTakenForAll();
    Frames(2);
    m_View->OpenSceneByName(LevelText("hall"), true);
    Frames(3);
    const Names events = TakeEvents();
    // Only this one event is ruled out; the search's own events may well be in the log.
    EXPECT_EQ(std::count(events.begin(), events.end(), "minigame completed h"), 0);
    EXPECT_FALSE(Object("hall/portal")->HasFlag(CSceneObject::kHidden)) << "the block finished all the same";
}

TEST_F(HogTest, ClicksCountOnlyOnceTheWidgetHasShownAndAClickableWidgetSwallowsThem)
{
    Play();
    // Opened directly and not through EnterSearch, because no frame may pass before the first
    // click.
    m_View->OpenSceneByName(LevelText("h"), true);
    EXPECT_FALSE(Widget().IsHidden());
    EXPECT_FALSE(Click(115.0f, 100.0f)) << "the show effect still runs";
    EXPECT_FALSE(Taken("h/hog1_cup"));
    Frames(8);
    Widget().SetClickable(true);
    // True here means only that the widget took the release; the cup beneath it stays where it
    // was.
    EXPECT_TRUE(Click(115.0f, 100.0f)) << "swallowed";
    EXPECT_FALSE(Taken("h/hog1_cup"));
    Widget().SetClickable(false);
    game::CHogActiveObjectWidget* highlight = Widget().GetHighlight();
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->IsHidden()) << "hidden from the load";
    EXPECT_EQ(m_View->GetHighlight(), highlight) << "the view's own search finds it inside the widget";
    // The key is highlighted but the next click takes the cup, which shows that the highlight goes
    // whichever object is clicked.
    m_View->ShowActiveObject(Object("h/hog1_key"));
    EXPECT_FALSE(highlight->IsHidden());
    EXPECT_TRUE(Click(115.0f, 100.0f));
    EXPECT_TRUE(Taken("h/hog1_cup"));
    EXPECT_TRUE(highlight->IsHidden()) << "a click in the search clears it";
    EXPECT_EQ(highlight->GetObject(), nullptr);
}

TEST_F(HogTest, FoundObjectsFlyFromTheirUpperLeftCornerToTheMiddleOfTheLowerEdge)
{
    Play();
    EnterSearch();
    ASSERT_TRUE(Click(300.0f, 100.0f));
    // A counted reference, so the position can still be read after the flight even if the widget
    // has left the tree by then.
    boost::intrusive_ptr<game::CFlyWidget> fly;
    for (const lk::gui::WidgetPtr& child : Widget().GetChildren())
        if (auto* found = dynamic_cast<game::CFlyWidget*>(child.get()))
            fly = found;
    ASSERT_NE(fly, nullptr);
    EXPECT_TRUE(Taken("h/hog1_book")) << "marked as the flight starts";
    EXPECT_EQ(fly->GetMoveTime(), 500) << "made from the group \"fly_widget\"";
    // The book's picture is centred on 300, 100 and is 64 wide and high, so its corner is at 300 -
    // 32 = 268 and 100 - 32 = 68.
    EXPECT_EQ(fly->GetPosition(), m_View->SceneToScreenF({268.0f, 68.0f}));
    // 30 frames of 20 ms make 600 ms, more than the flight's 500. It ends at half the width, 1366
    // / 2 = 683, on the lower edge at 768.
    Frames(30);
    EXPECT_EQ(fly->GetPosition(), (FloatVector{683.0f, 768.0f}));
}

TEST_F(HogTest, TheLastObjectCompletesOnceAtTheNextUpdateAndLeavingFinishesTheBlockOnce)
{
    Play();
    EnterSearch();
    // Left unfinished: "closed" without the block's end; the same game resumes.
    ASSERT_TRUE(Click(115.0f, 100.0f));
    TakeEvents();
    m_View->OpenSceneByName(LevelText("hall"), true);
    // Checked before any frame has run: leaving the scene hides the widget at once and doesn't
    // wait for the fade-out.
    EXPECT_TRUE(Widget().IsHidden()) << "hidden as the scene closed";
    EXPECT_FALSE(Widget().HasHog());
    Frames(3);
    EXPECT_EQ(TakeEvents(), (Names{"closed h"}));
    // The block has not finished, so "portal_up" has not run.
    EXPECT_TRUE(Object("hall/portal")->HasFlag(CSceneObject::kHidden));
    EnterSearch();
    EXPECT_EQ(TakeEvents(), (Names{"started h"}));
    EXPECT_TRUE(Taken("h/hog1_cup"));
    // Objects already taken stay in the list and are only flagged, so the size is still 4.
    EXPECT_EQ(Ids(Game("h")->GetObjects()).size(), 4u);

    // The same point that gave the cup before now gives the key, as the cup is still marked as
    // taken.
    ASSERT_TRUE(Click(115.0f, 100.0f));
    ASSERT_TRUE(Click(300.0f, 100.0f));
    g_Sounds.clear();
    ASSERT_TRUE(Click(510.0f, 80.0f));
    TakeEvents();
    // Three updates, to show that completion is reported at one of them and not repeated at the
    // others.
    Frames(3);
    EXPECT_EQ(TakeEvents(), (Names{"completed h"})) << "once";
    // The click itself plays only the first sound; the second comes with the updates. These last
    // 60 ms in all, too short for a flight of 500 ms to land.
    EXPECT_EQ(g_Sounds, (Names{"object_taken", "inventory_add"}));
    EXPECT_FALSE(Widget().IsActive());
    EXPECT_TRUE(Widget().IsDisabled()) << "no input after the last object";

    m_View->OpenSceneByName(LevelText("hall"), true);
    Frames(3);
    EXPECT_EQ(TakeEvents(), (Names{"closed h"}));
    EXPECT_FALSE(Object("hall/portal")->HasFlag(CSceneObject::kHidden)) << "the block's commands ran";
    EXPECT_EQ(Game("h"), nullptr) << "a finished search waits no more";

    // Back in the finished scene: nothing is started, completed or finished again.
    Object("hall/portal")->SetFlags(CSceneObject::kHidden);
    m_View->OpenSceneByName(LevelText("h"), true);
    // 200 ms are longer than the fade-in, so a search started again would have shown up in the
    // log. EnterSearch won't do here, as it demands an active widget.
    Frames(10);
    m_View->OpenSceneByName(LevelText("hall"), true);
    Frames(3);
    EXPECT_TRUE(TakeEvents().empty());
    // The portal was hidden again by hand above, so a second run of the block's commands would
    // have shown it.
    EXPECT_TRUE(Object("hall/portal")->HasFlag(CSceneObject::kHidden));
}

TEST_F(HogTest, TheViewsBackActionAndRefreshReachTheSearch)
{
    Play();
    EnterSearch();
    m_View->RefreshHogTaken();
    EXPECT_TRUE(Taken("h/hog1_cup") && Taken("h/hog1_key") && Taken("h/hog1_book") && Taken("h/hog1_quill"));
    // The back action leads to the scene given by "prev_scene". The change takes time, hence the
    // 100 frames, or two seconds, before the scene is checked.
    EXPECT_EQ(m_View->Close(), 1);
    Frames(100);
    EXPECT_EQ(m_View->GetMainSceneView().GetScene(), m_View->GetLevel()->FindScene(LevelText("hall")))
        << "the game's previous scene";
    // Out of any other scene the back action closes it.
    m_View->Close();
    Frames(100);
    EXPECT_EQ(m_View->GetMainSceneView().GetScene(), nullptr);
}

TEST_F(HogTest, CompleteLevelAsksTheGameWindowAndNeverCompletes)
{
    const std::filesystem::path folder = m_Dir / "end";
    std::filesystem::create_directory(folder);
    std::ofstream(folder / "level.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><level id=\"end\"><scenes>"
                                           "<scene id=\"e\"/></scenes></level>";
    // The block has no inputs to wait for, so it runs by itself once the level is played.
    Scene("e", "",
          R"(<auto_action_block guid="e1" id="end"><commands><complete_level/></commands></auto_action_block>)",
          folder);
    qe::CLevelDescription description;
    ASSERT_TRUE(description.LoadFromPath(lk::fs::CPath::FromNarrow((folder / "level.xml").string())));
    Play(description, "e");
    Frames(5);
    EXPECT_EQ(m_Window.m_Completed, 1);
    Frames(20);
    EXPECT_EQ(m_Window.m_Completed, 1) << "the command waits for the level to go, and asks no more";
}

// Needs no level or view, only the registry of object types and the event of a shown widget.
TEST(HogHint, TheTypeIsRegisteredAtTheFirstShownWidgetOnly)
{
    // The registry belongs to the whole process, so types left by other tests are removed first.
    qe::ClearSceneObjectTypes();
    game::RegisterHogHintObjectType();
    // The call registers nothing yet; it only arranges for that to happen when a widget is shown.
    EXPECT_FALSE(qe::IsSceneObjectTypeRegistered(LevelText("hog_hint")));
    // A plain layout widget is enough: the event of any shown widget sets off the registration,
    // not just that of the search.
    const game::WidgetRef widget(new game::CLayoutWidget());
    game::WidgetEvents::Shown().FireWithName(widget, widget->GetId());
    ASSERT_TRUE(qe::IsSceneObjectTypeRegistered(LevelText("hog_hint")));
    const std::unique_ptr<CSceneObject> hint = qe::CreateSceneObjectByType(LevelText("hog_hint"), nullptr);
    EXPECT_NE(dynamic_cast<CHog::CHint*>(hint.get()), nullptr);
    EXPECT_NE(dynamic_cast<CHog::CHint*>(hint->Clone().get()), nullptr) << "a copy of a prototype is a hint too";

    // With the registry emptied, a second event would bring the type back if the handler were
    // still waiting.
    qe::ClearSceneObjectTypes();
    game::WidgetEvents::Shown().FireWithName(widget, widget->GetId());
    EXPECT_FALSE(qe::IsSceneObjectTypeRegistered(LevelText("hog_hint"))) << "once";
}
} // namespace
