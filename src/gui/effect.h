#pragma once
// Something attached to a widget that changes it over time or wraps its drawing. The widget updates its effects
// every frame, lets them act before and after its own drawing and drops them once they report being finished.
#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/ref_counted_obj.h"

namespace lk::graphics
{
class CRenderer;
}

namespace lk::gui
{
class CBaseWidget;

class CEffect : public lk::misc::CRefCountedObj
{
public:
    CEffect() = default;
    ~CEffect() override = default;

    virtual void OnAttach(CBaseWidget& /*widget*/) {}
    virtual void Update(CBaseWidget& /*widget*/) {}
    virtual void PreRender(CBaseWidget& /*widget*/, lk::graphics::CRenderer& /*renderer*/) {}
    virtual void PostRender(CBaseWidget& /*widget*/, lk::graphics::CRenderer& /*renderer*/) {}
    // Null: an effect that does not copy itself is not carried over to a copy of its widget.
    virtual boost::intrusive_ptr<CEffect> Clone() const { return nullptr; }
    virtual void OnCloned(const CEffect& /*source*/) {}

    bool IsFinished() const { return m_Finished; }
    // Public: whoever replaces a widget's effects stops the running ones.
    void SetFinished() { m_Finished = true; }

private:
    bool m_Finished = false;
};

using EffectPtr = boost::intrusive_ptr<CEffect>;
} // namespace lk::gui
