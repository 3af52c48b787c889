// Scene objects: hit tests of images, areas and groups, the common drawing wrapper, mask markers, types made by
// name, stepwise asset loading and saved states (with nested groups).

#include <algorithm>
#include <cstring>

#include "graphics/alpha_mask.h"
#include "graphics/render_effect_fixture.h"
#include "graphics/render_mask_effect.h"
#include "graphics/render_pipeline_control.h"
#include "graphics/renderer.h"
#include "qe/area_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/quest_state.h"
#include "qe/scene_objects_fixture.h"
#include "res/common_asset_desc.h"

namespace
{
using qe::CAreaObject;
using qe::CGroupObject;
using qe::CImageObject;
using qe::CSceneObject;
using qe::LevelText;
using qe::test::SceneObjectsTest;

// Exercises scene objects one at a time, without a level around them: a test compiles a short XML
// snippet, or constructs the object directly, and then calls its methods by hand. Objects from
// Make or MakeAs read a compiled record and belong to the fixture's m_Scene, whose open flag,
// clock and effect stack some tests set or inspect. Drawing is checked by the vertices Frame
// returns or by events that probe classes push into a list. Types and effects are registered
// before the object naming them is made, and LoadAssets comes before draws and hits that need the
// picture.
constexpr const char* kImage = R"(<image id="i" guid="b1" image_id="pic" offset="50 50" size="4 4" color="-1"/>)";

// The offset is the image's centre, so a 4 x 4 image at (50, 50) covers x 48 to 52. That puts (49,
// 50) on the clear picture column 1 and (51, 50) on column 3 with alpha 1. A horizontal flip or a
// half turn swaps the two sides.
TEST_F(SceneObjectsTest, ImageHitTests)
{
    // Scaling is undone before the alpha is read: at 8 x 8 the left edge is 46, so x 51 gives (51
    // - 46) x 4 / 8 = 2.5, column 2, and x 49 gives 1.5, column 1. In the 400 wide rows the point
    // lies 190 right of the centre on the top edge, so 0.009 rad shifts it by about 190 x 0.009 =
    // 1.7 pixels and off the image.
    const struct
    {
        const char* name;
        float width, height, angle;
        uint32_t flip;
        int32_t x, y;
        bool hit;
    } cases[] = {
        {"alpha 1 counts", 4, 4, 0, 0, 51, 50, true},
        {"alpha 0 does not", 4, 4, 0, 0, 49, 50, false},
        {"outside", 4, 4, 0, 0, 53, 50, false},
        {"flipped: the mirrored pixel", 4, 4, 0, CImageObject::kFlipH, 49, 50, true},
        {"flipped, opaque side now clear", 4, 4, 0, CImageObject::kFlipH, 51, 50, false},
        {"scaled: in the image's pixels", 8, 8, 0, 0, 51, 50, true},
        {"scaled, clear column", 8, 8, 0, 0, 49, 50, false},
        // A wide object makes a tiny turn move a far point off the image.
        {"0.008 rad is no angle", 400, 4, 0.008f, 0, 240, 48, true},
        {"0.009 rad turns", 400, 4, 0.009f, 0, 240, 48, false},
        {"half a turn", 4, 4, 3.14159265f, 0, 51, 50, false},
    };
    std::unique_ptr<CImageObject> image = MakeAs<CImageObject>(kImage);
    ASSERT_TRUE(image->LoadAssets());
    for (const auto& c : cases)
    {
        image->SetSize(c.width, c.height);
        image->SetAngle(c.angle);
        image->SetFlipBits(c.flip);
        EXPECT_EQ(Hit(*image, c.x, c.y), c.hit) << c.name;
    }
}

// A mask stored under the picture's id decides the hit by itself. Both masks are uniform, so each
// contradicts the picture on one half: the clear one must refuse (51, 50) and the opaque one must
// accept (49, 50).
TEST_F(SceneObjectsTest, AnAlphaMaskAnswerWinsOverThePixel)
{
    lk::res::CResourceManager::CreateInstance();
    const auto mask = [](bool opaque) {
        std::vector<uint32_t> pixels(16, opaque ? 0xFF000000u : 0u);
        return lk::res::EncodeMask("pic", {pixels.data(), 4, 4});
    };
    std::unique_ptr<CImageObject> image = MakeAs<CImageObject>(kImage);
    ASSERT_TRUE(image->LoadAssets());
    for (const bool opaque : {false, true})
    {
        // Drops the mask of the previous pass, so that the answer can only come from the one
        // loaded in this pass.
        lk::res::CAlphamasksFactory::DestroyInstance();
        const std::vector<uint8_t> bindump = lk::res::WriteAlphamasksBindump({mask(opaque)});
        auto* desc = new lk::res::CCommonAssetDesc("Alphamasks", "masks", "");
        desc->SetFile0("_b_masks.xml");
        auto data = std::make_unique<lk::res::AssetData>();
        ASSERT_TRUE(lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(bindump.size())));
        std::memcpy(const_cast<uint8_t*>(data->files[0].data), bindump.data(), bindump.size());
        data->count = 1;
        // The file data moves into the factory here. The image was loaded before any mask existed,
        // so its hit test has to look the mask up at the time of the call.
        ASSERT_EQ(lk::res::CAlphamasksFactory::GetInstance()->OnNewResource(desc, std::move(data)), lk::res::kOk);
        // (51, 50) is opaque in the picture, (49, 50) clear.
        EXPECT_EQ(Hit(*image, 51, 50), opaque);
        EXPECT_EQ(Hit(*image, 49, 50), opaque);
    }
}

