// The showcase's first page: what the renderer draws (blend modes, a clipped turning square, lines), render
// effects, pictures from an atlas and a GIF, a nine-part frame, a justified paragraph in two languages and a
// window of panels laid out by a template.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/time/time_system.h"
#include "game/frontend/generic_dialog.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/layout.h"
#include "graphics/graphics_factory.h"
#include "graphics/image.h"
#include "graphics/render_effects_registry.h"
#include "graphics/render_pipeline_control.h"
#include "graphics/renderer.h"
#include "graphics/runtime_texture.h"
#include "graphics/surface.h"
#include "graphics/text_render.h"
#include "graphics/texture.h"
#include "gui/base_widget.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "gui/window.h"
#include "showcase/showcase_application.h"
#include "showcase/showcase_layout_window.h"
#include "showcase/showcase_page.h"
#include "sound/audio_manager.h"

namespace
{
// A panel of one colour that brightens while the pointer is over it and reports a press to its window.
class CShowcasePanel : public lk::gui::CWidget
{
public:
    CShowcasePanel() : CWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseMove | lk::gui::kEventMouseDown) {}
    lk::gui::WidgetPtr Clone() const override { return new CShowcasePanel(*this); }

    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override
    {
        if (pass == kBroadcastPass)
            m_Hover = HitTest(point);
        return CWidget::OnMouseMove(point, modifiers, pass);
    }
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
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
        const uint16_t level = m_Hover ? 255 : 190;
        renderer.FillQuad(quad, lk::misc::Color(level, level, level, 255));
        CWidget::Draw(renderer);
    }

private:
    bool m_Hover = false;
};

// A window of the sample's GUI templates. Its panels open dialogs over the darkened page: the left one a dialog of
// its own that asks for the player's name (its own panel closes it again), the middle one the game's generic
// "ok_cancel" message box (its Cancel shakes the panel), the top one three message boxes asked for at once, which
// appear in turn, and the bottom one a yes/no question. The music button fades the page's music; the tune button
// opens a window with a tune of its own, which pauses the page's music until the window closes. Every dialog also
// closes on Escape.
class CShowcaseWindow : public CShowcaseLayoutWindow
{
public:
    std::function<void()> m_OnMusicFade;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
    {
        LK_LOG("game", 1, "%s: %s", sender->GetId().c_str(), name.c_str());
        const lk::String<char, 88>& id = sender->GetId();
        if (id == lk::String<char, 88>("music_fade"))
        {
            if (name == "pressed" && m_OnMusicFade)
                m_OnMusicFade();
        }
        else if (id == lk::String<char, 88>("dialog_ok"))
        {
            // Closed at the end of its close effect; the owner's next update then lets it go.
            static_cast<void>(Close());
        }
        else if (name != "pressed" || GetModalWindow())
            return;
        else if (id == lk::String<char, 88>("left"))
            OpenNameDialog();
        else if (id == lk::String<char, 88>("middle"))
            ShowModal(AskToLightTheLantern(sender));
        else if (id == lk::String<char, 88>("top"))
            ShowThreeAtOnce();
        else if (id == lk::String<char, 88>("bottom"))
            ShowModal(AskToRest());
    }

private:
    // Shows the dialog over this window once its packages are loaded and its widgets prefetched.
    class CDialogOpener : public lk::res::IWindowRequestListener
    {
    public:
        explicit CDialogOpener(CShowcaseWindow* owner) : m_Owner(owner) {}
        void OnRequestStarted(lk::res::GuiWindowPtr) override {}
        void OnWindowReady(lk::res::GuiWindowPtr window) override
        {
            window->UpdateLayout();
            m_Owner->ShowModal(window);
        }
        void OnRequestCancelled(lk::res::GuiWindowPtr) override {}

    private:
        CShowcaseWindow* m_Owner;
    };

    void OpenNameDialog()
    {
        lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        if (!factory)
            return;
        if (!m_Opener)
            m_Opener = std::make_shared<CDialogOpener>(this);
        static_cast<void>(factory->CreateWindowAsync("sample_dialog", new CShowcaseWindow(), m_Opener));
    }

