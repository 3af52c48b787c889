/*
 * Lets the player pick, create, rename and delete profiles. ApplyTemplate finds the child widgets
 * and sets up the arrows, and Refresh fills the list from the profile manager. The choice lives
 * only in the selected state of the lines: a click moves it there, and GetSelectedProfile reads it
 * back for rename, delete and ok. The manager hears of it only when ok is pressed. Each Refresh
 * throws the lines away and selects the manager's current profile again, so a choice not yet
 * confirmed is lost.
 */
#include "game/frontend/profiles_window.h"

#include "core/diag/log.h"
#include "game/frontend/edit_profile_window.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/window_buttons.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/profile/profile_widget.h"
#include "gui/widget_types.h"
#include "gui/widgets/image_widget.h"

namespace game
{
namespace
{
constexpr int32_t kDeleteTitleId = 13;
constexpr int32_t kDeleteMessageId = 12;
const lk::String<char, 88> kArrowUp("arrow_up");
const lk::String<char, 88> kArrowDown("arrow_down");
} // namespace

CProfilesWindow::CProfilesWindow()
{
    // In a constructor this runs this class's ApplyTemplate, never an override from a derived
    // class. The result is dropped, so the window exists even when the template fails.
    static_cast<void>(ApplyTemplate(lk::String<char, 88>(kTemplateName)));
}

CProfilesWindow::~CProfilesWindow() = default;

bool CProfilesWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    const bool applied = CBaseGameWindow::ApplyTemplate(templateName);
    // A child missing from the template gives null, and the code that uses these pointers has to
    // allow for it. They are looked up anew each time a template is applied.
    const auto button = [this](const char* id) {
        return FindChildAs<lk::gui::CButtonWidget>(lk::String<char, 88>(id), true).get();
    };
    m_NewButton = button("new");
    m_RenameButton = button("rename");
    m_DeleteButton = button("delete");
    m_OkButton = button("ok");
    if (const auto back = FindChildAs<lk::gui::CImageWidget>(lk::String<char, 88>("profiles_back"), true))
        back->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    m_List = FindChildAs<CListBoxWidget>(lk::String<char, 88>("profiles_list"), true).get();
    if (!m_List)
        LK_LOG("game", 3, "the profiles window's template '%s' has no list box \"profiles_list\"",
               templateName.c_str());
    // A line up or down from the one nearest the list's offset; the list clamps the index.
    for (const auto& [id, step] : {std::pair{kArrowUp, -1}, std::pair{kArrowDown, 1}})
    {
        if (const auto arrow = FindChildAs<lk::gui::CButtonWidget>(id, true))
        {
            // The step is copied into the callback under its own name, because the callback
            // outlives the loop's pair.
            arrow->SetPressedCallback([this, step = step] {
                if (!m_List)
                    return;
                // A line after the last one in view would leave the list's end short of the view's.
                const int32_t state = m_List->GetScrollState();
                if (step > 0 && (state == CListBoxWidget::kAtEnd || state == CListBoxWidget::kAllVisible))
                    return;
                m_List->ScrollToIndex(m_List->AlignToItem() + step, true);
            });
        }
    }
    Refresh();
    UpdateLayoutEx(true);
    ArrangeLayout(true);
    On(ProfileSelectedEvent(), [this](CProfile*) { Refresh(); });
    return applied;
}

void CProfilesWindow::Refresh()
{
    if (m_List)
    {
        m_List->Clear();
        const CProfileManager& profiles = CProfileManager::GetInstance();
        const CProfileManager::ProfilePtr current = profiles.GetCurrentProfile();
        for (const CProfileManager::ProfilePtr& profile : profiles.GetProfiles())
        {
            const boost::intrusive_ptr<CProfileWidget> line(new CProfileWidget(profile));
            m_List->AddItem(line);
            // Profiles are compared by identity, not by name, so two of the same name are not both
            // selected.
            line->SetSelected(profile == current);
        }
    }
    UpdateButtons();
}

void CProfilesWindow::UpdateButtons()
{
    // Only the count matters here. Rename and ok stay enabled without a selection, and OnEvent
    // ignores their presses then.
    const int32_t count = CProfileManager::GetInstance().GetProfileCount();
    SetButtonDisabled(m_NewButton, count == CProfileManager::kMaxProfiles);
    SetButtonDisabled(m_DeleteButton, count < 2);
}