// The provider answers null for every id but 'pic'. Loading must still report that it is finished,
// since callers repeat LoadAssets until it returns true and would otherwise not get past the
// absent picture.
TEST_F(SceneObjectsTest, AnUnknownImageIsLoggedNeverDrawnNorHit)
{
    std::unique_ptr<CImageObject> image =
        MakeAs<CImageObject>(R"(<image id="i" guid="b1" image_id="nowhere" offset="50 50" size="4 4" color="-1"/>)");
    EXPECT_TRUE(image->LoadAssets());
    EXPECT_NE(Log().find("Unknown image 'nowhere' of object 's/i'"), std::string::npos);
    EXPECT_TRUE(Frame([&](lk::graphics::CRenderer& r) { image->DrawObject(r); }).empty());
    EXPECT_FALSE(Hit(*image, 51, 50));
}

TEST_F(SceneObjectsTest, ImagesDrawTheirRectangleTurnedOnlyPastHalfADegree)
{
    std::unique_ptr<CImageObject> image = MakeAs<CImageObject>(kImage);
    ASSERT_TRUE(image->LoadAssets());
    const auto corners = [&] {
        std::vector<lk::plat::gpu::Vertex> v = Frame([&](lk::graphics::CRenderer& r) { image->DrawObject(r); });
        std::vector<std::pair<float, float>> out;
        for (const auto& vertex : v)
            out.emplace_back(vertex.x, vertex.y);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto plain = corners();
    ASSERT_FALSE(plain.empty());
    image->SetAngle(0.008f);
    // The equality is exact: a real turn by 0.008 rad would move a corner by about 2 x 0.008 =
    // 0.016 pixels and fail here. Half a degree is about 0.0087 rad.
    EXPECT_EQ(corners(), plain);
    image->SetAngle(0.5f);
    EXPECT_NE(corners(), plain);
}

TEST_F(SceneObjectsTest, AnimatedImagesRunOnTheLevelClockAtTheirRate)
{
    // Frame 0 holds the times 0 to 99, frame 1 100 to 199 and frame 2 200 to 299. The description
    // is a local variable, so it is marked as not owned.
    lk::graphics::AnimationDescription frames;
    frames.m_Sequence = {{0, 100}, {1, 100}, {2, 100}};
    frames.m_TotalTime = 300;
    frames.m_Owned = false;
    lk::graphics::CTexture animated(&m_Surface, &frames, &frames);
    std::unique_ptr<CImageObject> image = MakeAs<CImageObject>(kImage);
    ASSERT_TRUE(image->SetImage(&animated) == false) << "only while the scene is open";
    m_Scene.SetOpen(true);
    ASSERT_TRUE(image->SetImage(&animated));
    lk::core::CTimeLine* clock = lk::core::GetTimeSystem()->GetRoot();
    image->Update();
    EXPECT_EQ(image->GetAnimationTime(), 0) << "no level clock yet";
    m_Scene.SetClock(clock);
    clock->m_Delta = 45;
    image->SetRate(1.5f);
    // The duration is given in clock time: 300 / 1.5 = 200.
    EXPECT_EQ(image->GetAnimationDuration(), 200);
    image->Update();
    image->Update();
    // Each Update adds 45 x 1.5 = 67.5 cut to 67, and two make 134. Adding first and cutting later
    // would give 135. Time 134 lies in frame 1.
    EXPECT_EQ(image->GetAnimationTime(), 134) << "trunc(45 x 1.5) per frame";
    EXPECT_EQ(image->GetCurrentFrame(), 1);
    image->SetPaused(true);
    image->Update();
    EXPECT_EQ(image->GetAnimationTime(), 134);
    // Jumping to a frame works while paused and sets the time to the start of that frame, 100 +
    // 100 = 200.
    image->SetAnimationFrame(2);
    EXPECT_EQ(image->GetAnimationTime(), 200);
    image->ResetAnimation();
    EXPECT_EQ(image->GetCurrentFrame(), 0);
    m_Scene.SetOpen(false);
}

TEST_F(SceneObjectsTest, AreaHitTests)
{
    using Points = std::vector<lk::misc::FloatVector>;
    const Points square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Points diamond{{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    // The top dips to a vertex at (10, 10) that the row y = 10 only touches.
    const Points dip{{0, 20}, {0, 0}, {20, 0}, {20, 20}, {10, 10}};
    // The rows fit a count of the edges that cross the point's row. In the diamond the row y = 5
    // runs through the vertices (10, 5) and (0, 5), each shared by two edges; counted twice they
    // would cancel out and leave the centre outside. In the dip both edges at (10, 10) come from
    // the same side, so the row crosses only at x 0 and x 20, which puts x 5 inside and x 25
    // outside.
    const struct
    {
        const char* name;
        Points points;
        int32_t x, y;
        bool hit;
    } cases[] = {
        {"inside", square, 5, 5, true},
        {"outside", square, 15, 5, false},
        {"two points are never hit", {{0, 0}, {10, 10}}, 5, 5, false},
        {"on a crossing edge", square, 10, 5, true},
        {"on the left crossing edge", square, 0, 5, true},
        {"a horizontal edge on the row is no crossing", square, 5, 0, false},
        {"vertices the polygon crosses count once", diamond, 5, 5, true},
        {"a vertex only touched does not count", dip, 5, 10, true},
        {"beside the touched vertex, outside", dip, 25, 10, false},
    };
    CAreaObject area(&m_Scene);
    for (const auto& c : cases)
    {
        area.SetPoints(c.points);
        EXPECT_EQ(Hit(area, c.x, c.y), c.hit) << c.name;
    }
}

// An area's position is the mean of its points, here (20 / 3, 20 / 3) or about (6.67, 6.67), and
// SetPosition shifts the points until that mean lies on the target.
TEST_F(SceneObjectsTest, AreasFromRecordsMoveByTheirMeanAndHaveBounds)
{
    std::unique_ptr<CAreaObject> area = MakeAs<CAreaObject>(
        R"(<area id="a" guid="b1"><point offset="0 0"/><point offset="10 0"/><point offset="10 20"/></area>)");
    float rect[4];
    area->GetBoundingRect(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0, 0, 10, 20}));
    area->SetPosition(100, 100);
    area->GetBounds(rect);
    // Left is 100 - 6.67 = 93.33. The last two values are width and height, which a move leaves at
    // 10 and 20; a right and a bottom edge would have moved along.
    EXPECT_FLOAT_EQ(rect[0], 100.0f - 20.0f / 3.0f);
    EXPECT_FLOAT_EQ(rect[2], 10.0f);
    EXPECT_FLOAT_EQ(rect[3], 20.0f);
    CAreaObject empty(&m_Scene);
    empty.GetBounds(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), (std::vector<float>{0, 0, 0, 0}));
}

