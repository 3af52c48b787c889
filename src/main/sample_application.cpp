#include "main/sample_application.h"

#include "core/app/standalone_application_windows.h"
#include "core/system/game_description.h"
#include "graphics/renderer.h"

#include <cmath>

#include "core/time/time_system.h"

// The profile of the user's language from the description, and its live flag, as a game would choose them.
CSampleApplication::CSampleApplication()
    : CApplication(lk::core::GetGameDescription()->GetProfileId(), lk::core::GetGameDescription()->IsLive() ? 1 : 0)
{
}

CSampleApplication::~CSampleApplication()
{
    // The shell goes with this object: shut down while it is still there.
    Shutdown();
}

bool CSampleApplication::Init()
{
    m_Shell = std::make_unique<lk::core::CStandaloneApplicationWindows>(false);
    SetSystemIntegration(m_Shell.get());
    if (!CApplication::Init())
        return false;
    SetFrameRate(60);
    ChangeScreenMode(false, true, 1366, 768);
    return EnsureScreen();
}

void CSampleApplication::OnRender(lk::graphics::CRenderer& renderer)
{
    const lk::misc::IntVector size = renderer.GetSourceSize();
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    const lk::misc::FloatVector design[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    renderer.FillQuad(design, lk::misc::Color(30, 42, 58, 255));
    DrawRendererShowcase(renderer);
    CApplication::OnRender(renderer);
}

// What the renderer draws so far: half-transparent quads in its three blend modes, a turning square clipped
// to a frame, and lines.
void CSampleApplication::DrawRendererShowcase(lk::graphics::CRenderer& renderer)
{
    const int32_t modes[3] = {lk::graphics::BlendNone, lk::graphics::BlendNormal, lk::graphics::BlendAdditive};
    for (int i = 0; i < 3; ++i)
    {
        renderer.PushState();
        renderer.SetBlendMode(modes[i]);
        const float x = 100.0f + 160.0f * static_cast<float>(i);
        const lk::misc::FloatVector quad[4] = {{x, 100.0f}, {x + 120.0f, 100.0f}, {x + 120.0f, 220.0f}, {x, 220.0f}};
        renderer.FillQuad(quad, lk::misc::Color(230, 120, 40, 128));
        renderer.PopState();
    }
    const float angle = static_cast<float>(lk::core::GetTimeSystem()->GetTime() % 6283) / 1000.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    renderer.PushState();
    const lk::misc::FloatVector frame[4] = {{700.0f, 120.0f}, {940.0f, 120.0f}, {940.0f, 300.0f}, {700.0f, 300.0f}};
    renderer.ClipToQuad(frame);
    lk::misc::Matrix3x3 turn;
    turn.Set(c, s, 0.0f, -s, c, 0.0f, 820.0f, 210.0f, 1.0f);
    renderer.SetTransform(turn);
    const lk::misc::FloatVector square[4] = {
        {-120.0f, -120.0f}, {120.0f, -120.0f}, {120.0f, 120.0f}, {-120.0f, 120.0f}};
    renderer.FillQuad(square, lk::misc::Color(80, 170, 220, 255));
    renderer.PopState();
    for (int i = 0; i < 5; ++i)
    {
        const float y = 320.0f + 12.0f * static_cast<float>(i);
        renderer.DrawLine({100.0f, y}, {580.0f, y + 40.0f}, lk::misc::Color(200, 220, 120, 255));
    }
}
