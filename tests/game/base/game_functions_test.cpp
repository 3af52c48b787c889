// The shared game functions: rounding, references, parsing, case mapping, random ids, and the lookups on scene
// objects, command records, widgets and clips.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "anim/clip.h"
#include "anim/image_object.h"
#include "game/base/command_record.h"
#include "game/base/game_functions.h"
#include "game/profile/save_paths.h"
#include "gui/window.h"
#include "qe/group_object.h"
#include "qe/scene_fixture.h"
#include "qe/scene_objects_fixture.h"
#include "qe/script_data.h"
#include "qe/script_reader.h"

namespace
{
using game::Name;

TEST(GameFunctionsTest, RoundToNearestTakesHalvesAwayFromZero)
{
    // The halves tell the rounding rules apart: -2.5 gives -3 and -0.5 gives -1, where rounding to
    // even or taking floor(x + 0.5) would give -2 and 0.
    const std::vector<std::pair<float, float>> cases{{2.5f, 3.0f}, {-2.5f, -3.0f}, {-2.4f, -2.0f}, {2.4f, 2.0f},
                                                     {0.0f, 0.0f}, {-0.5f, -1.0f}, {7.0f, 7.0f}};
    for (const auto& [x, rounded] : cases)
        EXPECT_EQ(game::RoundToNearest(x), rounded) << x;
}

TEST(GameFunctionsTest, ParseIntReadsTheLeadingNumberOnly)
{
    // Leading space is skipped, one sign is accepted and reading stops at the first character that
    // is no digit, so " -7 x" gives -7. Text without a leading number, a null pointer and a number
    // too large for 32 bits all give 0; the large one is not clamped to the limit.
    const std::vector<std::pair<const char*, int32_t>> cases{
        {"12abc", 12}, {"abc", 0}, {"", 0}, {" -7 x", -7}, {"+5", 5}, {"99999999999", 0}, {nullptr, 0}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(game::ParseInt(text), value) << (text ? text : "null");
}

TEST(GameFunctionsTest, StringReferencesAndCaseMapping)
{
    // A reference is "$" and the number in decimal, a minus sign included.
    EXPECT_EQ(game::MakeStringRef(195), u"$195");
    EXPECT_EQ(game::MakeStringRef(-3), u"$-3");
    // Letters beyond ASCII map too, also where the environment's locale is plain C.
    EXPECT_EQ(game::ToLower(u"ЖЁлка Ab-1"), u"жёлка ab-1");
    // Ё lies outside the block of the other Cyrillic capitals, so a fixed offset that turns ж into
    // Ж would get it wrong. Digits, the space and the hyphen pass unchanged.
    EXPECT_EQ(game::ToUpper(u"жёлка ab-1"), u"ЖЁЛКА AB-1");
    EXPECT_TRUE(game::EqualCStrings("abc", "abc"));
    EXPECT_FALSE(game::EqualCStrings("abc", "abd"));
    // "ab" is a prefix of "abc", so the comparison has to take the end of the string into account.
    EXPECT_FALSE(game::EqualCStrings("abc", "ab"));
}

TEST(GameFunctionsTest, RandomUidsAreEightCharactersOfDigitsAndLowerCaseLetters)
{
    std::srand(7);
    bool digit = false;
    bool letter = false;
    // 200 ids give 1600 characters, enough for both a digit and a letter to turn up.
    for (int i = 0; i < 200; ++i)
    {
        char uid[9];
        // With every byte set to 'X', a zero in uid[8] proves that the call wrote the terminator
        // itself.
        std::memset(uid, 'X', sizeof(uid));
        // Both sides are char pointers, so this compares addresses: the call returns the buffer it
        // was given.
        ASSERT_EQ(game::MakeRandomUid(uid), uid);
        ASSERT_EQ(uid[8], 0);
        ASSERT_TRUE(game::IsValidUid(uid)) << uid;
        // '9' sorts before the lower case letters, so for a valid id one comparison tells the two
        // kinds apart. The conditional picks which of the two flags is set.
        for (int k = 0; k < 8; ++k)
            (uid[k] <= '9' ? digit : letter) = true;
    }
    EXPECT_TRUE(digit && letter);
}

TEST(GameFunctionsTest, PointArithmetic)
{
    // The points differ by 3 and 4, so the distance is 5.
    EXPECT_FLOAT_EQ(game::Distance({1.0f, 2.0f}, {4.0f, 6.0f}), 5.0f);
    // A quarter of the way: x is 0 + 0.25 * 10 = 2.5 and y is 10 + 0.25 * 20 = 15.
    const lk::misc::FloatVector mid = game::LerpPoint({0.0f, 10.0f}, {10.0f, 30.0f}, 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 2.5f);
    EXPECT_FLOAT_EQ(mid.y, 15.0f);
    // Between equal points the factor has no effect, not even 9, which lies far outside 0 to 1.
    EXPECT_EQ(game::LerpPoint({3.0f, 3.0f}, {3.0f, 3.0f}, 9.0f), (lk::misc::FloatVector{3.0f, 3.0f}));
}

std::vector<uint8_t> CommandRecord(const std::vector<std::pair<const char*, const char*>>& arguments)
{
    return lk::test::CommandRecord("say", arguments);
}

TEST(GameFunctionsTest, CommandArgumentsMapKeepsTheFirstValueOfAKey)
{
    // "object" comes twice, with "lamp" before "key". The map ends up with two entries, and the
    // later "key" does not replace "lamp".
    const std::vector<uint8_t> record = CommandRecord({{"object", "lamp"}, {"to", "hall"}, {"object", "key"}});
    const std::map<Name, Name> map = game::CommandArgsToMap(qe::CCommandView(record.data()));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(Name("object")), Name("lamp"));
    EXPECT_EQ(map.at(Name("to")), Name("hall"));
    // The temporary record lives until the whole expression is done, so the view's pointer stays
    // valid during the call.
    EXPECT_TRUE(game::CommandArgsToMap(qe::CCommandView(CommandRecord({}).data())).empty());
}

TEST(GameFunctionsTest, FindParentWindowWalksUpFromTheWidget)
{
    lk::gui::WindowPtr window(new lk::gui::CWindow(Name("w")));
    lk::gui::WidgetPtr box(new lk::gui::CWidget());
    lk::gui::WidgetPtr leaf(new lk::gui::CWidget());
    window->AddChild(box);
    box->AddChild(leaf);
    EXPECT_EQ(game::FindParentWindow(leaf.get()), window.get());
    // The search starts at the widget itself, so a window is its own answer; from the leaf it
    // takes two steps up, over the box.
    EXPECT_EQ(game::FindParentWindow(window.get()), window.get());
    lk::gui::WidgetPtr alone(new lk::gui::CWidget());
    EXPECT_EQ(game::FindParentWindow(alone.get()), nullptr);
    EXPECT_EQ(game::FindParentWindow(nullptr), nullptr);
}

class GameObjectFunctionsTest : public qe::test::SceneObjectsTest
{
};

TEST_F(GameObjectFunctionsTest, ObjectTextReferences)
{
    // A label with or without its "$" gives the same reference, and an object whose record has no
    // label gives an empty text.
    const std::vector<std::pair<std::string, std::u16string>> cases{
        {R"( label="$12")", u"$12"}, {R"( label="12")", u"$12"}, {"", u""}};
    for (const auto& [label, reference] : cases)
    {
        std::unique_ptr<qe::CSceneObject> object =
            Make(R"(<image id="i" guid="b1" image_id="pic" size="4 4" color="-1")" + label + "/>");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(game::GetObjectTextRef(*object), reference) << label;
    }
    // An object made by hand has no record at all.
    qe::CGroupObject bare(&m_Scene);
    // Without a record the result is a lone "$", unlike the empty text for a record that merely
    // lacks a label.
    EXPECT_EQ(game::GetObjectTextRef(bare), u"$");
}

TEST_F(GameObjectFunctionsTest, InventoryNamesAndChildImages)
{
    std::unique_ptr<qe::CGroupObject> group = MakeAs<qe::CGroupObject>(R"(<group id="g" guid="a1">
        <image id="object" guid="b1" image_id="obj_pic" size="4 4" color="-1"/>
        <image id="inv" guid="b2" image_id="pic" size="4 4" color="-1"/>
        <area id="shine" guid="b3"><point offset="0 0"/></area>
      </group>)");
    ASSERT_NE(group, nullptr);
    // The group's name comes from its child "inv", although "object" is an image too and stands
    // before it.
    EXPECT_EQ(game::GetInventoryName(*group), Name("pic"));
    EXPECT_EQ(game::GetChildImageId(group.get(), Name("object")), Name("obj_pic"));
    EXPECT_EQ(game::GetChildImageId(group.get(), Name("shine")), Name()) << "an area is no image";
    EXPECT_EQ(game::GetChildImageId(nullptr, Name("object")), Name());

    std::unique_ptr<qe::CSceneObject> image = Make(R"(<image id="i" guid="b1" image_id="pic" size="4 4" color="-1"/>)");
    // An image outside a group answers with its own image id, while an area has none to give.
    EXPECT_EQ(game::GetInventoryName(*image), Name("pic"));
    std::unique_ptr<qe::CSceneObject> area = Make(R"(<area id="a" guid="b1"><point offset="0 0"/></area>)");
    EXPECT_EQ(game::GetInventoryName(*area), Name());
    // The only child image is not called "inv", and the lookup does not fall back to it.
    std::unique_ptr<qe::CGroupObject> plain = MakeAs<qe::CGroupObject>(R"(<group id="g" guid="a1">
        <image id="other" guid="b1" image_id="pic" size="4 4" color="-1"/></group>)");
    EXPECT_EQ(game::GetInventoryName(*plain), Name());
}

TEST_F(GameObjectFunctionsTest, SetClipImageChangesEveryImageOfTheName)
{
    // The two "glow" images stand on either side of "base", so a change that stopped at the first
    // match would leave the third object without "pic".
    ASSERT_TRUE(lk::test::AddClipAsset("lamp", R"(<?xml version="1.0"?><Clip w="10" h="10">
        <image id="glow" vis="true"><kp t="0" c="-1"/></image>
        <image id="base" vis="true"><kp t="0" c="-1"/></image>
        <image id="glow" vis="true"><kp t="0" c="-1"/></image></Clip>)"));
    lk::misc::anim::CClip clip;
    ASSERT_TRUE(clip.Load(Name("lamp"), true));
    // The result tells whether an image of that name was found, which is why the unknown name
    // gives false.
    EXPECT_TRUE(game::SetClipImage(clip, Name("glow"), Name("pic")));
    EXPECT_FALSE(game::SetClipImage(clip, Name("none"), Name("pic")));
    std::vector<std::string> images;
    // The cast is unchecked and holds because this clip contains nothing but images.
    for (const auto& object : clip.GetObjects())
        images.push_back(static_cast<lk::misc::anim::CImageObject&>(*object).GetImageName().c_str());
    // "base" keeps its own image, which no factory serves here.
    EXPECT_EQ(images, (std::vector<std::string>{"pic", "", "pic"}));
}
class FindSceneObjectTest : public qe::test::SceneTest
{
};

// Plain names in the scene, "group.child" in a group, "scene/object" through the level; nothing without a scene.
TEST_F(FindSceneObjectTest, NamesAndPathsResolveThroughTheSceneAndItsLevel)
{
    // "door" exists in both scenes, so the path has to decide which one is meant. "chest" exists
    // only in the attic, so a plain lookup from the hall must not find it.
    ASSERT_TRUE(
        BuildLevel({{"hall", "flags=\"1\"",
                     Probe("door", 0, 0) + R"(<group id="shelf"><area id="book"><point offset="0 0"/></area></group>)"},
                    {"attic", "", Probe("chest", 0, 0) + Probe("door", 20, 20)}}));
    qe::CScene& hall = Scene("hall");
    const auto id = [](const qe::CSceneObject* object) {
        return object ? std::string(object->GetPath().c_str()) : "none";
    };
    // The book's own path is "hall/book", without the group that was needed to find it. An empty
    // part on either side of the slash finds nothing: "/door" does not fall back to the hall's
    // door.
    const std::vector<std::pair<const char*, std::string>> cases{{"door", "hall/door"},
                                                                 {"shelf.book", "hall/book"},
                                                                 {"attic/chest", "attic/chest"},
                                                                 {"attic/door", "attic/door"},
                                                                 {"chest", "none"},
                                                                 {"cellar/door", "none"},
                                                                 {"attic/", "none"},
                                                                 {"/door", "none"}};
    for (const auto& [name, path] : cases)
        EXPECT_EQ(id(game::FindSceneObject(&hall, Name(name))), path) << name;
    EXPECT_EQ(game::FindSceneObject(nullptr, Name("door")), nullptr);
}
} // namespace