    // The player's answers go to the log.
    static void Answer(const char* text) { LK_LOG("game", 1, "the dialog's answer: %s", text); }

    // Cancelled, it shakes the panel that asked.
    lk::gui::WindowPtr AskToLightTheLantern(lk::gui::CBaseWidget* asking)
    {
        game::CGenericDialog* dialog = game::CreateGenericDialog(game::CGenericDialog::kOkCancel);
        if (!dialog)
            return nullptr;
        const boost::intrusive_ptr<lk::gui::CBaseWidget> panel(asking);
        dialog->SetMessage(kLightStringId).OnOk([] { Answer("light the lantern"); }).OnCancel([panel] {
            Answer("leave it dark");
            const lk::gui::EffectPtr shake = game::CreateNamedEffect("shake_small");
            if (auto* effect = dynamic_cast<game::CBaseGUIEffect*>(shake.get()))
                game::PlayWidgetEffect(*panel, effect);
        });
        return dialog;
    }

    static lk::gui::WindowPtr AskToRest()
    {
        game::CGenericDialog* dialog = game::CreateGenericDialog(game::CGenericDialog::kYesNo);
        if (!dialog)
            return nullptr;
        dialog->SetMessageText(u"Rest by the fire until dawn?").OnYes([] { Answer("yes"); }).OnNo([] { Answer("no"); });
        return dialog;
    }

    // Asked for in one go: the first shows, the others wait in this window's queue and follow it.
    void ShowThreeAtOnce()
    {
        const char16_t* const messages[3] = {u"A draught moves the candle flames.",
                                             u"Somewhere below, a door creaks open.", u"The keep falls silent again."};
        for (int i = 0; i < 3; ++i)
        {
            game::CGenericDialog* dialog = game::CreateTitledGenericDialog(game::CGenericDialog::kOk);
            if (!dialog)
                return;
            const std::string title = "Notice " + std::to_string(i + 1) + " of 3";
            dialog->SetTitleText(lk::Utf8ToWide(title)).SetMessageText(messages[i]);
            ShowModal(dialog);
        }
    }

    // "Light the lantern in the hall?" in the strings of each language.
    static constexpr int32_t kLightStringId = 30;
    std::shared_ptr<CDialogOpener> m_Opener;
};
} // namespace

namespace
{
class COverviewPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Overview"; }
    void Init(CShowcaseApplication& app) override;
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void Draw(lk::graphics::CRenderer& renderer) override;
    void Shutdown() override;
    // The page's music and ambience loop (their assets say so) while it is shown; showing the page again keeps
    // the sounds that play.
    void OnShow() override
    {
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        if (!audio->IsPlaying(m_Music))
            m_Music = audio->PlaySound("music_loop", -2, -2, -2, -2, -2);
        if (m_Window)
            m_Window->SetMusicHandle(m_Music);
        if (!audio->IsPlaying(m_Ambience))
            m_Ambience = audio->PlaySound("ambience", -2, -2, -2, -2, -2);
        // The page's window grows in each time, without darkening the page it belongs to. As the main window it is
        // neither updated nor drawn while disabled, so it plays the effect alone, without the transition of Show.
        if (m_Window)
        {
            game::GUIEffectPtr effect = m_Window->CreateDefaultShowEffect();
            effect->m_ShadeEnd = 0.0f;
            effect->m_Persistent = false;
            game::PlayWidgetEffect(*m_Window, effect);
        }
    }
    void OnHide() override
    {
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        // 0 or a finished one: nothing.
        static_cast<void>(audio->StopSound(m_Music, 0.0f));
        static_cast<void>(audio->StopSound(m_Ambience, 0.0f));
        m_Music = 0;
        m_Ambience = 0;
        if (m_Window)
            m_Window->SetMusicHandle(0);
    }
    // Out over a second, then back to the asset's volume over the next one; a press during the fade starts over
    // from where the volume is.
    void FadeMusic()
    {
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        const float volume = audio->GetAssetVolume(m_Music);
        if (audio->SetVolume(m_Music, 0.0f, kMusicFadeMs, 0.0f))
            static_cast<void>(audio->ChangeVolume(m_Music, volume, kMusicFadeMs, kMusicFadeMs)); // the handle is known
    }

private:
    void DrawRendererShowcase(lk::graphics::CRenderer& renderer);
    void DrawEffectsShowcase(lk::graphics::CRenderer& renderer);
    // The panel's nine-part frame, a picture made in code.
    void MakePictures();
    // A window of panels laid out by a template; panels light up under the pointer and report presses.
    void MakeWidgetShowcase();
    // The gems cut from their atlas and the flame decoded from its GIF at run time.
    void DrawPictures(lk::graphics::CRenderer& renderer);
    // A wrapped, justified paragraph in each language.
    void DrawParagraphs(lk::graphics::CRenderer& renderer);

