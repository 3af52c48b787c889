// Scenes built by a level: render order with mask markers, clicks and hovers front to back, queued z-order changes,
// the z sort, lookups and their placeholders, visits, saved state, and scenes the level refuses.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/misc/little_endian.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/quest_state.h"
#include "qe/scene_fixture.h"

namespace
{
using qe::CSceneObject;
using qe::LevelText;
using qe::test::Events;
using qe::test::SceneTest;

// Runs whole scenes through a loaded level: BuildLevel writes them as XML, compiles and loads
// them, and the probe objects note in m_Events what the scene asks of them and in which order.
// Objects are written front first, so the first in the text is clicked first and drawn last. On a
// scene that has objects, insertions and removals wait for ApplyObjectChanges, which also does the
// z sort when it is on. BuildLevel and Load replace m_Level, so references to scenes or objects
// taken before them must not be used afterwards.
constexpr const char* kScene = R"(flags="1" size="100 100" work_area="0 0 100 100")";

TEST_F(SceneTest, RenderDrawsBackToFrontAndBracketsMaskedRunsOneEffectAtATime)
{
    // Data order is front first: the pass meets them from the back, "m1" opening a mask that "m2" nests in.
    ASSERT_TRUE(BuildLevel(
        {{"s", kScene,
          Probe("front", 0, 0) + Probe("e1", 0, 0, false, "", "probe_end") + Probe("in1", 0, 0) +
              Probe("e2", 0, 0, false, "", "probe_end") + Probe("in2", 0, 0) +
              Probe("m2", 0, 0, false, "", "probe_begin") + Probe("hidden", 0, 0, false, R"(object_flags="2")") +
              Probe("m1", 0, 0, false, "", "probe_begin") + Probe("back", 0, 0)}}));
    qe::CScene& scene = Scene("s");
    Frame([&](lk::graphics::CRenderer& r) { scene.Render(r); });
    // Walked from the back: 'back' has no mask, 'm1' starts its effect, 'hidden' is skipped, 'm2'
    // ends the effect of 'm1' before its own begins, and 'e2' ends 'm2' and starts 'm1' again for
    // 'in1'. Only the effect on top of the stack is running at a time.
    EXPECT_EQ(m_Events, (Events{"draw back", "begin m1", "end m1", "begin m2", "draw in2", "end m2", "begin m1",
                                "draw in1", "end m1", "draw front"}));
    EXPECT_TRUE(scene.GetEffectStack().empty());

    // A mask that no end marker closes is ended with the pass.
    ASSERT_TRUE(BuildLevel({{"s", kScene, Probe("front", 0, 0) + Probe("m", 0, 0, false, "", "probe_begin")}}));
    m_Events.clear();
    Frame([&](lk::graphics::CRenderer& r) { Scene("s").Render(r); });
    EXPECT_EQ(m_Events, (Events{"begin m", "draw front", "end m"}));
}

TEST_F(SceneTest, AClickFallsThroughFrontToBackUntilAnObjectTakesIt)
{
    ASSERT_TRUE(
        BuildLevel({{"s", kScene,
                     Probe("a", 0, 0) + Probe("off", 50, 50, true) + Probe("b", 0, 0, true, R"(object_flags="1")") +
                         Probe("c", 0, 0, true) + Probe("d", 0, 0, true)}}));
    qe::CScene& scene = Scene("s");
    // 'a' lies under the point but has no 'takes', so it is asked and answers false. 'off' covers
    // 50 to 60 and is not asked, 'b' is disabled, and 'c' ends the search before 'd'.
    EXPECT_TRUE(scene.OnClick({5, 5}, LevelText()));
    EXPECT_EQ(m_Events, (Events{"click a", "click c"})) << "a disabled object is passed over, the one behind tried";
    m_Events.clear();
    EXPECT_TRUE(scene.OnMouseMove({5, 5}, LevelText()));
    EXPECT_EQ(m_Events, (Events{"hover a", "hover c"}));
    m_Events.clear();
    EXPECT_FALSE(scene.OnClick({30, 30}, LevelText()));
    EXPECT_TRUE(m_Events.empty());
}

TEST_F(SceneTest, QueuedInsertionsAndRemovalsTakeEffectOnTheNextFrame)
{
    ASSERT_TRUE(BuildLevel(
        {{"s", kScene, Probe("a", 0, 0) + Probe("b", 0, 0) + Probe("c", 0, 0)}, {"empty", R"(size="10 10")", ""}}));
    qe::CScene& scene = Scene("s");
    const auto copy = [&](const char* id) { return scene.CreateObjectCopy(LevelText(id)); };
    CSceneObject* b = scene.FindObject(LevelText("b"));

    std::unique_ptr<CSceneObject> behind = copy("a");
    std::unique_ptr<CSceneObject> front = copy("c");
    std::unique_ptr<CSceneObject> top = copy("b");
    std::unique_ptr<CSceneObject> cancelled = copy("a");
    CSceneObject* cancelledAt = cancelled.get();
    scene.InsertObjectBehind(std::move(behind), b);
    scene.InsertObjectInFront(std::move(front), b);
    scene.InsertObjectOnTop(std::move(top));
    scene.InsertObjectInFront(std::move(cancelled), nullptr);
    scene.RemoveObject(cancelledAt);
    // The copy of 'c' is still queued and not yet live, so this finds and removes the original.
    scene.RemoveObject(scene.FindObject(LevelText("c")));
    EXPECT_EQ(Ids(scene), (std::vector<std::string>{"a", "b", "c"})) << "nothing before the frame";
    scene.ApplyObjectChanges();
    // Starting from a b c, the copy of 'a' goes behind 'b', the copy of 'c' in front of it and the
    // copy of 'b' to the very front: b a c b a c. The original 'c' then drops out, which leaves
    // the original 'b' at index 3.
    EXPECT_EQ(Ids(scene), (std::vector<std::string>{"b", "a", "c", "b", "a"}));
    EXPECT_EQ(scene.IndexOfObject(b), 3u);
    EXPECT_EQ(scene.IndexOfObject(nullptr), 5u);

    qe::CScene& empty = Scene("empty");
    empty.InsertObjectOnTop(copy("a"));
    EXPECT_EQ(Ids(empty), std::vector<std::string>{"a"}) << "at once on a scene without objects";
}

TEST_F(SceneTest, ABatchOfInsertionsLandsWhereOneByOneArrayInsertionsWould)
{
    std::string objects;
    for (int i = 0; i < 12; ++i)
        objects += Probe("o" + std::to_string(i), 0, 0);
    ASSERT_TRUE(BuildLevel({{"s", kScene, objects}}));
    qe::CScene& scene = Scene("s");
    // The model: each insertion into the array of the moment, as queued.
    std::vector<const CSceneObject*> model;
    for (const std::unique_ptr<CSceneObject>& object : scene.GetObjects())
        model.push_back(object.get());
    std::vector<const CSceneObject*> queued;
    uint32_t seed = 7;
    // The fixed seed repeats the same sequence on every run. The upper bits are used because the
    // low bits of such a generator repeat quickly. The result is 0 to n - 1, and n must not be 0.
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int k = 0; k < 60; ++k)
    {
        std::unique_ptr<CSceneObject> object = scene.CreateObjectCopy(LevelText("o0"));
        // Live objects, objects queued before (or after: not placed yet), and none.
        const uint32_t pick = next(4);
        // Pick 0 gives no reference, 1 any object of the model, 2 an earlier queued copy and 3 an
        // original. Pick 2 falls back to an original while nothing is queued. The live array keeps
        // its 12 objects during the loop, because nothing is applied until the end.
        const CSceneObject* reference = pick == 0   ? nullptr
                                        : pick == 1 ? model[next(static_cast<uint32_t>(model.size()))]
                                        : pick == 2 && !queued.empty()
                                            ? queued[next(static_cast<uint32_t>(queued.size()))]
                                            : scene.GetObjects()[next(12)].get();
        const bool behind = next(2) == 0;
        const auto at = std::find(model.begin(), model.end(), reference);
        // Behind means one place after the reference and in front means its own place; without a
        // reference both go to the end. The address is recorded before the object is moved into
        // the scene.
        model.insert(at == model.end() ? model.end() : (behind ? at + 1 : at), object.get());
        queued.push_back(object.get());
        if (behind)
            scene.InsertObjectBehind(std::move(object), reference);
        else
            scene.InsertObjectInFront(std::move(object), reference);
    }
    scene.ApplyObjectChanges();
    std::vector<const CSceneObject*> laid;
    for (const std::unique_ptr<CSceneObject>& object : scene.GetObjects())
        laid.push_back(object.get());
    // Addresses are compared, because all 60 copies have the id 'o0'.
    EXPECT_EQ(laid, model);
}

