// The hint search on small compiled levels: interactive items first with no miniscene open, the way out of an open
// miniscene, the held and the usable items, composite parts, miniscene openers, exits by distance (a search one
// step away costs, two steps do not; a miniscene wins a tie), the "heart" rule and the "*" spot.
#include <gtest/gtest.h>

#include "game/hud/hint_target_finder.h"
#include "game/hud/inventory_item.h"
#include "qe/scene_object.h"
#include "qe/script_fixture.h"

namespace
{
using qe::LevelText;
using Attributes = std::vector<std::pair<std::string, std::string>>;

std::string El(const std::string& tag, const Attributes& attributes, const std::string& inner = "")
{
    std::string text = "<" + tag;
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    return text + ">" + inner + "</" + tag + ">";
}
std::string Use(const std::string& guid, const std::string& object, const std::string& item)
{
    return El("action_block", {{"guid", guid}, {"id", guid}, {"object", object}, {"active_object", item}},
              "<correct_commands><note text=\"" + guid + "\"/></correct_commands>");
}
std::string Exit(const std::string& guid, const std::string& object, const std::string& scene,
                 const std::string& inner = "")
{
    return El("scene_block", {{"guid", guid}, {"id", guid}, {"object", object}, {"scene", scene}}, inner);
}
std::string Hog(const std::string& guid)
{
    return El("minigame_block", {{"guid", guid}, {"id", guid}, {"minigame", "hog"}});
}
std::string IdOf(const qe::CSceneObject* object)
{
    return object != nullptr ? object->GetId().c_str() : "none";
}

class HintTargetFinderTest : public qe::test::ScriptRuntimeTest
{
protected:
    qe::CSceneObject* Object(const char* scene, const char* id) { return SceneOf(scene).FindObject(LevelText(id)); }
    game::CHintTargetFinder Find(const char* main, const char* current, const char* held,
                                 const std::vector<game::CInventoryItem>& items)
    {
        return game::CHintTargetFinder(&SceneOf(main), &SceneOf(current), LevelText(held), items, true);
    }
};

struct Expected
{
    std::string target;
    std::string item;
    bool costs;
    bool outside;
    bool interactive;
};

void Check(const game::CHintTargetFinder& finder, const Expected& expected, const char* what)
{
    EXPECT_EQ(IdOf(finder.m_Target), expected.target) << what;
    EXPECT_EQ(IdOf(finder.m_ItemObject), expected.item) << what;
    EXPECT_EQ(finder.m_CostsRecharge, expected.costs) << what;
    EXPECT_EQ(finder.m_OutsideCurrentScene, expected.outside) << what;
    EXPECT_EQ(finder.m_ViaInteractiveItem, expected.interactive) << what;
}
} // namespace

TEST_F(HintTargetFinderTest, ItemsHeldUsableInteractiveAndAssembledDecideTheHint)
{
    // s: "a" needs nothing, "door" needs the key; the box opens a close-up whose "gem" needs the letter; "inter"
    // is the close-up of the letter, with something to do in it.
    const std::string s = Use("A1", "door", "s/key") + Use("A2", "lock", "s/part");
    const std::string inter = Use("I1", "seal", "");
    ASSERT_NE(BuildLevel({{"s", "1", {"door", "lock", "key", "part", "letter"}, s, "1"},
                          {"t", "2", {"a"}, Use("T1", "a", "")},
                          {"inter", "3", {"seal"}, inter, "2"},
                          {"mini", "4", {}, "", "2"}}),
              nullptr);
    Level().StartScripts();
    const game::CInventoryItem key(Object("s", "key"), nullptr);
    const game::CInventoryItem letter(Object("s", "letter"), &SceneOf("inter"));
    const game::CInventoryItem twoOfThree(Object("s", "part"), nullptr, 2, 3);
    const game::CInventoryItem threeOfThree(Object("s", "part"), nullptr, 3, 3);

    Check(Find("s", "s", "", {key, letter}), {"none", "letter", true, false, true},
          "an interactive item comes before the scene");
    Check(Find("s", "s", "s/key", {}), {"door", "none", true, false, false}, "the held item");
    Check(Find("s", "s", "", {key}), {"door", "key", true, false, false}, "a usable item keeps its object");
    Check(Find("s", "s", "", {twoOfThree}), {"none", "none", false, true, false}, "2 of 3 parts are no item");
    Check(Find("s", "s", "", {threeOfThree}), {"lock", "part", true, false, false}, "3 of 3 are");
    Check(Find("t", "mini", "", {}), {"a", "none", false, true, false}, "nothing in the open miniscene");
    Check(Find("t", "inter", "", {}), {"seal", "none", true, false, false}, "something in the open miniscene");
    game::CHintTargetFinder none(&SceneOf("s"), &SceneOf("s"), LevelText(), {letter}, false);
    Check(none, {"none", "none", false, true, false}, "interactive items not allowed");
}

