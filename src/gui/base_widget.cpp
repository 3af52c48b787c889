#include "gui/base_widget.h"

namespace lk::gui
{
void CBaseWidget::SetFlags(uint32_t flags)
{
    uint32_t changed = m_Flags ^ flags;
    m_Flags = flags;
    if (changed & kHidden)
        OnHiddenChanged();
    if (changed & kDisabled)
        OnDisabledChanged();
}

void CBaseWidget::AddChild(const WidgetPtr& child)
{
    if (child)
        m_Children.push_back(child);
}

void CBaseWidget::Update()
{
    for (const WidgetPtr& child : m_Children)
    {
        if (!child->IsClosed())
            child->Update();
    }
}

void CBaseWidget::Render(lk::graphics::CRenderer& renderer)
{
    for (const WidgetPtr& child : m_Children)
    {
        if (!child->IsHidden() && !child->IsClosed())
            child->Render(renderer);
    }
}

lk::res::Result CBaseWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                 const lk::String<char, 88>& /*name*/)
{
    for (const WidgetPtr& child : m_Children)
        child->CollectDependencies(outIds, lk::String<char, 88>());
    return lk::res::kOk;
}

void CBaseWindow::Update()
{
    CWidget::Update();
    if (m_ModalWindow)
        m_ModalWindow->Update();
}

void CBaseWindow::Render(lk::graphics::CRenderer& renderer)
{
    CWidget::Render(renderer);
    if (m_ModalWindow && !m_ModalWindow->IsHidden())
        m_ModalWindow->Render(renderer);
}
} // namespace lk::gui
