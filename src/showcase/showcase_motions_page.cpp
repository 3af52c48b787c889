// The motions page: four pictures glide along their lanes, each on an easing curve (custom actions handing the
// eased progress to the picture's position), a gold gem circles the blue one (a circle action from where the gem
// stands) and a leaf turns a quarter to and fro about its lower left corner (rotate actions). Each motion starts
// again when it has ended, after a pause; one action list holds them, and the page's window updates it.
#include "showcase/showcase_motions_page.h"

#include <array>
#include <cstdint>

#include "core/diag/log.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/easing.h"
#include "game/widgets/motions.h"
#include "gui/base_widget.h"
#include "gui/gui_factory.h"
#include "gui/window.h"
#include "qe/actions/action.h"
#include "qe/actions/basic_actions.h"

namespace
{
using lk::misc::FloatVector;

struct Glide
{
    const char* id;
    float (*easing)(float t, float d);
};
constexpr std::array<Glide, 4> kGlides = {{
    {"glide_0", game::EaseQuadOut},
    {"glide_1", game::EaseCubicInOut},
    {"glide_2", game::EaseExpoOut},
    {"glide_3", game::EaseSineInOut},
}};
// Where the pictures arrive, in the window.
constexpr float kGlideEndX = 520.0f;
constexpr uint32_t kGlideMs = 1600;
constexpr uint32_t kGlidePauseMs = 900;
constexpr uint32_t kCircleMs = 4000;
constexpr int kTurnDegrees = 90;
constexpr uint32_t kTurnMs = 1500;
constexpr uint32_t kTurnPauseMs = 500;

class CMotionsPage : public CShowcasePage
{
public:
    std::u16string GetTitle() const override { return u"Motions"; }
    void Init(CShowcaseApplication& /*app*/) override
    {
        lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        lk::gui::WindowPtr window(new CPageWindow(this));
        if (!factory || !factory->ApplyTemplate("motions_window", window))
        {
            LK_LOG("game", 3, "the motions window's template is missing");
            return;
        }
        window->UpdateLayout();
        for (size_t i = 0; i < kGlides.size(); ++i)
        {
            m_Glides[i] = window->FindChild(lk::String<char, 88>(kGlides[i].id), true);
            if (m_Glides[i])
                m_GlideStarts[i] = m_Glides[i]->GetPosition();
        }
        m_Gem = window->FindChild("circle_gem", true);
        m_Leaf = window->FindChild("leaf", true);
        m_Window = window;
        for (size_t i = 0; i < kGlides.size(); ++i)
            StartGlide(i);
        StartCircle();
        StartTurn(1);
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    // Everything is in the window.
    void Draw(lk::graphics::CRenderer& /*renderer*/) override {}
    void Shutdown() override
    {
        m_Actions.StopAll();
        m_Glides = {};
        m_Gem.reset();
        m_Leaf.reset();
        m_Window.reset();
    }

private:
    // Runs the page's motions after the window's widgets updated.
    class CPageWindow : public lk::gui::CWindow
    {
    public:
        explicit CPageWindow(CMotionsPage* page) : m_Page(page) {}
        void OnUpdate() override
        {
            lk::gui::CWindow::OnUpdate();
            m_Page->m_Actions.Update();
        }

    private:
        CMotionsPage* m_Page;
    };

    // Runs the next step once the pause is over.
    void After(uint32_t pauseMs, std::function<void()> next)
    {
        m_Actions.Add(new game::CAction<qe::actions::CDelayAction>(
                          pauseMs, [next = std::move(next)](game::CAction<qe::actions::CDelayAction>&) { next(); }),
                      nullptr, nullptr, true);
    }

    // From the lane's start to its end on the lane's curve, then again after a pause.
    void StartGlide(size_t lane)
    {
        lk::gui::CBaseWidget* picture = m_Glides[lane].get();
        if (!picture)
            return;
        const FloatVector start = m_GlideStarts[lane];
        picture->SetPositionXY(start.x, start.y);
        auto* glide = new game::CAction<game::CCustomAction>(
            kGlideMs,
            [picture, start](float progress) {
                picture->SetPositionXY(start.x + progress * (kGlideEndX - start.x), start.y);
            },
            [this, lane](game::CAction<game::CCustomAction>&) {
                After(kGlidePauseMs, [this, lane] { StartGlide(lane); });
            });
        glide->m_Easing = kGlides[lane].easing;
        m_Actions.Add(glide, nullptr, nullptr, true);
    }

    // A whole turn about the blue gem, from where the gold one stands; it ends where it began.
    void StartCircle()
    {
        const lk::gui::WidgetPtr centre = m_Window ? m_Window->FindChild("circle_centre", true) : nullptr;
        if (!m_Gem || !centre)
            return;
        // The gem's top left corner circles the point where the gem's centre stands over the blue one's.
        const FloatVector c = centre->GetPosition();
        const FloatVector half = {centre->GetSize().x / 2.0f - m_Gem->GetSize().x / 2.0f,
                                  centre->GetSize().y / 2.0f - m_Gem->GetSize().y / 2.0f};
        m_Actions.Add(
            new game::CAction<game::CCircleAction>(m_Gem.get(), FloatVector{c.x + half.x, c.y + half.y}, 360, kCircleMs,
                                                   [this](game::CAction<game::CCircleAction>&) { StartCircle(); }),
            nullptr, nullptr, true);
    }

    // A quarter turn about the leaf's lower left corner, then back the other way after a pause.
    void StartTurn(int direction)
    {
        if (!m_Leaf)
            return;
        const FloatVector corner = {m_Leaf->GetPosition().x, m_Leaf->GetPosition().y + m_Leaf->GetSize().y};
        m_Actions.Add(new game::CAction<game::CRotateAction>(m_Leaf.get(), corner, direction * kTurnDegrees, kTurnMs,
                                                             [this, direction](game::CAction<game::CRotateAction>&) {
                                                                 After(kTurnPauseMs,
                                                                       [this, direction] { StartTurn(-direction); });
                                                             }),
                      nullptr, nullptr, true);
    }

    lk::gui::WindowPtr m_Window;
    std::array<lk::gui::WidgetPtr, kGlides.size()> m_Glides;
    std::array<FloatVector, kGlides.size()> m_GlideStarts{};
    lk::gui::WidgetPtr m_Gem;
    lk::gui::WidgetPtr m_Leaf;
    qe::actions::CActionList m_Actions;
};
} // namespace

std::unique_ptr<CShowcasePage> MakeMotionsPage()
{
    return std::make_unique<CMotionsPage>();
}
