#include "showcase/showcase_widgets_page.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/io/safe_file.h"
#include "core/misc/text.h"
#include "game/base/background_task_thread.h"
#include "game/base/events.h"
#include "game/base/signal_hub.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/skin_widget.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/widget_events.h"
#include "graphics/renderer.h"
#include "gui/gui_factory.h"
#include "gui/gui_renderer.h"
#include "gui/shader_effect.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/checkbox_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/window.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"

namespace
{
// A modal game window that grows in over the darkened page and closes itself, shrinking away, when one of its
// widgets is pressed or on Escape. It stands in the middle of the screen: the page's window, its owner, stands
// elsewhere.
class CClosingDialog : public game::CBaseGameWindow
{
public:
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* /*sender*/) override
    {
        // Closed at the end of its close effect; the owner's next update then lets it go.
        if (name == "pressed")
            static_cast<void>(Close());
    }
    void Center() override
    {
        UpdateLayoutEx(true);
        const lk::misc::IntVector screen = lk::gui::GetGuiSourceSize();
        const lk::gui::CBaseWindow* owner = GetOwner();
        if (!owner || screen.x <= 0)
            return;
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector at = owner->GetAbsolutePosition(true);
        SetPositionXY(std::floor((static_cast<float>(screen.x) - size.x) / 2.0f) - at.x,
                      std::floor((static_cast<float>(screen.y) - size.y) / 2.0f) - at.y);
    }
};

// Greys one widget of the page while the page's window shows a dialog, and goes once the dialog is closed. Each
// of the window's own widgets gets one, so that the dialog, drawn by the window after them, keeps its colours.
class CGreyUnderDialog : public lk::gui::CShaderEffect
{
public:
    explicit CGreyUnderDialog(lk::gui::CBaseWindow* window)
        : lk::gui::CShaderEffect(std::string("sample_grey")), m_Window(window)
    {
    }
    void Update(lk::gui::CBaseWidget& /*widget*/) override
    {
        if (!m_Window->GetModalWindow())
            SetFinished();
    }
    void PreRender(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer) override
    {
        if (m_Window->GetModalWindow())
            lk::gui::CShaderEffect::PreRender(widget, renderer);
    }
    // Made for one window's widgets only.
    lk::gui::EffectPtr Clone() const override { return nullptr; }

private:
    // The window owns the widgets that hold the effect, so it outlives it.
    lk::gui::CBaseWindow* m_Window;
};

class CWidgetsPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Widgets"; }
    void Init(CShowcaseApplication& app) override;
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override;
    // The recharge's fraction done, as it fills.
    void Draw(lk::graphics::CRenderer& /*renderer*/) override { ShowRecharge(); }
    void Shutdown() override
    {
        game::CSignalHub::GetInstance().DisconnectAll(this);
        m_Recharge.reset();
        m_Window.reset();
    }
    ~CWidgetsPage() override { game::CSignalHub::GetInstance().DisconnectAll(this); }

    void OnEvent(const std::string& name, lk::gui::CBaseWidget& sender);

private:
    // Its widgets' events go to the page.
    class CPageWindow : public lk::gui::CWindow
    {
    public:
        explicit CPageWindow(CWidgetsPage* page) : m_Page(page) {}
        void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override
        {
            if (sender)
                m_Page->OnEvent(name, *sender);
        }

    private:
        CWidgetsPage* m_Page;
    };

    // Shows the dialog over the page's window once its packages are loaded and its widgets prefetched.
    class CDialogOpener : public lk::res::IWindowRequestListener
    {
    public:
        explicit CDialogOpener(CWidgetsPage* page) : m_Page(page) {}
        void OnRequestStarted(lk::res::GuiWindowPtr) override {}
        void OnWindowReady(lk::res::GuiWindowPtr window) override
        {
            window->UpdateLayout();
            const lk::gui::WindowPtr& page = m_Page->m_Window;
            if (!page)
                return;
            page->ShowModal(window);
            for (const lk::gui::WidgetPtr& widget : page->GetChildren())
                widget->AddEffect(new CGreyUnderDialog(page.get()));
        }
        void OnRequestCancelled(lk::res::GuiWindowPtr) override {}

    private:
        CWidgetsPage* m_Page;
    };

    void ToggleLanguage();
    // Writes a short note to the user data folder on the worker.
    void SaveNote();
    void ShowCounter();
    // Sets the texts that name strings again, so that they follow the strings' language.
    void Relocalize();
    void OpenDialog();
    // The gem after the one the skin widget shows, named to its skin event.
    void NextSkin();
    void ShowRecharge();

    CShowcaseApplication* m_App = nullptr;
    boost::intrusive_ptr<game::CTimedClipWidget> m_Recharge;
    int m_Recharges = 0;
    lk::gui::WindowPtr m_Window;
    std::shared_ptr<CDialogOpener> m_Opener;
    // Counts the presses the page reports as widget events.
    game::Listener m_Listener;
    int m_Presses = 0;
    std::u16string m_NoteState;
};

