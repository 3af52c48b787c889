// Drawing particle systems: the quads, colours, turns and blend mode on the recording device, and a seeded effect
// shown by a clip's particle object on the OpenGL device, compared with its reference picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "anim/clip.h"
#include "anim/clip_test_fixture.h"
#include "anim/particle_fixture.h"
#include "anim/particle_object.h"
#include "anim/particles_workload_stat.h"
#include "anim/path_object.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "core/system/game_description.h"
#include "graphics/d3d9_device.h"
#include "graphics/graphics_fixture.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "platform/gpu/null_device.h"

using lk::graphics::CParticleSystem;
using lk::graphics::CRenderer;
using lk::graphics::CSurface;
using lk::graphics::CTexture;
using lk::misc::Color;
namespace gpu = lk::plat::gpu;

namespace
{
// A burst of one particle at (100, 50) with an 8 x 4 texture drawn twice its size, red at birth, blue at half
// life, green at its end; the attributes add to or override these.
std::string Quad(const std::string& more, int32_t flags = 0x1000, const std::string& texture = "spark")
{
    return "flags=\"" + std::to_string(flags) + "\" tex_id=\"" + texture + "\" " +
           R"(emiter_type="2" emission="1" max_life_particles="1" pos="100 50" life_time_min="1000" life_time_max="1000" )"
           R"(size="2 2 2 0 0" start_color="-65536" mid_color="-16776961" end_color="-16711936" var_color="0" )"
           R"(base_var_color="0" )" +
           more;
}

class ParticleRenderTest : public lk::test::ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        lk::graphics::CD3D9Device::Destroy();
        lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
        lk::res::CShadersFactory::CreateInstance();
        m_Renderer = std::make_unique<CRenderer>();
        m_Renderer->SetSourceSize(200, 100);
        ASSERT_TRUE(m_Renderer->SetScreenMode(false, true, 200, 100));
        m_Surface = std::make_unique<CSurface>(8, 4, 0, 1);
        m_Texture = std::make_unique<CTexture>(m_Surface.get());
        m_Textures.Add("spark", m_Texture.get());
    }
    void TearDown() override
    {
        m_Texture.reset();
        m_Surface.reset();
        m_Renderer.reset();
        lk::res::CShadersFactory::DestroyInstance();
        lk::graphics::CD3D9Device::Destroy();
        ParticleTest::TearDown();
    }
    gpu::CNullDevice& Device() { return *static_cast<gpu::CNullDevice*>(lk::graphics::CD3D9Device::Instance().Get()); }
    // The triangles one frame draws with the system.
    std::vector<gpu::Vertex> Draw(CParticleSystem& system, const Color& color = Color())
    {
        Device().ClearCalls();
        EXPECT_TRUE(m_Renderer->BeginFrame());
        m_Renderer->SetColor(color);
        system.Render(*m_Renderer);
        m_Blend = m_Renderer->GetBatcher().GetRequestedBlendMode();
        m_Renderer->Flush();
        EXPECT_EQ(m_Renderer->GetBlendMode(), lk::graphics::BlendNormal); // the renderer's own state is kept
        EXPECT_TRUE(m_Renderer->EndFrame());
        std::vector<gpu::Vertex> out;
        for (const auto& call : Device().GetCalls())
            if (call.kind == gpu::CallKind::Draw)
                out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    }

    std::unique_ptr<CRenderer> m_Renderer;
    std::unique_ptr<CSurface> m_Surface;
    std::unique_ptr<CTexture> m_Texture;
    lk::test::TestTextures m_Textures;
    int32_t m_Blend = 0;
};
} // namespace

