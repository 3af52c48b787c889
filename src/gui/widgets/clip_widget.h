#pragma once
// A widget that plays one clip animation: loaded by name, sized to the clip unless its size is fixed, restarted
// whenever it gets a parent, stepped once per frame and drawn centred in its rectangle. It can limit hits to the
// clip's opaque pixels, and makes the clip's objects ready one per frame before it is first shown.
#include <cstdint>
#include <memory>

#include "anim/clip.h"
#include "anim/clip_prefetcher.h"
#include "gui/base_widget.h"

namespace lk::gui
{
class CClipWidget : public CWidget
{
public:
    explicit CClipWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                         uint32_t eventMask = 0);
    ~CClipWidget() override;

    // False, with the clip left empty, when there is no clip of that name. With fit size the widget takes its
    // preferred size.
    bool SetClip(const lk::String<char, 88>& name, bool fitSize);
    // From time 0: playing with autoplay, else holding the first frame.
    virtual void RestartClip();

    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
    void SetParent(CBaseWidget* parent) override;
    // False on the first call and until every object of the clip is ready; true once they all are.
    [[nodiscard]] bool Prefetch() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;
    WidgetPtr Clone() const override { return new CClipWidget(*this); }
    void OnCloned(const CBaseWidget& source) override;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    // Owners steer the clip directly (play, pause, time, colour).
    lk::misc::anim::CClip& GetClip() { return m_Clip; }
    const lk::misc::anim::CClip& GetClip() const { return m_Clip; }
    bool IsAutoplay() const { return m_Autoplay; }
    void SetAutoplay(bool autoplay) { m_Autoplay = autoplay; }
    bool IsFixedSize() const { return m_FixedSize; }
    void SetFixedSize(bool fixed) { m_FixedSize = fixed; }
    bool GetUseAlpha() const { return m_UseAlpha; }
    void SetUseAlpha(bool use) { m_UseAlpha = use; }

protected:
    // The clip and the flags; a copy starts its own prefetch.
    CClipWidget(const CClipWidget& source);

private:
    // Loads the clip afresh; a prefetch under way walked the old objects and starts again.
    bool LoadClip(const lk::String<char, 88>& name);

    lk::misc::anim::CClip m_Clip;
    bool m_Autoplay = true;
    bool m_FixedSize = false;
    bool m_UseAlpha = false;
    std::unique_ptr<lk::misc::anim::CClipPrefetcher> m_Prefetcher;
};
} // namespace lk::gui