TEST_F(HintTargetFinderTest, MinisceneOpenersAndExitsShowTheWayByDistance)
{
    // s: the box opens "mini" (a gem to take); "arch" leads to the hall, "gate" to the search room in one step.
    // far: its only way leads through the hall into the search, two steps.
    const std::string s = Exit("X1", "box", "mini") + Exit("X2", "arch", "hall");
    ASSERT_NE(BuildLevel({{"s", "1", {"box", "arch"}, s, "1"},
                          {"mini", "2", {"gem"}, Use("M1", "gem", ""), "2"},
                          {"hall", "3", {"gate", "back"}, Exit("H1", "gate", "study") + Exit("H2", "back", "s")},
                          {"study", "4", {"hog1_cup"}, Hog("G1") + Use("G2", "hog1_cup", "")},
                          {"far", "5", {"on"}, Exit("F1", "on", "hall")}}),
              nullptr);
    Level().StartScripts();
    Check(Find("s", "s", "", {}), {"box", "none", false, false, false}, "a miniscene opener is free");
    Check(Find("hall", "hall", "", {}), {"gate", "none", true, false, false}, "one step into a search costs");
    Check(Find("far", "far", "", {}), {"on", "none", false, false, false}, "two steps do not");
}

TEST_F(HintTargetFinderTest, AtEqualDistanceTheWayIntoAMinisceneWins)
{
    // The open close-up "m0" holds a locked way to "mini", so the search of s does not enter it again. From s, the
    // empty hand leads into the hall and the key into "mini", both one step away.
    const std::string locked = Use("Y1", "ghost", "never") +
                               Exit("Z1", "ghost", "mini", "<unblock_inputs><input guid=\"Y1\"/></unblock_inputs>");
    const std::string s = Exit("X1", "arch", "hall") + Exit("X2", "box", "mini");
    ASSERT_NE(BuildLevel({{"s", "1", {"arch", "box", "key"}, s, "1"},
                          {"m0", "2", {"ghost"}, locked, "2"},
                          {"hall", "3", {"h"}, Use("H1", "h", "")},
                          {"mini", "4", {"m"}, Use("M1", "m", "s/key"), "2"}}),
              nullptr);
    Level().StartScripts();
    const game::CInventoryItem key(Object("s", "key"), nullptr);
    Check(Find("s", "m0", "", {key}), {"box", "none", false, true, false}, "the miniscene wins the tie");
    Check(Find("s", "m0", "", {}), {"arch", "none", false, true, false}, "without the key only the hall");
}

TEST_F(HintTargetFinderTest, HeartPartsAndHintSpotsRedirectTheTarget)
{
    const std::string heart = Use("A1", "x", "");
    ASSERT_NE(BuildLevel({{"heart",
                           "1",
                           {"x", "*x", "area_trigger", "R_part_01", "R_part_02", "R_part_11", "R_part_12"},
                           heart,
                           "1"}}),
              nullptr);
    Level().StartScripts();
    qe::CSceneObject* first = Object("heart", "R_part_01");
    first->SetFlags(first->GetFlags() | qe::CSceneObject::kHiddenByGame);
    Check(Find("heart", "heart", "", {}), {"R_part_02", "none", true, false, false}, "the first part not taken");
    Object("heart", "R_part_02")->SetFlags(qe::CSceneObject::kDisabled);
    Object("heart", "R_part_12")->SetFlags(qe::CSceneObject::kHidden);
    Check(Find("heart", "heart", "", {}), {"R_part_12", "none", true, false, false}, "12 before 11; hidden counts");
    qe::CSceneObject* trigger = Object("heart", "area_trigger");
    trigger->SetFlags(qe::CSceneObject::kDisabled);
    Check(Find("heart", "heart", "", {}), {"x", "none", true, false, false}, "the held hand's own target as it is");
    Check(Find("heart", "heart", "heart/other", {}), {"*x", "none", true, false, false},
          "the trigger off, another item held: the spot of x");
    EXPECT_EQ(game::CHintTargetFinder::FindObjectTarget(&SceneOf("heart"), LevelText(), true), Object("heart", "*x"));
}