// Children are listed front first. The images are centred at x 20 and x 60, so a vertex left or
// right of 50 tells which one was drawn, and only the triangle 'zone' covers (90, 10).
constexpr const char* kGroup = R"(<group id="g" guid="a1">
    <image id="top" guid="b1" image_id="pic" offset="20 20" size="4 4" color="-1"/>
    <area id="zone" guid="b2"><point offset="0 0"/><point offset="100 0"/><point offset="100 100"/></area>
    <image id="bottom" guid="b3" image_id="pic" offset="60 20" size="4 4" color="-1"/>
  </group>)";

TEST_F(SceneObjectsTest, GroupsDrawTheirFirstChildLastAndSkipInactiveChildren)
{
    std::unique_ptr<CGroupObject> group = MakeAs<CGroupObject>(kGroup);
    ASSERT_EQ(group->GetChildCount(), 3u);
    // One child per step after a first empty one.
    int steps = 1;
    // The count starts at 1 to include the call that finally returns true: one empty step and
    // three children give 4. A single call does not load a whole group.
    while (!group->LoadAssets())
        ++steps;
    EXPECT_EQ(steps, 4);
    const auto drawn = Frame([&](lk::graphics::CRenderer& r) { group->DrawObject(r); });
    ASSERT_FALSE(drawn.empty());
    EXPECT_GT(drawn.front().x, 50.0f) << "the last child first";
    EXPECT_LT(drawn.back().x, 50.0f) << "the first child on top";

    EXPECT_TRUE(Hit(*group, 90, 10));
    group->FindObject(LevelText("zone"))->SetFlags(CSceneObject::kDisabled);
    EXPECT_FALSE(Hit(*group, 90, 10)) << "a disabled child is not hit";
    EXPECT_EQ(group->GetFirstActiveChild()->GetId(), LevelText("top"));
    group->FindObject(LevelText("top"))->SetFlags(CSceneObject::kHiddenByGame);
    EXPECT_EQ(group->GetFirstActiveChild()->GetId(), LevelText("bottom"));
    // Both images give the same number of vertices and the area gives none, so losing 'top' halves
    // the count.
    EXPECT_EQ(Frame([&](lk::graphics::CRenderer& r) { group->DrawObject(r); }).size(), drawn.size() / 2)
        << "a hidden child is not drawn, a disabled one is";
}

