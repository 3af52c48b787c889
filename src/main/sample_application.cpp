/*
 * Runs the engine application with a demonstration scene. Init creates the shell and hands it to
 * the base class before starting it, opens the screen, builds a window of panels from an XML
 * template and loads an animated picture. OnRender paints from back to front: a plain fill, the
 * pictures, the renderer samples and last the base application's own drawing. Pictures do not go
 * through the renderer's quad calls but reach its batcher as triangles transformed here. A picture
 * or window that cannot be loaded is left out and the rest still runs.
 */
#include "main/sample_application.h"

#include "core/app/standalone_application_windows.h"
#include "core/system/game_description.h"
#include "graphics/renderer.h"

#include <cmath>

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "gui/base_widget.h"
#include "gui/widget_types.h"

#include "graphics/render_state_stack.h"
#include "graphics/runtime_texture.h"
#include "graphics/vertex_batcher.h"

namespace
{
// A panel of one colour that brightens while the pointer is over it and reports a press to its window.
class CSamplePanel : public lk::gui::CWidget
{
public:
    CSamplePanel() : CWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseMove | lk::gui::kEventMouseDown) {}
    lk::gui::WidgetPtr Clone() const override { return new CSamplePanel(*this); }

    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override
    {
        // The flag takes HitTest's answer either way, so a move outside the panel also clears the
        // highlight.
        if (pass == kBroadcastPass)
            m_Hover = HitTest(point);
        return CWidget::OnMouseMove(point, modifiers, pass);
    }
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        // The base class is asked first; a press it does not take is reported as the panel's own.
        if (pass == kHitTestPass && !CWidget::OnMouseDown(point, button, modifiers, pass))
        {
            OnEvent("pressed", this);
            return true;
        }
        return pass == kBroadcastPass && CWidget::OnMouseDown(point, button, modifiers, pass);
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector quad[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
        // Equal channels keep the fill neutral: 190, about three quarters of full brightness, at
        // rest and 255 under the pointer.
        const uint16_t level = m_Hover ? 255 : 190;
        renderer.FillQuad(quad, lk::misc::Color(level, level, level, 255));
        // The base draws after the fill, which would otherwise cover whatever it adds.
        CWidget::Draw(renderer);
    }

private:
    bool m_Hover = false;
};

class CSampleWindow : public lk::gui::CWindow
{
public:
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
    {
        LK_LOG("game", 1, "%s: %s", sender->GetId().c_str(), name.c_str());
    }
};

// Colours are the panels' own; the layout shares the row among them by their flex.
constexpr const char* kShowcaseTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<window x="100" y="480" width="1166" height="200" pack="center">
  <insets left="20" right="20" top="20" bottom="20"/>
  <sample_panel id="left" flex="1" height="120" color="#255 220 90 70"/>
  <spacer width="20"/>
  <sample_panel id="middle" flex="2" height="160" color="#255 90 200 110"/>
  <spacer width="20"/>
  <vbox flex="1">
    <sample_panel id="top" flex="1" color="#255 90 140 220"/>
    <spacer height="10"/>
    <sample_panel id="bottom" flex="1" color="#255 200 200 90"/>
  </vbox>
</window>)";

