#pragma once
// The render effect: wrapped around the drawing of something by Begin and End, it either changes the
// renderer's state for that drawing (colour, blend modes, clip quad, transform, shader) or captures the
// drawing into a render target of its own and draws the captured texture back through the changed state,
// optionally keeping the result across frames.
#include <cstdint>
#include <memory>
#include <string>

#include "core/misc/color.h"
#include "core/misc/float_vector.h"
#include "core/misc/matrix3x3.h"

namespace lk::core
{
class CSettingsGroup;
}

namespace lk::graphics
{
class CRenderer;
class CShader;
class CSurface;
class CTexture;

class CRenderPipelineControl
{
public:
    enum Mode : int32_t
    {
        ModeNone = 0,
        ModeOnStart = 1,
        ModeOnStop = 2,
        ModeOnce = 3,
        ModeSnapshot = 4,
    };

    CRenderPipelineControl();
    explicit CRenderPipelineControl(int32_t mode);
    // Copies the configuration; the copy is inactive, without target or capture, and its target is dirty.
    CRenderPipelineControl(const CRenderPipelineControl& other);
    CRenderPipelineControl& operator=(const CRenderPipelineControl&) = delete;
    virtual ~CRenderPipelineControl();

    virtual void SetMode(int32_t mode);
    virtual void SetShaderByName(const std::string& name);
    virtual void SetShader(const std::weak_ptr<CShader>& shader);
    virtual std::unique_ptr<CRenderPipelineControl> Clone() const;
    virtual void ResetCapture();
    virtual bool IsCaptured() const { return m_Captured; }
    virtual void LoadParams(const lk::core::CSettingsGroup& /*group*/) {}
    virtual void OnApply(CRenderer& /*renderer*/) {}
    virtual void OnRevert(CRenderer& /*renderer*/) {}
    virtual void OnBegin(CRenderer& renderer);
    virtual void OnEnd(CRenderer& renderer);

    void Begin(CRenderer& renderer);
    void End(CRenderer& renderer);
    void SetTransformations(const lk::misc::Matrix3x3& m);
    // Reads the effect element's base parameters, then LoadParams; ignored while active.
    void LoadFromXml(const lk::core::CSettingsGroup& group);

    bool IsActive() const { return m_Active; }
    int32_t GetMode() const { return m_Mode; }
    bool IsTargetDirty() const { return m_TargetDirty; }
    CSurface* GetTargetSurface() const { return m_TargetSurface; }
    const std::shared_ptr<CShader>& GetShader() const { return m_Shader; }

    // Configuration (read by the concrete effects and the tests).
    bool m_ClearTarget = true;
    bool m_SaveState = true;
    bool m_HasTransformations = false;
    bool m_HasColor = false;
    bool m_HasBlendMode = false;
    bool m_HasAlphaBlendMode = false;
    bool m_HasClip = false;
    bool m_HasTargetSize = false;
    bool m_AdjustTargetSize = true;
    bool m_Relative = false;
    lk::misc::Matrix3x3 m_Transformations;
    lk::misc::Color m_Color{255, 255, 255, 255};
    int32_t m_BlendMode = 0;
    int32_t m_AlphaBlendMode = 0;
    lk::misc::FloatVector m_ClipQuad[4] = {};
    lk::misc::Color m_ClearColor{0, 0, 0, 0};
    lk::misc::Color m_SecondPassClearColor{0, 0, 0, 0};
    int32_t m_TargetWidth = 0;
    int32_t m_TargetHeight = 0;
    int32_t m_TargetFormat = 1;

protected:
    // The effect state: pushed and applied, and reverted.
    void ApplyState(CRenderer& renderer);
    void RevertState(CRenderer& renderer);
    // The target texture drawn at the origin, with or without the effect's transformations.
    void DrawResult(CRenderer& renderer, bool useTransformations);
    // Where the target lands: the transform DrawResult draws it with. inner applies in the coordinates the
    // content was drawn in (design units, or the object's own when relative).
    lk::misc::Matrix3x3 ResultTransform(const CRenderer& renderer, bool useTransformations,
                                        const lk::misc::Matrix3x3& inner = lk::misc::Matrix3x3{}) const;
    CTexture* GetTargetTexture() const { return m_TargetTexture.get(); }
    void MarkTargetDirty() { m_TargetDirty = true; }

private:
    void PrepareTarget(CRenderer& renderer);
    void ReleaseTarget();
    // A texture on a render-target surface of the target's pixel size from the graphics factory; null (logged)
    // without a factory or when the device refuses it.
    std::shared_ptr<CTexture> CreateTargetTexture(CRenderer& renderer);
    void RestoreTarget(CRenderer& renderer);
    [[nodiscard]] bool CapturesContent() const
    {
        return m_Mode == ModeOnStop || m_Mode == ModeOnce || m_Mode == ModeSnapshot;
    }

    CSurface* m_SavedTarget = nullptr;
    bool m_Active = false;
    bool m_Captured = false;
    bool m_SavedNoClip = false;
    bool m_TargetDirty = true;
    // Set at Begin when a capturing effect has no target this frame: the content is drawn unprocessed.
    bool m_Direct = false;
    bool m_TargetFailed = false;
    int32_t m_Mode = ModeOnStart;
    std::shared_ptr<CShader> m_Shader;
    CSurface* m_TargetSurface = nullptr;
    std::shared_ptr<CTexture> m_TargetTexture;
};

// The parameter texts of effect elements.
// "none" ... "snapshot" to 0 ... 4; false for other text.
[[nodiscard]] bool ParseEffectMode(const std::string& text, int32_t& mode);
// Texture format names to the renderer's numbers; unknown names give 1.
int32_t ParseTextureFormatName(const std::string& text);
} // namespace lk::graphics