TEST_F(SceneObjectsTest, GroupLookupsByKindAndTheirSilentTwins)
{
    std::unique_ptr<CGroupObject> group = MakeAs<CGroupObject>(kGroup);
    EXPECT_EQ(group->FindImage(LevelText("top")), group->FindObject(LevelText("top")));
    EXPECT_NE(group->FindArea(LevelText("zone")), nullptr);
    EXPECT_EQ(Log().find("Can't find object"), std::string::npos);
    qe::CAreaObject* area = nullptr;
    // The fixture's scene belongs to no level and so has no placeholders: a failed lookup yields
    // null here, where in a level with a start scene it yields a placeholder.
    EXPECT_FALSE(group->TryFindArea(LevelText("top"), area));
    EXPECT_EQ(area, nullptr);
    EXPECT_EQ(Log().find("Can't find object"), std::string::npos) << "the silent twin writes nothing";
    EXPECT_EQ(group->FindClip(LevelText("top")), nullptr);
    EXPECT_NE(Log().find("Id: 'top'  Type: 'Clip'  Scene: 'g'."), std::string::npos);

    std::unique_ptr<CSceneObject> copy = group->Clone();
    auto& cloned = static_cast<CGroupObject&>(*copy);
    ASSERT_EQ(cloned.GetChildCount(), 3u);
    EXPECT_NE(cloned.GetObjects()[0].get(), group->GetObjects()[0].get());
    // The clone owns its own children, yet they read the same compiled records as the originals,
    // so the level data must stay loaded as long as either group lives.
    EXPECT_EQ(cloned.GetObjects()[0]->GetRecord().GetRecord(), group->GetObjects()[0]->GetRecord().GetRecord());
}