// A picture's texture rectangle (left, top, right, bottom as fractions) drawn over a design rectangle, modulated
// by the current colour.
void DrawTexturedRect(lk::graphics::CRenderer& renderer, lk::graphics::CSurface* surface, const float rect[4], float x,
                      float y, float w, float h)
{
    lk::plat::gpu::ITexture* texture = surface ? surface->GetDeviceTexture() : nullptr;
    lk::graphics::CVertexBatcher& batcher = renderer.GetBatcher();
    if (!texture || !batcher.IsSceneOpen())
        return;
    // The batcher is fed directly, so the renderer's transform and then its view have to be
    // applied here.
    const lk::misc::Matrix3x3 m = renderer.GetTransform() * renderer.GetViewTransform();
    const lk::misc::FloatVector corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    // Entries pair with the corner of the same index: 0 is (left, top), 1 (right, top), 2 (right,
    // bottom), 3 (left, bottom). Another order would mirror or twist the picture.
    const float u[4] = {rect[0], rect[2], rect[2], rect[0]};
    const float v[4] = {rect[1], rect[1], rect[3], rect[3]};
    const lk::misc::Color& c = renderer.GetColor();
    const uint32_t argb = lk::misc::Color(c.r, c.g, c.b, c.a).ToArgb();
    lk::plat::gpu::Vertex quad[4];
    for (int i = 0; i < 4; ++i)
    {
        const lk::misc::FloatVector p = lk::graphics::TransformPoint(m, corners[i]);
        // Direct3D 9 centres pixels on whole numbers: the edges of window pixels lie on halves.
        quad[i].x = p.x - 0.5f;
        quad[i].y = p.y - 0.5f;
        quad[i].diffuse = argb;
        quad[i].u = u[i];
        quad[i].v = v[i];
    }
    // Two triangles share the diagonal from corner 0 to corner 2 and run in the same direction.
    const lk::plat::gpu::Vertex list[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
    // Blend modes and texture are set ahead of the vertices they are meant for, not after them.
    batcher.SetRequestedBlendMode(renderer.GetBlendMode());
    batcher.SetRequestedAlphaBlendMode(renderer.GetAlphaBlendMode());
    batcher.SetStageTexture(0, texture);
    batcher.AddEngineVertices(static_cast<uint32_t>(lk::plat::gpu::PrimitiveType::TriangleList), list, 6);
}

// The item of an animated picture's sequence showing at a time, as its frame rectangle; null without frames.
const float* CurrentFrame(const lk::res::CAnimImageAssetDescV3& anim, uint32_t time)
{
    const lk::res::CXmlAnimSequence& sequence = anim.m_Sequence;
    // A total time of 0 would make the modulo below divide by zero.
    if (sequence.m_ItemCount == 0 || sequence.m_TotalTime == 0)
        return nullptr;
    // The sequence repeats; the loop takes delays off the remainder until it falls inside an item.
    // With delays 100, 50 and 100 (total 250), time 420 leaves 170, then 70, then 20, which is
    // below 100: item 2. An item with delay 0 is passed over.
    uint32_t at = time % sequence.m_TotalTime;
    for (uint16_t i = 0; i < sequence.m_ItemCount; ++i)
    {
        const lk::res::CXmlAnimSequenceItem& item = sequence.m_Items[i];
        if (at < item.m_Delay)
            return item.m_Number < anim.m_Parts.m_PartCount ? anim.m_Parts.m_FrameRects[item.m_Number] : nullptr;
        at -= item.m_Delay;
    }
    // Reached when the delays add up to less than the total time and the remainder lies past the
    // last item.
    return nullptr;
}
} // namespace

// The profile of the user's language from the description, and its live flag, as a game would choose them.
CSampleApplication::CSampleApplication()
    : CApplication(lk::core::GetGameDescription()->GetProfileId(), lk::core::GetGameDescription()->IsLive() ? 1 : 0)
{
}

// A virtual call in a destructor stays in this class, so this runs the Shutdown below, which also
// releases the flame.
CSampleApplication::~CSampleApplication()
{
    // The shell goes with this object: shut down while it is still there.
    Shutdown();
}

bool CSampleApplication::Init()
{
    // The member owns the shell while the base class gets a plain pointer, which must be in place
    // before its Init runs.
    m_Shell = std::make_unique<lk::core::CStandaloneApplicationWindows>(false);
    SetSystemIntegration(m_Shell.get());
    if (!CApplication::Init())
        return false;
    SetFrameRate(60);
    ChangeScreenMode(false, true, 1366, 768);
    if (!EnsureScreen())
        return false;
    // Nothing from here on fails the start: the showcase returns early without its window, and a
    // null flame is skipped when drawing.
    ShowWidgetShowcase();
    m_Flame = lk::misc::imagelib::LoadTexture(lk::fs::CPath(u"pictures/flame.gif"));
    return true;
}

void CSampleApplication::Shutdown()
{
    m_Flame.reset();
    CApplication::Shutdown();
}

void CSampleApplication::ShowWidgetShowcase()
{
    // Registered before the template is loaded, because its sample_panel elements need a creator
    // under that name.
    lk::gui::GetWidgetCreators()["sample_panel"] = [] { return lk::gui::WidgetPtr(new CSamplePanel()); };
    lk::core::CSettings settings;
    if (!settings.LoadXmlString(kShowcaseTemplate))
        return;
    boost::intrusive_ptr<CSampleWindow> window(new CSampleWindow());
    if (!window->LoadFromTemplate(settings.GetFirstGroup(), nullptr))
        return;
    // Laid out before it becomes the main window; a template that fails to load never gets this
    // far.
    window->UpdateLayout();
    SetMainWindow(window);
}

