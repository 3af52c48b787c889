/*
 * Drives a vertex batcher against a device that records every call, then checks which draws and
 * state sends came out and in what order. The fixture opens a scene and empties the record, so
 * each batcher test sees just what its own steps cause. State setters make requests that take
 * effect when the next vertices arrive, and vertices wait in a queue until it fills, a relevant
 * state or primitive type changes, or the scene ends. The last tests feed the render log and the
 * frame rate counter directly, without a device.
 */
#include "graphics/vertex_batcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "graphics/frame_rate_counter.h"
#include "graphics/render_log.h"
#include "graphics_fixture.h"

namespace gpu = lk::plat::gpu;
using lk::graphics::CVertexBatcher;

namespace
{
constexpr uint32_t kTriangles = 4;
constexpr uint32_t kLines = 2;

class BatcherTest : public lk::test::RecordingDeviceTest
{
protected:
    // The order matters: the device must exist before its states are set, and a scene must be open
    // because vertices added outside one are dropped. Clearing comes last so that the sends of the
    // scene start don't count in a test.
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        m_Device = &CreateDevice();
        ASSERT_TRUE(m_Batcher.InitDeviceStates());
        ASSERT_TRUE(m_Batcher.BeginScene());
        m_Device->ClearCalls();
    }
    void Add(uint32_t count, uint32_t type = kTriangles)
    {
        // Each vertex carries its index within this one call as x, so a test can tell from a
        // recorded draw which call a vertex came from and where it stood.
        std::vector<gpu::Vertex> v(count);
        for (uint32_t i = 0; i < count; ++i)
            v[i].x = static_cast<float>(i);
        m_Batcher.AddEngineVertices(type, v.data(), count);
    }
    std::vector<const gpu::RecordedCall*> Calls(gpu::CallKind kind) const
    {
        // The pointers refer to the device's own record, so take a fresh list after ClearCalls or
        // after more calls have been made.
        std::vector<const gpu::RecordedCall*> out;
        for (const auto& call : m_Device->GetCalls())
            if (call.kind == kind)
                out.push_back(&call);
        return out;
    }
    // The blend factors sent, in order, as (state, value).
    std::vector<std::pair<uint32_t, uint32_t>> BlendSends() const
    {
        // Takes every render state sent, not just blend factors, so a stray send of another state
        // also fails the comparison.
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const auto* call : Calls(gpu::CallKind::SetRenderState))
            out.emplace_back(call->a, call->b);
        return out;
    }

    // Set in SetUp from the reference CreateDevice returns; the fixture does not delete it.
    gpu::CNullDevice* m_Device = nullptr;
    CVertexBatcher m_Batcher;
};

using RS = gpu::RenderState;
std::pair<uint32_t, uint32_t> Send(RS state, uint32_t value)
{
    return {static_cast<uint32_t>(state), value};
}
} // namespace

