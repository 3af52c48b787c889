// Path and particle objects: a path's points from its record, its hit test and a follower carried by its quad;
// a particle object's corners against its asset's emitter size, its fixed or free emitter, hold keys that keep
// a system waiting, and its dependencies.
#include <gtest/gtest.h>

#include <string>

#include "anim/clip.h"
#include "anim/clip_test_fixture.h"
#include "anim/particle_fixture.h"
#include "anim/particle_object.h"
#include "anim/path_object.h"

using lk::misc::FloatVector;
using lk::misc::anim::CClip;
using lk::misc::anim::ClipObjectRecord;
using lk::misc::anim::CParticleObject;
using lk::misc::anim::CPathObject;

namespace
{
class ClipKindsTest : public lk::test::ParticleTest
{
protected:
    void TearDown() override
    {
        lk::res::CClipsFactory::DestroyInstance();
        ParticleTest::TearDown();
    }
    static void Advance(int32_t ms) { lk::core::GetTimeSystem()->GetRoot()->Advance(ms); }
};

std::string ClipXml(const std::string& body)
{
    return R"(<?xml version="1.0"?><Clip w="200" h="200">)" + body + "</Clip>";
}

// A straight path from (0, 0) to (1, 0) of the unit square, at an even speed.
const char* const kRoute = R"(<p p1="0.3333333 0" p2="0 0" a="0 0"/><p p1="1 0" p2="0.6666667 0" a="1 0"/>)";

void ExpectAt(const FloatVector& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}
} // namespace

TEST_F(ClipKindsTest, PathObjectTakesItsPointsAndIsHitNearItsLine)
{
    ClipObjectRecord record;
    record.kind = lk::misc::anim::kClipObjectPath;
    record.visible = true;
    record.position[0] = 10;
    record.position[1] = 20;
    const float corners[8] = {0, 0, 100, 0, 100, 100, 0, 100};
    std::copy(corners, corners + 8, record.corners);
    record.closed = false;
    record.pathPoints = {
        {{0.3333333f, 0}, {0, 0}, {0, 0}}, {{0, 0}, {0, 0}, {1.2f, 0.5f}}, {{1, 0}, {0.6666667f, 0}, {1, 0}}};
    CPathObject path;
    path.Init(record, nullptr);
    EXPECT_STREQ(path.KindName(), "path");
    EXPECT_EQ(path.GetPath().GetPointCount(), 2u); // the anchor outside the unit square is dropped
    EXPECT_FALSE(path.IsClosed());
    EXPECT_NEAR(path.GetPath().GetTotalLength(), 100.0f, 1e-3f);
    ExpectAt(path.GetPointAt(0.5f), 60, 20);

    EXPECT_TRUE(path.HitTest({60.0f, 22.5f}));
    EXPECT_FALSE(path.HitTest({60.0f, 23.5f}));
    EXPECT_TRUE(path.HitTest({112.5f, 20.0f}));

    // The quad moves and stretches the path; its lengths stay as measured.
    path.SetPosition({10, 30});
    const FloatVector wide[4] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
    path.SetCorners(wide);
    ExpectAt(path.GetPointAt(0.5f), 110, 30);
    EXPECT_NEAR(path.GetPath().GetTotalLength(), 100.0f, 1e-3f);
    EXPECT_EQ(path.GetBounds().corners[1].x, 200.0f);

    std::unique_ptr<lk::misc::anim::CClipObject> copy(path.Clone());
    ExpectAt(static_cast<CPathObject&>(*copy).GetPointAt(0.5f), 110, 30);
    EXPECT_FALSE(CPathObject().HitTest({0, 0})); // no segment, nothing to hit
}

TEST_F(ClipKindsTest, FollowerMovesWithThePathsQuad)
{
    ASSERT_TRUE(lk::test::AddClipAsset(
        "ride", ClipXml(std::string(R"(<path id="route" vis="true" closed="false" py="0 0 100 0 100 100 0 100">)") +
                        kRoute + R"(</path><image id="rider" path="route" snap="true" vis="true">)" +
                        R"(<kp t="0" k="0.5" c="-1"/></image>)")));
    CClip clip;
    ASSERT_TRUE(clip.Load("ride", true));
    clip.Play();
    clip.Update();
    lk::misc::anim::CClipObject* rider = clip.FindObject("rider");
    ASSERT_NE(rider, nullptr);
    ExpectAt(rider->GetPosition(), 50, 0);
    clip.FindPath("route")->SetPosition({0, 40});
    rider->SetTime(0, true, lk::misc::anim::ClipTransform::Identity());
    ExpectAt(rider->GetPosition(), 50, 40);
}

