#pragma once
// The minigame "globe": buttons to press in the order of the block's "sequence". A press keeps the button in its
// pressed look ("pressed" shown over "normal"); once that look has faded in, the press is compared with the entry
// next in the sequence: a match plays "select_sound" and waits, a mismatch releases the button with "reset_sound"
// and starts the count again, and the release of any "normal" look (or the minigame's close) releases every waiting
// button in turn. The last entry matched completes it. An empty sequence is a content error: every press is ignored,
// and the minigame can still be skipped.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/scene/minigame.h"
#include "game/widgets/universal_button_widget.h"
#include "qe/scene_object.h"

namespace game
{
class CGlobe : public CMinigame
{
public:
    static constexpr const char* kName = "globe";

    // What a button's press handler holds, one copy per button.
    struct ButtonState
    {
        int32_t m_Length = 0;
        bool m_Pressed = false;
        CGlobe* m_Globe = nullptr;
        std::vector<Name> m_Sequence;
        CUniversalButtonWidget* m_Button = nullptr;
    };
    // What an accepted press compares and resets.
    struct Check
    {
        std::shared_ptr<ButtonState> m_State;
        // The button's own children: they live as long as it.
        CLayout<lk::gui::CWidget>* m_Normal = nullptr;
        CLayout<lk::gui::CWidget>* m_PressedLook = nullptr;
        // The scene pictures the looks show: a close after the scene has gone (the game quitting) leaves them be.
        std::vector<qe::CSceneObjectRef> m_Pictures;
    };

    CGlobe(const Name& name, gamestate::ISavable* parentState);
    ~CGlobe() override;

    void OnButtonPressed(const std::shared_ptr<ButtonState>& state);
    void CheckButton(const Check& check);
    void ResetButton(const Check& check);

    int32_t GetRemaining() const { return m_Remaining; }

protected:
    void Setup() override;

private:
    lk::gui::WidgetPtr CreateButton(const std::vector<Name>& sequence);
    void PlayClip(const char* id);

    int32_t m_Remaining = 0;
};

qe::CMinigameBase* CreateGlobeMinigame(const qe::LevelText& name);
void RegisterGlobeMinigame();
} // namespace game