// Records what its effect and its drawing see.
class CProbeEffect : public lk::graphics::CRenderPipelineControl
{
public:
    explicit CProbeEffect(std::vector<std::string>* events) : m_Events(events) {}
    std::unique_ptr<CRenderPipelineControl> Clone() const override { return std::make_unique<CProbeEffect>(*this); }
    void OnBegin(lk::graphics::CRenderer&) override { m_Events->push_back("begin"); }
    void OnEnd(lk::graphics::CRenderer&) override { m_Events->push_back("end"); }

private:
    std::vector<std::string>* m_Events;
};

// Draws nothing and notes the alpha of the renderer's colour at the moment of Render, which shows
// what DrawObject set up before calling it.
class CProbeArea : public CAreaObject
{
public:
    CProbeArea(qe::CScene* scene, std::vector<std::string>* events) : CAreaObject(scene), m_Events(events) {}
    void Render(lk::graphics::CRenderer& renderer) override
    {
        m_Events->push_back("render " + std::to_string(renderer.GetColor().a));
    }

private:
    std::vector<std::string>* m_Events;
};

TEST_F(SceneObjectsTest, DrawObjectFadesTheColourAndBracketsTheDrawingWithTheEffect)
{
    lk::test::CEffectsFolder folder;
    folder.WriteEffects(R"(<?xml version="1.0"?><RenderEffects><effect id="fx" class="probe"/></RenderEffects>)");
    std::vector<std::string> events;
    lk::graphics::CRenderEffectsRegistry::Instance().RegisterClass(
        "probe", [&] { return std::make_unique<CProbeEffect>(&events); });
    qe::RegisterSceneObjectType(LevelText("probe_area"),
                                [&](qe::CScene* scene) { return std::make_unique<CProbeArea>(scene, &events); });
    // Both registrations come first: the type is looked up by its ctype when the object is made,
    // and the effect named by the property is already attached when Make returns.
    std::unique_ptr<CSceneObject> area = Make(R"(<area id="a" guid="b1" ctype="probe_area">
        <properties><property key="render_effect" value="fx"/></properties><point offset="0 0"/></area>)");
    ASSERT_NE(area->GetRenderEffect(), nullptr);
    EXPECT_EQ(*area->FindAttribute(LevelText("render_effect")), LevelText("fx"));

    Frame([&](lk::graphics::CRenderer& r) {
        // With the renderer's alpha at 200, object alpha 1 gives 200. Object alpha 0.5 becomes
        // trunc(127.5) = 127, and 200 x 127 / 255 = 99.6 is cut to 99.
        r.SetColor(lk::misc::Color(255, 255, 255, 200));
        area->DrawObject(r);
        area->SetAlpha(0.5f);
        area->DrawObject(r);
        area->SetAlpha(0.0f);
        area->DrawObject(r);
        EXPECT_EQ(r.GetColor().a, 200) << "the colour comes back";
        EXPECT_EQ(r.GetStateStack().m_Color.GetTop(), 0);
    });
    // 200 x trunc(0.5 x 255) / 255.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "render 200", "end", "begin", "render 99", "end", "begin",
                                                "render 0", "end"}));
}