std::shared_ptr<CProfile> CProfilesWindow::GetSelectedProfile() const
{
    if (!m_List)
        return nullptr;
    for (const lk::gui::WidgetPtr& item : m_List->GetItems())
    {
        if (const auto* line = dynamic_cast<const CProfileWidget*>(item.get()); line && line->IsSelected())
            return line->GetProfile();
    }
    return nullptr;
}

void CProfilesWindow::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    CProfileManager& profiles = CProfileManager::GetInstance();
    // The check of the sender also keeps a button the template lacks, whose pointer is null, from
    // matching an event that has no sender.
    if (name == "pressed" && sender)
    {
        if (sender == m_NewButton)
        {
            if (profiles.GetProfileCount() < CProfileManager::kMaxProfiles)
                ShowModal(CEditProfileWindow::CreateNew());
        }
        else if (sender == m_RenameButton)
        {
            // Only a selected line has a profile to rename.
            if (const std::shared_ptr<CProfile> selected = GetSelectedProfile())
                ShowModal(CEditProfileWindow::CreateRename(selected));
        }
        else if (m_DeleteButton && sender->GetId() == m_DeleteButton->GetId())
        {
            CGenericDialog* question = CGenericDialog::CreateTitled(CGenericDialog::kYesNo);
            if (!question)
                return;
            const lk::gui::WindowPtr held(question);
            question->SetTitle(kDeleteTitleId).SetMessage(kDeleteMessageId).OnYes([this] {
                CProfileManager& manager = CProfileManager::GetInstance();
                // The selection is read at the yes, not when the question opens, so the line
                // selected at that moment decides which profile goes.
                const std::shared_ptr<CProfile> selected = GetSelectedProfile();
                // The last profile stays, whatever the button's state was.
                if (selected && manager.GetProfileCount() >= 2)
                    manager.DeleteProfile(selected);
                Refresh();
            });
            ShowModal(held);
        }
        else if (sender == m_OkButton)
        {
            // A second press while the window fades out selects nothing twice.
            const std::shared_ptr<CProfile> selected = GetSelectedProfile();
            if (!selected || m_Closed || m_CloseLocked)
                return;
            // The selection comes before the save so that the written settings can hold it. A
            // failed save does not keep the window open.
            profiles.SelectProfile(selected);
            static_cast<void>(profiles.SaveSettings());
            static_cast<void>(Close());
        }
    }
    else if (name == "line_selected")
    {
        auto* chosen = dynamic_cast<CProfileWidget*>(sender);
        if (!chosen || !m_List)
            return;
        // All lines are cleared before the chosen one is set. This leaves one selected line, which
        // matters because GetSelectedProfile stops at the first it finds.
        for (const lk::gui::WidgetPtr& item : m_List->GetItems())
        {
            if (auto* line = dynamic_cast<CProfileWidget*>(item.get()))
                line->SetSelected(false);
        }
        chosen->SetSelected(true);
        UpdateButtons();
    }
    else if (name == "profiles_modified")
        Refresh();
}

bool CProfilesWindow::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // The base handles the release first, since it may scroll the list, and the arrows must show
    // the state after that.
    const bool taken = CBaseGameWindow::OnMouseUp(point, button, modifiers, pass);
    UpdateArrows();
    return taken;
}

void CProfilesWindow::UpdateArrows()
{
    // A missing list counts as fully visible, which turns both arrows off. At the start only down
    // is on, at the end only up, and in between both.
    const int32_t state = m_List ? m_List->GetScrollState() : CListBoxWidget::kAllVisible;
    const bool upOn = state == CListBoxWidget::kInBetween || state == CListBoxWidget::kAtEnd;
    const bool downOn = state == CListBoxWidget::kAtStart || state == CListBoxWidget::kInBetween;
    SetButtonDisabled(FindChildAs<lk::gui::CButtonWidget>(kArrowUp, true).get(), !upOn);
    SetButtonDisabled(FindChildAs<lk::gui::CButtonWidget>(kArrowDown, true).get(), !downOn);
}

void RegisterProfileWindowButtonType()
{
    lk::gui::GetWidgetCreators()["profile_window_button"] = [] {
        return lk::gui::WidgetPtr(new CWindowButton<lk::gui::CButtonWidget, CProfilesWindow>());
    };
}
} // namespace game