TEST_F(ParticleRenderTest, EachParticleIsAColouredQuadAroundItsPosition)
{
    auto system = Make(Quad("", 0x1200)); // burst, additive
    system->UpdateAndEmit(0);
    system->UpdateParticles(250); // a quarter of the life: halfway from red to blue
    const std::vector<gpu::Vertex> v = Draw(*system, Color(255, 255, 255, 128));
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(m_Blend, lk::graphics::BlendAdditive);
    const float expected[6][4] = {{92, 46, 0, 0}, {108, 46, 1, 0}, {92, 54, 0, 1},
                                  {92, 54, 0, 1}, {108, 46, 1, 0}, {108, 54, 1, 1}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].diffuse, 0x807F007Fu) << i; // alpha halved by the renderer's colour
    }
    // Three quarters: halfway from blue to green, in normal blending.
    system->GetSettings().flags = 0x1000;
    system->UpdateParticles(500);
    const std::vector<gpu::Vertex> late = Draw(*system);
    ASSERT_EQ(late.size(), 6u);
    EXPECT_EQ(late[0].diffuse, 0xFF007F7Fu);
    EXPECT_EQ(m_Blend, lk::graphics::BlendNormal);

    // Nothing under a transparent colour or without a texture.
    EXPECT_TRUE(Draw(*system, Color(255, 255, 255, 0)).empty());
    CParticleSystem bare;
    m_Textures.Add("spark", nullptr);
    ASSERT_TRUE(bare.Load(system->GetSettings().name));
    bare.UpdateAndEmit(0);
    EXPECT_EQ(bare.GetLiveCount(), 1u);
    EXPECT_TRUE(Draw(bare).empty());
}

TEST_F(ParticleRenderTest, TurnsTransformsTinyParticlesAndShortLives)
{
    // A quarter turn: the corner (-8, -4) about the centre goes to (4, -8).
    auto turned = Make(Quad(R"(spin="1.5707964 1.5707964 1.5707964 0 0")"));
    turned->UpdateAndEmit(0);
    std::vector<gpu::Vertex> v = Draw(*turned);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].x, 104.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, 42.0f, 1e-4f);

    // The renderer's transform applies after the particle's own placement.
    auto moved = Make(Quad(""));
    moved->UpdateAndEmit(0);
    Device().ClearCalls();
    ASSERT_TRUE(m_Renderer->BeginFrame());
    lk::misc::Matrix3x3 shift;
    shift.m31 = -50.0f;
    m_Renderer->SetTransform(shift);
    moved->Render(*m_Renderer);
    m_Renderer->Flush();
    EXPECT_TRUE(m_Renderer->EndFrame());
    bool found = false;
    for (const auto& call : Device().GetCalls())
        if (call.kind == gpu::CallKind::Draw && !call.vertices.empty())
        {
            EXPECT_FLOAT_EQ(call.vertices[0].x, 42.0f);
            found = true;
        }
    EXPECT_TRUE(found);

    // A particle under a tenth of its texture's size lives but is not drawn.
    auto tiny = Make(Quad(R"(size="0.05 0.05 0.05 0 0")"));
    tiny->UpdateAndEmit(0);
    EXPECT_EQ(tiny->GetLiveCount(), 1u);
    EXPECT_TRUE(Draw(*tiny).empty());

    // A life under 2 ms has no halves to blend across: its start colour, whatever its age.
    auto brief = Make(Quad(R"(life_time_min="1" life_time_max="1")"));
    brief->UpdateAndEmit(0);
    brief->UpdateParticles(1);
    v = Draw(*brief);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].diffuse, 0xFFFF0000u);
}

TEST_F(ParticleRenderTest, ManyParticlesOfMixedSizesAreWholeQuads)
{
    // 200 particles, more than one run of the batcher's room, sizes spread over [0, 0.3): some too small to draw,
    // among and after the drawn ones.
    auto many = Make(Quad(R"(emission="200" max_life_particles="200" size="0 0.3 0.3 1 0")"));
    // A seed whose last particle is one too small to draw.
    for (uint32_t seed = 1; seed < 100; ++seed)
    {
        many->Reset();
        lk::graphics::SetParticleRandomState(seed);
        many->UpdateAndEmit(0);
        if (many->GetLiveCount() != 0 && many->GetParticles()[many->GetLiveCount() - 1].size < 0.1f)
            break;
    }
    ASSERT_EQ(many->GetLiveCount(), 200u);
    std::vector<float> sizes;
    for (uint32_t i = 0; i < many->GetLiveCount(); ++i)
        sizes.push_back(many->GetParticles()[i].size);
    const auto shown =
        static_cast<size_t>(std::count_if(sizes.begin(), sizes.end(), [](float s) { return s >= 0.1f; }));
    ASSERT_GT(shown, 64u);
    ASSERT_LT(shown, 200u);
    ASSERT_LT(sizes.back(), 0.1f);

    // The batcher's buffer holds other vertices beforehand: every field of a particle's vertex is its own.
    Device().ClearCalls();
    ASSERT_TRUE(m_Renderer->BeginFrame());
    std::vector<gpu::Vertex> stale(1200, gpu::Vertex{7.0f, 7.0f, 7.0f, 7.0f, 7, 7, 7.0f, 7.0f});
    m_Renderer->GetBatcher().AddEngineVertices(static_cast<uint32_t>(gpu::PrimitiveType::TriangleList), stale.data(),
                                               1200);
    m_Renderer->Flush();
    EXPECT_TRUE(m_Renderer->EndFrame());
    const std::vector<gpu::Vertex> v = Draw(*many);
    ASSERT_EQ(v.size(), shown * 6);
    size_t quad = 0;
    for (uint32_t i = 0; i < many->GetLiveCount(); ++i)
    {
        const auto& p = many->GetParticles()[i];
        if (p.size < 0.1f)
            continue;
        const gpu::Vertex* q = &v[quad++ * 6];
        EXPECT_NEAR((q[0].x + q[5].x) / 2.0f, p.x, 1e-3f) << i;
        EXPECT_NEAR(q[5].x - q[0].x, 8.0f * p.size, 1e-3f) << i;
        for (size_t k = 0; k < 6; ++k)
        {
            EXPECT_EQ(q[k].z, 0.0f);
            EXPECT_EQ(q[k].rhw, 1.0f);
            EXPECT_EQ(q[k].specular, 0u);
        }
    }
}

