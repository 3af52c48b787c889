#pragma once
// A plain container that draws itself and its children through one widget effect chosen by its template: a
// mask effect when a mask image is named, else a shader effect when a shader is named, else none.
#include <cstdint>

#include "gui/base_widget.h"

namespace lk::gui
{
class CRenderControlWidget : public CWidget
{
public:
    explicit CRenderControlWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                                  uint32_t eventMask = 0);
    ~CRenderControlWidget() override;

    // Every load attaches one more effect when a name is set.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    // The shader's device programs and the mask's device texture are made now.
    [[nodiscard]] bool Prefetch() override;
    WidgetPtr Clone() const override { return new CRenderControlWidget(*this); }
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

    const lk::String<char, 88>& GetShaderName() const { return m_ShaderName; }
    const lk::String<char, 88>& GetMaskName() const { return m_MaskName; }

protected:
    CRenderControlWidget(const CRenderControlWidget& source) = default;

private:
    lk::String<char, 88> m_ShaderName;
    lk::String<char, 88> m_MaskName;
};
} // namespace lk::gui
