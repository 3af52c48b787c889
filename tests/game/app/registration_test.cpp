// The game's start-up registrations: every name that templates, scripts and level data use resolves once the game
// registered, or waits on the checked-in list of names whose classes are still to come; the set-ups that need the
// property files run at the first "shown" widget event, once.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/system/game_description.h"
#include "game/app/registration.h"
#include "game/base/events.h"
#include "game/profile/profile_manager.h"
#include "game/widgets/effect_presets.h"
#include "game/widgets/layout.h"
#include "game/widgets/list_box_widget.h"
#include "gui/effect_registry.h"
#include "gui/widget_types.h"
#include "qe/area_object.h"
#include "qe/scene.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
using Name = std::pair<std::string, std::string>;

// The names of the start-up registrations, by registry.
const std::vector<Name>& PartNames()
{
    // The list is built by a lambda at the first call and kept for the life of the process, so the
    // returned reference stays valid and later calls cost nothing.
    static const std::vector<Name> names = [] {
        std::vector<Name> all;
        // Files each name in the list under one registry. The registry string is matched literally
        // in Resolves, so a new kind added here also needs a branch there, or each of its names is
        // reported as a failure.
        const auto add = [&all](const char* registry, std::initializer_list<const char*> list) {
            for (const char* name : list)
                all.emplace_back(registry, name);
        };
        add("widget", {"open_window_button", "open_window_clip_button", "open_window_universal_button"});
        add("widget",
            {"layout_button_widget", "layout_clip_widget", "layout_image_widget", "layout_widget", "listbox_widget",
             "profile_widget", "scale_widget", "skin_widget", "rise_area", "rise_button", "slide_lock", "switch_widget",
             "timed_clip_widget", "universal_button", "version_widget", "zoom_in_clip_widget"});
        add("widget", {"dolls", "active_object", "hog_widget", "miniscene_widget", "quest_view_widget"});
        add("widget", {"hud", "inventory_widget", "inventory_action_hog_widget", "inventory_text_hog_widget",
                       "dialogue_widget", "hint_button", "hint_widget", "hog_active_object_widget", "hog_reward_widget",
                       "hog_shape_list_widget", "hog_text_list_with_scroll_widget", "minigame_description_widget",
                       "skip_button", "notepad_button_widget", "say_widget", "task_widget"});
        add("widget", {"map_button", "map_preview_widget", "map_widget", "newgame_button", "play_button",
                       "difficulty_button", "options_button", "options_clip_button", "profile_window_button",
                       "clip_close_button", "close_button", "video_widget"});
        // The more-games buttons come with the service adapters, which register them themselves.
        add("widget", {"clip_email_button", "email_button", "clip_url_button", "url_button"});
        add("command", {"set_hint_state", "remove_from", "take_to"});
        add("command", {"action_hog_obj_state",
                        "activate_map",
                        "add_note",
                        "add_task",
                        "clear_cursor",
                        "clip_sound",
                        "close_miniscene",
                        "complete_level",
                        "complete_minigame",
                        "custom_command",
                        "dialogue",
                        "disable",
                        "disable_gui",
                        "disable_scaler",
                        "enable",
                        "fade",
                        "finish_action_hog",
                        "finish_text_hog",
                        "go_to_main_menu",
                        "hide",
                        "hide_inventory",
                        "hog_clear_obj",
                        "hog_invert_obj",
                        "hog_toggle",
                        "open_scene",
                        "play_anim_ex",
                        "play_animation",
                        "play_sound_ex",
                        "remove",
                        "restore",
                        "say",
                        "scene_effect",
                        "set_inventory_mode",
                        "show",
                        "show_chapter_title",
                        "show_gui",
                        "stop_animation",
                        "stop_music",
                        "stop_sound",
                        "stop_video",
                        "sync_start",
                        "take",
                        "take_composite",
                        "take_interactive",
                        "take_text_hog_item",
                        "take_to_cursor",
                        "text_hog_decrement"});
        // "rate_app" comes with the service adapters, which register it themselves.
        add("command", {"cut_scene", "start_video", "to_chapter"});
        // The strings are looked up exactly as spelled, "emty_minigame" included; tidying a
        // spelling here alone would ask the registry for a different name.
        add("minigame", {"hog", "emty_minigame", "lens_minigame", "globe", "hydra", "drawer_with_roller", "fire_doll",
                         "cash_register", "gun", "masks", "tomb_puzzle", "king_coat_of_arms", "planets", "lenses",
                         "hermits_game", "sliding_puzzle", "clock", "weapon"});
        add("object", {"navigation_arrow", "hog_hint", "auto_load_image", "auto_load_video"});
        add("save_kind", {"chapter", "chp"});
        return all;
    }();
    return names;
}