// The widgets whose texts name strings, with those texts as the layout gives them.
struct LocalizedText
{
    const char* id;
    const char16_t* text;
};
constexpr LocalizedText kLocalizedTexts[] = {
    {"widgets_title", u"$20"}, {"language_button", u"$21"}, {"dialog_button", u"$22"},
    {"quit_button", u"$23"},   {"fullscreen_box", u"$24"},  {"localized", u"$25"},
};

void CWidgetsPage::Init(CShowcaseApplication& app)
{
    m_App = &app;
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    lk::gui::WindowPtr window(new CPageWindow(this));
    if (!factory || !factory->ApplyTemplate("widgets_window", window))
    {
        LK_LOG("game", 3, "the widgets window's template is missing");
        return;
    }
    window->UpdateLayout();
    m_Window = window;
    m_Listener.On(game::WidgetEvents::Pressed(), [this](const game::WidgetRef&) {
        ++m_Presses;
        ShowCounter();
    });
    if (const auto skin = window->FindChildAs<game::CSkinWidget>("gem_skin", true))
    {
        m_Listener.On(skin->SkinChanged, [this](const lk::String<char, 88>& now, const lk::String<char, 88>& before) {
            if (auto label = m_Window->FindChildAs<lk::gui::CLabelWidget>("skin_note", true))
                label->SetText(u"Skin: " + lk::Utf8ToWide(now.c_str()) + u" (was " + lk::Utf8ToWide(before.c_str()) +
                               u")");
        });
    }
    m_Recharge = window->FindChildAs<game::CTimedClipWidget>("recharge", true);
    if (m_Recharge)
    {
        m_Recharge->Restart();
        m_Recharge->SetFinishCallback([this](game::CTimedClipWidget*, bool) { ++m_Recharges; });
    }
    game::CSignalHub::GetInstance().m_GameSaveDone.Connect(this, [this] {
        m_NoteState = u"note saved";
        ShowCounter();
    });
}

void CWidgetsPage::ShowCounter()
{
    auto label = m_Window ? m_Window->FindChildAs<lk::gui::CLabelWidget>("press_counter", true) : nullptr;
    if (!label)
        return;
    std::u16string text = u"Presses: " + lk::Utf8ToWide(std::to_string(m_Presses));
    if (!m_NoteState.empty())
        text += u" - " + m_NoteState;
    label->SetText(text);
}

void CWidgetsPage::SaveNote()
{
    game::CBackgroundTaskThread* worker = game::CBackgroundTaskThread::GetInstance();
    const lk::fs::CPath folder = lk::fs::GetFileManager()->GetUserDataFolder();
    if (!worker || folder.IsEmpty())
    {
        LK_LOG("game", 2, "no worker or no user data folder: the note is not saved");
        return;
    }
    const std::string path = lk::fs::CPath::Combine(folder, u"note.txt").GetNarrow();
    const std::string text = "A note from the widgets page, press " + std::to_string(m_Presses) + "\n";
    m_NoteState = u"saving...";
    ShowCounter();
    worker->Push(
        [path, text] {
            // The old note stays whole when the write fails; the failure is logged and still reported.
            lk::misc::CSafeFileWriter writer;
            if (!writer.Open(path) || !writer.Write(text.data(), text.size()) || !writer.Commit())
                LK_LOG("game", 3, "the note '%s' could not be saved (error %d)", path.c_str(), writer.GetError());
        },
        0);
}

void CWidgetsPage::OnShow()
{
    // The box shows the mode the game is in, without switching it.
    auto box = m_Window ? m_Window->FindChildAs<lk::gui::CCheckboxWidget>("fullscreen_box", true) : nullptr;
    if (box && m_App->m_Renderer)
        box->SetChecked(m_App->m_Renderer->IsFullscreen(), false);
}