TEST_F(SceneObjectsTest, UnregisteredTypesFallBackToTheBaseKind)
{
    std::unique_ptr<CSceneObject> image =
        Make(R"(<image id="i" guid="b1" ctype="nobody" image_id="pic" offset="1 1" size="4 4" color="-1"/>)");
    EXPECT_NE(dynamic_cast<CImageObject*>(image.get()), nullptr);
    EXPECT_NE(Log().find("object type is not registered: 'nobody', using base type"), std::string::npos);
}

TEST_F(SceneObjectsTest, MaskMarkersBracketTheSceneEffectStack)
{
    // Has to run before Make, since unregistered marker types would fall back to plain images and
    // the casts below would fail.
    qe::RegisterMaskObjectTypes(true);
    std::unique_ptr<CSceneObject> begin =
        Make(R"(<image id="m" guid="b1" ctype="mask_begin" image_id="pic" offset="1 1" size="4 4" color="-1"/>)");
    std::unique_ptr<CSceneObject> end =
        Make(R"(<image id="n" guid="b2" ctype="mask_end" image_id="pic" offset="1 1" size="4 4" color="-1"/>)");
    auto* marker = dynamic_cast<qe::CMaskBeginObject*>(begin.get());
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(dynamic_cast<qe::CMaskEndObject*>(end.get()), nullptr);
    auto& stack = m_Scene.GetEffectStack();

    const auto drawn = Frame([&](lk::graphics::CRenderer& r) {
        end->DrawObject(r);
        EXPECT_TRUE(stack.empty()) << "an end marker on an empty stack does nothing";
        // A begin marker pushes an entry even when it has no effect yet, so that its end marker
        // has something to pop and does not take the entry of an enclosing mask.
        begin->DrawObject(r);
        ASSERT_EQ(stack.size(), 1u);
        EXPECT_EQ(stack.back(), nullptr) << "without assets the entry is empty";
        end->DrawObject(r);
        EXPECT_TRUE(stack.empty());
        ASSERT_TRUE(begin->LoadAssets());
        begin->DrawObject(r);
        ASSERT_EQ(stack.size(), 1u);
        // The stack holds a pointer to the marker's own effect, not a copy, so an entry must not
        // outlive its marker.
        EXPECT_EQ(stack.back(), static_cast<lk::graphics::CRenderPipelineControl*>(marker->GetEffect()));
        EXPECT_NE(stack.back(), nullptr);
        stack.clear();
    });
    EXPECT_TRUE(drawn.empty()) << "markers draw nothing";
    EXPECT_FALSE(Hit(*begin, 1, 1));
    EXPECT_FALSE(Hit(*end, 1, 1));
    std::unique_ptr<CSceneObject> copy = begin->Clone();
    EXPECT_NE(static_cast<qe::CMaskBeginObject&>(*copy).GetEffect(), nullptr);
    EXPECT_NE(static_cast<qe::CMaskBeginObject&>(*copy).GetEffect(), marker->GetEffect());
}

