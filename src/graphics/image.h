#pragma once
// A drawable image on a texture handle: destination rectangle, optional source rectangle in texels, transform,
// size scale, colour, drawing flags and, for an animated texture, a timer whose time selects the frame.
#include <cstdint>
#include <memory>

#include "core/misc/color.h"
#include "core/misc/int_vector.h"
#include "core/misc/matrix3x3.h"
#include "graphics/texture.h"
#include "res/asset_dependencies.h"

namespace lk::core
{
class CTimer;
}

namespace lk::graphics
{
class CRenderer;

class CImage : public lk::res::IAssetDependencies
{
public:
    static constexpr uint32_t kFlagNinePart = 0x1;
    static constexpr uint32_t kFlagSnap = 0x2;

    explicit CImage(const lk::String<char, 88>& id);
    explicit CImage(CTexture* texture = nullptr);
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    ~CImage() override;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                        const lk::String<char, 88>& name) override;

    void Reset();
    void SetTexture(CTexture* texture, bool reset);
    void SetImage(const lk::String<char, 88>& id, bool reset);
    CTexture* GetTexture() const { return m_Texture; }
    void SetRect(float x, float y, float width, float height);
    const float* GetRect() const { return m_Rect; }
    void SetSourceRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The source rectangle, or one computed from the region into storage shared by all images (valid until the
    // next call).
    const PixelRect& GetSourceRect() const;
    bool HasSourceRect() const { return m_SourceRect != nullptr; }
    lk::misc::IntVector GetTextureSize() const;

    void Pause(bool pause);
    void SetSpeed(float speed);
    float GetSpeed() const;
    void SetFrame(int32_t position);
    lk::core::CTimer* GetTimer() const { return m_Timer; }

    void Draw(CRenderer& renderer);
    void DrawAt(CRenderer& renderer, float x, float y);
    void DrawInRect(CRenderer& renderer, const float rect[4]);
    void DrawTransformed(CRenderer& renderer, const lk::misc::Matrix3x3& m);
    void DrawEx(CRenderer& renderer, const float rect[4], const lk::misc::Matrix3x3& m);

    lk::misc::Matrix3x3 m_Transform;
    float m_Scale = 1.0f;
    lk::misc::Color m_Color{255, 255, 255, 255};
    uint32_t m_Flags = 0;

private:
    void CopyFrom(const CImage& other);
    void DestroyTimer();
    void EnsureTimer();
    void DrawImpl(CRenderer& renderer, const float rect[4], const lk::misc::Matrix3x3& m);

    lk::core::CTimer* m_Timer = nullptr;
    CTexture* m_Texture = nullptr;
    float m_Rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<PixelRect> m_SourceRect;
};
} // namespace lk::graphics
