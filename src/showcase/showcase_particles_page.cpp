/*
 * Runs three particle effects at once, each on a timer of its own made under the time system's
 * root. The table above the class gives each effect's asset, caption, place and circle, and the
 * page's systems are filled in the same order, so one index serves both. Showing the page restarts
 * each system and runs it ahead; each frame then updates, places and renders it.
 */
#include "showcase/showcase_particles_page.h"

#include <cmath>
#include <string>
#include <vector>

#include "anim/particle_system.h"
#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "showcase/showcase_application.h"

namespace
{
struct Showcase
{
    const char* asset;
    const char16_t* caption;
    float x;
    float y;
    // The emitter goes round (x, y) at this distance once in four seconds; 0 stands still.
    float radius;
};

constexpr Showcase kShowcases[] = {
    {"particles_fountain", u"fountain", 422.0f, 844.0f, 0.0f},
    {"particles_comet", u"comet", 960.0f, 563.0f, 197.0f},
    {"particles_burst", u"burst", 1499.0f, 563.0f, 0.0f},
};
// Shown with this much of their life already run, so that the page opens on a full effect.
constexpr uint32_t kWarmUpMs = 1500;

class CParticlesPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Particles"; }

    void Init(CShowcaseApplication& app) override
    {
        m_Font = app.GetFont();
        lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
        for (const Showcase& showcase : kShowcases)
        {
            auto system = std::make_unique<lk::graphics::CParticleSystem>(time->CreateTimer(time->GetRoot()));
            // A system whose asset fails to load is kept too: leaving it out would shift the later
            // systems off their table entries.
            if (!system->Load(showcase.asset))
                LK_LOG("game", 3, "The particle page has no \"%s\"", showcase.asset);
            m_Systems.push_back(std::move(system));
        }
    }

    void OnShow() override
    {
        for (size_t i = 0; i < m_Systems.size(); ++i)
        {
            lk::graphics::CParticleSystem& system = *m_Systems[i];
            system.Reset();
            system.InvalidatePreviousPosition();
            // The emitter is placed before the warm-up, which runs with it standing still: the
            // comet's at angle 0, (960 + 197, 563) = (1157, 563).
            Place(i, 0);
            system.Simulate(kWarmUpMs, 20);
        }
    }

    void Draw(lk::graphics::CRenderer& renderer) override
    {
        for (size_t i = 0; i < m_Systems.size(); ++i)
        {
            lk::graphics::CParticleSystem& system = *m_Systems[i];
            system.Update();
            // A system without a clock stays at angle 0.
            Place(i, system.GetClock() ? system.GetClock()->m_Time : 0);
            if (system.IsFinished())
                system.RearmBurst();
            system.Render(renderer);
            if (m_Font)
                renderer.DrawStringAt(m_Font, kShowcases[i].caption, kShowcases[i].x, 984.0f, 0, 0,
                                      lk::misc::Color(255, 240, 200, 255), lk::misc::Color(0, 0, 0, 0));
        }
    }

    void Shutdown() override
    {
        // The systems' clocks belong to the time system, which the application takes down.
        m_Systems.clear();
        m_Font = nullptr;
    }

private:
    void Place(size_t index, int32_t timeMs)
    {
        const Showcase& showcase = kShowcases[index];
        // The remainder keeps the angle within one turn however long the clock runs. At 5000 ms it
        // is 1000, a quarter turn, which puts the comet at (960, 760).
        const float angle = static_cast<float>(timeMs % 4000) / 4000.0f * 6.2831853f;
        m_Systems[index]->SetPosition(showcase.x + showcase.radius * std::cos(angle),
                                      showcase.y + showcase.radius * std::sin(angle));
    }

    std::vector<std::unique_ptr<lk::graphics::CParticleSystem>> m_Systems;
    lk::fonts::CFont* m_Font = nullptr;
};
} // namespace

std::unique_ptr<CShowcasePage> MakeParticlesPage()
{
    return std::make_unique<CParticlesPage>();
}
