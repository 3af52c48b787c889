/*
 * Draws, animates and hit-tests a picture, and provides the two markers that put a mask effect on
 * and off the scene's stack. An image object keeps an id and a texture pointer: LoadAssets
 * resolves the id, and ReleaseAssets drops only the pointer, so the object can load again. Update
 * advances m_AnimationTime, from which drawing and hit tests choose their frame. The begin marker
 * owns its effect and lends the stack a raw pointer at render time.
 */
#include "qe/image_object.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "graphics/alphamasks_factory.h"
#include "graphics/render_mask_effect.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "qe/scene.h"

namespace qe
{

CImageObject::CImageObject(CScene* scene) : CPlacedObject(scene) {}

CImageObject::~CImageObject() = default;

void CImageObject::InitFromData(const CObjectView& record)
{
    CSceneObject::InitFromData(record);
    const ImageRecord image = record.GetImage();
    SetPlacement(image.x, image.y, image.width, image.height, image.angle, image.color);
    m_ImageId = image.imageId;
    m_FlipBits = (image.flipH != 0 ? kFlipH : 0) | (image.flipV != 0 ? kFlipV : 0);
}

std::unique_ptr<CSceneObject> CImageObject::Clone() const
{
    return std::make_unique<CImageObject>(*this);
}

lk::res::Result CImageObject::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                  const lk::String<char, 88>&)
{
    if (m_Image)
    {
        const lk::String<char, 88> name = lk::graphics::GetTextureAssetId(*m_Image);
        if (!name.IsEmpty())
            outIds.push_back(name);
    }
    return lk::res::kOk;
}

void CImageObject::Update()
{
    if (!m_Image || !m_Image->IsAnimated() || m_Paused)
        return;
    const lk::core::CTimeLine* clock = m_Scene ? m_Scene->GetClock() : nullptr;
    // The scaled step is cut to a whole number: a delta of 16 at rate 0.5 adds 8, a delta of 5
    // adds 2.
    if (clock)
        m_AnimationTime += static_cast<int32_t>(static_cast<float>(clock->m_Delta) * m_Rate);
}

int32_t CImageObject::GetDrawnFrame() const
{
    if (!m_Image->IsAnimated())
        return -1;
    return m_Image->GetFrameAtTime(static_cast<uint32_t>(std::max(0, m_AnimationTime)));
}

void CImageObject::Render(lk::graphics::CRenderer& renderer)
{
    if (!m_Image)
        return;
    float rect[4];
    const bool transformed = BeginDraw(renderer, (m_FlipBits & kFlipH) != 0, (m_FlipBits & kFlipV) != 0, rect);
    renderer.DrawImageRect(m_Image, rect, GetDrawnFrame(), m_Color);
    if (transformed)
        renderer.PopTransform();
}

bool CImageObject::HitTest(const lk::misc::IntVector& point)
{
    if (!m_Image)
        return false;
    const float pw = m_Image->GetWidth();
    const float ph = m_Image->GetHeight();
    float u = 0.0f;
    float v = 0.0f;
    if (!ToPicturePixel(point, pw, ph, u, v))
        return false;
    // Mirrors the point back into the unflipped picture, whose texels are read below. In a picture
    // 100 wide u = 10 becomes 89; u = 99.5 becomes -0.5, which the clamp turns into column 0.
    if (m_FlipBits & kFlipH)
        u = pw - u - 1.0f;
    if (m_FlipBits & kFlipV)
        v = ph - v - 1.0f;
    const auto x = static_cast<uint32_t>(std::max(0.0f, u));
    const auto y = static_cast<uint32_t>(std::max(0.0f, v));
    const int32_t frame = m_Image->GetFrameAtTime(static_cast<uint32_t>(std::max(0, m_AnimationTime)));
    return lk::graphics::IsTexelOpaque(*m_Image, x, y, frame);
}

bool CImageObject::LoadAssets()
{
    m_Image = m_ImageId.IsEmpty() ? nullptr : lk::graphics::CTexture::Find(m_ImageId);
    if (!m_Image)
    {
        if (!m_ImageId.IsEmpty())
            LK_LOG("qe", 3, "Unknown image '%s' of object '%s': it is not drawn", m_ImageId.c_str(), GetPath().c_str());
        return true;
    }
    if (!HasFlag(kNotDrawn) && m_Image->GetSurface())
        m_Image->GetSurface()->GetDeviceTexture();
    return true;
}

void CImageObject::ReleaseAssets()
{
    m_Image = nullptr;
}

