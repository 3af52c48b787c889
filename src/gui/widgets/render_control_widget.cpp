/*
 * Turns a shader name and a mask name from the settings into one effect attached to the widget.
 * Loading reads the shared template first and the widget's own node second, lets the base load,
 * then picks the effect. The two names stay in the widget, and Prefetch and CollectDependencies
 * work from them rather than from the effect.
 */
#include "gui/widgets/render_control_widget.h"

#include "graphics/shader.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "gui/mask_effect.h"
#include "gui/shader_effect.h"
#include "gui/template_values.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;

namespace
{
// Writes a name just when the group has a value for it, so an absent entry leaves what an earlier
// call stored.
void ReadNames(const CSettingsGroup& group, lk::String<char, 88>& shader, lk::String<char, 88>& mask)
{
    if (group.HasValue(SettingsName("shader")))
        shader = ReadName(group, "shader");
    if (group.HasValue(SettingsName("mask")))
        mask = ReadName(group, "mask");
}
} // namespace

CRenderControlWidget::CRenderControlWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask)
{
}

CRenderControlWidget::~CRenderControlWidget() = default;

bool CRenderControlWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    ReadNames(FindWidgetTemplate(node, "render_control_template", context), m_ShaderName, m_MaskName);
    // Read second so that the node's own names replace those of the template, one by one: a node
    // with just a mask keeps the template's shader name.
    ReadNames(node, m_ShaderName, m_MaskName);
    const bool ok = CWidget::LoadFromTemplate(node, context);
    boost::intrusive_ptr<CRenderControlEffect> effect;
    // The mask wins when both names are set, and the shader name then has no part in the effect.
    if (!m_MaskName.empty())
        effect = new CMaskEffect(std::string(m_MaskName.c_str()));
    else if (!m_ShaderName.empty())
        effect = new CShaderEffect(std::string(m_ShaderName.c_str()));
    else
        return ok;
    // The widget tree saves and restores the renderer's state around the widget already.
    if (lk::graphics::CRenderPipelineControl* control = effect->GetPipelineControl())
        control->m_SaveState = false;
    AddEffect(effect);
    return ok;
}

bool CRenderControlWidget::Prefetch()
{
    lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance();
    // The factory hands out a weak pointer; a shader that no longer exists locks to null and is
    // skipped.
    if (!m_ShaderName.empty() && shaders)
        if (const std::shared_ptr<lk::graphics::CShader> shader = shaders->FindShader(m_ShaderName).lock())
            shader->CreateDeviceObjects();
    // The device texture is requested for its creation alone, so the result is dropped. A mask
    // that is not found or has no surface does not make the prefetch fail.
    if (!m_MaskName.empty())
        if (lk::graphics::CTexture* mask = lk::graphics::CTexture::Find(m_MaskName); mask && mask->GetSurface())
            static_cast<void>(mask->GetSurface()->GetDeviceTexture());
    return true;
}

lk::res::Result CRenderControlWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                          const lk::String<char, 88>& name)
{
    // Both names are reported, even though a mask keeps the shader from being used for the effect.
    if (!m_ShaderName.empty())
        outIds.push_back(m_ShaderName);
    if (!m_MaskName.empty())
        outIds.push_back(m_MaskName);
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