    // Made here, not by the graphics factory: kept until the page goes, after the factory.
    std::unique_ptr<lk::graphics::CSurface> m_FrameSurface;
    std::unique_ptr<lk::graphics::CTexture> m_FrameTexture;
    lk::graphics::CImage m_Frame;
    std::array<lk::graphics::CImage, 4> m_Gems;
    // A GIF loaded as it is, outside the packages, and its handle; its image animates on its timer.
    std::shared_ptr<lk::res::CGraphicsFactory::Picture> m_Flame;
    std::unique_ptr<lk::graphics::ImageDescription> m_FlameDesc;
    std::unique_ptr<lk::graphics::CTexture> m_FlameTexture;
    lk::graphics::CImage m_FlameImage;
    lk::fonts::CFont* m_Font = nullptr;
    // Named effects of the sample's properties/render_effects.xml; null when the file lacks them.
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_Tint;
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_Frozen;
    boost::intrusive_ptr<CShowcaseWindow> m_Window;
    static constexpr float kMusicFadeMs = 1000.0f;
    uint32_t m_Music = 0;
    uint32_t m_Ambience = 0;
};
} // namespace

namespace
{
// A surface that keeps its pixels (0xAARRGGBB words), so that it is restored after the device is reset.
std::unique_ptr<lk::graphics::CSurface> MakeSurface(uint16_t width, uint16_t height,
                                                    const std::vector<uint32_t>& pixels)
{
    auto surface = std::make_unique<lk::graphics::CSurface>(width, height, 0, 1);
    surface->SetKeepPixels(true, pixels.data(), pixels.size() * sizeof(uint32_t));
    return surface;
}

} // namespace

void COverviewPage::MakePictures()
{
    // The frame: 72 x 72, a gold border of 8 around a dark, half-transparent middle. Its parts are 24 x 24, so the
    // middle of a large panel takes a ninth of the quads that parts of 8 x 8 would.
    constexpr uint32_t side = 72;
    std::vector<uint32_t> frame(side * side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            const bool border = x < 8 || x >= side - 8 || y < 8 || y >= side - 8;
            const bool edge = x < 2 || x >= side - 2 || y < 2 || y >= side - 2;
            frame[y * side + x] = edge ? 0xFF6B4E1Fu : border ? 0xFFD9A94Au : 0x80101820u;
        }
    m_FrameSurface = MakeSurface(side, side, frame);
    m_FrameTexture = std::make_unique<lk::graphics::CTexture>(m_FrameSurface.get());
    m_Frame.SetTexture(m_FrameTexture.get(), true);
    m_Frame.m_Flags = lk::graphics::CImage::kFlagNinePart;
}

void COverviewPage::Init(CShowcaseApplication& app)
{
    MakePictures();
    m_Tint = lk::graphics::CRenderEffectsRegistry::Instance().Create("sample_tint");
    m_Frozen = lk::graphics::CRenderEffectsRegistry::Instance().Create("sample_frozen");
    MakeWidgetShowcase();
    const char* gems[4] = {"gem_red", "gem_green", "gem_blue", "gem_gold"};
    for (size_t i = 0; i < m_Gems.size(); ++i)
        m_Gems[i].SetImage(gems[i], true);
    m_Flame = lk::misc::imagelib::LoadTexture(lk::fs::CPath(u"pictures/flame.gif"));
    if (m_Flame && m_Flame->m_Desc)
    {
        // A run-time picture: its handle has a description of its own.
        m_FlameDesc = lk::res::MakeTextureDescription(*m_Flame->m_Desc, m_Flame->m_Anim);
        auto* anim = m_Flame->m_Anim ? static_cast<lk::graphics::AnimationDescription*>(m_FlameDesc.get()) : nullptr;
        m_FlameTexture = std::make_unique<lk::graphics::CTexture>(m_Flame->m_Surface, m_FlameDesc.get(), anim);
        m_FlameImage.SetTexture(m_FlameTexture.get(), true);
    }
    m_Font = app.GetFont();
}

