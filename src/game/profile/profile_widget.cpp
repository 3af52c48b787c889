/*
 * Builds one line of the profile list from a GUI template and switches it between its two looks.
 * Both constructors go through ApplyLineTemplate, which sets m_States only once the template has
 * proved complete. The methods that show or read the look test that pointer first, so an
 * incomplete line ignores selection instead of failing.
 */
#include "game/profile/profile_widget.h"

#include "core/diag/log.h"
#include "game/profile/profile.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "gui/widgets/label_widget.h"

namespace game
{
namespace
{
const lk::String<char, 88> kNormal("normal");
const lk::String<char, 88> kSelected("selected");
} // namespace

CProfileWidget::CProfileWidget()
{
    ApplyLineTemplate();
}

CProfileWidget::CProfileWidget(std::shared_ptr<CProfile> profile) : m_Profile(std::move(profile))
{
    ApplyLineTemplate();
    if (!m_States)
        return;
    if (const auto name = FindChildAs<lk::gui::CLabelWidget>("name", true); name && m_Profile)
        name->SetText(std::u16string(m_Profile->GetName().c_str(), m_Profile->GetName().size()));
    // The switch starts on "normal" before the layout calls below, so they run with the name and
    // the look already in place.
    m_States->ShowChildById(kNormal);
    UpdateLayoutEx(true);
    ArrangeLayout(true);
}

CProfileWidget::~CProfileWidget() = default;

void CProfileWidget::ApplyLineTemplate()
{
    lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
    if (!factory || !factory->LoadWidgetTemplate("profile_widget", this))
    {
        LK_LOG("game", 3, "there is no GUI template 'profile_widget' for the profile lines");
        return;
    }
    auto states = FindChildAs<CSwitchWidget>("states", true);
    // m_States is assigned only after these checks, so a non-null pointer also vouches for the
    // label and both children.
    if (!states || !FindChildAs<lk::gui::CLabelWidget>("name", true) || states->GetChildren().count(kNormal) == 0 ||
        states->GetChildren().count(kSelected) == 0)
    {
        LK_LOG("game", 3,
               "the template 'profile_widget' needs a label \"name\" and a switch \"states\" with \"normal\" and "
               "\"selected\"");
        return;
    }
    m_States = states;
}

void CProfileWidget::SetSelected(bool selected)
{
    if (m_States)
        m_States->ShowChildById(selected ? kSelected : kNormal);
}

bool CProfileWidget::IsSelected() const
{
    // A line without states, or with no child shown, counts as not selected.
    return m_States && m_States->GetShownChild() && m_States->GetShownChild()->GetId() == kSelected;
}

void CProfileWidget::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    // The event goes out through the base class: this override would drop "line_selected", since
    // it lets only "pressed" through.
    if (name == "pressed" && sender && sender->GetId() == lk::String<char, 88>("button"))
        CLayoutWidget::OnEvent("line_selected", this);
}

lk::gui::WidgetPtr CreateProfileWidget()
{
    return new CProfileWidget();
}

void RegisterProfileWidgetType()
{
    // A line made by type name comes from the default constructor, so it has no profile and
    // GetProfile gives null.
    lk::gui::GetWidgetCreators()["profile_widget"] = CreateProfileWidget;
}
} // namespace game
