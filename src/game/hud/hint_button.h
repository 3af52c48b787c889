#pragma once
// The hint button ("hint_button"): a press asks for a hint ("hint" / "apply"); the hint widget's answer
// ("hint" / "applied") moves it into its free or costly state, and a costly hint starts a recharge whose length
// follows the difficulty. Each of its five states is a timed clip of the current skin; the natural end of a clip
// that is not cycled moves the button on. The in-game menu pauses the clip under way.
#include <array>
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "game/widgets/layout.h"

namespace game
{
class CHintButtonState;
class CSkinWidget;
class CTimedClipWidget;
class CUniversalButtonWidget;

class CHintButton : public CLayoutWidget
{
public:
    using Id = lk::String<char, 88>;
    enum State : int32_t
    {
        kNormal = 0,
        kFreeApply = 1,
        kPaidApply = 2,
        kRefreshing = 3,
        kFinish = 4,
    };
    static constexpr int32_t kStateCount = 5;

    CHintButton();
    ~CHintButton() override;
    lk::gui::WidgetPtr Clone() const override { return new CHintButton(); }
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    void SetState(int32_t state, bool fireReady);
    int32_t GetState() const { return m_State; }
    // With store the name is also the one saved; the skin widgets "hint_skin" switch to it.
    void SetSkin(const Id& name, bool store);
    const Id& GetSkin() const { return m_Skin; }
    // After a skin change: the new clips' callbacks, the state shown again, the recharge carried over.
    void RebindStateClips(const Id& newSkin, const Id& oldSkin);
    void SetRechargeTime(int32_t difficulty);

    void SaveState(CHintButtonState& state) const;
    bool RestoreState(const CHintButtonState& state);

    // The recharge's fraction done; -1 without a refreshing clip.
    float GetRefreshProgress() const;
    void SetRefreshProgress(float progress);
    void PauseStateClip(bool pause);
    // The clip of the state in the skin shown, or in the named one; null without one.
    CTimedClipWidget* GetStateClip(int32_t state, const Id* skin = nullptr) const;
    static const std::array<Id, kStateCount>& GetStateNames();

private:
    // Switches the skin's state child and sets the area's flag, leaving the number alone.
    void ShowState(int32_t state);

    Id m_Skin;
    int32_t m_State = kNormal;
    // The last difficulty given: a new skin's refreshing clip takes its recharge time too. -1 before any.
    int32_t m_Difficulty = -1;
    boost::intrusive_ptr<CUniversalButtonWidget> m_Area;
    boost::intrusive_ptr<CSkinWidget> m_SkinWidget;
};

lk::gui::WidgetPtr CreateHintButton();
// Puts "hint_button" into the widget creators.
void RegisterHintButtonType();
} // namespace game
