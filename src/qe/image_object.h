#pragma once
// Image objects (a still or animated picture placed, sized, turned, tinted and mirrored; hit where its pixels are
// not clear) and the two mask markers that bracket a masked run of objects.
#include <memory>

#include "qe/placed_object.h"

namespace lk::graphics
{
class CTexture;
class CRenderMaskEffect;
} // namespace lk::graphics

namespace qe
{
class CImageObject : public CPlacedObject
{
public:
    static constexpr uint32_t kFlipH = 1;
    static constexpr uint32_t kFlipV = 2;

    explicit CImageObject(CScene* scene);
    CImageObject(const CImageObject& other) = default;
    ~CImageObject() override;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& filter) override;
    void Update() override;
    bool HitTest(const lk::misc::IntVector& point) override;
    int32_t GetType() const override { return kTypeImage; }
    std::unique_ptr<CSceneObject> Clone() const override;
    bool LoadAssets() override;
    void ReleaseAssets() override;
    void Render(lk::graphics::CRenderer& renderer) override;
    virtual lk::graphics::CTexture* GetImage() const { return m_Image; }
    virtual lk::graphics::CTexture* GetImageHandle() const { return m_Image; }
    virtual bool SetImageId(const LevelText& id);
    virtual bool SetImage(lk::graphics::CTexture* image);

    void InitFromData(const CObjectView& record) override;

    // The animation's length at the playback rate, in ms; 0 for a still image or none.
    int32_t GetAnimationDuration() const;
    void ResetAnimation() { m_AnimationTime = 0; }
    void SetPaused(bool paused) { m_Paused = paused; }
    void SetAnimationFrame(int32_t frame);
    int32_t GetCurrentFrame() const;
    void SetRate(float rate) { m_Rate = rate; }
    uint32_t GetFlipBits() const { return m_FlipBits; }
    void SetFlipBits(uint32_t bits) { m_FlipBits = bits; }
    const LevelText& GetImageId() const { return m_ImageId; }
    int32_t GetAnimationTime() const { return m_AnimationTime; }

protected:
    // The frame drawn: -1 for a still image.
    int32_t GetDrawnFrame() const;

    lk::graphics::CTexture* m_Image = nullptr;
    uint32_t m_FlipBits = 0;
    int32_t m_AnimationTime = 0;
    float m_Rate = 1.0f;
    bool m_Paused = false;
    LevelText m_ImageId;
};

// Draws nothing: pushes its mask effect (none before its assets load) onto the scene's effect stack.
class CMaskBeginObject : public CImageObject
{
public:
    explicit CMaskBeginObject(CScene* scene);
    CMaskBeginObject(const CMaskBeginObject& other);
    ~CMaskBeginObject() override;

    bool HitTest(const lk::misc::IntVector&) override { return false; }
    bool HandleClick(const lk::misc::IntVector&) override { return false; }
    bool HandleHover(const lk::misc::IntVector&) override { return false; }
    std::unique_ptr<CSceneObject> Clone() const override;
    bool LoadAssets() override;
    void ReleaseAssets() override;
    void Render(lk::graphics::CRenderer& renderer) override;
    bool SetImageId(const LevelText& id) override;
    bool SetImage(lk::graphics::CTexture* image) override;

    lk::graphics::CRenderMaskEffect* GetEffect() const { return m_Effect.get(); }

private:
    void RefreshMask();

    std::unique_ptr<lk::graphics::CRenderMaskEffect> m_Effect;
};

// Draws nothing: pops the top of the scene's effect stack.
class CMaskEndObject : public CImageObject
{
public:
    using CImageObject::CImageObject;

    bool HitTest(const lk::misc::IntVector&) override { return false; }
    std::unique_ptr<CSceneObject> Clone() const override;
    void Render(lk::graphics::CRenderer& renderer) override;
};

// "mask_begin" and "mask_end" with the scene-object type registry, once per run unless forced.
void RegisterMaskObjectTypes(bool force);
} // namespace qe