TEST_F(BatcherTest, BatchesSplitAtTheBufferSize)
{
    Add(7000);
    auto draws = Calls(gpu::CallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    // 2000 triangles use 6000 of the 7000 vertices, which leaves 1000 queued.
    EXPECT_EQ(draws[0]->b, 2000u);
    EXPECT_EQ(m_Batcher.GetQueuedCount(), 1000u);
    // 4995 more make 5995 queued; 10 more: 3 fill the buffer to 5998, which is drawn, and 7 stay.
    Add(4995);
    m_Device->ClearCalls();
    Add(10);
    draws = Calls(gpu::CallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->b, 5998u / 3);
    // Three of the ten came along (the draw takes whole triangles of the 5998).
    ASSERT_EQ(draws[0]->vertices.size(), 5997u);
    // The older 5995 vertices fill indexes 0 to 5994, so 5995 and 5996 are the first two of the
    // new ten, which Add numbered 0 and 1.
    EXPECT_EQ(draws[0]->vertices[5995].x, 0.0f);
    EXPECT_EQ(draws[0]->vertices[5996].x, 1.0f);
    EXPECT_EQ(m_Batcher.GetQueuedCount(), 7u);
}

TEST_F(BatcherTest, ReservedRoomIsFilledInPlace)
{
    // Lines queued first are drawn when triangles take room; a full buffer is drawn before the room is given.
    Add(4, kLines);
    gpu::Vertex* room = m_Batcher.ReserveEngineVertices(kTriangles, 5997);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(Calls(gpu::CallKind::Draw).size(), 1u);
    EXPECT_EQ(Calls(gpu::CallKind::Draw)[0]->a, kLines);
    // Reserved vertices count as queued at once, before anything is written to them.
    EXPECT_EQ(m_Batcher.GetQueuedCount(), 5997u);
    // 5997 + 6 is more than the buffer holds, so the first reservation is drawn as the second draw
    // and this room starts an empty queue.
    room = m_Batcher.ReserveEngineVertices(kTriangles, 6);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(Calls(gpu::CallKind::Draw).size(), 2u);
    for (uint32_t i = 0; i < 3; ++i)
        room[i] = gpu::Vertex{static_cast<float>(10 + i), 0.0f, 0.0f, 1.0f, 0, 0, 0.0f, 0.0f};
    // The unfilled end goes back before the queue is drawn.
    m_Batcher.GiveBackEngineVertices(3);
    m_Batcher.Flush();
    const auto draws = Calls(gpu::CallKind::Draw);
    ASSERT_EQ(draws.size(), 3u);
    // Six were reserved, three written and three given back, so the draw holds just the written
    // ones. Without the give-back the unwritten end would be drawn too.
    ASSERT_EQ(draws[2]->vertices.size(), 3u);
    EXPECT_EQ(draws[2]->vertices[0].x, 10.0f);
    EXPECT_EQ(draws[2]->vertices[2].x, 12.0f);

    // Broken triangles, more than the buffer holds and a closed scene get no room.
    EXPECT_EQ(m_Batcher.ReserveEngineVertices(kTriangles, 4), nullptr);
    // 6003 is a multiple of three, so the size alone is the reason for refusal here, as the broken
    // triangle is for 4.
    EXPECT_EQ(m_Batcher.ReserveEngineVertices(kTriangles, 6003), nullptr);
    EXPECT_EQ(m_Batcher.ReserveEngineVertices(kTriangles, 0), nullptr);
    ASSERT_TRUE(m_Batcher.EndSceneAndPresent());
    // Three vertices would be accepted in an open scene, so this checks the closed scene alone.
    EXPECT_EQ(m_Batcher.ReserveEngineVertices(kTriangles, 3), nullptr);
    EXPECT_EQ(m_Batcher.GetQueuedCount(), 0u);
}

TEST_F(BatcherTest, OnlyChangesThatMatterFlushAndNothingIsSentTwice)
{
    Add(6);
    // A request that returns to the applied value before the next vertices costs nothing.
    m_Batcher.SetRequestedBlendMode(lk::graphics::BlendAdditive);
    m_Batcher.SetRequestedBlendMode(lk::graphics::BlendNormal);
    m_Batcher.SetStageState(0, 13, gpu::kAddressWrap);
    m_Batcher.SetStageState(0, 13, gpu::kAddressClamp);
    Add(6);
    EXPECT_TRUE(Calls(gpu::CallKind::Draw).empty());
    // No calls at all means that the passing requests neither split the batch nor reached the
    // device.
    EXPECT_EQ(m_Device->GetCalls().size(), 0u);

    // A line list after triangles flushes the triangles first.
    Add(4, kLines);
    auto draws = Calls(gpu::CallKind::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->a, kTriangles);
    // Both earlier Add(6) calls ended up in one batch: 12 vertices make 4 triangles.
    EXPECT_EQ(draws[0]->b, 4u);

    // A texture change flushes the lines and sends that texture only.
    std::unique_ptr<gpu::ITexture> texture;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, gpu::Format::BGRA8, gpu::Pool::Managed, texture), gpu::kOk);
    // Creating the texture is not part of what is measured; from here the record holds what the
    // texture request and the next vertices cause.
    m_Device->ClearCalls();
    m_Batcher.SetStageTexture(0, texture.get());
    Add(3);
    // The draw has to come before the texture send, or the queued lines would be drawn with the
    // new texture. The three new vertices are still queued, so there is no second draw.
    ASSERT_EQ(m_Device->GetCalls().size(), 2u);
    EXPECT_EQ(m_Device->GetCalls()[0].kind, gpu::CallKind::Draw);
    EXPECT_EQ(m_Device->GetCalls()[0].a, kLines);
    EXPECT_EQ(m_Device->GetCalls()[1].kind, gpu::CallKind::SetTexture);
    EXPECT_EQ(m_Device->GetCalls()[1].b, gpu::CNullDevice::GetTextureId(texture.get()));

    // Drawing ends the scene's queue; vertices without a scene are dropped.
    ASSERT_TRUE(m_Batcher.EndSceneAndPresent());
    m_Device->ClearCalls();
    Add(3);
    m_Batcher.Flush();
    EXPECT_TRUE(Calls(gpu::CallKind::Draw).empty());
}