void COverviewPage::Shutdown()
{
    // The images' handles belong to the graphics factory, which goes with the application's shutdown.
    for (lk::graphics::CImage& gem : m_Gems)
        gem.SetTexture(nullptr, true);
    m_FlameImage.SetTexture(nullptr, true);
    m_FlameTexture.reset();
    m_FlameDesc.reset();
    m_Flame.reset();
    // Their render targets belong to the graphics factory, which the shutdown destroys.
    m_Tint.reset();
    m_Frozen.reset();
    m_Window.reset();
    m_Font = nullptr;
}

void COverviewPage::MakeWidgetShowcase()
{
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    boost::intrusive_ptr<CShowcaseWindow> window(new CShowcaseWindow());
    if (!factory || !factory->ApplyTemplate("showcase_window", window))
    {
        LK_LOG("game", 3, "the showcase window's template is missing");
        return;
    }
    window->UpdateLayout();
    window->m_OnMusicFade = [this] { FadeMusic(); };
    m_Window = window;
}

void COverviewPage::Draw(lk::graphics::CRenderer& renderer)
{
    DrawPictures(renderer);
    const float panel[4] = {98.0f, 98.0f, 1266.0f, 563.0f};
    m_Frame.DrawInRect(renderer, panel);
    DrawRendererShowcase(renderer);
    DrawEffectsShowcase(renderer);
    DrawParagraphs(renderer);
}

namespace
{
// The story's first lines in the game's two languages.
constexpr const char16_t* kParagraphEnglish =
    u"The lantern is lit. Deep in the keep, forgotten things wait in the shadows for a keen eye.";
constexpr const char16_t* kParagraphGerman =
    u"Die Laterne brennt. Tief in der Burg warten vergessene Dinge im Schatten auf ein waches Auge.";
} // namespace

void COverviewPage::DrawParagraphs(lk::graphics::CRenderer& renderer)
{
    // Without the font (its loading failure is logged) the frame goes on without the text.
    if (!m_Font)
        return;
    // In the panel, below the clipped square and right of the lines.
    const uint32_t flags = lk::graphics::kTextWordWrap | lk::graphics::kTextJustify;
    const lk::misc::Color none(0, 0, 0, 0);
    const lk::misc::Color ink(250, 240, 215, 255);
    // A refused layout is logged by the layout; the other paragraph is drawn all the same.
    static_cast<void>(
        renderer.DrawTextRaw(m_Font, kParagraphEnglish, {861, 442, 473, 98}, flags, 0, ink, none, none, none, -1, -1));
    static_cast<void>(
        renderer.DrawTextRaw(m_Font, kParagraphGerman, {861, 548, 473, 98}, flags, 0, ink, none, none, none, -1, -1));
}

void COverviewPage::DrawPictures(lk::graphics::CRenderer& renderer)
{
    for (size_t i = 0; i < m_Gems.size(); ++i)
        m_Gems[i].DrawAt(renderer, 141.0f + 68.0f * static_cast<float>(i), 956.0f);
    const float flame[4] = {1659.0f, 872.0f, 90.0f, 135.0f};
    m_FlameImage.DrawInRect(renderer, flame);
}

