#pragma once
// The widget tree's bases: CBaseWidget (flags and children), CWidget, CBaseWindow (a window that may show a
// modal window above itself) and CWindow (a configurable window holding its packages).
#include <cstdint>
#include <string>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "core/misc/ref_counted_obj.h"
#include "res/asset_dependencies.h"
#include "res/packages_holder.h"

namespace lk::graphics
{
class CRenderer;
}

namespace lk::gui
{
class CBaseWidget;
class CBaseWindow;
using WidgetPtr = boost::intrusive_ptr<CBaseWidget>;
using WindowPtr = boost::intrusive_ptr<CBaseWindow>;

class CBaseWidget : public lk::misc::CRefCountedObj, public lk::res::IAssetDependencies
{
public:
    enum Flags : uint32_t
    {
        kHidden = 1,
        kDisabled = 2,
        kClip = 4,
        kClosed = 8,
    };

    CBaseWidget() = default;
    ~CBaseWidget() override = default;

    const lk::String<char, 88>& GetId() const { return m_Id; }
    void SetId(const lk::String<char, 88>& id) { m_Id = id; }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags);
    bool IsHidden() const { return (m_Flags & kHidden) != 0; }
    bool IsClosed() const { return (m_Flags & kClosed) != 0; }

    void AddChild(const WidgetPtr& child);
    const std::vector<WidgetPtr>& GetChildren() const { return m_Children; }

    virtual void Update();
    virtual void Render(lk::graphics::CRenderer& renderer);
    virtual bool Prefetch() { return true; }
    virtual void OnHiddenChanged() {}
    virtual void OnDisabledChanged() {}

    // The widget and its children name no asset yet.
    lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                        const lk::String<char, 88>& name) override;

private:
    lk::String<char, 88> m_Id;
    uint32_t m_Flags = 0;
    std::vector<WidgetPtr> m_Children;
};

class CWidget : public CBaseWidget
{
};

class CBaseWindow : public CWidget
{
public:
    // The window shown modally above this one, with a reference, or null.
    WindowPtr GetModalWindow() const { return m_ModalWindow; }
    void SetModalWindow(const WindowPtr& window) { m_ModalWindow = window; }

    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnTemplateApplied() {}

    void Update() override;
    void Render(lk::graphics::CRenderer& renderer) override;

private:
    WindowPtr m_ModalWindow;
};

class CWindow : public CBaseWindow, public lk::res::CPackagesHolder
{
};
} // namespace lk::gui
