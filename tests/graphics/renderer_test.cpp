/*
 * Checks the renderer from letterbox arithmetic up to finished pixels. Tests on the recording
 * device look at which calls a frame sends and script device failures, while the OpenGL test reads
 * back the window and a render target. Geometry is given in design units and reaches the device
 * through the aspect scale and offset and the state stacks. Drawing belongs between BeginFrame and
 * EndFrame, and a frame whose BeginFrame returned false is skipped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/misc/text.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics_fixture.h"
#include "imagelib/image_data.h"
#include "imagelib/image_decoder.h"
#include "imagelib/image_writer.h"
#include "platform/gpu/null_device.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

using lk::graphics::CRenderer;
using lk::misc::FloatVector;
using lk::plat::gpu::CallKind;
using lk::plat::gpu::CNullDevice;
namespace gpu = lk::plat::gpu;

namespace
{
// The renderer has no device until Start sets a screen mode. Tests of the state stacks and the
// resize flags leave Start out because they need none.
class RendererTest : public lk::test::RecordingDeviceTest
{
protected:
    // A renderer on the memory device with a window of the given size.
    CNullDevice& Start(int32_t width, int32_t height)
    {
        EXPECT_TRUE(m_Renderer.SetScreenMode(false, true, width, height));
        return Device();
    }
    CRenderer m_Renderer;
};
} // namespace

// The scale and offset that fit a design size into a window. With the aspect kept, the smaller
// scale is used and the spare room is split evenly into two bars.
TEST(Aspect, LetterboxTable)
{
    // The design size, the window size and the keep flag, followed by the expected scale and
    // offset for each axis.
    struct Case
    {
        int32_t sw, sh, ww, wh;
        bool keep;
        float kx, ky, ox, oy;
    };
    // For 1920 x 1080 in 3440 x 1440 the scale is 1440 / 1080, the picture is 2560 wide and (3440
    // - 2560) / 2 = 440 remains on each side. For 1441 x 1080 in 1280 x 1024 the height of 959.3
    // becomes a whole 959, so the offset is 65 / 2 = 32.5. A zero design or window size gives
    // scale 1 and no offset, which avoids a division by zero.
    const Case cases[] = {
        {1920, 1080, 2560, 1080, true, 1.0f, 1.0f, 320.0f, 0.0f},
        {1920, 1080, 3440, 1440, true, 2560.0f / 1920.0f, 1440.0f / 1080.0f, 440.0f, 0.0f},
        {1441, 1080, 1280, 1024, true, 1280.0f / 1441.0f, 959.0f / 1080.0f, 0.0f, 32.5f},
        // Within the 0.001 tolerance: no bars, two slightly different scales.
        {1920, 1080, 1366, 768, true, 1366.0f / 1920.0f, 768.0f / 1080.0f, 0.0f, 0.0f},
        {1920, 1080, 1920, 1080, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {0, 0, 800, 600, true, 1.0f, 1.0f, 0.0f, 0.0f},
        {1920, 1080, 1280, 1024, false, 1280.0f / 1920.0f, 1024.0f / 1080.0f, 0.0f, 0.0f},
        {1920, 1080, 0, 0, true, 1.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        FloatVector k, offset;
        lk::graphics::ComputeAspect(c.sw, c.sh, c.ww, c.wh, c.keep, k, offset);
        // The two scales are checked separately, because they may differ even with the aspect kept
        // once the picture height is made whole.
        EXPECT_NEAR(k.x, c.kx, 1e-6f) << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
        EXPECT_NEAR(k.y, c.ky, 1e-6f) << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(offset.x, c.ox) << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
        EXPECT_FLOAT_EQ(offset.y, c.oy) << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
    }
}

TEST_F(RendererTest, FramesAndQuadsOnTheRecordingDevice)
{
    // The picture takes 768 of the 868 rows, so 100 are left over, 50 above and 50 below. The
    // scale is 1, which keeps the vertex numbers below easy to follow.
    CNullDevice& device = Start(1366, 868);
    const lk::graphics::ViewportRect viewport = m_Renderer.GetAspectViewport();
    EXPECT_EQ(viewport.x, 0.0f);
    EXPECT_EQ(viewport.y, 50.0f);
    EXPECT_EQ(viewport.width, 1366.0f);
    EXPECT_EQ(viewport.height, 768.0f);
    // The same mode again changes nothing and keeps the device.
    device.ClearCalls();
    EXPECT_TRUE(m_Renderer.SetScreenMode(false, true, 1366, 868));
    EXPECT_TRUE(device.GetCalls().empty());

    ASSERT_TRUE(m_Renderer.BeginFrame());
    // A frame is already open, so the second call is refused. It must not send another BeginScene,
    // which the exact list of five calls below confirms.
    EXPECT_FALSE(m_Renderer.BeginFrame());
    m_Renderer.SetColor(lk::misc::Color(255, 255, 255, 128));
    // Negative design rows reach into the bar: design row 0 is window row 50, so -50 is the top of
    // the window.
    const FloatVector quad[4] = {{0, -50}, {1366, -50}, {1366, 0}, {0, 0}};
    m_Renderer.FillQuad(quad, lk::misc::Color(0, 0, 0, 255));
    EXPECT_TRUE(m_Renderer.EndFrame());
    std::vector<gpu::RecordedCall> calls;
    // Keeps the calls that shape the frame and drops the state settings between them, whose number
    // is not under test.
    for (const auto& call : device.GetCalls())
        if (call.kind == CallKind::BeginScene || call.kind == CallKind::Clear || call.kind == CallKind::Draw ||
            call.kind == CallKind::EndScene || call.kind == CallKind::Present)
            calls.push_back(call);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, CallKind::BeginScene);
    EXPECT_EQ(calls[1].kind, CallKind::Clear);
    ASSERT_EQ(calls[2].kind, CallKind::Draw);
    EXPECT_EQ(calls[3].kind, CallKind::EndScene);
    EXPECT_EQ(calls[4].kind, CallKind::Present);
    ASSERT_EQ(calls[2].vertices.size(), 6u);
    // The top bar covers window rows 0..49 (pixel centres on whole numbers, edges on halves).
    EXPECT_FLOAT_EQ(calls[2].vertices[0].x, -0.5f);
    // The offset and then the half-pixel shift apply: -50 + 50 - 0.5 = -0.5. Vertex 2 is the
    // opposite corner, at 1366 - 0.5 and 0 + 50 - 0.5.
    EXPECT_FLOAT_EQ(calls[2].vertices[0].y, -0.5f);
    EXPECT_FLOAT_EQ(calls[2].vertices[2].x, 1365.5f);
    EXPECT_FLOAT_EQ(calls[2].vertices[2].y, 49.5f);
    // Modulated by the current colour's alpha.
    EXPECT_EQ(calls[2].vertices[0].diffuse, 0x80000000u);

    // The renderer lets go of its device here, so the device reference taken at the top is not
    // used after this line.
    m_Renderer.ResetDevice(false);
    EXPECT_EQ(m_Renderer.GetDevice().Get(), nullptr);
}

TEST_F(RendererTest, LostDeviceSkipsFramesUntilItCanBeReset)
{
    CNullDevice& device = Start(800, 600);
    // Each BeginFrame takes one state from the script: two frames are skipped as lost, and the
    // third finds a device that can be reset.
    device.ScriptCooperativeLevel({gpu::kDeviceLost, gpu::kDeviceLost, gpu::kDeviceNotReset});
    device.ClearCalls();
    EXPECT_FALSE(m_Renderer.BeginFrame());
    EXPECT_FALSE(m_Renderer.BeginFrame());
    EXPECT_EQ(device.CountCalls(CallKind::BeginScene), 0u);
    // The number is D3DERR_DEVICELOST in hexadecimal, logged once for each skipped frame.
    EXPECT_EQ(CountInLog("[graphics][0]: Test cooperative level failed, result: 88760868"), 2u);
    // Ready for a reset: the graphics are initialised again and the frame is drawn.
    ASSERT_TRUE(m_Renderer.BeginFrame());
    EXPECT_EQ(device.CountCalls(CallKind::Reset), 1u);
    EXPECT_EQ(device.CountCalls(CallKind::BeginScene), 1u);
    EXPECT_TRUE(m_Renderer.EndFrame());
    EXPECT_EQ(device.CountCalls(CallKind::Present), 1u);

    // A failed scene skips the frame and re-initialises the next.
    device.FailNext(CallKind::BeginScene, gpu::kDeviceLost);
    EXPECT_FALSE(m_Renderer.BeginFrame());
    EXPECT_TRUE(m_Renderer.NeedsReinit());
    ASSERT_TRUE(m_Renderer.BeginFrame());
    EXPECT_EQ(device.CountCalls(CallKind::Reset), 2u);
    EXPECT_TRUE(m_Renderer.EndFrame());

    // A display change while fullscreen: the device goes completely, the application sets the mode again.
    int fullscreenRequests = 0;
    m_Renderer.SetResizeRequestHandler([&](bool fullscreen, bool) { fullscreenRequests += fullscreen ? 1 : 0; });
    // Both flags are set by hand, in place of a real switch to fullscreen and a display change.
    m_Renderer.m_IsFullscreen = true;
    m_Renderer.m_DisplayChangePending = true;
    device.ScriptCooperativeLevel({gpu::kDeviceNotReset});
    // The result of BeginFrame is left open here, but if it did open a frame, that frame has to
    // end properly.
    EXPECT_TRUE(m_Renderer.BeginFrame() == false || m_Renderer.EndFrame());
    EXPECT_EQ(fullscreenRequests, 1);
    // The request has been handed over, so the pending display change is cleared and a full reset
    // is noted in its place.
    EXPECT_TRUE(m_Renderer.m_FullResetPending);
    EXPECT_FALSE(m_Renderer.m_DisplayChangePending);
}

TEST_F(RendererTest, StateStacksRefuseOverflowAndUnderflow)
{
    lk::graphics::CRenderStateStack& stack = m_Renderer.GetStateStack();
    m_Renderer.SetBlendMode(lk::graphics::BlendAdditive);
    // A stack holds 32 entries including the one at the bottom, so 31 pushes succeed and the last
    // 9 are refused. A refused push is logged and changes nothing.
    for (int i = 0; i < 40; ++i)
        m_Renderer.PushState();
    EXPECT_EQ(stack.m_Transform.GetTop(), 31);
    EXPECT_EQ(stack.m_BlendMode.GetTop(), 31);
    EXPECT_TRUE(stack.m_Clip.IsEmpty()); // pushed only while it holds a region
    EXPECT_GE(CountInLog("transform stack: push refused at depth 32"), 8u);
    // The 31 accepted pushes are undone and the other 9 pops are refused, which leaves the bottom
    // entry in place with the blend mode set at the start.
    for (int i = 0; i < 40; ++i)
        m_Renderer.PopState();
    EXPECT_EQ(stack.m_Transform.GetTop(), 0);
    EXPECT_EQ(m_Renderer.GetBlendMode(), lk::graphics::BlendAdditive); // the bottom entry stays
    EXPECT_GE(CountInLog("blend mode stack: pop refused at depth 1"), 8u);

    // A clip region made inside a PushState is gone after the matching PopState.
    m_Renderer.SetSourceSize(100, 100);
    m_Renderer.PushState();
    const FloatVector square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    m_Renderer.ClipToQuad(square);
    ASSERT_FALSE(stack.m_Clip.IsEmpty());
    // A quad within half a pixel of the region replaces it; one outside empties it for good.
    const FloatVector near[4] = {{0.2f, 0}, {10, 0.3f}, {10, 10}, {0, 10}};
    m_Renderer.ClipToQuad(near);
    EXPECT_FLOAT_EQ(stack.m_Clip.Top().points[0].x, 0.2f);
    const FloatVector away[4] = {{50, 50}, {60, 50}, {60, 60}, {50, 60}};
    m_Renderer.ClipToQuad(away);
    // The region has no points but is still on the stack. That means nothing is drawn, whereas an
    // empty stack means there is no clipping.
    EXPECT_EQ(stack.m_Clip.Top().Count(), 0);
    m_Renderer.ClipToQuad(square);
    // Clipping can shrink a region but not grow it, so the original square does not bring it back.
    // PopState is the way out.
    EXPECT_EQ(stack.m_Clip.Top().Count(), 0);
    m_Renderer.PopState();
    EXPECT_TRUE(stack.m_Clip.IsEmpty());

    m_Renderer.SetStageTexture(nullptr, 8); // ignored
}

TEST_F(RendererTest, ShadersAreRequestedByTheStackAndDroppedOnRequest)
{
    CNullDevice& device = Start(64, 64);
    // A minimal shader with a pixel program alone; the null vertex program must be accepted. It
    // owns the program, so it has to outlive any use by the device.
    struct CPrograms : lk::graphics::IShaderPrograms
    {
        gpu::IShader* GetVertexProgram() override { return nullptr; }
        gpu::IShader* GetPixelProgram() override { return pixel.get(); }
        std::unique_ptr<gpu::IShader> pixel;
    };
    auto shader = std::make_shared<CPrograms>();
    std::string errors;
    const std::string source = "uniform vec4 blend_color;";
    ASSERT_EQ(device.CreateShader(gpu::ShaderKind::Pixel, source.data(), source.size(), shader->pixel, errors),
              gpu::kOk);
    lk::graphics::CSurface surface(8, 8, 0, 1);
    lk::graphics::CTexture texture(&surface);
    ASSERT_TRUE(m_Renderer.BeginFrame());
    // Opens an entry for the shader, so that PopShader below uncovers the empty one beneath it.
    m_Renderer.PushShader();
    m_Renderer.SetShaderRef(shader);
    // Images draw with the stack's shader (solid shapes with the simple one).
    const float rect[4] = {0, 0, 8, 8};
    const float uv[4] = {0, 0, 1, 1};
    m_Renderer.DrawImageUV(&texture, rect, uv, lk::misc::Color(255, 255, 255, 255));
    // The image waits in the batcher until it is flushed, so the requested shader is read after
    // this call.
    m_Renderer.Flush();
    EXPECT_EQ(m_Renderer.GetBatcher().GetRequestedShader(), shader.get());
    m_Renderer.PopShader();
    EXPECT_EQ(m_Renderer.GetStateStack().GetShader(), nullptr);
    m_Renderer.SetShaderRef(shader);
    m_Renderer.DropShaderReferences();
    EXPECT_EQ(m_Renderer.GetStateStack().GetShader(), nullptr);
    EXPECT_EQ(m_Renderer.GetBatcher().GetRequestedShader(), nullptr);
    // Just the local pointer is left, so neither the stack nor the batcher holds a hidden
    // reference that would keep the shader alive.
    EXPECT_EQ(shader.use_count(), 1);
    EXPECT_TRUE(m_Renderer.EndFrame());
    size_t pixelPrograms = 0;
    for (const auto& call : device.GetCalls())
        pixelPrograms += call.kind == CallKind::SetPixelShader && call.a == 1 ? 1 : 0;
    // The shader is set on the stack twice, but a single image is drawn in between, so one
    // matching call is expected.
    EXPECT_EQ(pixelPrograms, 1u);
}

// The stamp lets a caller notice that the window configuration has changed. IsConfigCurrent
// compares it and also brings it up to date, so after a change it returns false once and then
// true.
TEST_F(RendererTest, ConfigStampFollowsTheWindowConfiguration)
{
    uint32_t stamp = 0;
    EXPECT_FALSE(m_Renderer.IsConfigCurrent(stamp)); // a stamp of 0 is never current
    Start(800, 600);
    EXPECT_NE(m_Renderer.GetConfigStamp(), 0u);
    // This failing call writes the current stamp into the variable, which is why the same call on
    // the next line succeeds.
    EXPECT_FALSE(m_Renderer.IsConfigCurrent(stamp));
    EXPECT_TRUE(m_Renderer.IsConfigCurrent(stamp));
    m_Renderer.SetSourceSize(1920, 1080);
    EXPECT_FALSE(m_Renderer.IsConfigCurrent(stamp));
    EXPECT_TRUE(m_Renderer.IsConfigCurrent(stamp));
    m_Renderer.SetKeepAspect(false);
    EXPECT_FALSE(m_Renderer.IsConfigCurrent(stamp));
}

// The handler stands for the application. It may be asked when windowed, and just once for each
// pending change.
TEST_F(RendererTest, PendingDisplayChangeAsksTheApplicationOnlyWhenWindowed)
{
    int asked = 0;
    bool trueColor = false;
    m_Renderer.SetResizeRequestHandler([&](bool fullscreen, bool t) {
        EXPECT_FALSE(fullscreen);
        ++asked;
        trueColor = t;
    });
    m_Renderer.m_DisplayChangePending = true;
    m_Renderer.m_PendingTrueColor = true;
    m_Renderer.m_IsFullscreen = true;
    // In fullscreen the request must neither reach the handler nor be lost: the flag stays set
    // until the window mode allows it.
    m_Renderer.ApplyPendingResize();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(m_Renderer.m_DisplayChangePending);
    m_Renderer.m_IsFullscreen = false;
    m_Renderer.ApplyPendingResize();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(trueColor);
    EXPECT_FALSE(m_Renderer.m_DisplayChangePending);
    EXPECT_TRUE(m_Renderer.m_FullResetPending);
    // The flag was cleared by the call before, so this one finds nothing to do.
    m_Renderer.ApplyPendingResize();
    EXPECT_EQ(asked, 1);
}

TEST(Renderer, DrawsQuadsLinesAndClippedShapesOnOpenGL)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl(200, 150, 200, 100, 0);
        ASSERT_NE(gl.window, nullptr);
        CRenderer& renderer = gl.renderer;
        ASSERT_NE(renderer.GetDevice().Get(), nullptr);
        EXPECT_EQ(renderer.m_Width, 200);
        EXPECT_EQ(renderer.m_Height, 150);
        const lk::graphics::ViewportRect viewport = renderer.GetAspectViewport();
        EXPECT_EQ(viewport.y, 25.0f); // bars of 25 rows above and below the 200 x 100 design area

        ASSERT_TRUE(renderer.BeginFrame());
        // A grey background, then the three blend modes over it with half-transparent red.
        const FloatVector all[4] = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
        renderer.FillQuad(all, lk::misc::Color(64, 64, 64, 255));
        // In the order of the quads from left to right, and used again for the render target part
        // below.
        const int32_t modes[3] = {lk::graphics::BlendNone, lk::graphics::BlendNormal, lk::graphics::BlendAdditive};
        for (int i = 0; i < 3; ++i)
        {
            // Each quad sets its blend mode inside its own pushed state, so the mode does not leak
            // into the next quad or the line.
            renderer.PushState();
            renderer.SetBlendMode(modes[i]);
            // The quads start at x 10, 40 and 70 and are 20 wide, so grey gaps separate them.
            const float x = 10.0f + 30.0f * static_cast<float>(i);
            const FloatVector q[4] = {{x, 10}, {x + 20, 10}, {x + 20, 30}, {x, 30}};
            renderer.FillQuad(q, lk::misc::Color(255, 0, 0, 128));
            renderer.PopState();
        }
        // A line across row 50 from x 10 to 60, and a rotated square clipped to a rectangle.
        renderer.DrawLine({10, 50}, {60, 50}, lk::misc::Color(0, 255, 0, 255));
        renderer.PushState();
        const FloatVector clip[4] = {{100, 40}, {160, 40}, {160, 70}, {100, 70}};
        renderer.ClipToQuad(clip);
        // It reaches past the clip rectangle on all four sides, while the corners of the rectangle
        // lie outside it. Pixels can therefore be chosen that are in one shape but not in the
        // other.
        const FloatVector diamond[4] = {{130, 20}, {170, 55}, {130, 90}, {90, 55}};
        renderer.FillQuad(diamond, lk::misc::Color(0, 0, 255, 255));
        // A clipped line stops at the region's edge.
        renderer.DrawLine({80, 45}, {190, 45}, lk::misc::Color(255, 255, 0, 255));
        renderer.PopState();

        std::vector<uint32_t> shot;
        int32_t w = 0;
        int32_t h = 0;
        // Taken before EndFrame, while the frame is still in the back buffer. The picture covers
        // the whole window, bars included, not just the design area.
        ASSERT_TRUE(renderer.TakeScreenshot(shot, w, h));
        ASSERT_EQ(w, 200);
        ASSERT_EQ(h, 150);
        std::vector<uint32_t> back;
        int32_t bw = 0;
        int32_t bh = 0;
        ASSERT_EQ(renderer.GetDevice().Get()->GetBackBufferData(back, bw, bh), gpu::kOk);
        // A full screenshot must be the back buffer unchanged, with the same row order and
        // channels.
        EXPECT_EQ(shot, back);
        // Written as a picture, it reads back as the same picture (a JPEG: flat areas within a few levels).
        lk::test::TempDir dir;
        const std::string file = dir / "shot.jpg";
        ASSERT_TRUE(lk::misc::imagelib::SaveJpeg(lk::Utf8ToWide(file), shot.data(), static_cast<uint32_t>(w),
                                                 static_cast<uint32_t>(h), 95));
        // The file data below points into this string and does not copy it, so the string must
        // live until decoding is done.
        const std::string bytes = lk::test::ReadWholeFile(file);
        lk::fs::FileData data;
        data.data = reinterpret_cast<const uint8_t*>(bytes.data());
        data.size = static_cast<uint32_t>(bytes.size());
        lk::misc::imagelib::CImageData picture;
        ASSERT_TRUE(lk::misc::imagelib::DecodeMemory(lk::fs::CPath(u"shot.jpg"), picture, data));
        ASSERT_EQ(picture.m_Width, 200u);
        ASSERT_EQ(picture.m_Height, 150u);
        // Window points in the bar, the first red quad, the blue area and the bare grey. They lie
        // well away from edges, where JPEG would blur the colours past the tolerance of 6.
        for (const auto& [x, y] : {std::pair{100, 10}, std::pair{20, 45}, std::pair{130, 80}, std::pair{185, 115}})
        {
            const uint32_t a = picture.m_Pixels[static_cast<size_t>(y * w + x)];
            const uint32_t b = shot[static_cast<size_t>(y * w + x)];
            for (int s = 0; s < 24; s += 8)
                EXPECT_NEAR(static_cast<int>((a >> s) & 0xFF), static_cast<int>((b >> s) & 0xFF), 6)
                    << x << "," << y << " " << std::hex << a << " vs " << b;
        }
        // A design rectangle of it: 20 x 20 from (10, 10), the top-left of the first red quad.
        std::vector<uint32_t> part;
        int32_t pw = 0;
        int32_t ph = 0;
        ASSERT_TRUE(renderer.TakeScreenshot(part, pw, ph, 10, 10, 20, 20));
        EXPECT_EQ(pw, 20);
        EXPECT_EQ(ph, 20);
        // Design (10, 10) is window column 10 and row 10 + 25 = 35. The scale is 1, so 20 design
        // units are 20 pixels.
        EXPECT_EQ(part[0], shot[static_cast<size_t>(35 * w + 10)]);
        EXPECT_TRUE(renderer.EndFrame());

        // Takes design coordinates and adds the 25 rows of the upper bar.
        auto at = [&](int x, int y) { return shot[static_cast<size_t>((y + 25) * w + x)]; };
        // Compares red, green and blue with a tolerance of 2 for rounding in the blend; alpha is
        // left out.
        auto near = [](uint32_t a, uint32_t b) {
            for (int s = 0; s < 24; s += 8)
                if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 2)
                    return false;
            return true;
        };
        EXPECT_EQ(shot[0], 0xFF000000u); // the bar above
        EXPECT_EQ(at(5, 5), 0xFF404040u);
        EXPECT_TRUE(near(at(15, 15), 0xFFFF0000u)) << std::hex << at(15, 15); // none: the source as it is
        // Normal blending with alpha 128: red is 128 + 64 x 127 / 255, about 160 or 0xA0, and the
        // others keep about 32 or 0x20 of the grey. Additive keeps all of the grey, so red is 128
        // + 64 = 192 or 0xC0.
        EXPECT_TRUE(near(at(45, 15), 0xFFA02020u)) << std::hex << at(45, 15); // normal
        EXPECT_TRUE(near(at(75, 15), 0xFFC04040u)) << std::hex << at(75, 15); // additive
        EXPECT_EQ(at(10, 50), 0xFF00FF00u);
        // The line fills columns 10 to 59 of row 50. Its end point at 60 and the row below stay
        // grey.
        EXPECT_EQ(at(59, 50), 0xFF00FF00u);
        EXPECT_EQ(at(60, 50), 0xFF404040u);
        EXPECT_EQ(at(10, 51), 0xFF404040u);
        EXPECT_EQ(at(130, 55), 0xFF0000FFu); // inside both
        EXPECT_EQ(at(130, 30), 0xFF404040u); // inside the diamond, above the clip
        EXPECT_EQ(at(101, 41), 0xFF404040u); // inside the clip, outside the diamond
        EXPECT_EQ(at(130, 45), 0xFFFFFF00u);
        // Columns 95 and 170 are on the line's path but outside the clip, which spans 100 to 160.
        EXPECT_EQ(at(95, 45), 0xFF404040u);
        EXPECT_EQ(at(170, 45), 0xFF404040u);

        // Into a render target: drawn there, read back with row 0 at the top.
        lk::graphics::CSurface target(32, 16, lk::graphics::CSurface::kFlagRenderTarget, 1);
        ASSERT_TRUE(renderer.BeginFrame());
        renderer.SetRenderTarget(&target);
        renderer.Clear(lk::misc::Color(0, 0, 0, 0));
        // Without this the window's letterbox scale and offset would still apply, and the corner
        // quad would not start at pixel (0, 0).
        renderer.SetViewTransform(lk::misc::Matrix3x3{}); // target pixels, not the window's
        const FloatVector corner[4] = {{0, 0}, {8, 0}, {8, 4}, {0, 4}};
        renderer.FillQuad(corner, lk::misc::Color(255, 128, 0, 255));
        // Half-transparent red in each blend mode over grey at alpha 128; the alpha adds (the default alpha
        // mode), so every alpha becomes 128 x 128 / 255 + 128.
        const FloatVector greyArea[4] = {{10, 0}, {32, 0}, {32, 16}, {10, 16}};
        // Both modes are set to none so that the grey is stored with its own alpha of 128 and not
        // mixed with the cleared pixels.
        renderer.PushState();
        renderer.SetBlendMode(lk::graphics::BlendNone);
        renderer.SetAlphaBlendMode(lk::graphics::AlphaBlendNone);
        renderer.FillQuad(greyArea, lk::misc::Color(64, 64, 64, 128));
        renderer.PopState();
        for (int i = 0; i < 3; ++i)
        {
            renderer.PushState();
            renderer.SetBlendMode(modes[i]);
            // The quads start at x 12, 18 and 24 and are 4 wide. Columns 13, 19 and 25 sampled
            // below lie inside them.
            const float x = 12.0f + 6.0f * static_cast<float>(i);
            const FloatVector q[4] = {{x, 2}, {x + 4, 2}, {x + 4, 6}, {x, 6}};
            renderer.FillQuad(q, lk::misc::Color(255, 0, 0, 128));
            renderer.PopState();
        }
        // Sends the waiting quads while the target is still bound, before the switch back to the
        // window.
        renderer.Flush();
        renderer.SetRenderTarget(nullptr);
        renderer.Flush();
        EXPECT_TRUE(renderer.EndFrame());
        // The surface needs pixel memory of its own before the texture can be read back into it.
        target.AllocPixels();
        target.ReadPixels(true);
        std::vector<uint32_t> rt(32 * 16);
        std::memcpy(rt.data(), target.GetPixels(), rt.size() * 4);
        EXPECT_EQ(rt[0], 0xFFFF8000u);
        // Pixel (7, 3) is the last one inside the 8 x 4 corner. Its neighbours below and to the
        // right must still hold the clear colour, so the far edges are exclusive.
        EXPECT_EQ(rt[3 * 32 + 7], 0xFFFF8000u);
        EXPECT_EQ(rt[4 * 32 + 7], 0x00000000u);
        EXPECT_EQ(rt[3 * 32 + 8], 0x00000000u);
        // Like near, but with the alpha byte included, because alpha is part of what is tested
        // here.
        auto near4 = [](uint32_t a, uint32_t b) {
            for (int s = 0; s < 32; s += 8)
                if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 2)
                    return false;
            return true;
        };
        // The alpha is 128 x 128 / 255 + 128, about 192 or 0xC0. The colours match the window's
        // results for the same three modes.
        EXPECT_TRUE(near4(rt[3 * 32 + 13], 0xC0FF0000u)) << std::hex << rt[3 * 32 + 13]; // none
        EXPECT_TRUE(near4(rt[3 * 32 + 19], 0xC0A02020u)) << std::hex << rt[3 * 32 + 19]; // normal
        EXPECT_TRUE(near4(rt[3 * 32 + 25], 0xC0C04040u)) << std::hex << rt[3 * 32 + 25]; // additive
        EXPECT_EQ(rt[10 * 32 + 13], 0x80404040u);
        // The target outlives the device that SetWindow(nullptr) drops next, so its texture is
        // released first.
        target.ReleaseDeviceTexture();

        renderer.SetWindow(nullptr);
        EXPECT_EQ(renderer.GetDevice().Get(), nullptr);
    }
    // Runs after the block has destroyed the renderer and its window, and before video is shut
    // down.
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
}