TEST_F(SceneTest, TheZSortPutsLargerKeysFirstAndTheLargerGuidWithinTheEpsilon)
{
    ASSERT_TRUE(
        BuildLevel({{"s", kScene,
                     Probe("low", 0, 0, false, R"(guid="9")") + Probe("tie_small", 0, 0, false, R"(guid="1")") +
                         Probe("tie_large", 0, 0, false, R"(guid="5")") + Probe("high", 0, 0, false, R"(guid="2")")}}));
    qe::CScene& scene = Scene("s");
    const auto z = [&](const char* id, float value) { scene.FindObject(LevelText(id))->SetZ(value); };
    // At 0.5 one float step is half the epsilon: keys one step apart tie, two steps apart do not.
    const float step = std::nextafter(0.5f, 1.0f) - 0.5f;
    z("low", 0.25f);
    z("tie_small", 0.5f + step);
    z("tie_large", 0.5f);
    // 'high' is two steps above 'tie_large', so the key decides although its guid 2 is below 5.
    // 'tie_small' is one step from both, so there the guids decide: 5 and 2 each beat 1. 'low'
    // ends up last despite its guid 9, since its key is far smaller.
    z("high", 0.5f + 2.0f * step);
    scene.ApplyObjectChanges();
    EXPECT_EQ(Ids(scene), (std::vector<std::string>{"low", "tie_small", "tie_large", "high"})) << "sorting is off";
    scene.SetDepthSorting(true);
    scene.ApplyObjectChanges();
    EXPECT_EQ(Ids(scene), (std::vector<std::string>{"high", "tie_large", "tie_small", "low"}));
}