// Empty once every name has landed; nothing when the file cannot be read.
std::optional<std::set<Name>> ReadPendingList()
{
    std::set<Name> pending;
    std::ifstream file(std::string(LK_TEST_DATA_DIR) + "/game/pending_registrations.txt");
    // A missing file must not look like an empty list: an empty set means that no name is pending,
    // while nullopt lets the caller stop with its own message.
    if (!file)
        return std::nullopt;
    std::string line;
    while (std::getline(file, line))
    {
        // Only the very first character marks a comment, so a '#' after leading blanks is read as
        // an entry.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Name name;
        // Splits on whitespace: "widget hud" becomes {"widget", "hud"}, and anything after the
        // second word is ignored. A line with one word leaves the second name empty; that pair is
        // not in PartNames, so the test reports it as unknown.
        fields >> name.first >> name.second;
        // A set, so a line repeated in the file counts once.
        pending.insert(name);
    }
    return pending;
}

// Asks the registry named by the first half of the pair whether it knows the second half. It only
// looks the name up and creates nothing, so it can be run over the whole list without building
// widgets or minigames.
bool Resolves(const Name& name)
{
    // The command, minigame and object registries are asked with this text type; the widget and
    // save-kind lookups take the std::string itself.
    const qe::LevelText text(name.second.c_str());
    if (name.first == "widget")
        return lk::gui::GetWidgetCreators().count(name.second) != 0;
    if (name.first == "command")
        return qe::scripts::GetCommandFactory()->IsRegistered(text);
    if (name.first == "minigame")
        return qe::scripts::GetMinigameFactory()->IsRegistered(text);
    if (name.first == "object")
        return qe::IsSceneObjectTypeRegistered(text);
    if (name.first == "save_kind")
        return game::CProfileManager::GetSaveFileKinds().count(name.second) != 0;
    // An unknown registry fails the test by itself. The false below would not be enough, since for
    // a name on the pending list it is the expected answer.
    ADD_FAILURE() << "no registry " << name.first;
    return false;
}

// A widget shown for the first time: what the first window's show effect does at its end.
void FireShown()
{
    // The local pointer holds the widget while the event runs, because the event receives a
    // reference made from the raw pointer.
    const lk::gui::WidgetPtr widget(new game::CLayoutWidget());
    game::WidgetEvents::Shown().FireWithName(game::WidgetRef(widget.get()), lk::String<char, 88>("some_window"));
}

