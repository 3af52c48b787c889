// 500 image objects of a scene (a third turned, a third faded) updated and drawn through the objects' common
// drawing wrapper, against the renderer drawing the same pictures with the same placement, colours and transforms
// directly, frame by frame in the same run. Goal: the objects take at most 1.2 times as long.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/misc/matrix3x3.h"
#include "cpu_time.h"
#include "graphics/texture.h"
#include "offscreen_renderer.h"
#include "qe/image_object.h"
#include "qe/scene.h"

namespace
{
constexpr int32_t kWidth = 1366;
constexpr int32_t kHeight = 768;
constexpr int kObjects = 500;
constexpr int kFrames = 200;
// Warm-up frames are numbered -10 to -1: they are drawn like the others, but only frames 0 to 199
// enter the totals.
constexpr int kWarmUp = 10;

// Answers texture lookups with the one picture made in main, so objects that name it by id end up
// with the same texture the direct path draws.
class CPictureProvider : public lk::graphics::ITextureProvider
{
public:
    explicit CPictureProvider(lk::graphics::CTexture* texture) : m_Texture(texture) {}
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        // An id other than the bench picture's gets null.
        return id == lk::String<char, 88>("bench_picture") ? m_Texture : nullptr;
    }

private:
    // Not owned: main's shared pointer keeps the texture alive and is declared before the
    // provider, so it outlives it.
    lk::graphics::CTexture* m_Texture;
};

// Position is the picture's centre. An angle of 0 means not turned, and an alpha of -1 means the
// colour is left alone.
struct SPlacement
{
    float x, y, angle, alpha;
};

std::vector<SPlacement> Placements()
{
    std::vector<SPlacement> out;
    for (int i = 0; i < kObjects; ++i)
    {
        const auto f = static_cast<float>(i);
        // Steps of 37 and 53 wrapped at the frame size scatter the centres the same way on every
        // run. For i = 100, x is 3700 mod 1366 = 968, y is 5300 mod 768 = 692, and as 100 % 3 is 1
        // the angle is 1.3 with no fade.
        out.push_back({std::fmod(f * 37.0f, static_cast<float>(kWidth)),
                       std::fmod(f * 53.0f, static_cast<float>(kHeight)), i % 3 == 1 ? 0.3f + f * 0.01f : 0.0f,
                       i % 3 == 2 ? 0.5f : -1.0f});
    }
    return out;
}

// The renderer's own calls for what an image object draws.
void DrawDirectly(lk::graphics::CRenderer& renderer, lk::graphics::CTexture* picture, const SPlacement& p)
{
    const lk::misc::Color white(255, 255, 255, 255);
    renderer.PushColor();
    if (p.alpha > -1.0f)
    {
        lk::misc::Color color = renderer.GetColor();
        // Scales the current alpha in integers: 0.5 gives 127 after truncation, so a current alpha
        // of 255 becomes 127. PopColor at the end keeps the fade from reaching the next picture.
        color.a = static_cast<uint16_t>(color.a * static_cast<int32_t>(p.alpha * 255.0f) / 255);
        renderer.SetColor(color);
    }
    // The exact comparison holds because Placements writes a literal 0 for unturned pictures; the
    // smallest other angle is 0.31.
    if (p.angle == 0.0f)
    {
        const float rect[4] = {p.x - 32.0f, p.y - 32.0f, 64.0f, 64.0f};
        renderer.DrawImageRect(picture, rect, -1, white);
    }
    else
    {
        renderer.PushTransform();
        renderer.MultiplyTransform(lk::misc::Matrix3x3::MakeRotation(p.angle) *
                                   lk::misc::Matrix3x3::MakeTranslation(p.x, p.y));
        // Centred on the origin, so that the rotation turns the picture about its own middle and
        // the translation carries it to its place.
        const float rect[4] = {-32.0f, -32.0f, 64.0f, 64.0f};
        renderer.DrawImageRect(picture, rect, -1, white);
        renderer.PopTransform();
    }
    renderer.PopColor();
}

