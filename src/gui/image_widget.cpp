#include "gui/image_widget.h"

#include "res/image_asset_desc.h"

namespace lk::gui
{
CImageWidget::CImageWidget(const lk::String<char, 88>& imageName, const lk::String<char, 88>& id, int32_t layer,
                           uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_ImageName(imageName)
{
    const lk::misc::IntVector size = GetTextureSize();
    SetSize(static_cast<float>(size.x), static_cast<float>(size.y));
}

lk::misc::IntVector CImageWidget::GetTextureSize() const
{
    lk::res::IImageDescSource* source = lk::res::GetImageDescSource();
    if (m_ImageName.empty() || !source)
        return {};
    const lk::res::CImageAssetDesc* desc = source->FindImageDesc(m_ImageName);
    if (!desc)
        return {};
    return {desc->m_ImageSize.m_Width, desc->m_ImageSize.m_Height};
}

lk::misc::FloatVector CImageWidget::GetPreferredSize() const
{
    const lk::misc::IntVector size = GetTextureSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}
} // namespace lk::gui
