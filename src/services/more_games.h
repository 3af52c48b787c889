#pragma once
// The more-games button: a press fires ("more_games", "shown") with the button's id, which the cross-promotion tool
// hears and answers with its list of games. The button stays only while that tool is started and offers more
// games; otherwise it closes itself at its template load and its window lets it go at the next update, which is
// always the case on this platform. Over the layout button and over the layout's clip button.
#include <string>

#include "core/settings/settings.h"
#include "game/frontend/frontend_events.h"
#include "gui/base_widget.h"

namespace more
{
// The registry's cross-promotion tool is started and offers more games.
bool IsMoreGamesOffered();

template <class T> class CButton : public T
{
public:
    CButton() = default;
    // The copied callback would fire with the source's id.
    CButton(const CButton& source) : T(source) { Arm(); }
    ~CButton() override = default;

    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override
    {
        const bool ok = T::LoadFromTemplate(node, context);
        Arm();
        if (!IsMoreGamesOffered())
            this->SetFlags(this->GetFlags() | lk::gui::CBaseWidget::kClosed);
        return ok;
    }
    lk::gui::WidgetPtr Clone() const override { return new CButton(*this); }

private:
    void Arm()
    {
        this->SetPressedCallback([this] { game::kMoreGamesShownPath.Get().Fire(std::string(this->GetId().c_str())); });
    }
};

// The run-long hook: ("more_games", "shown") shows the cross-promotion tool's games, the event's text as its
// location. Made again by a second call.
void RegisterHooks();
void UnregisterHooks();
} // namespace more

namespace game
{
// "more_games_button" (over the layout button) and "more_games_clip_button" (over the layout's clip button).
void RegisterMoreGamesButtonType();
void RegisterMoreGamesClipButtonType();
} // namespace game