TEST_F(SceneTest, FindObjectSplitsAtTheLastDotOnlyForALiveGroup)
{
    ASSERT_TRUE(BuildLevel({{"s", kScene,
                             Probe("x.y", 0, 0) + Probe("g.gone", 0, 0) + "<group id=\"g\">" + Probe("c", 0, 0) +
                                 "</group>" + "<group id=\"a.g\">" + Probe("d", 0, 0) + "</group>"}}));
    const qe::CScene& scene = Scene("s");
    struct Case
    {
        const char* id;
        const char* found;
    };
    // 'x.y' is found whole because there is no group 'x'. 'g.gone' is an id at the top level, but
    // as the group 'g' is live, 'gone' is looked up only in it and fails. 'a.g.d' splits into
    // group 'a.g' and child 'd', and a bare 'c' does not reach into groups.
    for (const Case& c : {Case{"x.y", "x.y"}, Case{"g.c", "c"}, Case{"g.gone", nullptr}, Case{"a.g.d", "d"},
                          Case{"a.g.c", nullptr}, Case{"g", "g"}, Case{"c", nullptr}})
    {
        const CSceneObject* object = scene.FindObject(LevelText(c.id));
        if (c.found)
        {
            ASSERT_NE(object, nullptr) << c.id;
            EXPECT_EQ(object->GetId(), LevelText(c.found)) << c.id;
        }
        else
        {
            EXPECT_EQ(object, nullptr) << c.id;
        }
    }
}

