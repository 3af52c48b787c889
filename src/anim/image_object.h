#pragma once
// Kind "image": an image, or the current frame of an animated image, drawn over the quad its keys move.
#include "anim/clip_object.h"

namespace lk::graphics
{
class CTexture;
}

namespace lk::misc::anim
{
class CImageObject : public CClipObject
{
public:
    // Mirror flags.
    static constexpr uint32_t kMirrorX = 1;
    static constexpr uint32_t kMirrorY = 2;

    // The image of that name (none for the empty name), at its natural size.
    explicit CImageObject(const String<char, 88>& name);

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                      const String<char, 88>& name) override;
    void Render(lk::graphics::CRenderer& renderer) override;
    // The image animation runs on the frame time, whatever the object's play state.
    void UpdateHook() override;
    String<char, 88> GetAssetName() const override { return GetImageName(); }
    FloatVector GetPosition() const override { return m_Position; }
    void SetPosition(const FloatVector& point) override;
    void SetCorners(const FloatVector corners[4]) override;
    void GetCorners(FloatVector out[4]) const override;
    void ResetCorners() override;
    void SetRotation(float angle) override;
    float GetRotation() const override { return m_Rotation; }
    void SetColor(const Color& color) override { m_Color = color; }
    Color GetColor() const override { return m_Color; }
    void SetAdditiveBlend(bool additive) override { m_AdditiveBlend = additive; }
    bool IsAdditiveBlend() const override { return m_AdditiveBlend; }
    uint32_t GetFlags() const override { return m_Flags; }
    void SetFlags(uint32_t flags) override;
    uint32_t GetFlags2() const override { return 0; }
    void SetFlags2(uint32_t) override {}
    void Init(const ClipObjectRecord& record, LoadPathHelper* paths) override;
    const char* KindName() const override { return "image"; }
    CClipObject* Clone() const override { return new CImageObject(*this); }
    void Play() override;
    bool Prefetch() override;

    // The image of that name, or none; the corners stay.
    void SetImage(const String<char, 88>& name);
    String<char, 88> GetImageName() const;
    lk::graphics::CTexture* GetImage() const { return m_Image; }
    int32_t GetAnimationTime() const { return m_AnimationTime; }

private:
    lk::graphics::CTexture* m_Image = nullptr;
    FloatVector m_Position;
    FloatVector m_Corners[4];
    float m_Rotation = 0.0f;
    Color m_Color;
    int32_t m_AnimationTime = 0;
    FloatVector m_WorldQuad[4];
    uint8_t m_Flags = 0;
    bool m_AdditiveBlend = false;
    bool m_QuadDirty = true;
};
} // namespace lk::misc::anim
