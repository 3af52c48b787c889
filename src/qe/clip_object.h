#pragma once
// A scene object that plays a keyframed clip. Its playing state is a bit of the object; a clip restored as playing
// is settled at the end of its one-shot tracks, silently, as soon as its asset is in.
#include <memory>

#include "anim/clip.h"
#include "anim/clip_prefetcher.h"
#include "qe/scene_object.h"

namespace qe
{
class CClipObject : public CSceneObject
{
public:
    // Clip bits.
    static constexpr uint8_t kUseAlpha = 1;
    static constexpr uint8_t kPlaying = 2;
    static constexpr uint8_t kPrepared = 4;

    explicit CClipObject(CScene* scene);
    // Without a pending preparation.
    CClipObject(const CClipObject& other);
    ~CClipObject() override;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& filter) override;
    void Update() override;
    bool HitTest(const lk::misc::IntVector& point) override;
    int32_t GetType() const override { return kTypeClip; }
    std::unique_ptr<CSceneObject> Clone() const override;
    void SetPosition(float x, float y) override;
    lk::misc::FloatVector GetPosition() const override;
    lk::misc::FloatVector GetSize() const override;
    void SetSize(float width, float height) override;
    float GetAngle() const override;
    void SetAngle(float angle) override;
    void SaveState(CSceneObjectState& state) const override;
    bool LoadState(const CSceneObjectState& state) override;
    bool LoadAssets() override;
    void ReleaseAssets() override;
    void Render(lk::graphics::CRenderer& renderer) override;

    void InitFromData(const CObjectView& record) override;

    int32_t GetDuration(bool countRepeating) const { return m_Clip.GetDuration(countRepeating); }
    void AdvanceToTime(int32_t time) { m_Clip.AdvanceToTime(time); }
    void Play();
    void Stop();
    void SetMuted(bool muted);
    const lk::misc::Color& GetColor() const { return m_Clip.GetColor(); }
    void SetColor(const lk::misc::Color& color) { m_Clip.SetColor(color); }
    lk::misc::anim::CClip& GetClip() { return m_Clip; }
    const lk::misc::anim::CClip& GetClip() const { return m_Clip; }
    bool IsPlaying() const { return (m_ClipBits & kPlaying) != 0; }
    uint8_t GetClipBits() const { return m_ClipBits; }
    bool IsPreparing() const { return m_Preparation != nullptr; }

private:
    // Once the asset is in: the restored time, with the sounds that jumping there started stopped.
    void Settle();

    lk::misc::anim::CClip m_Clip;
    bool m_MuteRequest = false;
    uint8_t m_ClipBits = 0;
    const uint8_t* m_ClipRecord = nullptr;
    std::unique_ptr<lk::misc::anim::CClipPrefetcher> m_Preparation;
};
} // namespace qe