// Checks both directions: each name of PartNames must either resolve or be pending, never both,
// and the pending list may not hold a name that PartNames lacks.
TEST(RegistrationTest, EveryNameResolvesOrWaitsOnThePendingListAndNoListedNameResolves)
{
    game::RegisterGame();
    // Needed before the lookups, as part of the registrations waits for the first "shown" event
    // and would otherwise seem unresolved.
    FireShown();
    const std::optional<std::set<Name>> read = ReadPendingList();
    // Must be the fatal kind of check: the next line dereferences the optional.
    ASSERT_TRUE(read.has_value()) << "the pending list is missing";
    const std::set<Name>& pending = *read;
    std::set<Name> known;
    for (const Name& name : PartNames())
    {
        // Gathered for the reverse check after the loop, which finds entries that are misspelled
        // or out of date in the pending list.
        known.insert(name);
        const bool listed = pending.count(name) != 0;
        // The two flags must differ. Resolved and unlisted passes, unresolved and listed passes;
        // resolved yet listed means a stale entry, unresolved and unlisted means a lost
        // registration. The message picks its text by the listed flag.
        EXPECT_NE(Resolves(name), listed)
            << name.first << " '" << name.second << "'"
            << (listed ? " resolves: strike it from the pending list" : " does not resolve and is not pending");
    }
    for (const Name& name : pending)
        EXPECT_TRUE(known.count(name)) << "the pending list names " << name.first << " '" << name.second
                                       << ", which the game does not register";
}

// The sample game's own puzzles, which its demo level's minigame blocks name, come with the game's registrations.
TEST(RegistrationTest, TheSampleLevelsMinigameIsRegisteredWithTheGame)
{
    // The factory is shared by the whole process and an earlier test may have filled it. Emptying
    // it first, and checking that, proves that the names found below come from this RegisterGame
    // call.
    qe::scripts::ResetMinigameFactory();
    EXPECT_FALSE(qe::scripts::GetMinigameFactory()->IsRegistered(qe::LevelText("chest_puzzle")));
    game::RegisterGame();
    // No "shown" event is fired here, so these names have to be registered by RegisterGame
    // directly.
    for (const char* name : {"chest_puzzle", "hydra"})
        EXPECT_TRUE(qe::scripts::GetMinigameFactory()->IsRegistered(qe::LevelText(name))) << name;
    // The drag puzzles' piece types are their own, registered only while their templates load.
    for (const char* type : {"drag", "scene_object"})
        EXPECT_EQ(lk::gui::GetWidgetCreators().count(type), 0u) << type;
}

TEST(RegistrationTest, AGameTypeCreatesItsClassAndAnUnknownTypeNone)
{
    game::RegisterGame();
    const lk::gui::WidgetPtr list = lk::gui::GetWidgetCreators().at("listbox_widget")();
    // The cast tests the class of the object made, which a lookup by name cannot show; it also
    // gives null, and fails, if the creator returned no widget.
    EXPECT_NE(dynamic_cast<game::CListBoxWidget*>(list.get()), nullptr);
    EXPECT_EQ(lk::gui::GetWidgetCreators().count("no_such_widget"), 0u);
}

// Adds no behaviour. It exists as a distinct class, so that a dynamic_cast can tell an object made
// by the registration below from any other scene object.
class CArrowObject : public qe::CAreaObject
{
public:
    using qe::CAreaObject::CAreaObject;
};

TEST(RegistrationTest, ASetUpWaitsForTheFirstShownEventAndRunsOnce)
{
    const qe::LevelText type("deferred_arrow");
    int runs = 0;
    // The counter is captured by reference, which holds because the set-up runs inside this test;
    // the type name is copied into the lambda and from there into the creator's registration.
    game::RunAtFirstShown([&runs, type] {
        ++runs;
        qe::RegisterSceneObjectType(type, [](qe::CScene* scene) { return std::make_unique<CArrowObject>(scene); });
    });
    // Before: the level falls back to the base object of the kind.
    EXPECT_FALSE(qe::IsSceneObjectTypeRegistered(type));
    // An unregistered type gives null instead of an object, and the null scene is enough for this
    // check.
    EXPECT_EQ(qe::CreateSceneObjectByType(type, nullptr), nullptr);
    // Counted while the set-up is still waiting, to be compared after the event. The later check
    // asks only for fewer handlers, not exactly one fewer, as other waiting set-ups may leave at
    // the same event.
    const size_t handlers = game::WidgetEvents::Shown().GetHandlerCount();
    FireShown();
    EXPECT_EQ(runs, 1);
    const std::unique_ptr<qe::CSceneObject> object = qe::CreateSceneObjectByType(type, nullptr);
    EXPECT_NE(dynamic_cast<CArrowObject*>(object.get()), nullptr);
    // Its handler left the event.
    EXPECT_LT(game::WidgetEvents::Shown().GetHandlerCount(), handlers);
    // A second event must leave the counter at 1; a handler still attached would raise it to 2.
    FireShown();
    EXPECT_EQ(runs, 1);
}