TEST_F(BatcherTest, BlendFactorsPerMode)
{
    m_Batcher.SetRequestedAlphaBlendMode(lk::graphics::AlphaBlendFollowRGB);
    m_Batcher.SetRequestedBlendMode(lk::graphics::BlendAdditive);
    // The two requests send nothing by themselves; adding vertices applies them.
    Add(3);
    std::vector<std::pair<uint32_t, uint32_t>> expected = {
        Send(RS::DestBlendAlpha, gpu::kBlendOne), Send(RS::SrcBlendAlpha, gpu::kBlendSrcAlpha),
        Send(RS::DestBlend, gpu::kBlendOne), Send(RS::SrcBlend, gpu::kBlendSrcAlpha)};
    // The comparison includes the order: the alpha pair goes before the colour pair, and in each
    // pair the destination factor before the source.
    EXPECT_EQ(BlendSends(), expected);

    // With the alpha following, a colour change carries the alpha factors along.
    m_Device->ClearCalls();
    m_Batcher.SetRequestedBlendMode(lk::graphics::BlendNone);
    Add(3);
    expected = {Send(RS::DestBlendAlpha, gpu::kBlendZero), Send(RS::SrcBlendAlpha, gpu::kBlendOne),
                Send(RS::DestBlend, gpu::kBlendZero), Send(RS::SrcBlend, gpu::kBlendOne)};
    EXPECT_EQ(BlendSends(), expected);

    // An own alpha mode stops following: the colour changes alone.
    m_Batcher.SetRequestedAlphaBlendMode(lk::graphics::AlphaBlendNormal);
    Add(3);
    // The Add before this applied the switch to the own alpha mode. Dropping its sends leaves just
    // the colour change in the next list.
    m_Device->ClearCalls();
    m_Batcher.SetRequestedBlendMode(lk::graphics::BlendNormal);
    Add(3);
    expected = {Send(RS::DestBlend, gpu::kBlendInvSrcAlpha), Send(RS::SrcBlend, gpu::kBlendSrcAlpha)};
    EXPECT_EQ(BlendSends(), expected);
}

TEST_F(BatcherTest, SceneStartResendsEverythingOnce)
{
    // Closes the scene SetUp opened, so that the states can be set up afresh and the next scene
    // start measured alone.
    ASSERT_TRUE(m_Batcher.EndSceneAndPresent());
    ASSERT_TRUE(m_Batcher.InitDeviceStates());
    m_Device->ClearCalls();
    ASSERT_TRUE(m_Batcher.BeginScene());
    // Eight stages with seven stage states each give 56 sends; the sampler states below give 8 x 5
    // = 40, and each stage gets one texture send.
    EXPECT_EQ(Calls(gpu::CallKind::SetTextureStageState).size(), 8u * 7u);
    EXPECT_EQ(Calls(gpu::CallKind::SetSamplerState).size(), 8u * 5u);
    EXPECT_EQ(Calls(gpu::CallKind::SetTexture).size(), 8u);
    EXPECT_EQ(Calls(gpu::CallKind::Clear).size(), 1u);
    EXPECT_EQ(Calls(gpu::CallKind::Clear)[0]->a, 0xFF000000u);
    m_Device->ClearCalls();
    Add(3);
    // The scene start left no state to send, and three vertices merely wait in the queue.
    EXPECT_TRUE(m_Device->GetCalls().empty());
}

