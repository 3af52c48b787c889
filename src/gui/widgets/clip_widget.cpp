/*
 * Wraps one animation clip as a widget: it loads the clip, gives it the widget's size, updates it
 * in OnUpdate and renders it about the widget's centre. The autoplay flag decides whether a
 * restarted clip plays or rests at time 0. Draw and HitTest use the same half-size offset in
 * opposite directions, so they must change together.
 */
#include "gui/widgets/clip_widget.h"

#include "core/diag/log.h"
#include "graphics/renderer.h"
#include "gui/template_values.h"

namespace lk::gui
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

CClipWidget::CClipWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask)
{
}

CClipWidget::CClipWidget(const CClipWidget& source)
    : CWidget(source), m_Clip(source.m_Clip), m_Autoplay(source.m_Autoplay), m_FixedSize(source.m_FixedSize),
      m_UseAlpha(source.m_UseAlpha)
{
}

CClipWidget::~CClipWidget() = default;

bool CClipWidget::LoadClip(const lk::String<char, 88>& name)
{
    // The prefetcher was started on the clip being replaced; the next Prefetch call starts a new
    // one.
    m_Prefetcher.reset();
    if (m_Clip.Load(name, true))
        return true;
    LK_LOG("gui", 3, "clip widget '%s': no clip '%s'", GetId().c_str(), name.c_str());
    return false;
}

bool CClipWidget::SetClip(const lk::String<char, 88>& name, bool fitSize)
{
    // On failure the widget's size and playback are left alone.
    if (!LoadClip(name))
        return false;
    if (fitSize)
    {
        const FloatVector preferred = GetPreferredSize();
        SetSize(preferred.x, preferred.y);
    }
    RestartClip();
    return true;
}

void CClipWidget::RestartClip()
{
    m_Clip.Stop();
    if (m_Autoplay)
        m_Clip.Play();
    else
        m_Clip.SetTime(0);
}

void CClipWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    // Reads the size back so that the clip follows what the base class settled on, not the raw
    // arguments.
    const FloatVector size = GetSize();
    m_Clip.SetSize(size.x, size.y);
}

FloatVector CClipWidget::GetPreferredSize() const
{
    if (m_FixedSize)
        return CWidget::GetPreferredSize();
    // Elements 2 and 3 serve as width and height: {0, 0, 64, 32} gives 64x32.
    const float* rect = m_Clip.GetAssetRect();
    return {rect[2], rect[3]};
}

bool CClipWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const TemplateLoadContext* context)
{
    bool ok = true;
    const lk::String<char, 88> name = ReadName(node, "clip");
    if (!name.empty())
        ok = LoadClip(name);
    static_cast<void>(ReadFlag(node, "autoplay", m_Autoplay));
    static_cast<void>(ReadFlag(node, "fixed_size", m_FixedSize));
    static_cast<void>(ReadFlag(node, "use_alpha", m_UseAlpha));
    // Needs the flags read above: fixed_size selects which size is preferred, and autoplay steers
    // RestartClip.
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    RestartClip();
    // The template's own position and size keys come last and win over the clip's size.
    return CWidget::LoadFromTemplate(node, context) && ok;
}

bool CClipWidget::HitTest(IntVector point) const
{
    if (!CWidget::HitTest(point))
        return false;
    if (!m_UseAlpha)
        return true;
    // The clip is drawn about the widget's centre (see Draw): undo that before its own placement.
    const FloatVector placed{static_cast<float>(point.x) - m_Clip.GetWidth() * 0.5f,
                             static_cast<float>(point.y) - m_Clip.GetHeight() * 0.5f};
    // For a 100x60 clip, the widget point (50, 30) becomes (0, 0) before the clip's own placement
    // is undone.
    return m_Clip.HitTest(m_Clip.ToAssetSpace(placed));
}

void CClipWidget::SetParent(CBaseWidget* parent)
{
    // An autoplay clip starts over at each change of parent, a null one included.
    if (m_Autoplay)
    {
        m_Clip.Stop();
        m_Clip.Play();
    }
    CWidget::SetParent(parent);
}

bool CClipWidget::Prefetch()
{
    // The first call only starts the work and returns false. Callers repeat until true, after
    // which another call would start afresh.
    if (!m_Prefetcher)
    {
        m_Prefetcher = std::make_unique<lk::misc::anim::CClipPrefetcher>();
        static_cast<void>(m_Prefetcher->Start(m_Clip));
        return false;
    }
    if (!m_Prefetcher->Step())
        return false;
    m_Prefetcher.reset();
    return true;
}

void CClipWidget::Draw(lk::graphics::CRenderer& renderer)
{
    renderer.PushTransform();
    lk::misc::Matrix3x3 centre;
    centre.m31 = m_Clip.GetWidth() * 0.5f;
    centre.m32 = m_Clip.GetHeight() * 0.5f;
    renderer.MultiplyTransform(centre);
    m_Clip.Render(renderer);
    // Popped before the base class draws, so the centring shift applies to the clip alone.
    renderer.PopTransform();
    CWidget::Draw(renderer);
}

void CClipWidget::OnUpdate()
{
    m_Clip.Update();
}

void CClipWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    // Without autoplay a clone rests at time 0, whatever moment the source had reached.
    if (!m_Autoplay)
    {
        m_Clip.Stop();
        m_Clip.SetTime(0);
    }
}

lk::res::Result CClipWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                 const lk::String<char, 88>& name)
{
    if (!m_Clip.GetName().empty())
        outIds.push_back(m_Clip.GetName());
    // On failure, outIds keeps the name added above.
    if (m_Clip.CollectDependencies(outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