void CSampleApplication::OnRender(lk::graphics::CRenderer& renderer)
{
    const lk::misc::IntVector size = renderer.GetSourceSize();
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    const lk::misc::FloatVector design[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    // Covers the whole source area, so there is a defined backdrop even when the background
    // picture is not found.
    renderer.FillQuad(design, lk::misc::Color(30, 42, 58, 255));
    DrawPictures(renderer);
    DrawRendererShowcase(renderer);
    CApplication::OnRender(renderer);
}

void CSampleApplication::DrawPictures(lk::graphics::CRenderer& renderer)
{
    lk::res::CGraphicsFactory* pictures = lk::res::CGraphicsFactory::GetInstance();
    if (!pictures)
        return;
    const lk::misc::IntVector size = renderer.GetSourceSize();
    if (lk::res::CGraphicsFactory::Picture* background = pictures->FindTexture("background"))
        DrawTexturedRect(renderer, background->m_Surface, background->m_Desc->m_TextureRect, 0.0f, 0.0f,
                         static_cast<float>(size.x), static_cast<float>(size.y));
    const char* gems[4] = {"gem_red", "gem_green", "gem_blue", "gem_gold"};
    // Left edges fall at 100, 148, 196 and 244: 32 wide with gaps of 16. A gem that is not found
    // leaves its place empty.
    for (int i = 0; i < 4; ++i)
    {
        if (lk::res::CGraphicsFactory::Picture* gem = pictures->FindTexture(gems[i]))
            DrawTexturedRect(renderer, gem->m_Surface, gem->m_Desc->m_TextureRect,
                             100.0f + 48.0f * static_cast<float>(i), 680.0f, 32.0f, 32.0f);
    }
    // Unlike the pictures above, the flame takes its texture rectangle from the frame due now, not
    // from its description; without such a frame it is not drawn.
    if (m_Flame && m_Flame->m_Anim)
    {
        if (const float* frame =
                CurrentFrame(*m_Flame->m_Anim, static_cast<uint32_t>(lk::core::GetTimeSystem()->GetTime())))
            DrawTexturedRect(renderer, m_Flame->m_Surface, frame, 1180.0f, 620.0f, 64.0f, 96.0f);
    }
}

// What the renderer draws so far: half-transparent quads in its three blend modes, a turning square clipped
// to a frame, and lines.
void CSampleApplication::DrawRendererShowcase(lk::graphics::CRenderer& renderer)
{
    const int32_t modes[3] = {lk::graphics::BlendNone, lk::graphics::BlendNormal, lk::graphics::BlendAdditive};
    for (int i = 0; i < 3; ++i)
    {
        // Saving the state for each quad keeps its blend mode from reaching the next one or the
        // shapes after the loop.
        renderer.PushState();
        renderer.SetBlendMode(modes[i]);
        const float x = 100.0f + 160.0f * static_cast<float>(i);
        const lk::misc::FloatVector quad[4] = {{x, 100.0f}, {x + 120.0f, 100.0f}, {x + 120.0f, 220.0f}, {x, 220.0f}};
        renderer.FillQuad(quad, lk::misc::Color(230, 120, 40, 128));
        renderer.PopState();
    }
    // The remainder runs from 0 to 6282, giving 0 to 6.282 radians, just short of a full turn, so
    // the wrap is barely visible. Time 7854 leaves 1571, or 1.571 radians: a quarter turn.
    const float angle = static_cast<float>(lk::core::GetTimeSystem()->GetTime() % 6283) / 1000.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    renderer.PushState();
    const lk::misc::FloatVector frame[4] = {{700.0f, 120.0f}, {940.0f, 120.0f}, {940.0f, 300.0f}, {700.0f, 300.0f}};
    // Set before the transform, as the frame is given in the coordinates in force outside the turn
    // and must not rotate with the square.
    renderer.ClipToQuad(frame);
    lk::misc::Matrix3x3 turn;
    // Points are row vectors, so the last row is the translation: the origin lands on (820, 210),
    // the centre of the clip frame.
    turn.Set(c, s, 0.0f, -s, c, 0.0f, 820.0f, 210.0f, 1.0f);
    renderer.SetTransform(turn);
    // Centred on the origin so that it turns about its own middle. Its half side of 120 exceeds
    // the frame's half height of 90, so there is something to clip at every angle.
    const lk::misc::FloatVector square[4] = {
        {-120.0f, -120.0f}, {120.0f, -120.0f}, {120.0f, 120.0f}, {-120.0f, 120.0f}};
    renderer.FillQuad(square, lk::misc::Color(80, 170, 220, 255));
    // Drops both the clip and the turn; the lines below would otherwise be cut and rotated too.
    renderer.PopState();
    for (int i = 0; i < 5; ++i)
    {
        const float y = 320.0f + 12.0f * static_cast<float>(i);
        renderer.DrawLine({100.0f, y}, {580.0f, y + 40.0f}, lk::misc::Color(200, 220, 120, 255));
    }
}