TEST_F(ParticleRenderTest, ParticleObjectMirrorsTurnsAndTintsItsSystem)
{
    ASSERT_EQ(AddAsset("quad", Quad("")), lk::res::kOk);
    lk::misc::anim::CParticleObject object("quad");
    // A fixed emitter sits at the object's position; a mirror flips the system about it.
    object.SetPosition({100, 50});
    object.GetSystem().UpdateAndEmit(0);
    ASSERT_EQ(object.GetSystem().GetLiveCount(), 1u);
    auto draw = [&] {
        Device().ClearCalls();
        EXPECT_TRUE(m_Renderer->BeginFrame());
        object.Render(*m_Renderer);
        m_Renderer->Flush();
        EXPECT_EQ(m_Renderer->GetColor(), Color()); // what the object pushed is popped
        EXPECT_TRUE(m_Renderer->EndFrame());
        std::vector<gpu::Vertex> out;
        for (const auto& call : Device().GetCalls())
            if (call.kind == gpu::CallKind::Draw)
                out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    };
    std::vector<gpu::Vertex> v = draw();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 92.0f);
    object.SetFlags(1);
    v = draw();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 108.0f);
    EXPECT_FLOAT_EQ(v[0].y, 46.0f);

    // A free emitter: the system is drawn in the object's frame, turned a quarter about its emitter and moved
    // to the object's position.
    object.SetFlags(0);
    object.SetFixedEmitter(false);
    object.SetRotation(std::acos(0.0f));
    object.SetPosition({50, 20});
    v = draw();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].x, 54.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, 12.0f, 1e-4f);

    // A tint modulates the renderer's colour; a transparent or hidden object draws nothing.
    object.SetColor(Color(255, 255, 255, 128));
    v = draw();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].diffuse >> 24, 128u);
    object.SetColor(Color(255, 255, 255, 0));
    EXPECT_TRUE(draw().empty());
    object.SetColor(Color());
    object.SetVisible(false);
    EXPECT_TRUE(draw().empty());
}

TEST_F(ParticleRenderTest, DebugLevelTwoRecordsTheWorkloadOfDrawnParticles)
{
    // A description of debug level 2 in a working folder of the test's own.
    lk::test::EnvOverride env;
    env.Set("XDG_DATA_HOME", m_Dir / "home");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::create_directories(m_Dir / "work");
    std::ofstream(m_Dir / "work/game.xml") << R"(<?xml version="1.0"?><settings product="p" debug="2"/>)";
    std::filesystem::current_path(m_Dir / "work");
    auto reset = [] {
        lk::core::DestroyGameDescription();
        lk::fs::DestroyFileAccess();
        lk::fs::DestroyFileManager();
        lk::misc::anim::DestroyParticlesWorkloadStat();
    };
    reset();

    auto system = Make(Quad(""));
    system->UpdateAndEmit(0);
    auto tiny = Make(Quad(R"(size="0.05 0.05 0.05 0 0")"));
    tiny->UpdateAndEmit(0);
    EXPECT_EQ(Draw(*system).size(), 6u);
    EXPECT_TRUE(Draw(*tiny).empty());
    const lk::misc::anim::CParticlesWorkloadStat* stat = lk::misc::anim::GetParticlesWorkloadStat();
    // One particle of twice the 8 x 4 texture: 16 x 8 units covered, 8 x 4 of source, averaged over 32 frames.
    EXPECT_FLOAT_EQ(stat->GetAverageFill(), 128.0f / 32.0f);
    EXPECT_FLOAT_EQ(stat->GetAverageSource(), 32.0f / 32.0f);
    EXPECT_NE(stat->FormatReport().find(system->GetSettings().name.c_str()), std::string::npos);

    std::filesystem::current_path(old);
    reset();
}