TEST_F(BatcherTest, FailuresOfTheFrameAreLogged)
{
    m_Device->FailNext(gpu::CallKind::CreateQuery, gpu::kNotAvailable);
    ASSERT_TRUE(m_Batcher.EndSceneAndPresent());
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(m_Batcher.BeginScene());
        ASSERT_TRUE(m_Batcher.EndSceneAndPresent());
    }
    // Three frames have ended but creation was tried once: the failure is remembered, not retried
    // and logged on each frame.
    EXPECT_EQ(m_Device->CountCalls(gpu::CallKind::CreateQuery), 1u);
    EXPECT_EQ(CountInLog("[graphics][2]: Create query failed, result: 8876086a"), 1u);

    m_Device->FailNext(gpu::CallKind::BeginScene, gpu::kDeviceLost);
    EXPECT_FALSE(m_Batcher.BeginScene());
    EXPECT_EQ(CountInLog("[graphics][0]: Begin scene failed, result: 88760868"), 1u);
    // A failed start leaves no scene half open, so the next attempt succeeds.
    ASSERT_TRUE(m_Batcher.BeginScene());
    m_Device->FailNext(gpu::CallKind::Present, gpu::kDeviceLost);
    // A failed present is logged but does not make the end of the frame fail, unlike a failed
    // scene start, which returns false.
    EXPECT_TRUE(m_Batcher.EndSceneAndPresent());
    EXPECT_EQ(CountInLog("[graphics][0]: Present failed, result: 88760868"), 1u);
}

TEST_F(BatcherTest, CapturedFrameIsWrittenAsASnapshot)
{
    ASSERT_TRUE(m_Batcher.EndSceneAndPresent());
    // The request is made between frames; the frame that starts next is recorded, and its end
    // writes the snapshot and stops the capture.
    m_Batcher.RequestCapture();
    ASSERT_TRUE(m_Batcher.BeginScene());
    m_Batcher.SetRequestedBlendMode(lk::graphics::BlendAdditive);
    gpu::Vertex v[3];
    v[1].x = 10.0f;
    v[2].y = 10.0f;
    // Read as alpha, red, green, blue: 0x80 is 128, 0xFF is 255, 0x20 is 32 and 0x10 is 16, the
    // values the vertex line of the log must show.
    v[0].diffuse = 0x80FF2010u;
    m_Batcher.AddEngineVertices(kTriangles, v, 3);
    ASSERT_TRUE(m_Batcher.EndSceneAndPresent());
    EXPECT_FALSE(m_Batcher.IsCapturing());
    std::string snapshot;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
        if (entry.path().filename().string().rfind("render_snapshot_at_", 0) == 0)
            snapshot = lk::test::ReadWholeFile(entry.path().string());
    ASSERT_FALSE(snapshot.empty());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(snapshot.rfind("General statistics:\n", 0), 0u);
    EXPECT_NE(snapshot.find("Total triangles drawn: 1\n"), std::string::npos);
    // The corners (0,0), (10,0) and (0,10) span 10 x 10 / 2 = 50 pixels.
    EXPECT_NE(snapshot.find("Total pixels rasterized: 50\n"), std::string::npos);
    EXPECT_NE(snapshot.find("  1,    0,    0,       0,  8,      3,     50,      0,       0,    0.00, zero texture\n"),
              std::string::npos)
        << snapshot;
    EXPECT_NE(snapshot.find("Render log:\ntexture change: #1(0x0): zero texture\n"), std::string::npos);
    EXPECT_NE(snapshot.find("blend mode change: BlendAdditive\npush a TriangleList with 3 vertices:\n"
                            "    >x=   0.0 y=   0.0 u=0.00 v=0.00 a=128 r=255 g= 32 b= 16\n"),
              std::string::npos)
        << snapshot;
    EXPECT_NE(snapshot.find("End of render log.\n"), std::string::npos);
}