bool CImageObject::SetImageId(const LevelText& id)
{
    m_ImageId = id;
    // With the scene closed only the id changes, and the next LoadAssets looks it up. The call is
    // virtual, so on a begin marker it also builds a new effect.
    if (m_Scene && m_Scene->IsOpen())
        LoadAssets();
    return true;
}

bool CImageObject::SetImage(lk::graphics::CTexture* image)
{
    // Refused while the scene is closed, with image and id both unchanged. Otherwise the id
    // follows the texture, since a later load goes by the id alone.
    if (!m_Scene || !m_Scene->IsOpen())
        return false;
    m_Image = image;
    m_ImageId = image ? lk::graphics::GetTextureAssetId(*image) : LevelText();
    return true;
}

int32_t CImageObject::GetAnimationDuration() const
{
    if (!m_Image || !m_Image->GetAnimation())
        return 0;
    return static_cast<int32_t>(static_cast<float>(m_Image->GetAnimation()->m_TotalTime) / m_Rate);
}

void CImageObject::SetAnimationFrame(int32_t frame)
{
    m_AnimationTime = m_Image ? static_cast<int32_t>(m_Image->GetFrameStartTime(frame)) : 0;
}

int32_t CImageObject::GetCurrentFrame() const
{
    return m_Image ? m_Image->GetFrameAtTime(static_cast<uint32_t>(std::max(0, m_AnimationTime))) : 0;
}

CMaskBeginObject::CMaskBeginObject(CScene* scene) : CImageObject(scene) {}

// Each marker owns its effect, so a copy builds a new one on the same texture; a source without an
// effect gives a copy without one.
CMaskBeginObject::CMaskBeginObject(const CMaskBeginObject& other)
    : CImageObject(other),
      m_Effect(other.m_Effect ? std::make_unique<lk::graphics::CRenderMaskEffect>(other.m_Image) : nullptr)
{
}

CMaskBeginObject::~CMaskBeginObject() = default;

std::unique_ptr<CSceneObject> CMaskBeginObject::Clone() const
{
    return std::make_unique<CMaskBeginObject>(*this);
}

bool CMaskBeginObject::LoadAssets()
{
    // The base goes first because the effect is built on the m_Image it sets, which may be null.
    // An earlier effect is destroyed here, so pointers from GetEffect do not outlast a reload.
    CImageObject::LoadAssets();
    m_Effect = std::make_unique<lk::graphics::CRenderMaskEffect>(m_Image);
    return true;
}

void CMaskBeginObject::ReleaseAssets()
{
    CImageObject::ReleaseAssets();
    m_Effect.reset();
}

void CMaskBeginObject::RefreshMask()
{
    if (!m_Effect)
        return;
    // The mask by the image's id: the effect looks the picture up and loads its shader again.
    m_Effect->SetMask(std::string(m_ImageId.c_str()));
}

bool CMaskBeginObject::SetImageId(const LevelText& id)
{
    const bool done = CImageObject::SetImageId(id);
    RefreshMask();
    return done;
}

bool CMaskBeginObject::SetImage(lk::graphics::CTexture* image)
{
    const bool done = CImageObject::SetImage(image);
    RefreshMask();
    return done;
}

void CMaskBeginObject::Render(lk::graphics::CRenderer&)
{
    // A null effect is pushed too, so the end marker still has an entry to pop. Groups draw back
    // to front, so children listed as mask_end, picture, mask_begin draw in the order begin,
    // picture, end. The stack does not own the effect, which must outlive its entry.
    if (m_Scene)
        m_Scene->GetEffectStack().push_back(m_Effect.get());
}

std::unique_ptr<CSceneObject> CMaskEndObject::Clone() const
{
    return std::make_unique<CMaskEndObject>(*this);
}

void CMaskEndObject::Render(lk::graphics::CRenderer&)
{
    if (m_Scene && !m_Scene->GetEffectStack().empty())
        m_Scene->GetEffectStack().pop_back();
}

void RegisterMaskObjectTypes(bool force)
{
    static bool registered = false;
    if (registered && !force)
        return;
    // A forced call sets the flag too, so later unforced calls do nothing.
    registered = true;
    RegisterSceneObjectType(LevelText("mask_begin"),
                            [](CScene* scene) { return std::make_unique<CMaskBeginObject>(scene); });
    RegisterSceneObjectType(LevelText("mask_end"),
                            [](CScene* scene) { return std::make_unique<CMaskEndObject>(scene); });
}
} // namespace qe
