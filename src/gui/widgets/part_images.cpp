/*
 * Builds the image and button parts of stock widgets, each call giving a new one, with the
 * template id flag off so that a widget can find its part by the id it chose.
 */
#include "gui/widgets/part_images.h"

namespace lk::gui
{
boost::intrusive_ptr<CImageWidget> MakePartImage(const lk::String<char, 88>& imageName, const lk::String<char, 88>& id)
{
    boost::intrusive_ptr<CImageWidget> part(new CImageWidget(imageName, id));
    part->SetTemplateIdFlag(false);
    return part;
}

boost::intrusive_ptr<CImageWidget> MakePartImage(const lk::graphics::CImage& image, const lk::String<char, 88>& id)
{
    boost::intrusive_ptr<CImageWidget> part(new CImageWidget(image, id, 0, 0));
    part->SetTemplateIdFlag(false);
    return part;
}

boost::intrusive_ptr<CButtonWidget> MakePartButton(const lk::String<char, 88>& imageName,
                                                   const lk::String<char, 88>& id)
{
    boost::intrusive_ptr<CButtonWidget> part(new CButtonWidget(lk::graphics::CImage(imageName), nullptr, id, 0, 0));
    part->SetTemplateIdFlag(false);
    return part;
}

// Reads the texture and not the widget: a 64 by 32 picture gives (64, 32), the least size a list
// will prefer.
lk::misc::FloatVector GetPartImageSize(CImageWidget& part)
{
    const lk::misc::IntVector size = part.GetImage().GetTextureSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}
} // namespace lk::gui
