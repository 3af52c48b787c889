/*
 * Checks render effects at two levels: on the recording device by counting draw calls, texture
 * creations and target switches, and on OpenGL by reading pixels back. Most device tests send one
 * quad through Frame, which puts Begin and End of the effect around it inside RecordFrame, so the
 * balance checks of that helper run as well. The number of draws tells which path an effect took:
 * direct, captured and replayed, or replayed from a kept capture. The registry tests write XML
 * into a temporary game folder first and then let the registry singleton load it, so the file has
 * to exist before Instance() is called.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/fs/temp_tree.h"
#include "graphics/graphics_factory.h"
#include "graphics/render_effects_registry.h"
#include "graphics/render_pipeline_control.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics_fixture.h"
#include "platform/gpu/null_device.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"
#include "render_effect_fixture.h"

using lk::graphics::CRenderEffectsRegistry;
using lk::graphics::CRenderer;
using lk::graphics::CRenderPipelineControl;
using lk::graphics::CSurface;
using lk::misc::Color;
using lk::misc::FloatVector;
using lk::plat::gpu::CallKind;
using lk::plat::gpu::CNullDevice;
using lk::test::Offset;
using lk::test::TargetSwitches;
namespace gpu = lk::plat::gpu;

namespace
{
// A 40 x 40 square in design units. It lies inside the design areas used here, so the content is
// on screen whenever it is drawn.
const FloatVector kContent[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};

// Reading the counts that Frame returns: 1 is either content drawn directly or a kept capture
// alone, 2 is content into a target plus its replay, and 3 has a processing pass between those
// two.
class RenderEffectTest : public lk::test::RenderEffectDeviceTest
{
protected:
    // One frame with the effect around a quad; the number of draw calls it sent.
    size_t Frame(CRenderPipelineControl& effect, const Color& content = Color(0, 255, 0, 255))
    {
        // RecordFrame clears the recorded calls before the frame, so a count taken from the device
        // after Frame returns covers that one frame and nothing earlier.
        return RecordFrame([&] {
            effect.Begin(m_Renderer);
            m_Renderer.FillQuad(kContent, content);
            effect.End(m_Renderer);
        });
    }
};
} // namespace

// The default mode is on-start. Colour and blend mode take effect between Begin and End and are
// put back by End, while the transformation is stored but not applied.
TEST_F(RenderEffectTest, OnStartAppliesTheStateWithoutTargetOrTransformations)
{
    Start(200, 100, 200, 100);
    CRenderPipelineControl effect;
    effect.m_Color = Color(10, 20, 30, 40);
    effect.m_HasColor = true;
    effect.m_BlendMode = lk::graphics::BlendAdditive;
    effect.m_HasBlendMode = true;
    // A scale by 2 is easy to tell from identity, so the transform check after Begin shows that
    // this mode leaves the transform stack alone.
    lk::misc::Matrix3x3 twice;
    twice.m11 = twice.m22 = 2.0f;
    effect.SetTransformations(twice);

    // The frame is driven by hand instead of through Frame because the renderer's state has to be
    // read between Begin and End.
    ASSERT_TRUE(m_Renderer.BeginFrame());
    effect.Begin(m_Renderer);
    EXPECT_TRUE(effect.IsActive());
    EXPECT_EQ(m_Renderer.GetColor(), Color(10, 20, 30, 40));
    EXPECT_EQ(m_Renderer.GetBlendMode(), lk::graphics::BlendAdditive);
    EXPECT_EQ(m_Renderer.GetTransform(), lk::misc::Matrix3x3{});
    // Frozen while active.
    effect.SetMode(CRenderPipelineControl::ModeSnapshot);
    // The SetMode call above was dropped: the mode is still the one the effect began with, so End
    // undoes what Begin did.
    EXPECT_EQ(effect.GetMode(), CRenderPipelineControl::ModeOnStart);
    effect.End(m_Renderer);
    EXPECT_FALSE(effect.IsActive());
    EXPECT_EQ(m_Renderer.GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(m_Renderer.GetBlendMode(), lk::graphics::BlendNormal);
    EXPECT_TRUE(m_Renderer.EndFrame());
    // On-start works through renderer state alone, so no texture may have been created for a
    // target.
    EXPECT_EQ(Device().CountCalls(CallKind::CreateTexture), 0u);

    // Outside a frame Begin leaves the effect inactive and End does nothing.
    effect.Begin(m_Renderer);
    EXPECT_FALSE(effect.IsActive());
    effect.End(m_Renderer);
}

TEST_F(RenderEffectTest, TargetSizesFollowTheWindowOrTheScaledDesignSize)
{
    // The design size, the window size, an optional explicit target size with its scaling flag,
    // and the pixel size the target must end up with.
    struct Case
    {
        int32_t sw, sh, ww, wh;
        bool explicitSize;
        int32_t w, h;
        bool adjust;
        uint16_t pw, ph;
    };
    // In the first row no explicit size is given, so w and h are not used and the window's 300 x
    // 150 counts. In the second the scale is 300 / 200 = 1.5 and 100 becomes 150. In the third it
    // is 500 / 400 = 1.25, so 101 gives 126.25 and is rounded up. The last row has the same scale
    // with adjusting off and keeps 101 x 60.
    const Case cases[] = {
        {200, 100, 300, 150, false, 0, 0, true, 300, 150},
        {200, 100, 300, 150, true, 100, 100, true, 150, 150},
        // 126.25 pixels take 127.
        {400, 200, 500, 250, true, 101, 101, true, 127, 127},
        {400, 200, 500, 250, true, 101, 60, false, 101, 60},
    };
    for (const Case& c : cases)
    {
        Start(c.sw, c.sh, c.ww, c.wh);
        CRenderPipelineControl effect(CRenderPipelineControl::ModeOnStop);
        effect.m_HasTargetSize = c.explicitSize;
        effect.m_TargetWidth = c.w;
        effect.m_TargetHeight = c.h;
        effect.m_AdjustTargetSize = c.adjust;
        // Two draws mean that the content went into the target and was replayed. Without this
        // check a wrong size could be hidden by content that was drawn directly.
        EXPECT_EQ(Frame(effect), 2u);
        ASSERT_NE(effect.GetTargetSurface(), nullptr);
        EXPECT_EQ(effect.GetTargetSurface()->GetWidth(), c.pw) << c.w << " in " << c.ww;
        EXPECT_EQ(effect.GetTargetSurface()->GetHeight(), c.ph) << c.h << " in " << c.wh;
        // Setting the same screen mode again keeps the device, and neighbouring rows share a
        // window size. Dropping the device here makes the next Start set up a new one for its
        // case.
        m_Renderer.ResetDevice(false);
    }
}

// The modes differ in what survives a frame. The draw counts, IsCaptured and the target pointer
// together show whether content was captured anew, processed, or taken from a kept capture.
TEST_F(RenderEffectTest, ModesCaptureKeepAndReplay)
{
    CNullDevice& device = Start(200, 100, 200, 100);

    // On-stop: captured and drawn back every frame into the one target; never a kept capture.
    CRenderPipelineControl onStop(CRenderPipelineControl::ModeOnStop);
    // Several frames are needed: a capture wrongly kept after the first would show as 1 draw in
    // the second.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(Frame(onStop), 2u);
        EXPECT_FALSE(onStop.IsCaptured());
    }

    // Snapshot: the first frame captures; later ones draw only the kept capture, through the effect state
    // (a changed colour shows), even when the content changed.
    CRenderPipelineControl snapshot(CRenderPipelineControl::ModeSnapshot);
    EXPECT_EQ(Frame(snapshot), 2u);
    EXPECT_TRUE(snapshot.IsCaptured());
    // Remembered so that a later frame can be checked to replay from the same surface and not from
    // a new one.
    const CSurface* target = snapshot.GetTargetSurface();
    snapshot.m_Color = Color(255, 255, 255, 128);
    snapshot.m_HasColor = true;
    // The content is now red, but the single draw is the replay, so the FillQuad between Begin and
    // End sent nothing to the device.
    EXPECT_EQ(Frame(snapshot, Color(255, 0, 0, 255)), 1u);
    const auto& calls = device.GetCalls();
    // With one draw in the frame, the first one found is the replay itself.
    const auto draw = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.kind == CallKind::Draw; });
    ASSERT_NE(draw, calls.end());
    // One quad sent as two triangles.
    ASSERT_EQ(draw->vertices.size(), 6u);
    // Alpha 128 is 0x80 and the rest is white, which is the colour set on the effect. A vertex
    // from the red content would carry 0xFFFF0000 instead.
    EXPECT_EQ(draw->vertices[0].diffuse, 0x80FFFFFFu);
    // Replaying a kept capture goes straight to the back buffer, so no render target is bound
    // during the frame.
    EXPECT_EQ(TargetSwitches(device), 0u);
    EXPECT_EQ(snapshot.GetTargetSurface(), target);
    // A reset capture is taken again.
    snapshot.ResetCapture();
    // Two draws again, content and replay, although the target and the mode are unchanged.
    EXPECT_EQ(Frame(snapshot), 2u);
    EXPECT_TRUE(snapshot.IsCaptured());

    // Once: captured, processed into a second target that replaces the first, then only drawn.
    CRenderPipelineControl once(CRenderPipelineControl::ModeOnce);
    device.ClearCalls();
    // Content into the first target, the first target into the second, and the second onto the
    // back buffer. The next frame needs just the last of these.
    EXPECT_EQ(Frame(once), 3u);
    EXPECT_TRUE(once.IsCaptured());
    EXPECT_EQ(Frame(once), 1u);

    // A mode change marks the target dirty: the capture is forgotten and the target made again.
    once.SetMode(CRenderPipelineControl::ModeSnapshot);
    // The mark is set by SetMode itself, before any frame runs. The target is replaced when the
    // effect next begins.
    EXPECT_TRUE(once.IsTargetDirty());
    EXPECT_EQ(Frame(once), 2u);
    // One texture for the whole frame: snapshot has no processing pass, so it needs no second
    // target as once did.
    EXPECT_EQ(device.CountCalls(CallKind::CreateTexture), 1u);

    // None: nothing but the active mark.
    CRenderPipelineControl none(CRenderPipelineControl::ModeNone);
    // The one draw is the content itself, sent to the back buffer without a target switch.
    EXPECT_EQ(Frame(none), 1u);
    EXPECT_EQ(TargetSwitches(device), 0u);
}

// Once the outer effect replays a kept result, everything between its Begin and End is skipped,
// and that includes effects nested in it. End on the inactive inner effect must leave the renderer
// balanced all the same.
TEST_F(RenderEffectTest, AnEffectInsideAKeptCaptureStaysInactive)
{
    Start(200, 100, 200, 100);
    CRenderPipelineControl outer(CRenderPipelineControl::ModeOnce);
    CRenderPipelineControl inner(CRenderPipelineControl::ModeOnStop);
    for (int frame = 0; frame < 2; ++frame)
    {
        Device().ClearCalls();
        ASSERT_TRUE(m_Renderer.BeginFrame());
        outer.Begin(m_Renderer);
        inner.Begin(m_Renderer);
        // In frame 0 the outer effect is still capturing, so the inner one runs as usual. In frame
        // 1 the outer one has its result and the inner Begin does nothing.
        EXPECT_EQ(inner.IsActive(), frame == 0);
        m_Renderer.FillQuad(kContent, Color(0, 255, 0, 255));
        inner.End(m_Renderer);
        outer.End(m_Renderer);
        // This frame does not go through RecordFrame, so the checks for a restored back buffer and
        // an open scene are repeated here.
        EXPECT_EQ(m_Renderer.GetRenderTarget(), nullptr);
        EXPECT_TRUE(m_Renderer.GetBatcher().IsSceneOpen());
        EXPECT_TRUE(m_Renderer.EndFrame());
        // The first frame: content, inner replay, outer processing and outer replay; then the kept result.
        EXPECT_EQ(Device().CountCalls(CallKind::Draw), frame == 0 ? 4u : 1u);
    }
}

// A kept capture lives in a device texture, which can vanish. These steps check that a change of
// window size does not discard it, and that losing the texture or the device does, after which the
// content is captured again.
TEST_F(RenderEffectTest, LostTargetsAreMadeAgainAndCaptureAgain)
{
    CNullDevice& device = Start(200, 100, 200, 100);
    CRenderPipelineControl snapshot(CRenderPipelineControl::ModeSnapshot);
    EXPECT_EQ(Frame(snapshot), 2u);
    EXPECT_EQ(Frame(snapshot), 1u);

    // A new window size alone keeps the target as it is.
    m_Renderer.m_Width = 250;
    EXPECT_EQ(Frame(snapshot), 1u);
    EXPECT_EQ(snapshot.GetTargetSurface()->GetWidth(), 200);

    // Evicted: the next frame makes a new target of the window's size and captures the content again.
    snapshot.GetTargetSurface()->ReleaseDeviceTexture();
    device.ClearCalls();
    EXPECT_EQ(Frame(snapshot), 2u);
    EXPECT_EQ(device.CountCalls(CallKind::CreateTexture), 1u);
    EXPECT_EQ(snapshot.GetTargetSurface()->GetWidth(), 250);
    EXPECT_TRUE(snapshot.IsCaptured());

    // A scripted device loss: frames are skipped; the reset lets go of the render targets and the next frame
    // captures again into a target of the new window size.
    device.ScriptCooperativeLevel({gpu::kDeviceLost, gpu::kDeviceNotReset});
    EXPECT_FALSE(m_Renderer.BeginFrame());
    m_Renderer.m_Width = 320;
    m_Renderer.m_Height = 160;
    // Two draws show that the effect did not trust its old captured mark after the reset. Drawing
    // 1 here would replay a target with no content.
    EXPECT_EQ(Frame(snapshot), 2u);
    // Frame cleared the calls at its start, so this reset was made by that frame's own BeginFrame.
    EXPECT_EQ(device.CountCalls(CallKind::Reset), 1u);
    EXPECT_EQ(CountInLog("Reset D3D device failed"), 0u);
    ASSERT_NE(snapshot.GetTargetSurface(), nullptr);
    EXPECT_EQ(snapshot.GetTargetSurface()->GetWidth(), 320);
    EXPECT_EQ(Frame(snapshot), 1u);
}

// When a target cannot be had, the content must still reach the screen, the effect must not claim
// a capture, and the log must not fill up. The log counts in this test add up from 1 to 2 to 4.
TEST_F(RenderEffectTest, ATargetThatCannotBeMadeLeavesTheContentDrawnDirectly)
{
    CNullDevice& device = Start(200, 100, 200, 100);
    const std::string line = "the content is drawn directly";
    // Once, with room for the first target only: the first pass is shown unprocessed and kept for nothing.
    device.SetVideoMemoryLimit(200 * 100 * 4 + 1000);
    {
        CRenderPipelineControl once(CRenderPipelineControl::ModeOnce);
        // Content into the first target and its replay; the processing draw that would make it 3
        // is left out.
        EXPECT_EQ(Frame(once), 2u);
        EXPECT_FALSE(once.IsCaptured());
    }
    // Zero lifts the limit, as the target made further down shows. It has to be lifted before the
    // next part, which tests refusals scripted on the device instead.
    device.SetVideoMemoryLimit(0);
    EXPECT_EQ(CountInLog(line), 1u);

    // Refused by the device for two frames, then made.
    CRenderPipelineControl effect(CRenderPipelineControl::ModeSnapshot);
    device.FailNext(CallKind::CreateTexture, gpu::kOutOfVideoMemory, 2);
    for (int frame = 0; frame < 2; ++frame)
    {
        // The one draw goes to the back buffer with no target bound. Since nothing is marked as
        // captured, the next frame tries to make the target again.
        EXPECT_EQ(Frame(effect), 1u);
        EXPECT_EQ(TargetSwitches(device), 0u);
        EXPECT_FALSE(effect.IsCaptured());
    }
    // Two refused frames added one line, not two: an effect that keeps failing does not repeat its
    // message every frame.
    EXPECT_EQ(CountInLog(line), 2u);
    // The two scripted failures are used up, so the third attempt succeeds and the effect recovers
    // without being reconfigured.
    EXPECT_EQ(Frame(effect), 2u);
    EXPECT_TRUE(effect.IsCaptured());

    // Beyond the device's largest texture, and an empty size.
    for (const auto& [w, h] : {std::pair{9000, 10}, std::pair{0, 10}})
    {
        CRenderPipelineControl sized(CRenderPipelineControl::ModeOnce);
        sized.m_HasTargetSize = true;
        sized.m_AdjustTargetSize = false;
        sized.m_TargetWidth = w;
        sized.m_TargetHeight = h;
        EXPECT_EQ(Frame(sized), 1u) << w;
        EXPECT_EQ(sized.GetTargetSurface(), nullptr);
    }
    // One line more for each of the two sized effects, since each is an object of its own.
    EXPECT_EQ(CountInLog(line), 4u);
}

TEST_F(RenderEffectTest, WithoutTheGraphicsFactoryTheContentIsDrawnDirectly)
{
    Start(200, 100, 200, 100);
    // Render targets come from this factory. The fixture's TearDown calls DestroyInstance again
    // after the test, so a second call with no instance has to be harmless.
    lk::res::CGraphicsFactory::DestroyInstance();
    CRenderPipelineControl orphan(CRenderPipelineControl::ModeOnStop);
    EXPECT_EQ(Frame(orphan), 1u);
    EXPECT_EQ(CountInLog("the content is drawn directly"), 1u);
}

TEST_F(RenderEffectTest, ACloneCopiesTheConfigurationButNoTarget)
{
    Start(200, 100, 200, 100);
    CRenderPipelineControl effect(CRenderPipelineControl::ModeSnapshot);
    effect.m_Relative = true;
    effect.m_ClearColor = Color(1, 2, 3, 4);
    effect.m_TargetFormat = 3;
    // The source must own a target and a capture before it is cloned; otherwise the empty target
    // and the missing capture of the copy would prove nothing.
    EXPECT_EQ(Frame(effect), 2u);
    const std::unique_ptr<CRenderPipelineControl> copy = effect.Clone();
    EXPECT_EQ(copy->GetMode(), CRenderPipelineControl::ModeSnapshot);
    EXPECT_TRUE(copy->m_Relative);
    EXPECT_EQ(copy->m_ClearColor, Color(1, 2, 3, 4));
    EXPECT_EQ(copy->m_TargetFormat, 3);
    EXPECT_FALSE(copy->IsCaptured());
    EXPECT_EQ(copy->GetTargetSurface(), nullptr);
    // The copy starts dirty, so its first frame makes a target of its own instead of sharing the
    // source's.
    EXPECT_TRUE(copy->IsTargetDirty());
}

namespace
{
// Parsing needs no renderer, so this derives from the plain device fixture, whose log the tests
// read through CountInLog.
class RenderEffectsRegistryTest : public lk::test::RecordingDeviceTest
{
protected:
    // Call this before the registry is first used, or after Destroy; a registry that is already
    // loaded does not pick up a later write.
    void WriteEffects(const std::string& xml) { m_Folder.WriteEffects(xml); }

    // It changes the current directory of the process as long as it lives. GoogleTest destroys the
    // fixture object after TearDown, so the old directory comes back last.
    lk::test::CEffectsFolder m_Folder;
};

// Moving a point through the whole matrix checks the order in which transformations were combined,
// without tying the tests to single matrix elements.
FloatVector Through(const lk::misc::Matrix3x3& m, FloatVector p)
{
    return lk::graphics::TransformPoint(m, p);
}
} // namespace

TEST_F(RenderEffectsRegistryTest, ParsesEffectElements)
{
    // The good elements cover defaults and every attribute form; the odd ones cover texts that
    // must be refused or replaced. Groups may be nested and their effects count, and of two
    // effects with the same id the later one wins, so "dup" ends up as on-stop.
    WriteEffects(R"(<?xml version="1.0"?>
<RenderEffects>
  <effect id="plain" class="basic"/>
  <effect id="shadow" class="shadow"/>
  <effect id="blurred" class="blurred_shadow"/>
  <effect id="combo" class="composite"/>
  <effect id="gray" class="grayscale" mode="snapshot" rtclear="false" color="#128 255 0 0" savestate="true"
          blendmode="additive" blendmode_alpha="normal" rtclear_color="#" rtclear_color_2nd_pass="4278190335"
          relative="true" rtsize="100 50" adjust_rtsize="True" rtformat="BGRA4" clipping="1 2 3 4 5 6 7"/>
  <effect id="odd_texts" class="basic" mode="sometimes" rtclear="0" blendmode="multiply" blendmode_alpha="x"
          rtformat="PVRTC5" savestate="1" rtsize="0x40" clipping="1 nan 3"/>
  <effect id="scaled_then_moved" class="basic">
    <transformations><scale kx="2" ky="2"/><offset dx="10"/></transformations>
  </effect>
  <effect id="moved_then_scaled" class="basic">
    <transformations><offset dx="10" dy=""/><unknown/><scale kx="2" ky="2"/></transformations>
  </effect>
  <effect id="turned" class="basic"><transformations><rotate angle="90"/></transformations></effect>
  <effect id="bad_number" class="basic"><transformations><offset dx="1.5" dy="3"/></transformations></effect>
  <effect id="no_children" class="basic"><transformations/></effect>
  <group>
    <effect id="dup" class="basic" mode="once"/>
    <group><effect id="dup" class="basic" mode="on-stop"/></group>
  </group>
  <other><effect id="ignored" class="basic"/></other>
  <effect class="basic"/>
  <effect id="odd" class="nonesuch"/>
</RenderEffects>)");
    CRenderEffectsRegistry& registry = CRenderEffectsRegistry::Instance();

    using Check = std::function<void(const CRenderPipelineControl&)>;
    // Each id is paired with the checks for it. Modes and formats are compared as plain numbers,
    // which pins the values the parser stores.
    const std::pair<const char*, Check> cases[] = {
        {"plain",
         [](const auto& e) {
             // No mode is written, so the class decides: basic gives 1 here, while the two shadow
             // classes give 2 and composite gives 0.
             EXPECT_EQ(e.GetMode(), 1);
             EXPECT_TRUE(e.m_ClearTarget);
             EXPECT_FALSE(e.m_HasColor);
             EXPECT_FALSE(e.m_HasTransformations);
             EXPECT_FALSE(e.m_HasTargetSize);
             EXPECT_EQ(e.m_TargetFormat, 1);
         }},
        {"shadow", [](const auto& e) { EXPECT_EQ(e.GetMode(), 2); }},
        {"blurred", [](const auto& e) { EXPECT_EQ(e.GetMode(), 2); }},
        {"combo", [](const auto& e) { EXPECT_EQ(e.GetMode(), 0); }},
        {"gray",
         [](const auto& e) {
             EXPECT_EQ(e.GetMode(), 4);
             EXPECT_FALSE(e.m_ClearTarget);
             EXPECT_TRUE(e.m_HasColor);
             // The text lists alpha first, 128 255 0 0, while the Color constructor takes it last.
             EXPECT_EQ(e.m_Color, Color(255, 0, 0, 128));
             // "additive" for colour and "normal" for alpha both come out as 3, because the two
             // kinds of blend mode are numbered separately.
             EXPECT_EQ(e.m_BlendMode, 3);
             EXPECT_EQ(e.m_AlphaBlendMode, 3);
             // A lone "#" has no components and yields opaque white.
             EXPECT_EQ(e.m_ClearColor, Color(255, 255, 255, 255));
             // The decimal 4278190335 is 0xFF0000FF, read as alpha, red, green, blue: opaque blue.
             EXPECT_EQ(e.m_SecondPassClearColor, Color(0, 0, 255, 255));
             EXPECT_TRUE(e.m_Relative);
             EXPECT_TRUE(e.m_HasTargetSize);
             EXPECT_EQ(e.m_TargetWidth, 100);
             EXPECT_EQ(e.m_TargetHeight, 50);
             // The text is "True" with a capital letter, which is not taken as true; flags are
             // compared by case.
             EXPECT_FALSE(e.m_AdjustTargetSize);
             EXPECT_EQ(e.m_TargetFormat, 3);
             EXPECT_TRUE(e.m_HasClip);
             // Seven numbers fill three points and the x of the fourth. The absent eighth number
             // becomes 0.
             EXPECT_EQ(e.m_ClipQuad[3], (FloatVector{7, 0}));
             EXPECT_TRUE(e.IsTargetDirty());
         }},
        {"odd_texts",
         [](const auto& e) {
             EXPECT_EQ(e.GetMode(), 1);
             // Clearing is on by default, yet "0" turns it off: a text that is present but is not
             // "true" means false and does not fall back to the default.
             EXPECT_FALSE(e.m_ClearTarget);
             EXPECT_FALSE(e.m_SaveState);
             // An unknown blend mode leaves the effect without one, so the mode current in the
             // renderer stays in force.
             EXPECT_FALSE(e.m_HasBlendMode);
             EXPECT_FALSE(e.m_HasAlphaBlendMode);
             EXPECT_EQ(e.m_TargetFormat, 1);
             // Hexadecimal is accepted, so 0x40 is 64, and the missing height becomes 0.
             EXPECT_EQ(e.m_TargetWidth, 64);
             EXPECT_EQ(e.m_TargetHeight, 0);
             EXPECT_EQ(e.m_ClipQuad[0], (FloatVector{1, 0}));
             // Reading stops at "nan". The 3 after it is not used, or this point would be (3, 0).
             EXPECT_EQ(e.m_ClipQuad[1], (FloatVector{0, 0}));
         }},
        {"scaled_then_moved",
         [](const auto& e) {
             ASSERT_TRUE(e.m_HasTransformations);
             // Scaling comes first, (1, 1) to (2, 2), and the move by 10 then gives (12, 2). The
             // absent dy counts as 0.
             EXPECT_EQ(Through(e.m_Transformations, {1, 1}), (FloatVector{12, 2}));
         }},
        {"moved_then_scaled",
         [](const auto& e) {
             // The same steps in the other order: (1, 1) moves to (11, 1) and scales to (22, 2).
             // The empty dy counts as 0 and the unknown element is skipped.
             EXPECT_EQ(Through(e.m_Transformations, {1, 1}), (FloatVector{22, 2}));
         }},
        {"turned",
         [](const auto& e) {
             // A positive angle turns the x axis towards positive y. The comparison has a
             // tolerance because the cosine of 90 degrees is not exactly 0 in floating point.
             const FloatVector p = Through(e.m_Transformations, {1, 0});
             EXPECT_NEAR(p.x, 0.0f, 1e-6f);
             EXPECT_NEAR(p.y, 1.0f, 1e-6f);
         }},
        {"bad_number",
         [](const auto& e) {
             // Offsets are whole numbers. The refused dx of 1.5 becomes 0 and is logged, while dy
             // in the same element still counts.
             EXPECT_EQ(Through(e.m_Transformations, {0, 0}), (FloatVector{0, 3}));
         }},
        {"no_children", [](const auto& e) { EXPECT_FALSE(e.m_HasTransformations); }},
        {"dup", [](const auto& e) { EXPECT_EQ(e.GetMode(), 2); }},
    };
    for (const auto& [id, check] : cases)
    {
        // The checks are shared lambdas, so a failure inside one would not say which effect it
        // belongs to without this trace.
        SCOPED_TRACE(id);
        const std::unique_ptr<CRenderPipelineControl> effect = registry.Create(id);
        ASSERT_NE(effect, nullptr);
        check(*effect);
    }
    EXPECT_EQ(CountInLog("Settings value 'dx' of group 'offset' is not valid here: '1.5'"), 1u);

    // Each call builds its own object.
    EXPECT_NE(registry.Create("plain"), registry.Create("plain"));
    // "ignored" sits under an element that is neither the root nor a group, so it was not
    // collected. "odd" was collected, but its class has no creator; the two cases are logged
    // differently.
    EXPECT_EQ(registry.Create("ignored"), nullptr);
    EXPECT_EQ(registry.Create("odd"), nullptr);
    EXPECT_EQ(CountInLog("[graphics][2]: Can not find effect 'ignored'"), 1u);
    EXPECT_EQ(CountInLog("[graphics][2]: Can not find class 'nonesuch' for effect 'odd'"), 1u);

    // A concrete class's creator replaces the stand-in.
    registry.RegisterClass("nonesuch", [] { return std::make_unique<CRenderPipelineControl>(3); });
    // No reload was needed after RegisterClass: the class name is looked up when an effect is
    // created, not when the file is read.
    const std::unique_ptr<CRenderPipelineControl> odd = registry.Create("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetMode(), 3);
}

TEST_F(RenderEffectsRegistryTest, MissingOrMalformedFilesLeaveNoEffects)
{
    // An empty file, a root that is not closed, a wrong root element, and no file at all. The
    // second holds a complete effect "a", which must not survive the parse error after it.
    const char* const files[] = {"", "<RenderEffects><effect id=\"a\" class=\"basic\">", "<Other/>", nullptr};
    for (const char* xml : files)
    {
        // The singleton has to go before the file changes, so that Instance() loads again in this
        // round.
        CRenderEffectsRegistry::Destroy();
        // Removes the file of the previous round; without this the last case would still find
        // "<Other/>" on disk.
        std::filesystem::remove_all(m_Folder.Game() / "properties");
        if (xml)
            WriteEffects(xml);
        EXPECT_EQ(CRenderEffectsRegistry::Instance().Create("a"), nullptr);
    }
    // Both counts add up over the loop: one load message and one lookup message for each of the
    // four cases.
    EXPECT_EQ(CountInLog("[graphics][2]: Can not load effects from 'properties/render_effects.xml'"), 4u);
    EXPECT_EQ(CountInLog("[graphics][2]: Can not find effect 'a'"), 4u);

    // An id longer than the engine's names is refused.
    CRenderEffectsRegistry::Destroy();
    const std::string longId(88, 'x');
    WriteEffects("<RenderEffects><effect id=\"" + longId + "\" class=\"basic\"/></RenderEffects>");
    EXPECT_FALSE(CRenderEffectsRegistry::Instance().HasEffect(longId));
}

TEST_F(RenderEffectTest, NamedShadersAreHeldAndSetWithTheState)
{
    Start(200, 100, 200, 100);
    lk::res::CShadersFactory::CreateInstance();
    lk::graphics::ShaderSource source;
    source.fragmentSource = "#version 330 core\nin vec4 vColor;\nout vec4 fragColor;\n"
                            "void main() { fragColor = vColor; }\n";
    // The factory hands out a weak reference. Locking it keeps the shader alive for the whole test
    // and gives a pointer to compare with.
    const std::shared_ptr<lk::graphics::CShader> tint =
        lk::res::CShadersFactory::GetInstance()->GetOrCreateShader("tint", source).lock();
    ASSERT_NE(tint, nullptr);
    {
        CRenderPipelineControl effect;
        effect.SetShaderByName("tint");
        EXPECT_EQ(effect.GetShader(), tint);
        // Cleared by hand so that finding it set after Begin proves that Begin brought the
        // constants up to date.
        tint->m_ConstantsValid = false;
        ASSERT_TRUE(m_Renderer.BeginFrame());
        effect.Begin(m_Renderer);
        EXPECT_EQ(m_Renderer.GetStateStack().GetShader(), tint);
        EXPECT_TRUE(tint->m_ConstantsValid);
        effect.End(m_Renderer);
        EXPECT_NE(m_Renderer.GetStateStack().GetShader(), tint);
        EXPECT_TRUE(m_Renderer.EndFrame());

        effect.SetShaderByName("missing");
        // An unknown name also clears the shader the effect held before; it does not keep "tint".
        EXPECT_EQ(effect.GetShader(), nullptr);
        // An expired reference leaves the effect without a shader.
        std::weak_ptr<lk::graphics::CShader> gone;
        {
            auto temporary = lk::res::CShadersFactory::GetInstance()->GetOrCreateShader("temporary", source).lock();
            gone = temporary;
            // The factory gives up its reference here and the local one ends with the block, so
            // the weak reference has expired when it is passed on.
            lk::res::CShadersFactory::GetInstance()->RemoveCustomShaderRef(temporary);
        }
        effect.SetShader(gone);
        EXPECT_EQ(effect.GetShader(), nullptr);
    }
    // The effect is already gone with its block. The renderer lets go of its shader references as
    // well before the factory that made the shaders is destroyed.
    m_Renderer.DropShaderReferences();
    lk::res::CShadersFactory::DestroyInstance();
}

namespace
{
// Pixels as alpha, red, green, blue from the highest byte down; 0x40 is the 64 of the grey
// background.
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGrey = 0xFF404040u;
} // namespace

// Checks on real pixels what the call counts cannot show: where a replayed capture lands, and that
// a later frame still shows the old content.
TEST(RenderEffectPixels, CaptureReplayAndNestingOnOpenGL)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl;
        ASSERT_NE(gl.renderer.GetDevice().Get(), nullptr);
        CRenderer& r = gl.renderer;

        // A snapshot moved 100 pixels right: the green content shows there, not in its own place; the next
        // frame draws red content, but the kept capture still shows green.
        CRenderPipelineControl snapshot(CRenderPipelineControl::ModeSnapshot);
        // The content spans 10..50 on both axes, so it must appear at x 110..150. The window has
        // bars of 25 rows, which puts design row 30 at window row 55.
        snapshot.SetTransformations(Offset(100, 0));
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE(r.BeginFrame());
            gl.Fill(0, 0, 200, 100, Color(64, 64, 64, 255));
            snapshot.Begin(r);
            gl.Fill(10, 10, 40, 40, frame == 0 ? Color(0, 255, 0, 255) : Color(255, 0, 0, 255));
            snapshot.End(r);
            EXPECT_EQ(gl.Pixel(130, 55), kGreen) << frame;
            EXPECT_EQ(gl.Pixel(30, 55), kGrey) << frame;
            EXPECT_TRUE(r.EndFrame());
        }

        // Nested captures: an inner on-stop moved 50 right inside an outer once moved 20 down.
        CRenderPipelineControl outer(CRenderPipelineControl::ModeOnce);
        outer.SetTransformations(Offset(0, 20));
        CRenderPipelineControl inner(CRenderPipelineControl::ModeOnStop);
        // The green square passes through both captures, so both offsets apply to it. The red one
        // is drawn outside the inner effect and gets the outer offset alone.
        inner.SetTransformations(Offset(50, 0));
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE(r.BeginFrame());
            gl.Fill(0, 0, 200, 100, Color(64, 64, 64, 255));
            outer.Begin(r);
            gl.Fill(0, 0, 10, 10, Color(255, 0, 0, 255));
            inner.Begin(r);
            gl.Fill(10, 10, 20, 20, Color(0, 255, 0, 255));
            inner.End(r);
            outer.End(r);
            // Red at (0..10, 20..30) design, green at (60..80, 30..50); window rows 25 lower.
            EXPECT_EQ(gl.Pixel(5, 50), kRed) << frame;
            EXPECT_EQ(gl.Pixel(70, 65), kGreen) << frame;
            // Design point (20, 20) is where the green square would be if neither offset had been
            // applied.
            EXPECT_EQ(gl.Pixel(20, 45), kGrey) << frame;
            EXPECT_TRUE(r.EndFrame());
        }
    }
}

// A relative effect captures without the object's transform, so a 30 x 30 target is enough
// although the object stands at (120, 40). The replay then has to bring that transform back.
TEST(RenderEffectPixels, RelativeCapturesLandOnTheDrawnObjectOnOpenGL)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    // The content is captured in its own coordinates into a 30 x 30 target and lands where the object is: with
    // bars of 25 rows at scale 1, and at scale 1.5 (a 45 x 45 pixel target; design (125..145, 45..65) is
    // window (187.5..217.5, 67.5..97.5)).
    struct Case
    {
        int32_t width, height;
        uint16_t targetWidth;
        int32_t greenX, greenY, greyX, greyY;
    };
    // In the first row the grey point is design (15, 15), where the content would land if the
    // object's offset were lost. In the second, x 180 is the left edge of the replayed target, 120
    // x 1.5; the content starts at 187.5, so the background must show through.
    const Case cases[] = {{200, 150, 30, 135, 80, 15, 40}, {300, 150, 45, 200, 80, 180, 80}};
    for (const Case& c : cases)
    {
        lk::test::CGLRenderer gl(c.width, c.height);
        ASSERT_NE(gl.renderer.GetDevice().Get(), nullptr);
        CRenderer& r = gl.renderer;
        CRenderPipelineControl relative(CRenderPipelineControl::ModeSnapshot);
        relative.m_Relative = true;
        relative.m_HasTargetSize = true;
        relative.m_TargetWidth = 30;
        relative.m_TargetHeight = 30;
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE(r.BeginFrame());
            gl.Fill(0, 0, 200, 100, Color(64, 64, 64, 255));
            // Stands in for the transform of a drawn object. Begin and End both run inside it, and
            // PopState follows End so that the replay still sees it.
            r.PushState();
            r.MultiplyTransform(Offset(120, 40));
            relative.Begin(r);
            gl.Fill(5, 5, 20, 20, Color(0, 255, 0, 255));
            relative.End(r);
            r.PopState();
            EXPECT_EQ(gl.Pixel(c.greenX, c.greenY), kGreen) << c.width << " frame " << frame;
            EXPECT_EQ(gl.Pixel(c.greyX, c.greyY), kGrey) << c.width << " frame " << frame;
            EXPECT_TRUE(r.EndFrame());
        }
        // The 30 design units become 30 pixels at scale 1 and 45 at scale 1.5, so the capture is
        // as fine as the window.
        EXPECT_EQ(relative.GetTargetSurface()->GetWidth(), c.targetWidth);
    }
}