// Loads two settings groups, "Actions" and "Shakes", with three presets each: one complete, one
// with most or all keys missing, and one with extreme numbers. The tests register the presets
// themselves, either through the deferred path or directly.
class EffectPresetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Action values are pairs of start and end, so alpha="0 1" runs from 0 to 1. "drift"
        // leaves out most keys and writes "True" with a capital on purpose. A failed load here is
        // fatal and keeps the test body from running.
        ASSERT_TRUE(lk::core::GetGameDescription()->GetSettings().LoadXmlString(
            R"(<?xml version="1.0" encoding="UTF-8"?><Actions><pop start="0 -40" end="0 0" start_anchor="0.5 0.5" end_anchor="0.5 1" scale="0.5 1")"
            R"( alpha="0 1" fade="0 0.4" duration="250" persistent="true"/>)"
            R"(<drift alpha="1 0" persistent="True"/>)"
            R"(<wild start="-1e30 3" scale="nan 1" alpha="inf -INF" fade="1e7 0.5" duration="1e39"/></Actions>)"));
        // "still" has no keys at all, and "rumble" mixes numbers to be refused with odd ones that
        // must be accepted, such as 0x10 and 1e-400.
        ASSERT_TRUE(lk::core::GetGameDescription()->GetSettings().LoadXmlString(
            R"(<?xml version="1.0" encoding="UTF-8"?><Shakes><quake amplitude="2 2 3 3" variance="1 1 0 0")"
            R"( frequency="20 30" constant_duration="100 100" fade_duration="50 50"/><still/>)"
            R"(<rumble amplitude="nan 0 1e300 0" frequency="0x10 1e-400" constant_duration="99999999999 0"/>)"
            R"(</Shakes>)"));
    }
    // Settings and effect creators outlive a test, so both are cleared here; otherwise presets of
    // one test would still be found by the next.
    void TearDown() override
    {
        lk::core::CSettings& settings = lk::core::GetGameDescription()->GetSettings();
        for (const char* kind : {"Actions", "Shakes"})
        {
            // The group can already be gone, since one test removes "Actions" itself.
            if (const lk::core::CSettingsGroup* group = settings.FindGroup(lk::core::SettingsName(kind)))
                settings.RemoveGroup(group);
        }
        // Erased by name whether or not the test got as far as registering them.
        for (const char* name : {"pop", "drift", "wild", "quake", "still", "rumble"})
            lk::gui::GetEffectCreators().erase(name);
    }
};