TEST_F(SceneObjectsTest, StatesKeepFlagsZAndAttributesAndRefuseAnotherGuid)
{
    std::unique_ptr<CSceneObject> image = Make(R"(<image id="i" guid="b1" image_id="pic" offset="1 1" size="4 4"
        color="-1" object_flags="1"><properties><property key="mood" value="calm"/></properties></image>)");
    EXPECT_EQ(image->GetFlags(), 1u);
    qe::CSceneObjectState state;
    state.m_Guid = static_cast<long long>(image->GetGuid());
    // A pair the image does not have. Saving merges into the list of the state instead of
    // replacing it, so this one and 'mood' make 2.
    qe::SetAttributeEntry(state.m_Attributes, LevelText("gone")) = LevelText("kept");
    image->SetZ(-3.0f);
    image->SetFlags(2);
    image->SaveState(state);
    EXPECT_EQ(state.m_Flags.Get(), 2);
    EXPECT_EQ(state.m_Z.Get(), -3.0f);
    ASSERT_EQ(state.m_Attributes.Size(), 2u) << "pairs the object no longer has stay";

    std::unique_ptr<CSceneObject> fresh = image->Clone();
    // The clone has the guid of its source and so accepts the state. Flags and 'mood' are changed
    // first, so that 2 and 'calm' below must come from the state.
    fresh->SetFlags(0);
    fresh->SetAttribute(LevelText("mood"), LevelText("angry"));
    fresh->SetAttribute(LevelText("other"), LevelText("same"));
    qe::CSceneObjectState foreign;
    foreign.m_Guid = 12345;
    foreign.m_Flags = 7;
    EXPECT_FALSE(fresh->LoadState(foreign));
    EXPECT_EQ(fresh->GetFlags(), 0u) << "a refused state changes nothing";
    ASSERT_TRUE(fresh->LoadState(state));
    EXPECT_EQ(fresh->GetFlags(), 2u);
    EXPECT_EQ(fresh->GetZ(), -3.0f);
    EXPECT_EQ(*fresh->FindAttribute(LevelText("mood")), LevelText("calm"));
    EXPECT_EQ(*fresh->FindAttribute(LevelText("gone")), LevelText("kept"));
    // Loading merges as well: 'mood' is overwritten, 'gone' is added, and 'other', which the state
    // does not mention, is kept.
    EXPECT_EQ(*fresh->FindAttribute(LevelText("other")), LevelText("same"));
}

TEST_F(SceneObjectsTest, NestedGroupsRoundTripThroughTheOutermostGroupsObjects)
{
    std::unique_ptr<CGroupObject> group = MakeAs<CGroupObject>(R"(<group id="outer" guid="a1">
        <image id="leaf" guid="b1" image_id="pic" offset="1 1" size="4 4" color="-1"/>
        <group id="inner" guid="a2">
          <image id="deep" guid="b2" image_id="pic" offset="1 1" size="4 4" color="-1"/>
          <area id="spot" guid="b3"><point offset="0 0"/></area>
        </group>
      </group>)");
    auto* inner = dynamic_cast<CGroupObject*>(group->FindObject(LevelText("inner")));
    ASSERT_NE(inner, nullptr);
    inner->SetFlags(4);
    inner->FindObject(LevelText("deep"))->SetZ(-9.0f);
    inner->FindObject(LevelText("spot"))->SetAttribute(LevelText("seen"), LevelText("yes"));

    qe::CSceneState scene;
    // The entry lives inside the scene state and is found again by the outer group's guid;
    // SaveState only fills it.
    qe::CGroupObjectState& saved = scene.AddGroupState(static_cast<long long>(group->GetGuid()));
    group->SaveState(saved);
    EXPECT_EQ(saved.m_Objects.Size(), 4u) << "leaf, inner, and inner's two children, flat";

    std::unique_ptr<CGroupObject> restored = MakeAs<CGroupObject>(R"(<group id="outer" guid="a1">
        <image id="leaf" guid="b1" image_id="pic" offset="1 1" size="4 4" color="-1"/>
        <group id="inner" guid="a2">
          <image id="deep" guid="b2" image_id="pic" offset="1 1" size="4 4" color="-1"/>
          <area id="spot" guid="b3"><point offset="0 0"/></area>
        </group>
      </group>)");
    qe::CSceneState loaded;
    gamestate::CopyState(scene, loaded);
    // Only the outer group has an entry. Loading it must also hand the inner group and its two
    // children their parts of the flat list, which is how the Z of 'deep' comes back.
    ASSERT_TRUE(restored->LoadState(*loaded.FindObjectState(static_cast<long long>(restored->GetGuid()))));
    auto* restoredInner = static_cast<CGroupObject*>(restored->FindObject(LevelText("inner")));
    EXPECT_EQ(restoredInner->GetFlags(), 4u);
    EXPECT_EQ(restoredInner->FindObject(LevelText("deep"))->GetZ(), -9.0f);
    EXPECT_EQ(*restoredInner->FindObject(LevelText("spot"))->FindAttribute(LevelText("seen")), LevelText("yes"));
}
} // namespace
