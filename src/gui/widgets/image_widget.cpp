/*
 * Shows one image by computing its rectangle inside the widget from the widget's size, the
 * texture's size and the stretch type. FitImage is the one place that does this, and the setters
 * for size, image and stretch type call it after storing their value. Changing the image later
 * refits it but does not resize the widget; only the constructors and LoadFromTemplate take a size
 * from the image.
 */
#include "gui/widgets/image_widget.h"

#include <algorithm>

#include "core/diag/log.h"
#include "graphics/surface.h"
#include "gui/template_values.h"

namespace lk::gui
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
FloatVector NaturalSize(const lk::graphics::CImage& image)
{
    const IntVector size = image.GetTextureSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}
} // namespace

CImageWidget::CImageWidget(const lk::String<char, 88>& imageName, const lk::String<char, 88>& id, int32_t layer,
                           uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_Image(imageName)
{
    const FloatVector size = NaturalSize(m_Image);
    CWidget::SetSize(size.x, size.y);
    FitImage();
}

CImageWidget::CImageWidget(const lk::graphics::CImage& image, const lk::String<char, 88>& id, int32_t layer,
                           uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_Image(image)
{
    AddFlags(kDisabled);
    const FloatVector size = NaturalSize(m_Image);
    CWidget::SetSize(size.x, size.y);
    FitImage();
}

void CImageWidget::SetSize(float width, float height)
{
    // The size is stored first because FitImage reads it back through GetSize.
    CWidget::SetSize(width, height);
    FitImage();
}

FloatVector CImageWidget::GetPreferredSize() const
{
    return m_StretchType == kStretchNone ? NaturalSize(m_Image) : FloatVector{};
}

void CImageWidget::SetImage(const lk::String<char, 88>& name)
{
    m_Image.SetImage(name, true);
    FitImage();
}

void CImageWidget::SetImageObject(const lk::graphics::CImage& image)
{
    // The rectangle that comes with the copied object does not survive: FitImage replaces it.
    m_Image = image;
    FitImage();
}

void CImageWidget::SetStretchType(int32_t type)
{
    // Not range-checked: a value outside the enum is stored and fills the widget like
    // kStretchMaximum, through the default case of FitImage.
    m_StretchType = type;
    FitImage();
}

void CImageWidget::FitImage()
{
    const FloatVector size = GetSize();
    const FloatVector image = NaturalSize(m_Image);
    // An image larger than the widget gets a negative offset: 300 wide in 200 starts at x = -50.
    auto centred = [&] { m_Image.SetRect((size.x - image.x) * 0.5f, (size.y - image.y) * 0.5f, image.x, image.y); };
    auto proportional = [&] {
        // A zero side would be a divisor below.
        if (image.x == 0.0f || image.y == 0.0f)
        {
            centred();
            return;
        }
        // The smaller ratio keeps both sides inside. An image of 400 x 100 in a widget of 200 x
        // 100 gives k = min(1, 0.5) = 0.5 and the rectangle (0, 25, 200, 50).
        const float k = std::min(size.y / image.y, size.x / image.x);
        m_Image.SetRect((size.x - k * image.x) * 0.5f, (size.y - k * image.y) * 0.5f, k * image.x, k * image.y);
    };
    switch (m_StretchType)
    {
    case kStretchNone:
        centred();
        break;
    case kStretchOnlyDecrease:
        // One side too large is enough to shrink; an image that fits is never enlarged.
        if (image.x > size.x || image.y > size.y)
            proportional();
        else
            centred();
        break;
    case kStretchProportional:
        proportional();
        break;
    default:
        m_Image.SetRect(0.0f, 0.0f, size.x, size.y);
        break;
    }
}

bool CImageWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const TemplateLoadContext* context)
{
    const bool ok = CWidget::LoadFromTemplate(node, context);
    m_Image.SetImage(ReadName(node, "image"), true);
    const FloatVector size = GetSize();
    const FloatVector image = NaturalSize(m_Image);
    // Each side is decided separately: with an image of 64 x 32, a widget size of (100, 0) becomes
    // (100, 32).
    SetSize(size.x == 0.0f ? image.x : size.x, size.y == 0.0f ? image.y : size.y);

    const std::string& stretch = node.GetValue(lk::core::SettingsName("stretch_type"));
    if (stretch.empty())
        return ok;
    static const char* const kNames[] = {"maximum", "proportional", "only_decrease", "no"};
    // The index found is used as the StretchType, so kNames must keep the enum's order:
    // "only_decrease" at 2 is kStretchOnlyDecrease. An unknown word is logged but does not fail
    // the load.
    const auto* found = std::find(std::begin(kNames), std::end(kNames), stretch);
    if (found == std::end(kNames))
    {
        LK_LOG("gui", 2, "template '%s': unknown \"stretch_type\" '%s' keeps the stretch type", node.GetName().c_str(),
               stretch.c_str());
        return ok;
    }
    SetStretchType(static_cast<int32_t>(found - std::begin(kNames)));
    return ok;
}

bool CImageWidget::Prefetch()
{
    if (lk::graphics::CTexture* texture = m_Image.GetTexture(); texture && texture->GetSurface())
        static_cast<void>(texture->GetSurface()->GetDeviceTexture());
    return true;
}

void CImageWidget::Draw(lk::graphics::CRenderer& renderer)
{
    // The image goes first so that what the base class draws lies over it.
    m_Image.Draw(renderer);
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