TEST_F(SceneTest, TypedLookupsOfAMissingOrOtherKindLogAndReturnThePlaceholder)
{
    ASSERT_TRUE(BuildLevel({{"s", kScene, Probe("area", 0, 0) + "<group id=\"g\">" + Probe("child", 0, 0) + "</group>"},
                            {"t", R"(size="10 10")", ""}}));
    const qe::CScene& scene = Scene("s");
    const qe::CLevel::Placeholders& placeholders = m_Level->GetPlaceholders();
    ASSERT_NE(placeholders.image, nullptr);
    EXPECT_EQ(placeholders.image->GetScene(), &scene) << "the placeholders belong to the start scene";

    EXPECT_EQ(scene.FindArea(LevelText("area")), scene.FindObject(LevelText("area")));
    EXPECT_EQ(scene.FindArea(LevelText("g.child")), scene.FindObject(LevelText("g.child")));
    EXPECT_EQ(Log().find("Can't find object"), std::string::npos);
    // The object exists but is an area. The wrong kind is handled like a missing id: a log entry,
    // and an object of the kind asked for as the result.
    EXPECT_EQ(scene.FindImage(LevelText("area")), placeholders.image.get());
    EXPECT_NE(Log().find("Can't find object or object has different type.\nId: 'area'  Type: 'Image'  Scene: 's'."),
              std::string::npos);
    EXPECT_EQ(scene.FindGroup(LevelText("none")), placeholders.group.get());
    EXPECT_NE(Log().find("Id: 'none'  Type: 'Group'  Scene: 's'."), std::string::npos);

    const size_t messages = CountInLog("Can't find object");
    qe::CClipObject* clip = nullptr;
    EXPECT_FALSE(scene.TryFindClip(LevelText("area"), clip));
    // The false result reports the failure, yet the pointer is set to the placeholder, so callers
    // must test the result and not the pointer.
    EXPECT_EQ(clip, placeholders.clip.get());
    qe::CAreaObject* area = nullptr;
    EXPECT_TRUE(scene.TryFindArea(LevelText("area"), area));
    EXPECT_EQ(area, scene.FindObject(LevelText("area")));
    EXPECT_EQ(CountInLog("Can't find object"), messages) << "the silent twins write nothing";

    // A group's lookups end the same way, naming the group.
    auto* group = scene.FindGroup(LevelText("g"));
    EXPECT_EQ(group->FindVideo(LevelText("child")), placeholders.video.get());
    EXPECT_NE(Log().find("Id: 'child'  Type: 'Video'  Scene: 'g'."), std::string::npos);
    qe::CImageObject* image = nullptr;
    EXPECT_FALSE(group->TryFindImage(LevelText("none"), image));
    EXPECT_EQ(image, placeholders.image.get());

    // Without a start scene there are no placeholders.
    ASSERT_TRUE(BuildLevel({{"s", R"(size="10 10")", Probe("area", 0, 0)}}));
    // These attributes leave out the flags="1" of kScene, and without it the level has no start
    // scene. A failed typed lookup then returns null, so callers cannot count on a placeholder.
    EXPECT_EQ(m_Level->GetStartScene(), nullptr);
    EXPECT_EQ(Scene("s").FindImage(LevelText("area")), nullptr);
}

TEST_F(SceneTest, VisitsStopAtTwoAndTravelWithTheSavedState)
{
    ASSERT_TRUE(BuildLevel({{"s", kScene,
                             Probe("a", 0, 0, false, R"(guid="7")") + "<group id=\"g\" guid=\"8\">" +
                                 Probe("c", 0, 0, false, R"(guid="9")") + "</group>"}}));
    qe::CScene& scene = Scene("s");
    for (int i = 0; i < 3; ++i)
    {
        scene.Load();
        scene.Load();
        EXPECT_TRUE(scene.IsOpen());
        scene.Unload(true);
    }
    EXPECT_EQ(scene.GetVisits(), 2);

    qe::CSceneState state;
    scene.FindObject(LevelText("a"))->SetFlags(CSceneObject::kHidden);
    scene.FindObject(LevelText("g.c"))->SetFlags(CSceneObject::kDisabled);
    scene.SaveState(state);
    EXPECT_EQ(state.m_Visited.Get(), 2);
    // 'a' is the only plain object at the top level; 'c' is stored within the entry of its group.
    EXPECT_EQ(state.m_Objects.Size(), 1u);
    EXPECT_EQ(state.m_Groups.Size(), 1u) << "a group's entry goes with the groups";

    // A new level from the same text has the same guids, so the saved entries fit its objects, but
    // none of the changed flags or visits. The values checked below therefore come from the state.
    ASSERT_TRUE(BuildLevel({{"s", kScene,
                             Probe("a", 0, 0, false, R"(guid="7")") + "<group id=\"g\" guid=\"8\">" +
                                 Probe("c", 0, 0, false, R"(guid="9")") + "</group>"}}));
    qe::CScene& restored = Scene("s");
    ASSERT_TRUE(restored.LoadState(state));
    EXPECT_EQ(restored.GetVisits(), 2);
    EXPECT_EQ(restored.FindObject(LevelText("a"))->GetFlags(), CSceneObject::kHidden);
    EXPECT_EQ(restored.FindObject(LevelText("g.c"))->GetFlags(), CSceneObject::kDisabled);
}

