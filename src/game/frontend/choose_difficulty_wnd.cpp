/*
 * Lets the player pick one of three difficulties, held as an index from 0 to 2 while the profile
 * stores 1 to 3. OnShow finds the boxes and takes the index from the profile, "check_changed"
 * events move it, and "ok" writes it back.
 */
#include "game/frontend/choose_difficulty_wnd.h"

#include "core/diag/log.h"
#include "game/frontend/window_buttons.h"
#include "game/profile/profile_manager.h"
#include "gui/widget_types.h"

namespace game
{
namespace
{
// The position here is the index used by m_Checkboxes and m_Selected, so the order must stay easy,
// normal, hard.
const char* const kBoxIds[3] = {"easy_checkbox", "normal_checkbox", "hard_checkbox"};
} // namespace

CChooseDifficultyWnd::CChooseDifficultyWnd()
{
    static_cast<void>(ApplyTemplate(lk::String<char, 88>(kTemplateName)));
}

CChooseDifficultyWnd::~CChooseDifficultyWnd() = default;

void CChooseDifficultyWnd::OnShow()
{
    CBaseGameWindow::OnShow();
    for (size_t i = 0; i < m_Checkboxes.size(); ++i)
    {
        m_Checkboxes[i] = FindChildAs<lk::gui::CCheckboxWidget>(lk::String<char, 88>(kBoxIds[i]), true).get();
        if (!m_Checkboxes[i])
            LK_LOG("game", 2, "difficulty window '%s' has no check box \"%s\": it is left out", GetId().c_str(),
                   kBoxIds[i]);
    }
    CProfileManager& profiles = CProfileManager::GetInstance();
    // Stored 0 and 1 both select easy, 2 selects index 1 and 3 selects index 2; having no profile
    // counts as 0.
    const uint16_t difficulty = profiles.GetCurrentProfile() ? profiles.GetDifficulty() : 0;
    // A value above hard is none of the three: the choice stays as it was.
    if (difficulty <= 3)
        m_Selected = difficulty == 2 ? 1 : difficulty == 3 ? 2 : 0;
    CheckSelected();
}

void CChooseDifficultyWnd::CheckSelected()
{
    for (lk::gui::CCheckboxWidget* box : m_Checkboxes)
    {
        if (box)
            box->SetChecked(false, false);
    }
    if (lk::gui::CCheckboxWidget* box = m_Checkboxes[static_cast<size_t>(m_Selected)])
        box->SetChecked(true, false);
}

void CChooseDifficultyWnd::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (!sender)
        return;
    if (name == "check_changed")
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            if (sender->GetId() == lk::String<char, 88>(kBoxIds[i]))
                m_Selected = i;
        }
        // Runs even if the index did not change: a click on the box already chosen would uncheck
        // it, and this puts the check back.
        CheckSelected();
    }
    else if (name == "pressed" && sender->GetId() == lk::String<char, 88>("ok"))
    {
        // A second press while the window fades out stores nothing twice.
        if (m_Closed || m_CloseLocked)
            return;
        CProfileManager& profiles = CProfileManager::GetInstance();
        // The index becomes the stored number, so hard, index 2, is stored as 3.
        profiles.SetDifficulty(static_cast<uint16_t>(m_Selected + 1));
        static_cast<void>(profiles.SaveCurrentProfile(true));
        static_cast<void>(Close());
    }
}

void RegisterDifficultyButtonType()
{
    lk::gui::GetWidgetCreators()["difficulty_button"] = [] {
        return lk::gui::WidgetPtr(new CWindowButton<lk::gui::CButtonWidget, CChooseDifficultyWnd>());
    };
}
} // namespace game
