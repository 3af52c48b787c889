/*
 * Draws a fraction as a filled bar by resizing one of two image children. SetImages, SetProgress
 * and SetSize each end in Refresh, which derives the progress widget's width from the stored
 * fraction and the bar's current size, so no caller has to place the children itself. Loading from
 * a template sets the images first and then falls back on the progress texture's size where the
 * template leaves a dimension at zero. A copy starts without its two child pointers and finds them
 * again by id in OnCloned.
 */
#include "gui/widgets/progress_bar_widget.h"

#include <algorithm>
#include <cmath>

#include "gui/template_values.h"

namespace lk::gui
{
using lk::misc::FloatVector;

namespace
{
boost::intrusive_ptr<CImageWidget> MakePart(const char* id)
{
    boost::intrusive_ptr<CImageWidget> part(new CImageWidget(lk::String<char, 88>(), lk::String<char, 88>(id), 0, 0));
    // Found again by this id in a copy: a template may not rename it.
    part->SetTemplateIdFlag(false);
    return part;
}
} // namespace

CProgressBarWidget::CProgressBarWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_Frame(MakePart(kFrameId)), m_ProgressWidget(MakePart(kProgressId))
{
    AddChild(m_Frame);
    AddChild(m_ProgressWidget);
    // The image stays as wide as the whole bar while its widget is narrower, so without clipping
    // the image would reach past the fraction.
    m_ProgressWidget->AddFlags(kClip);
}

// Copies the fraction alone; both child pointers stay null until OnCloned, and the methods that
// use them check for that.
CProgressBarWidget::CProgressBarWidget(const CProgressBarWidget& source)
    : CWidget(source), m_Progress(source.m_Progress)
{
}

CProgressBarWidget::~CProgressBarWidget() = default;

WidgetPtr CProgressBarWidget::Clone() const
{
    return new CProgressBarWidget(*this);
}

void CProgressBarWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Frame = FindChildAs<CImageWidget>(kFrameId, false);
    m_ProgressWidget = FindChildAs<CImageWidget>(kProgressId, false);
}

void CProgressBarWidget::SetImages(const lk::graphics::CImage& frame, const lk::graphics::CImage& progress)
{
    // The nine-part flag is set on local copies, so the caller's images stay unchanged.
    lk::graphics::CImage f(frame);
    f.m_Flags |= lk::graphics::CImage::kFlagNinePart;
    lk::graphics::CImage p(progress);
    p.m_Flags |= lk::graphics::CImage::kFlagNinePart;
    if (m_Frame)
        m_Frame->SetImageObject(f);
    if (m_ProgressWidget)
        m_ProgressWidget->SetImageObject(p);
    Refresh();
}

void CProgressBarWidget::SetProgress(float progress)
{
    m_Progress = std::clamp(progress, 0.0f, 1.0f);
    Refresh();
}

void CProgressBarWidget::Refresh()
{
    if (!m_ProgressWidget)
        return;
    const FloatVector size = GetSize();
    // With a bar of 200 by 20 and a progress of 0.25 the widget becomes 50 by 20 and its image
    // rectangle stays 200 by 20, so the picture is cut off rather than squeezed.
    m_ProgressWidget->SetSize(m_Progress * size.x, size.y);
    m_ProgressWidget->GetImage().SetRect(0.0f, 0.0f, size.x, size.y);
}

void CProgressBarWidget::SetSize(float width, float height)
{
    // The base takes the size first, because Refresh reads it back through GetSize.
    CWidget::SetSize(width, height);
    if (m_Frame)
        m_Frame->SetSize(width, height);
    Refresh();
}

bool CProgressBarWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const TemplateLoadContext* context)
{
    // The images must be in place before the texture size is read below.
    SetImages(lk::graphics::CImage(ReadName(node, "frame")), lk::graphics::CImage(ReadName(node, "progress")));
    const bool ok = CWidget::LoadFromTemplate(node, context);
    FloatVector size = GetSize();
    const lk::misc::IntVector texture =
        m_ProgressWidget ? m_ProgressWidget->GetImage().GetTextureSize() : lk::misc::IntVector{};
    // Each axis falls back by itself: a size of 300 by 0 keeps the width 300 and takes the height
    // of the texture.
    if (std::fabs(size.x) < 0.001f)
        size.x = static_cast<float>(texture.x);
    if (std::fabs(size.y) < 0.001f)
        size.y = static_cast<float>(texture.y);
    SetSize(size.x, size.y);
    return ok;
}

lk::res::Result CProgressBarWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                        const lk::String<char, 88>& name)
{
    // The first failure ends the collection, and ids already added stay in outIds.
    if ((m_Frame && m_Frame->CollectDependencies(outIds, name) != lk::res::kOk) ||
        (m_ProgressWidget && m_ProgressWidget->CollectDependencies(outIds, name) != lk::res::kOk))
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