TEST_F(SceneTest, AnObjectRecordOfNoKnownKindRejectsItsSceneAndTheLevel)
{
    // The kind field of the second object, then of a group's child: either rejects the scene.
    for (const bool inGroup : {false, true})
    {
        ASSERT_TRUE(BuildLevel({{"s", kScene, Probe("a", 0, 0) + "<group id=\"b\">" + Probe("c", 0, 0) + "</group>"}}));
        lk::fs::FileData& data = m_Data.back();
        const qe::CObjectView second = qe::CLevelView(data.data).GetFirstScene().GetFirstObject().GetNext();
        const qe::CObjectView patched = inGroup ? second.GetFirstChild() : second;
        // 208 is the byte offset of the kind within a record, so this line has to follow any
        // change of the record layout. The patch comes after BuildLevel has validated the data,
        // which leaves the rejection to Load.
        lk::misc::PutU32(const_cast<uint8_t*>(patched.GetRecord()) + 208, qe::kObjectOther);
        EXPECT_FALSE(Load(data.data)) << inGroup;
        EXPECT_TRUE(m_Level->GetScenes().empty());
        // Index 1 and 'b' name the top level object in both passes, also when the bad record is
        // its child. The log runs on through the test, so the second pass counts 2.
        EXPECT_EQ(CountInLog("scene 's': object 1 ('b') is or holds a record of no known kind; the scene is rejected"),
                  inGroup ? 2u : 1u);
        EXPECT_EQ(CountInLog("level 'l': scene 's' is rejected; the level does not load"), inGroup ? 2u : 1u);
    }
}
TEST_F(SceneTest, AssetsLoadStepByStepInTheBackgroundAndCollectingLeavesThemUnloaded)
{
    const std::string image = R"(<image id="i" image_id="pic" offset="5 5" size="4 4"/>)";
    ASSERT_TRUE(BuildLevel({{"s", kScene,
                             image + R"(<group id="g"><image id="c" image_id="pic" offset="5 5" size="4 4"/>)" +
                                 R"(<image id="d" image_id="pic" offset="5 5" size="4 4"/></group>)"}}));
    qe::CScene& scene = Scene("s");
    EXPECT_FALSE(scene.LoadAssetsStep()) << "nothing before the packages are asked for";
    scene.LoadPackages(true);
    int steps = 0;
    // Only calls that return false are counted. The limit of 100 turns a load that does not finish
    // into a failed check instead of an endless loop.
    while (!scene.LoadAssetsStep() && steps < 100)
        ++steps;
    EXPECT_TRUE(scene.AreAssetsLoaded());
    // The cursors start; then the image and the group's empty first step, then one step per child.
    EXPECT_EQ(steps, 4);
    const auto* live = static_cast<const qe::CImageObject*>(scene.FindObject(LevelText("i")));
    EXPECT_NE(live->GetImage(), nullptr);

    std::vector<lk::String<char, 88>> ids;
    EXPECT_EQ(scene.CollectDependencies(ids, LevelText("i")), lk::res::kOk);
    EXPECT_EQ(ids, (std::vector<lk::String<char, 88>>{"pic", "pic"})) << "the live object and its prototype";
    EXPECT_FALSE(scene.AreAssetsLoaded());
    EXPECT_EQ(live->GetImage(), nullptr) << "collecting leaves every object without its assets";
    ids.clear();
    EXPECT_EQ(scene.CollectDependencies(ids, {}), lk::res::kOk);
    // The image 'i' and the two in the group, each with a live object and a prototype, give 3 x 2
    // = 6; repeated ids are kept.
    EXPECT_EQ(ids.size(), 6u);
}

} // namespace