TEST_F(ParticleRenderTest, PathObjectDrawsItsSegmentsAndPointsWhileVisible)
{
    lk::misc::anim::CPathObject path;
    const lk::misc::FloatVector quad[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    path.SetCorners(quad);
    path.SetClosed(false);
    path.GetPath().AddPoint({{0.3f, 0.0f}, {0, 0}, {0, 0}});
    path.GetPath().AddPoint({{1, 1}, {0.7f, 1.0f}, {1, 1}});
    auto lines = [&] {
        Device().ClearCalls();
        EXPECT_TRUE(m_Renderer->BeginFrame());
        path.Render(*m_Renderer);
        m_Renderer->Flush();
        EXPECT_TRUE(m_Renderer->EndFrame());
        std::vector<gpu::Vertex> out;
        for (const auto& call : Device().GetCalls())
            if (call.kind == gpu::CallKind::Draw && call.a == static_cast<uint32_t>(gpu::PrimitiveType::LineList))
                out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    };
    // 16 lines through the samples of the one segment, and a 4 x 4 frame of four lines about each anchor, in yellow.
    const std::vector<gpu::Vertex> v = lines();
    ASSERT_EQ(v.size(), (16u + 2u * 4u) * 2u);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFF00u);
    EXPECT_NEAR(v[31].x, 99.5f, 1e-3f); // the segment's last line ends on the end anchor, on its pixel centre
    EXPECT_NEAR(v[31].y, 49.5f, 1e-3f);
    path.SetVisible(false);
    EXPECT_TRUE(lines().empty());
}

TEST_F(ParticleRenderTest, AnimatedTextureShowsEachParticleTheFrameOfItsAge)
{
    // Three 32 x 32 frames side by side, 100 ms each.
    auto* anim = new lk::graphics::AnimationDescription();
    anim->m_ImageWidth = 96;
    anim->m_ImageHeight = 32;
    anim->m_FramesWidth = 32;
    anim->m_FramesHeight = 32;
    for (int16_t i = 0; i < 3; ++i)
        anim->m_Frames.push_back({static_cast<int16_t>(32 * i), 0, 0, 0, 0, 0});
    anim->m_Sequence = {{0, 100}, {1, 100}, {2, 100}};
    CSurface strip(96, 32, 0, 1);
    CTexture animated(&strip, nullptr, anim);
    m_Textures.Add("strip", &animated);
    auto system = Make(Quad("", 0x1000, "strip"));
    system->UpdateAndEmit(0);
    system->UpdateParticles(150);
    const std::vector<gpu::Vertex> v = Draw(*system);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].u, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(v[1].u, 2.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 64.0f); // the frame's size, twice
}

TEST_F(ParticleRenderTest, ClipRegionCutsParticles)
{
    auto system = Make(Quad(""));
    system->UpdateAndEmit(0);
    Device().ClearCalls();
    ASSERT_TRUE(m_Renderer->BeginFrame());
    const lk::misc::FloatVector region[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    m_Renderer->ClipToQuad(region);
    system->Render(*m_Renderer);
    m_Renderer->Flush();
    EXPECT_TRUE(m_Renderer->EndFrame());
    size_t count = 0;
    for (const auto& call : Device().GetCalls())
        for (const gpu::Vertex& vertex : call.kind == gpu::CallKind::Draw ? call.vertices : std::vector<gpu::Vertex>())
        {
            EXPECT_LE(vertex.x, 100.0f + 1e-3f);
            ++count;
        }
    EXPECT_GT(count, 0u);
    EXPECT_EQ(count % 3, 0u);
}

namespace
{
// A soft white spot: opaque in the middle, fading to nothing at its rim.
std::unique_ptr<CSurface> MakeSpot()
{
    constexpr uint16_t kSize = 16;
    auto surface = std::make_unique<CSurface>(kSize, kSize, 0, 1);
    surface->AllocPixels();
    std::vector<uint32_t> pixels(kSize * kSize);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - 8.0f) / 8.0f;
            const float dy = (static_cast<float>(y) + 0.5f - 8.0f) / 8.0f;
            const float a = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            pixels[y * kSize + x] = (static_cast<uint32_t>(a * 255.0f) << 24) | 0xFFFFFFu;
        }
    std::memcpy(surface->GetPixels(), pixels.data(), pixels.size() * 4);
    EXPECT_TRUE(surface->Upload());
    return surface;
}
} // namespace