// Follows presets from the settings to finished effects through the deferred registration, and
// checks how the attribute names map to fields, for example "fade" to the shade and the anchors to
// the pivots.
TEST_F(EffectPresetsTest, EachActionGroupBecomesANamedEffectAtTheFirstShownEvent)
{
    game::RegisterEffectPresets();
    // Null shows that registering has only queued the work; the name appears once the event has
    // fired.
    EXPECT_EQ(lk::gui::CreateEffect("pop"), nullptr);
    FireShown();
    const lk::gui::EffectPtr popEffect = lk::gui::CreateEffect("pop");
    const auto* pop = dynamic_cast<game::CActionEffect*>(popEffect.get());
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->m_OffsetStart, (lk::misc::FloatVector{0.0f, -40.0f}));
    EXPECT_EQ(pop->m_PivotEnd, (lk::misc::FloatVector{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(pop->m_ScaleStart, 0.5f);
    EXPECT_FLOAT_EQ(pop->m_AlphaEnd, 1.0f);
    EXPECT_FLOAT_EQ(pop->m_ShadeEnd, 0.4f);
    EXPECT_FLOAT_EQ(pop->m_Duration, 250.0f);
    EXPECT_TRUE(pop->m_Persistent);
    // Fatal, because calling an empty function on the next line would throw.
    ASSERT_TRUE(pop->m_Easing);
    EXPECT_FLOAT_EQ(pop->m_Easing(0.3f, 250.0f), 0.3f);
    // Missing keys read as zeros; only "true" makes an effect persistent.
    const lk::gui::EffectPtr driftEffect = lk::gui::CreateEffect("drift");
    const auto* drift = dynamic_cast<game::CActionEffect*>(driftEffect.get());
    ASSERT_NE(drift, nullptr);
    EXPECT_FLOAT_EQ(drift->m_AlphaStart, 1.0f);
    EXPECT_FLOAT_EQ(drift->m_ScaleEnd, 0.0f);
    EXPECT_FLOAT_EQ(drift->m_Duration, 0.0f);
    // The preset does have the key, but as "True", which does not count as "true".
    EXPECT_FALSE(drift->m_Persistent);

    const lk::gui::EffectPtr quakeEffect = lk::gui::CreateEffect("quake");
    const auto* quake = dynamic_cast<game::CShakeEffect*>(quakeEffect.get());
    ASSERT_NE(quake, nullptr);
    EXPECT_FLOAT_EQ(quake->GetAxis(0).amplitude, 3.0f);
    // The two frequencies belong to the two axes: "20 30" gives 30 for axis 1.
    EXPECT_FLOAT_EQ(quake->GetAxis(1).frequency, 30.0f);
    EXPECT_EQ(quake->GetConstantTime(), 100);
    // The total is the constant part plus the fade: 100 + 50 = 150.
    EXPECT_FLOAT_EQ(quake->m_Duration, 150.0f);
    const lk::gui::EffectPtr stillEffect = lk::gui::CreateEffect("still");
    const auto* still = dynamic_cast<game::CShakeEffect*>(stillEffect.get());
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->GetAxis(0).amplitude, 0.0f);
    EXPECT_FLOAT_EQ(still->m_Duration, 0.0f);
}

// Registers directly, without the event, then takes the settings away before making an effect. The
// creator must look its group up at each creation and cope with its absence, so it may not hold on
// to a group found at registration.
TEST_F(EffectPresetsTest, APresetIsReadWhenItsEffectIsMade)
{
    // The return value is the number of presets registered, here the three children of the group.
    EXPECT_EQ(game::RegisterActionEffectPresets(), 3);
    EXPECT_EQ(game::RegisterShakeEffectPresets(), 3);
    lk::core::CSettings& settings = lk::core::GetGameDescription()->GetSettings();
    settings.RemoveGroup(settings.FindGroup(lk::core::SettingsName("Actions")));
    // The group is gone: the name still makes an effect, of zeros.
    const lk::gui::EffectPtr popEffect = lk::gui::CreateEffect("pop");
    const auto* pop = dynamic_cast<game::CActionEffect*>(popEffect.get());
    ASSERT_NE(pop, nullptr);
    EXPECT_FLOAT_EQ(pop->m_Duration, 0.0f);
    EXPECT_FALSE(pop->m_Persistent);
}
// NaN, infinities and huge numbers are refused one by one with a line; the numbers around them are kept.
TEST_F(EffectPresetsTest, NumbersThatAreNotFiniteOrHugeAreRefusedWithALine)
{
    // Declared first so that the directory outlives the log written into it; the log is destroyed
    // further down, before the directory goes.
    lk::test::TempDir dir;
    ASSERT_TRUE(lk::diag::GetLog()->Reopen(dir / "log.lklog", true));
    ASSERT_EQ(game::RegisterActionEffectPresets(), 3);
    ASSERT_EQ(game::RegisterShakeEffectPresets(), 3);
    // The preset is read at this point, so the refusals are logged now. Each effect is made just
    // once in this test, which the line count at the end relies on.
    const lk::gui::EffectPtr wildEffect = lk::gui::CreateEffect("wild");
    const auto* wild = dynamic_cast<game::CActionEffect*>(wildEffect.get());
    ASSERT_NE(wild, nullptr);
    // The refusal is per number, not per key: -1e30 becomes 0 while the 3 beside it stays.
    EXPECT_EQ(wild->m_OffsetStart, (lk::misc::FloatVector{0.0f, 3.0f}));
    EXPECT_FLOAT_EQ(wild->m_ScaleStart, 0.0f);
    EXPECT_FLOAT_EQ(wild->m_ScaleEnd, 1.0f);
    EXPECT_FLOAT_EQ(wild->m_AlphaStart, 0.0f);
    EXPECT_FLOAT_EQ(wild->m_AlphaEnd, 0.0f);
    EXPECT_FLOAT_EQ(wild->m_ShadeStart, 0.0f);
    // 1e7 lies beyond the limit of 1e+06 and is replaced, while the 0.5 after it survives.
    EXPECT_FLOAT_EQ(wild->m_ShadeEnd, 0.5f);
    EXPECT_FLOAT_EQ(wild->m_Duration, 0.0f);

    const lk::gui::EffectPtr rumbleEffect = lk::gui::CreateEffect("rumble");
    const auto* rumble = dynamic_cast<game::CShakeEffect*>(rumbleEffect.get());
    ASSERT_NE(rumble, nullptr);
    EXPECT_FLOAT_EQ(rumble->GetAxis(0).amplitude, 0.0f);
    EXPECT_FLOAT_EQ(rumble->GetAxis(1).amplitude, 0.0f);
    EXPECT_FLOAT_EQ(rumble->GetAxis(0).frequency, 16.0f) << "read as before: hexadecimal";
    EXPECT_FLOAT_EQ(rumble->GetAxis(1).frequency, 0.0f) << "too small is 0, no error";
    // 99999999999 is finite but over the limit, so it is refused before it could become a time in
    // whole numbers.
    EXPECT_EQ(rumble->GetConstantTime(), 0);

    // Buffered lines have to reach the file before it is read back.
    lk::diag::GetLog()->Flush();
    const std::string log = lk::test::ReadWholeFile(dir / "log.lklog");
    // The text is already copied into a string, so the checks below no longer need the log.
    lk::diag::DestroyLog();
    EXPECT_NE(log.find("[game][3]: effect preset 'wild' of 'Actions': \"scale\" (\"nan 1\"): nan is not finite or "
                       "beyond 1e+06; 0 is taken"),
              std::string::npos)
        << log;
    // The quotes are part of the search, so a key is found only where a message quotes it, not
    // inside another word. "scale" is covered by the full message above.
    for (const char* key :
         {"\"start\"", "\"alpha\"", "\"fade\"", "\"duration\"", "\"amplitude\"", "\"constant_duration\""})
        EXPECT_NE(log.find(key), std::string::npos) << key;
    size_t lines = 0;
    // Counts the refusals by their common ending, restarting one character past each hit so that
    // the search moves on.
    for (size_t at = log.find("0 is taken"); at != std::string::npos; at = log.find("0 is taken", at + 1))
        ++lines;
    // Six come from "wild": one each for start, scale, fade and duration, two for alpha. Three
    // come from "rumble": two for amplitude, one for constant_duration.
    EXPECT_EQ(lines, 9u) << log;
    // Neither the hexadecimal 0x10 nor the vanishing 1e-400 may cause a line, so the key must not
    // appear at all.
    EXPECT_EQ(log.find("\"frequency\""), std::string::npos);
}
} // namespace