TEST(RenderLog, CountsTexturesAreasAndPrimitiveStarts)
{
    lk::graphics::CSurface a(64, 64, 0, 1);
    lk::graphics::CSurface b(8, 8, 0, 1);
    lk::graphics::CRenderLog log;
    log.OnTextureChange(&a);
    log.OnTextureChange(&b);
    log.OnTextureChange(&a);
    EXPECT_EQ(log.GetTextureChangeCount(), 3);
    EXPECT_EQ(log.GetTextureCount(), 2u);
    EXPECT_EQ(log.GetTextureChanges(0), 2u);
    // Going a, b, a takes three changes for two textures; the return to a is the one that sorting
    // the draws by texture would save.
    EXPECT_EQ(log.GetSubOptimalChanges(), 1u);

    gpu::Vertex v[6];
    v[1].x = 10.0f;
    v[1].u = 1.0f;
    v[2].y = 10.0f;
    v[2].v = 1.0f;
    v[3] = v[0];
    v[4] = v[1];
    v[5] = v[2];
    log.OnDraw(kTriangles, v, 6);
    EXPECT_EQ(log.GetTriangles(), 2u);
    EXPECT_NEAR(log.GetPixels(), 100.0f, 0.01f);
    // Surface a is current. Each triangle covers half of its 64 x 64 texels, 2048, so the two make
    // 4096.
    EXPECT_NEAR(log.GetTexels(), 4096.0f, 0.1f);
    const auto& lines = log.GetLines();
    // Three texture changes, one line for the push and one for each of the six vertices.
    ASSERT_EQ(lines.size(), 3u + 1u + 6u);
    EXPECT_EQ(lines[3], "push a TriangleList with 6 vertices:");
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(lines[4 + i].rfind(i % 3 == 0 ? "    >" : "     x", 0), 0u) << i;
    log.OnBlendModeChange(7);
    EXPECT_EQ(log.GetBlendChangeCount(), 1);
    // Mode 7 is counted but adds no line to the ten.
    EXPECT_EQ(lines.size(), 10u);
}

// The snapshot's name is predictable from the clock: links planted at the names of the next seconds are
// replaced, never followed.
TEST(RenderLog, SnapshotDoesNotFollowAPlantedLink)
{
    lk::test::TempDir dir;
    lk::test::WriteWholeFile(dir / "victim.txt", "keep");
    const std::time_t now = std::time(nullptr);
    // Five consecutive seconds are covered, so the name still matches if the clock ticks between
    // here and the write.
    for (std::time_t t = now; t < now + 5; ++t)
    {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32] = {};
        // The text must match the log's own naming exactly. %e pads a one-digit day with a space,
        // so after the replacements below the 5th has two underscores before it, and 09:07:03
        // becomes 09_07_03.
        std::strftime(stamp, sizeof(stamp), "%a %b %e %H:%M:%S %Y", &local);
        std::string name = std::string("render_snapshot_at_") + stamp;
        std::replace(name.begin(), name.end(), ':', '_');
        std::replace(name.begin(), name.end(), ' ', '_');
        ASSERT_EQ(symlink((dir / "victim.txt").c_str(), (dir / name).c_str()), 0);
    }
    lk::graphics::CRenderLog log;
    log.OnTextureChange(nullptr);
    std::string path;
    ASSERT_TRUE(log.WriteSnapshot(dir.Path(), &path));
    EXPECT_EQ(lk::test::ReadWholeFile(dir / "victim.txt"), "keep");
    // symlink_status looks at the name itself. Plain status would follow a link and report the
    // regular file behind it.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) << path;
    EXPECT_EQ(lk::test::ReadWholeFile(path).rfind("General statistics:\n", 0), 0u);
}

TEST(FrameRateCounter, FramesOverTheElapsedSeconds)
{
    lk::graphics::CFrameRateCounter counter;
    counter.Tick(5000);
    for (int i = 0; i < 60; ++i)
        counter.Tick(5000 + 1000 * i / 60);
    counter.Tick(6000);
    // One opening tick, 60 in the loop and this last one make 62 ticks over 1000 ms.
    EXPECT_EQ(counter.GetFrameRate(), 62);
    EXPECT_EQ(counter.GetHistory()[0], 62);
    // 60 frames over 1016 ms are 59 a second (not 60 x 1.016).
    for (int i = 0; i < 59; ++i)
        counter.Tick(6001 + i);
    counter.Tick(7016);
    EXPECT_EQ(counter.GetFrameRate(), 59);
    // The newest rate stands first, so the earlier 62 has moved back one place.
    EXPECT_EQ(counter.GetHistory()[1], 62);
    // A rate of 2 or less stays out of the history.
    counter.Tick(8500);
    // One frame over 1484 ms is about 0.67 a second, which is cut to 0.
    EXPECT_EQ(counter.GetFrameRate(), 0);
    EXPECT_EQ(counter.GetHistory()[0], 59);
}
