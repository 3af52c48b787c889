#pragma once
// A window of the sample that behaves as the game's windows do: it grows in from its centre while the screen behind
// it darkens, and shrinks and fades away again (the screen brightening) when it is closed.
#include "game/app/layout.h"
#include "game/widgets/easing.h"
#include "game/widgets/gui_effects.h"

class CSampleLayoutWindow : public game::CLayout<lk::gui::CWindow>
{
public:
    game::GUIEffectPtr CreateDefaultShowEffect() override
    {
        game::GUIEffectPtr effect(new game::CWindowAppearEffect());
        effect->m_Duration = static_cast<float>(m_FadeIn);
        effect->m_Easing = game::EaseQuintOut;
        return effect;
    }
};