class ParticlePixelTest : public lk::test::ParticleTest
{
protected:
    void TearDown() override
    {
        lk::res::CClipsFactory::DestroyInstance();
        ParticleTest::TearDown();
    }
};

TEST_F(ParticlePixelTest, SeededEffectMatchesItsReferencePicture)
{
    constexpr int32_t kWidth = 160;
    constexpr int32_t kHeight = 120;
    ASSERT_TRUE(lk::plat::InitVideo());
    std::vector<uint32_t> shot;
    int32_t w = 0;
    int32_t h = 0;
    {
        lk::test::CGLRenderer gl(kWidth, kHeight, kWidth, kHeight, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        {
            CRenderer& renderer = gl.renderer;
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);
            std::unique_ptr<CSurface> spot = MakeSpot();
            CTexture texture(spot.get());
            lk::test::TestTextures textures;
            textures.Add("spot", &texture);

            // A fountain: sparks thrown up in a cone, pulled down, shrinking from yellow to a fading red; shown by
            // a clip's particle object at (80, 96) with 1.5 s of warm-up run when the clip starts.
            ASSERT_EQ(AddAsset("fountain", R"(flags="2560" emission="90" emiter_type="1" emiter_size="24 8" )"
                                           R"(direction="0" spread="1.2" start_speed_min="60" start_speed_max="110" )"
                                           R"(grav_min="70" grav_max="90" life_time_min="700" life_time_max="1300" )"
                                           R"(max_life_particles="300" size="0.7 0.5 0.2 0.5 0.1" )"
                                           R"(start_color="-4352" mid_color="-32768" end_color="16711680" )"
                                           R"(var_color="128" base_var_color="0" tex_id="spot")"),
                      lk::res::kOk);
            ASSERT_TRUE(lk::test::AddClipAsset(
                "fountain_clip", R"(<?xml version="1.0"?><Clip w="160" h="120"><particle id="fx" p_id="fountain" )"
                                 R"(adv_time="1500" fix_emit="true" add_b="true" vis="true" p="80 96" )"
                                 R"(py="-25 -25 25 -25 25 25 -25 25"/></Clip>)"));
            lk::graphics::SetParticleRandomState(7);
            lk::misc::anim::CClip clip;
            ASSERT_TRUE(clip.Load("fountain_clip", true));
            clip.SetPosition({80, 60});
            auto* fountain = static_cast<lk::misc::anim::CParticleObject*>(clip.FindObject("fx"));
            ASSERT_NE(fountain, nullptr);
            EXPECT_GT(fountain->GetSystem().GetLiveCount(), 80u);

            ASSERT_TRUE(renderer.BeginFrame());
            renderer.Clear(Color(12, 16, 28, 255));
            clip.Render(renderer);
            ASSERT_TRUE(renderer.TakeScreenshot(shot, w, h));
            EXPECT_TRUE(renderer.EndFrame());
        }
    }
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);

    // Sparks above the emitter, none below it.
    size_t lit = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const uint32_t red = (shot[static_cast<size_t>(y * w + x)] >> 16) & 0xFF;
            if (y > 114)
            {
                EXPECT_LE(red, 12u) << x << ", " << y;
            }
            lit += red > 100 ? 1 : 0;
        }
    EXPECT_GT(lit, 100u);

    const lk::test::PictureDifference diff =
        lk::test::CompareWithReference(std::string(LK_TEST_DATA_DIR) + "/anim/particle_fountain.bmp", shot, w, h, 24);
    ASSERT_TRUE(diff.loaded);
    // Edges of the soft spots may differ by a driver's rounding; the sparks may not.
    EXPECT_LT(diff.offChannels, shot.size() * 3 / 500) << "worst difference " << diff.worst;
}