TEST_F(ClipKindsTest, ParticleObjectCornersScaleEmitterEmissionOrDrawing)
{
    ASSERT_EQ(AddAsset("sized", R"(emiter_size="20 10" emission="10" flags="2048" life_time_max="1000" )"
                                R"(max_life_particles="100")"),
              lk::res::kOk);
    CParticleObject object("sized");
    EXPECT_STREQ(object.KindName(), "particle");
    EXPECT_EQ(object.GetAssetName().ToStdString(), "sized");
    // The nominal size counts as 50 x 50: corners spanning 100 x 50 give the scale (2, 1).
    const FloatVector span[4] = {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}};
    object.SetCorners(span);
    EXPECT_EQ(object.GetScaleX(), 2.0f);
    EXPECT_EQ(object.GetScaleY(), 1.0f);
    EXPECT_EQ(object.GetSettings().emission, 20.0f); // the density stays
    EXPECT_EQ(object.GetSettings().emitterSize[0], 40.0f);
    EXPECT_EQ(object.GetSettings().emitterSize[1], 10.0f);
    FloatVector corners[4];
    object.GetCorners(corners);
    ExpectAt(corners[0], -50, -25);
    ExpectAt(corners[2], 50, 25);

    object.SetScaleWithCorners(true); // fixed emitter: the particles are drawn larger instead
    EXPECT_EQ(object.GetSystem().GetScaleX(), 2.0f);
    EXPECT_EQ(object.GetSettings().emitterSize[0], 40.0f);
    object.SetFixedEmitter(false); // the whole system is scaled when drawn
    EXPECT_EQ(object.GetSystem().GetScaleX(), 1.0f);
    EXPECT_EQ(object.GetSettings().emission, 10.0f);
    EXPECT_EQ(object.GetSettings().emitterSize[0], 20.0f);
    object.ResetCorners();
    EXPECT_EQ(object.GetScaleX(), 1.0f);

    // A free emitter stays where the system puts it and does not turn with the object.
    object.SetPosition({30, 40});
    object.SetRotation(0.5f);
    EXPECT_EQ(object.GetSettings().position[0], 0.0f);
    EXPECT_EQ(object.GetSystem().GetExtraRotation(), 0.0f);
    object.SetFixedEmitter(true);
    EXPECT_EQ(object.GetSettings().position[0], 30.0f);
    EXPECT_EQ(object.GetSystem().GetExtraRotation(), 0.5f);

    object.SetAdditiveBlend(true);
    EXPECT_TRUE(object.IsAdditiveBlend());
    EXPECT_EQ(object.GetSettings().flags, 0xA00);
    object.SetAdditiveBlend(false);
    EXPECT_FALSE(object.IsAdditiveBlend());
}

TEST_F(ClipKindsTest, HoldKeyKeepsTheSystemWaitingUntilItIsReached)
{
    ASSERT_EQ(AddAsset("rate", R"(emiter_type="2" emission="100" flags="2048" life_time_min="1000" )"
                               R"(life_time_max="1000" max_life_particles="300" tex_id="spark")"),
              lk::res::kOk);
    ASSERT_EQ(AddAsset("bang", R"(emiter_type="2" emission="8" flags="4096" life_time_min="1000" )"
                               R"(life_time_max="1000" max_life_particles="300" start_speed_min="50" )"
                               R"(start_speed_max="50")"),
              lk::res::kOk);
    // Corners of 50 x 50: the emission as the asset has it.
    const std::string square = R"( py="-25 -25 25 -25 25 25 -25 25")";
    const std::string keys =
        R"(<kp t="0" c="-1" p="50 50")" + square + R"(/><kp t="500" c="-1" p="50 50" cf="1")" + square + "/>";
    ASSERT_TRUE(lk::test::AddClipAsset(
        "held", ClipXml(R"(<particle id="rate" p_id="rate" adv_time="200" fix_emit="true" vis="true" p="50 50">)" +
                        keys + R"(</particle><particle id="bang" p_id="bang" fix_emit="true" vis="true" p="50 50">)" +
                        keys + "</particle>")));
    CClip clip;
    ASSERT_TRUE(clip.Load("held", true));
    auto& rate = static_cast<CParticleObject&>(*clip.FindObject("rate"));
    auto& bang = static_cast<CParticleObject&>(*clip.FindObject("bang"));
    EXPECT_EQ(rate.GetWarmUp(), 200u);
    clip.Play();
    EXPECT_TRUE(rate.GetSystem().IsPaused());
    for (int frame = 0; frame < 4; ++frame)
    {
        Advance(100);
        clip.Update();
    }
    EXPECT_EQ(rate.GetSystem().GetLiveCount(), 0u);
    // The burst fires at once but its particles stand still while held.
    ASSERT_EQ(bang.GetSystem().GetLiveCount(), 8u);
    const float y = bang.GetSystem().GetParticles()[0].y;
    EXPECT_EQ(y, 50.0f);

    Advance(100);
    clip.Update(); // the key at 500 releases both, the rate system with its warm-up run
    EXPECT_FALSE(rate.GetSystem().IsPaused());
    EXPECT_EQ(rate.GetSystem().GetLiveCount(), 20u);
    Advance(100);
    clip.Update();
    EXPECT_EQ(rate.GetSystem().GetLiveCount(), 30u);
    EXPECT_NE(bang.GetSystem().GetParticles()[0].y, y);

    std::vector<lk::String<char, 88>> names;
    EXPECT_EQ(rate.CollectDependencies(names, ""), lk::res::kOk);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].ToStdString(), "rate");
    EXPECT_EQ(names[1].ToStdString(), "spark");

    // A copy runs a system of its own.
    std::unique_ptr<lk::misc::anim::CClipObject> copy(rate.Clone());
    auto& copied = static_cast<CParticleObject&>(*copy);
    EXPECT_EQ(copied.GetSystem().GetLiveCount(), 30u);
    EXPECT_NE(copied.GetSystem().GetClock(), rate.GetSystem().GetClock());
}
