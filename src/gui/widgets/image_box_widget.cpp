/*
 * Keeps a frame image's rectangle equal to the box and draws one content widget over it. SetSize
 * stores the new size in the base class and then calls RefreshFrame, which computes the rectangle
 * from GetSize, so the order matters. Drawing goes from the base to the frame to the content,
 * which is rendered inside a clip. LoadFromTemplate sets insets, frame and mode before it hands
 * the node to the base class.
 */
#include "gui/widgets/image_box_widget.h"

#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;

CImageBoxWidget::CImageBoxWidget(const lk::String<char, 88>& frameName, const lk::String<char, 88>& id, int32_t layer,
                                 uint32_t eventMask)
    : CImageBoxWidget(lk::graphics::CImage(frameName), id, layer, eventMask)
{
}

CImageBoxWidget::CImageBoxWidget(const lk::graphics::CImage& frame, const lk::String<char, 88>& id, int32_t layer,
                                 uint32_t eventMask)
    : CWidget(id, layer, eventMask), m_Frame(frame)
{
    m_Frame.m_Flags |= lk::graphics::CImage::kFlagNinePart;
    // The image's own width and height must be read here, because RefreshFrame then overwrites the
    // rectangle with the box's size.
    const float* rect = m_Frame.GetRect();
    CWidget::SetSize(rect[2], rect[3]);
    RefreshFrame();
}

CImageBoxWidget::CImageBoxWidget(const CImageBoxWidget& source)
    : CWidget(source), m_Frame(source.m_Frame), m_StretchMode(source.m_StretchMode)
{
    if (!source.m_Content)
        return;
    // Copied as a tree is copied: with its layout boxes, finished by its own OnCloned.
    m_Content = CloneWidgetTree(*source.m_Content);
}

CImageBoxWidget::~CImageBoxWidget() = default;

WidgetPtr CImageBoxWidget::Clone() const
{
    // A derived class needs its own Clone, or its copy would be a plain CImageBoxWidget.
    return new CImageBoxWidget(*this);
}

void CImageBoxWidget::RefreshFrame()
{
    const FloatVector size = GetSize();
    m_Frame.SetRect(0.0f, 0.0f, size.x, size.y);
}

void CImageBoxWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    RefreshFrame();
}

void CImageBoxWidget::SetContent(const WidgetPtr& content)
{
    m_Content = content;
    if (m_Content)
    {
        // Centred from the two sizes at the time of the call: a content of 50 x 40 in a box of 200
        // x 100 goes to (75, 30). A content wider than the box gets a negative x and overhangs
        // equally on both sides.
        const FloatVector size = GetSize();
        const FloatVector own = m_Content->GetSize();
        m_Content->SetPositionXY(size.x / 2.0f - own.x / 2.0f, size.y / 2.0f - own.y / 2.0f);
    }
    RefreshFrame();
}

void CImageBoxWidget::SetStretchMode(int32_t mode)
{
    if (mode < kStretchNo || mode > kStretchFill)
        return;
    m_StretchMode = mode;
    RefreshFrame();
}

bool CImageBoxWidget::OnMouseMove(lk::misc::IntVector /*point*/, uint32_t /*modifiers*/, int /*pass*/)
{
    return true;
}

bool CImageBoxWidget::OnMouseDown(lk::misc::IntVector /*point*/, int32_t /*button*/, uint32_t /*modifiers*/,
                                  int /*pass*/)
{
    // A box without a parent has nobody to tell but still takes the press.
    if (CBaseWidget* parent = GetParent())
        parent->OnEvent("on_mouse_down", this);
    return true;
}

bool CImageBoxWidget::OnMouseWheel(lk::misc::IntVector /*point*/, int32_t /*steps*/, uint32_t /*modifiers*/,
                                   int /*pass*/)
{
    return true;
}

bool CImageBoxWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    // A missing template or one without "insets" gives no insets.
    const CSettingsGroup& t = FindWidgetTemplate(node, "imagebox_template", context);
    float insets[4];
    ReadTemplateInsets(t, insets);
    SetInsets(insets);

    m_Frame.SetImage(ReadName(node, "frame_image"), true);
    // Set again after the image is replaced, so nine-part drawing does not depend on the flags
    // SetImage leaves.
    m_Frame.m_Flags |= lk::graphics::CImage::kFlagNinePart;

    static const char* const kModes[] = {"no", "fit", "width", "height"};
    const std::string& stretch = node.GetValue(SettingsName("stretch"));
    // The index in kModes is the enum value, so the table must keep the enum's order: "width" at 2
    // is kStretchWidth. A word that is neither here nor "fill" leaves the mode unchanged.
    for (int32_t mode = 0; mode < 4; ++mode)
        if (stretch == kModes[mode])
        {
            m_StretchMode = mode;
            RefreshFrame();
        }
    if (stretch == "fill")
        SetStretchMode(kStretchFill);

    const FloatVector size = GetSize();
    const float* rect = m_Frame.GetRect();
    SetSize(size.x == 0.0f ? rect[2] : size.x, size.y == 0.0f ? rect[3] : size.y);
    return CWidget::LoadFromTemplate(node, context);
}

bool CImageBoxWidget::Prefetch()
{
    // Asks for the device texture ahead of drawing; a frame without a texture or surface is
    // skipped and still counts as success.
    if (lk::graphics::CTexture* texture = m_Frame.GetTexture(); texture && texture->GetSurface())
        static_cast<void>(texture->GetSurface()->GetDeviceTexture());
    return true;
}

void CImageBoxWidget::Draw(lk::graphics::CRenderer& renderer)
{
    CWidget::Draw(renderer);
    m_Frame.Draw(renderer);
    if (!m_Content)
        return;
    float insets[4];
    GetInsets(insets);
    const FloatVector size = GetSize();
    // Insets are left, right, top, bottom. With a box of 200 x 100 and insets 10, 10, 20, 5 the
    // corners run (10, 20), (190, 20), (190, 95), (10, 95).
    const FloatVector inner[4] = {{insets[0], insets[2]},
                                  {size.x - insets[1], insets[2]},
                                  {size.x - insets[1], size.y - insets[3]},
                                  {insets[0], size.y - insets[3]}};
    renderer.PushState();
    renderer.ClipToQuad(inner);
    m_Content->RenderTree(renderer);
    renderer.PopState();
}

void CImageBoxWidget::OnUpdate()
{
    CWidget::OnUpdate();
    if (m_Content)
        m_Content->UpdateTree();
}

lk::res::Result CImageBoxWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                     const lk::String<char, 88>& name)
{
    // The first failure ends the walk, and ids already added to outIds are not removed here.
    if (m_Frame.CollectDependencies(outIds, name) != lk::res::kOk ||
        (m_Content && m_Content->CollectDependencies(outIds, name) != lk::res::kOk))
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