void CWidgetsPage::OnEvent(const std::string& name, lk::gui::CBaseWidget& sender)
{
    const lk::String<char, 88>& id = sender.GetId();
    LK_LOG("game", 1, "%s: %s", id.c_str(), name.c_str());
    if (name == "pressed")
        game::WidgetEvents::Pressed().FireWithName(game::WidgetRef(&sender), id);
    if (name == "pressed" && id == lk::String<char, 88>("note_button"))
        SaveNote();
    if (name == "pressed" && id == lk::String<char, 88>("language_button"))
        ToggleLanguage();
    else if (name == "pressed" && id == lk::String<char, 88>("dialog_button"))
        OpenDialog();
    else if (name == "pressed" && id == lk::String<char, 88>("skin_button"))
        NextSkin();
    else if (name == "pressed" && id == lk::String<char, 88>("quit_button"))
        m_App->Quit();
    else if (name == "check_changed" && id == lk::String<char, 88>("fullscreen_box"))
    {
        const bool fullscreen =
            static_cast<lk::gui::CCheckboxWidget&>(sender).m_Checked == lk::gui::CCheckboxWidget::kChecked;
        // As the game's options do: the display modes keep the flag and apply the mode.
        m_App->GetDisplayModes().SetFullscreen(fullscreen);
        if (m_App->m_Renderer->IsFullscreen() != fullscreen)
            LK_LOG("game", 2, "the screen mode stays as it is");
    }
}

void CWidgetsPage::ToggleLanguage()
{
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    if (!strings)
        return;
    const lk::String<char, 88> next(strings->GetLanguage() == lk::String<char, 88>("de") ? "en" : "de");
    if (!strings->SetLanguage(next))
        LK_LOG("game", 2, "the strings have no language '%s'", next.c_str());
    Relocalize();
}

void CWidgetsPage::Relocalize()
{
    if (!m_Window)
        return;
    for (const LocalizedText& entry : kLocalizedTexts)
    {
        const lk::gui::WidgetPtr widget = m_Window->FindChild(entry.id, true);
        if (auto* label = dynamic_cast<lk::gui::CLabelWidget*>(widget.get()))
            label->SetText(entry.text);
        else if (auto* button = dynamic_cast<lk::gui::CButtonWidget*>(widget.get()))
            button->SetLabelText(entry.text);
        else if (auto* box = dynamic_cast<lk::gui::CCheckboxWidget*>(widget.get()))
            box->SetText(entry.text);
    }
}

void CWidgetsPage::NextSkin()
{
    static const char* const kSkins[] = {"gem_red", "gem_green", "gem_blue", "gem_gold"};
    const auto skin = m_Window ? m_Window->FindChildAs<game::CSkinWidget>("gem_skin", true) : nullptr;
    if (!skin || !skin->GetShownChild())
        return;
    size_t next = 0;
    for (size_t i = 0; i < std::size(kSkins); ++i)
    {
        if (skin->GetShownChild()->GetId() == lk::String<char, 88>(kSkins[i]))
            next = (i + 1) % std::size(kSkins);
    }
    game::SkinEvent().Get("gem_skin").Fire(kSkins[next]);
}

void CWidgetsPage::ShowRecharge()
{
    auto label = m_Window ? m_Window->FindChildAs<lk::gui::CLabelWidget>("recharge_note", true) : nullptr;
    if (!label || !m_Recharge)
        return;
    const int percent = static_cast<int>(std::max(0.0f, m_Recharge->GetProgress()) * 100.0f);
    std::string text = "Recharging " + std::to_string(percent) + "%";
    if (m_Recharges > 0)
        text += ", full " + std::to_string(m_Recharges) + "x";
    label->SetText(lk::Utf8ToWide(text));
}

void CWidgetsPage::OpenDialog()
{
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    if (!factory || !m_Window || m_Window->GetModalWindow())
        return;
    if (!m_Opener)
        m_Opener = std::make_shared<CDialogOpener>(this);
    if (!factory->CreateWindowAsync("sample_dialog", new CClosingDialog(), m_Opener))
        LK_LOG("game", 2, "the dialog cannot be opened");
}
} // namespace

std::unique_ptr<CShowcasePage> MakeWidgetsPage()
{
    return std::make_unique<CWidgetsPage>();
}
