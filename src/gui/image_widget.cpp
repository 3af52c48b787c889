/*
 * Draws one image across a widget's local rectangle. The constructor sets the image when a name is
 * given and takes the texture size as the widget's size. A later resize changes the drawn area,
 * while GetPreferredSize keeps reporting the texture size.
 */
#include "gui/image_widget.h"

namespace lk::gui
{
CImageWidget::CImageWidget(const lk::String<char, 88>& imageName, const lk::String<char, 88>& id, int32_t layer,
                           uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_ImageName(imageName)
{
    if (!imageName.empty())
        m_Image.SetImage(imageName, true);
    const lk::misc::IntVector size = GetTextureSize();
    SetSize(static_cast<float>(size.x), static_cast<float>(size.y));
}

lk::misc::FloatVector CImageWidget::GetPreferredSize() const
{
    const lk::misc::IntVector size = GetTextureSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

void CImageWidget::Draw(lk::graphics::CRenderer& renderer)
{
    const lk::misc::FloatVector size = GetSize();
    const float rect[4] = {0.0f, 0.0f, size.x, size.y};
    m_Image.DrawInRect(renderer, rect);
    // The base class draws after the image, so whatever it paints lands on top.
    CWidget::Draw(renderer);
}

lk::res::Result CImageWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                  const lk::String<char, 88>& name)
{
    if (m_Image.CollectDependencies(outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
