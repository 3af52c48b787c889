// Particle systems on a busy frame: 20 emitters of 500 live particles each (10,000 in all), stepped and drawn
// through the renderer's batcher to the recording device. Prints thread CPU microseconds per frame for the update
// (ageing, forces, emission) and for the submission (quads built, coloured, transformed and queued, then
// flushed); beginning and presenting the frame are not counted. The median frame is the figure (a shared machine
// steals whole time slices now and then), the mean beside it. Goal: under 1 ms for both together on one core.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/particle_system.h"
#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "graphics/d3d9_device.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "platform/gpu/null_device.h"

namespace
{
constexpr int kSystems = 20;
constexpr int kFrames = 300;
constexpr uint32_t kFrameMs = 16;

using lk::bench::ThreadCpuUs;

class SparkProvider : public lk::graphics::ITextureProvider
{
public:
    explicit SparkProvider(lk::graphics::CTexture* texture) : m_Texture(texture) {}
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>&) override { return m_Texture; }

private:
    lk::graphics::CTexture* m_Texture;
};

// An endless emitter whose births and deaths balance at 500 live particles, spinning, under gravity and wind.
void Configure(lk::graphics::CParticleSystem& system, int index)
{
    lk::graphics::ParticleSettings& s = system.GetSettings();
    s.flags = 0x800 | 0x100000;
    s.emission = 500.0f;
    s.maxLiveParticles = 500;
    s.lifeTimeMin = 1000.0f;
    s.lifeTimeMax = 1000.0f;
    s.emitterType = 1;
    s.emitterSize[0] = 40.0f;
    s.emitterSize[1] = 20.0f;
    s.spread = 6.29f;
    s.startSpeedMin = 30.0f;
    s.startSpeedMax = 90.0f;
    s.gravityMin = s.gravityMax = 40.0f;
    s.windMin = 5.0f;
    s.windMax = 15.0f;
    s.windVector[0] = 1.0f;
    s.radialAccelerationMin = -10.0f;
    s.radialAccelerationMax = 10.0f;
    const float size[5] = {1.0f, 0.6f, 0.2f, 0.5f, 0.1f};
    const float spin[5] = {0.0f, 3.0f, 6.0f, 0.5f, 0.2f};
    for (size_t i = 0; i < 5; ++i)
    {
        s.size[i] = size[i];
        s.spin[i] = spin[i];
    }
    s.endColor.a = 0;
    s.textureId = "spark";
    system.SetPosition(static_cast<float>(100 + (index % 5) * 250), static_cast<float>(150 + (index / 5) * 150));
}
} // namespace

int main()
{
    // The recording device copies every draw into a fresh vector; kept memory spares the figure the page faults
    // of handing those copies back to the system every frame.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
    lk::res::CShadersFactory::CreateInstance();
    std::vector<double> updateUs;
    std::vector<double> submitUs;
    std::vector<double> totalUs;
    size_t live = 0;
    size_t vertices = 0;
    {
        lk::graphics::CRenderer renderer;
        renderer.SetSourceSize(1366, 768);
        if (!renderer.SetScreenMode(false, true, 1366, 768))
        {
            std::fprintf(stderr, "particles: no recording device\n");
            return 1;
        }
        auto* device = static_cast<lk::plat::gpu::CNullDevice*>(renderer.GetDevice().Get());
        lk::graphics::CSurface surface(16, 16, 0, 1);
        lk::graphics::CTexture texture(&surface);
        SparkProvider provider(&texture);
        lk::graphics::CTexture::SetProvider(&provider);

        std::vector<std::unique_ptr<lk::graphics::CParticleSystem>> systems;
        for (int i = 0; i < kSystems; ++i)
        {
            auto system = std::make_unique<lk::graphics::CParticleSystem>(lk::core::GetTimeSystem()->CreateTimer());
            Configure(*system, i);
            if (!system->SetTexture("spark"))
                return 1;
            system->Simulate(1500, 20);
            systems.push_back(std::move(system));
        }
        for (int frame = 0; frame < kFrames; ++frame)
        {
            device->ClearCalls();
            const double t0 = ThreadCpuUs();
            for (auto& system : systems)
                system->UpdateAndEmit(kFrameMs);
            const double t1 = ThreadCpuUs();
            if (!renderer.BeginFrame())
                return 1;
            const double t2 = ThreadCpuUs();
            for (auto& system : systems)
                system->Render(renderer);
            renderer.Flush();
            const double t3 = ThreadCpuUs();
            (void)renderer.EndFrame();
            updateUs.push_back(t1 - t0);
            submitUs.push_back(t3 - t2);
            totalUs.push_back(t1 - t0 + t3 - t2);
            for (auto& system : systems)
                live += system->GetLiveCount();
            for (const auto& call : device->GetCalls())
                vertices += call.kind == lk::plat::gpu::CallKind::Draw ? call.vertices.size() : 0;
        }
        lk::graphics::CTexture::SetProvider(nullptr);
        systems.clear();
    }
    lk::res::CShadersFactory::DestroyInstance();
    lk::graphics::CD3D9Device::Destroy();
    const double frames = kFrames;
    std::printf("particles: %.0f live particles in %d systems, %.0f vertices submitted per frame\n",
                static_cast<double>(live) / frames, kSystems, static_cast<double>(vertices) / frames);
    auto median = [](std::vector<double> values) {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    auto mean = [frames](const std::vector<double>& values) {
        double sum = 0.0;
        for (double value : values)
            sum += value;
        return sum / frames;
    };
    std::printf("particles: median frame: update %.1f us, submission %.1f us, total %.1f us (goal: under 1000)\n",
                median(updateUs), median(submitUs), median(totalUs));
    std::printf("particles: mean frame: update %.1f us, submission %.1f us, total %.1f us\n", mean(updateUs),
                mean(submitUs), mean(totalUs));
    return 0;
}
