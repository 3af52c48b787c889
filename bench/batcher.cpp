// The vertex batcher on a typical scene: 2,000 textured quads a frame from four atlases, the texture changing
// every 50 quads, submitted through the batcher to the recording device and to the OpenGL backend (SDL's
// offscreen driver when there is no display), beside the same scene drawn the naive way, one draw call per
// quad, in the same run. Prints CPU microseconds per frame and per quad (thread CPU time of the submission,
// from the start of the scene to the last draw; presenting is not counted) and draw calls per frame. On
// OpenGL the driver's own vertex work (llvmpipe shades vertices on the calling thread) is part of the figure. Goal:
// under 0.2 us per batched quad, draw calls equal to the state changes, and at least 10x the naive way's quads per
// second.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "cpu_time.h"
#include "graphics/d3d9_device.h"
#include "graphics/vertex_batcher.h"
#include "platform/gpu/null_device.h"
#include "platform/window/window.h"

namespace gpu = lk::plat::gpu;
using lk::graphics::CD3D9Device;
using lk::graphics::CVertexBatcher;

namespace
{
constexpr uint32_t kQuads = 2000;
constexpr uint32_t kQuadsPerState = 50;
constexpr uint32_t kAtlases = 4;
constexpr uint32_t kTriangleList = 4;

using lk::bench::ThreadCpuUs;

// Six vertices per quad, laid over a 1366 x 768 window.
std::vector<gpu::Vertex> BuildScene()
{
    std::vector<gpu::Vertex> v(kQuads * 6);
    for (uint32_t q = 0; q < kQuads; ++q)
    {
        const float x = static_cast<float>((q * 37) % 1300);
        const float y = static_cast<float>((q * 53) % 700);
        const float u = static_cast<float>(q % 8) / 8.0f;
        gpu::Vertex c[4];
        const float xs[4] = {x, x + 48, x + 48, x};
        const float ys[4] = {y, y, y + 48, y + 48};
        const float us[4] = {u, u + 0.125f, u + 0.125f, u};
        const float vs[4] = {0, 0, 0.125f, 0.125f};
        for (int i = 0; i < 4; ++i)
        {
            c[i].x = xs[i] - 0.5f;
            c[i].y = ys[i] - 0.5f;
            c[i].u = us[i];
            c[i].v = vs[i];
            c[i].diffuse = 0xFFFFFFFFu;
        }
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            v[q * 6 + static_cast<uint32_t>(i)] = c[order[i]];
    }
    return v;
}

struct Result
{
    double usPerFrame = 0.0;
    double drawsPerFrame = 0.0;
};

// Draw calls are counted by the recording device; on OpenGL they are known from the scene.
Result RunBatched(CVertexBatcher& batcher, gpu::ITexture* const* atlases, const std::vector<gpu::Vertex>& scene,
                  int frames, gpu::CNullDevice* recording)
{
    double cpu = 0.0;
    size_t draws = 0;
    for (int f = 0; f < frames; ++f)
    {
        if (recording)
            recording->ClearCalls();
        const double start = ThreadCpuUs();
        batcher.BeginScene();
        for (uint32_t q = 0; q < kQuads; q += kQuadsPerState)
        {
            batcher.SetStageTexture(0, atlases[(q / kQuadsPerState) % kAtlases]);
            batcher.AddEngineVertices(kTriangleList, &scene[q * 6], kQuadsPerState * 6);
        }
        batcher.Flush();
        cpu += ThreadCpuUs() - start;
        batcher.EndSceneAndPresent();
        draws += recording ? recording->CountCalls(gpu::CallKind::Draw) : kQuads / kQuadsPerState;
    }
    return {cpu / frames, static_cast<double>(draws) / frames};
}

Result RunNaive(gpu::IDevice& device, gpu::ITexture* const* atlases, const std::vector<gpu::Vertex>& scene, int frames,
                gpu::CNullDevice* recording)
{
    double cpu = 0.0;
    size_t draws = 0;
    for (int f = 0; f < frames; ++f)
    {
        if (recording)
            recording->ClearCalls();
        const double start = ThreadCpuUs();
        device.BeginScene();
        device.Clear(0xFF000000u);
        for (uint32_t q = 0; q < kQuads; ++q)
        {
            device.SetTexture(0, atlases[(q / kQuadsPerState) % kAtlases]);
            device.DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, &scene[q * 6], sizeof(gpu::Vertex));
        }
        cpu += ThreadCpuUs() - start;
        device.EndScene();
        device.Present();
        draws += recording ? recording->CountCalls(gpu::CallKind::Draw) : kQuads;
    }
    return {cpu / frames, static_cast<double>(draws) / frames};
}

void Report(const char* backend, const Result& batched, const Result& naive)
{
    const double ratio = naive.usPerFrame / batched.usPerFrame;
    std::printf("%-9s batched: %8.1f us/frame, %6.3f us/quad, %5.1f draw calls/frame\n", backend, batched.usPerFrame,
                batched.usPerFrame / kQuads, batched.drawsPerFrame);
    std::printf("%-9s naive:   %8.1f us/frame, %6.3f us/quad, %5.1f draw calls/frame\n", backend, naive.usPerFrame,
                naive.usPerFrame / kQuads, naive.drawsPerFrame);
    std::printf("%-9s batched quads per second are %.1fx the naive way's (goal: 10x; %.3f us/quad, goal 0.2)\n",
                backend, ratio, batched.usPerFrame / kQuads);
}

bool RunOn(const char* backend, int frames, const std::vector<gpu::Vertex>& scene)
{
    CD3D9Device& wrapper = CD3D9Device::Instance();
    gpu::IDevice* device = wrapper.Get();
    std::unique_ptr<gpu::ITexture> atlases[kAtlases];
    gpu::ITexture* raw[kAtlases] = {};
    for (uint32_t i = 0; i < kAtlases; ++i)
    {
        if (gpu::Failed(device->CreateTexture(512, 512, gpu::Format::BGRA8, gpu::Pool::Managed, atlases[i])))
            return false;
        raw[i] = atlases[i].get();
    }
    auto* recording = dynamic_cast<gpu::CNullDevice*>(device);
    CVertexBatcher batcher;
    batcher.InitDeviceStates();
    RunBatched(batcher, raw, scene, 5, recording); // warm-up
    const Result batched = RunBatched(batcher, raw, scene, frames, recording);
    batcher.InitDeviceStates();
    RunNaive(*device, raw, scene, 5, recording);
    const Result naive = RunNaive(*device, raw, scene, frames, recording);
    Report(backend, batched, naive);
    return true;
}
} // namespace

int main()
{
    const std::vector<gpu::Vertex> scene = BuildScene();
    CD3D9Device& wrapper = CD3D9Device::Instance();
    wrapper.UseNullBackend(true);
    // A small memory back buffer: clearing a window-sized one would be most of what is measured.
    if (!wrapper.CreateOrReset(nullptr, 64, 64, false) || !RunOn("recording", 300, scene))
        return 1;
    CD3D9Device::Destroy();

    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!lk::plat::InitVideo())
        return 1;
    lk::plat::WindowDesc desc;
    desc.titleUtf8 = "batcher";
    desc.width = 1366;
    desc.height = 768;
    desc.hidden = true;
    auto window = lk::plat::CWindow::Create(desc);
    bool ok = window && CD3D9Device::Instance().CreateOrReset(window.get(), 0, 0, false) && RunOn("opengl", 60, scene);
    CD3D9Device::Destroy();
    window.reset();
    lk::plat::ShutdownVideo();
    return ok ? 0 : 1;
}