// What the renderer draws so far: half-transparent quads in its three blend modes, a turning square clipped
// to a frame, and lines.
void COverviewPage::DrawRendererShowcase(lk::graphics::CRenderer& renderer)
{
    const int32_t modes[3] = {lk::graphics::BlendNone, lk::graphics::BlendNormal, lk::graphics::BlendAdditive};
    for (int i = 0; i < 3; ++i)
    {
        renderer.PushState();
        renderer.SetBlendMode(modes[i]);
        const float x = 141.0f + 225.0f * static_cast<float>(i);
        const lk::misc::FloatVector quad[4] = {{x, 141.0f}, {x + 169.0f, 141.0f}, {x + 169.0f, 309.0f}, {x, 309.0f}};
        renderer.FillQuad(quad, lk::misc::Color(230, 120, 40, 128));
        renderer.PopState();
    }
    const float angle = static_cast<float>(lk::core::GetTimeSystem()->GetTime() % 6283) / 1000.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    renderer.PushState();
    const lk::misc::FloatVector frame[4] = {{984.0f, 169.0f}, {1322.0f, 169.0f}, {1322.0f, 422.0f}, {984.0f, 422.0f}};
    renderer.ClipToQuad(frame);
    lk::misc::Matrix3x3 turn;
    turn.Set(c, s, 0.0f, -s, c, 0.0f, 1153.0f, 295.0f, 1.0f);
    renderer.SetTransform(turn);
    const lk::misc::FloatVector square[4] = {
        {-169.0f, -169.0f}, {169.0f, -169.0f}, {169.0f, 169.0f}, {-169.0f, 169.0f}};
    renderer.FillQuad(square, lk::misc::Color(80, 170, 220, 255));
    renderer.PopState();
    for (int i = 0; i < 5; ++i)
    {
        const float y = 450.0f + 17.0f * static_cast<float>(i);
        renderer.DrawLine({141.0f, y}, {816.0f, y + 56.0f}, lk::misc::Color(200, 220, 120, 255));
    }
}

namespace
{
// A square turning about (113, 113) with the time.
void DrawTurningSquare(lk::graphics::CRenderer& renderer, const lk::misc::Color& color)
{
    const float angle = static_cast<float>(lk::core::GetTimeSystem()->GetTime() % 6283) / 1000.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    lk::misc::Matrix3x3 turn;
    turn.Set(c, s, 0.0f, -s, c, 0.0f, 113.0f, 113.0f, 1.0f);
    renderer.PushTransform();
    renderer.MultiplyTransform(turn);
    const lk::misc::FloatVector square[4] = {{-70.0f, -70.0f}, {70.0f, -70.0f}, {70.0f, 70.0f}, {-70.0f, 70.0f}};
    renderer.FillQuad(square, color);
    renderer.PopTransform();
}
} // namespace

// Render effects: a row of quads through a tint, and a turning square beside a snapshot of it that keeps the
// first frame's angle.
void COverviewPage::DrawEffectsShowcase(lk::graphics::CRenderer& renderer)
{
    if (m_Tint)
        m_Tint->Begin(renderer);
    for (int i = 0; i < 4; ++i)
    {
        const float x = 1392.0f + 113.0f * static_cast<float>(i);
        const lk::misc::FloatVector quad[4] = {{x, 141.0f}, {x + 84.0f, 141.0f}, {x + 84.0f, 225.0f}, {x, 225.0f}};
        renderer.FillQuad(quad, lk::misc::Color(240, 240, 240, 255));
    }
    if (m_Tint && m_Tint->IsActive())
        m_Tint->End(renderer);

    for (int i = 0; i < 2; ++i)
    {
        lk::graphics::CRenderPipelineControl* effect = i == 1 ? m_Frozen.get() : nullptr;
        lk::misc::Matrix3x3 place;
        place.m31 = 1392.0f + 225.0f * static_cast<float>(i);
        place.m32 = 295.0f;
        renderer.PushState();
        renderer.MultiplyTransform(place);
        if (effect)
            effect->Begin(renderer);
        DrawTurningSquare(renderer, lk::misc::Color(240, 200, 90, 255));
        if (effect && effect->IsActive())
            effect->End(renderer);
        renderer.PopState();
    }
}

void RegisterShowcasePanel()
{
    lk::gui::GetWidgetCreators()["sample_panel"] = [] { return lk::gui::WidgetPtr(new CShowcasePanel()); };
}

std::unique_ptr<CShowcasePage> MakeOverviewPage()
{
    return std::make_unique<COverviewPage>();
}