// Microseconds of one frame (wall clock, and the drawing thread's processor time), from BeginFrame to EndFrame.
template <class F> bool TimeFrame(lk::graphics::CRenderer& renderer, F draw, double& wallUs, double& cpuUs)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = lk::bench::ThreadCpuUs();
    if (!renderer.BeginFrame())
        return false;
    draw();
    if (!renderer.EndFrame())
        return false;
    // The times are written only once EndFrame has succeeded; after a failure the caller's values
    // stay as they were.
    cpuUs = lk::bench::ThreadCpuUs() - cpu;
    wallUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return true;
}
} // namespace

int main()
{
    COffscreenRenderer offscreen("scene_objects", kWidth, kHeight);
    if (!offscreen.IsReady())
        return 1;
    lk::graphics::CRenderer& renderer = offscreen.Renderer();
    std::vector<uint32_t> pixels(64 * 64);
    // Diagonal stripes: column plus row modulo 16 picks the colour for 12 steps and zero for the
    // other 4.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 64 + i / 64) % 16 < 12 ? 0xFFC08040u : 0x00000000u;
    std::shared_ptr<lk::graphics::CTexture> picture = lk::graphics::MakeSharedTexture(
        lk::res::CGraphicsFactory::GetInstance()->CreateSurfaceWithPixels(64, 64, pixels.data(), 0, 0, 64, 64));
    if (!picture)
        return 1;
    lk::graphics::ITextureProvider* previous = lk::graphics::CTexture::GetProvider();
    CPictureProvider provider(picture.get());
    lk::graphics::CTexture::SetProvider(&provider);

    qe::CScene scene;
    const std::vector<SPlacement> placements = Placements();
    // Declared after the scene whose address each object receives, so the objects are destroyed
    // first.
    std::vector<std::unique_ptr<qe::CImageObject>> objects;
    for (const SPlacement& p : placements)
    {
        auto object = std::make_unique<qe::CImageObject>(&scene);
        object->SetImageId(qe::LevelText("bench_picture"));
        object->LoadAssets();
        object->SetPosition(p.x, p.y);
        object->SetSize(64.0f, 64.0f);
        object->SetAngle(p.angle);
        object->SetAlpha(p.alpha);
        objects.push_back(std::move(object));
    }

    double objectsWall = 0, objectsCpu = 0, directWall = 0, directCpu = 0;
    for (int frame = -kWarmUp; frame < kFrames; ++frame)
    {
        double wall = 0, cpu = 0;
        const bool objectsOk = TimeFrame(
            renderer,
            [&] {
                for (const auto& object : objects)
                {
                    object->Update();
                    object->DrawObject(renderer);
                }
            },
            wall, cpu);
        // Added before the direct frame is timed, because that call overwrites the same two
        // variables.
        if (frame >= 0)
        {
            objectsWall += wall;
            objectsCpu += cpu;
        }
        const bool directOk = TimeFrame(
            renderer,
            [&] {
                for (const SPlacement& p : placements)
                    DrawDirectly(renderer, picture.get(), p);
            },
            wall, cpu);
        if (!objectsOk || !directOk)
        {
            std::fprintf(stderr, "scene_objects: a frame could not be drawn\n");
            return 1;
        }
        if (frame >= 0)
        {
            directWall += wall;
            directCpu += cpu;
        }
    }
    objects.clear();
    lk::graphics::CTexture::SetProvider(previous);
    // The goal is judged on processor time; wall time is only printed. For example, 230 us against
    // 200 us gives 1.15x, which is met. A missed goal still returns 0.
    const double ratio = objectsCpu / directCpu;
    std::printf("scene_objects: %d image objects (a third turned, a third faded), us per frame over %d frames: "
                "objects %.0f (cpu %.0f), renderer directly %.0f (cpu %.0f); cpu ratio %.2fx (goal at most 1.2x): %s\n",
                kObjects, kFrames, objectsWall / kFrames, objectsCpu / kFrames, directWall / kFrames,
                directCpu / kFrames, ratio, ratio <= 1.2 ? "met" : "missed");
    return 0;
}
