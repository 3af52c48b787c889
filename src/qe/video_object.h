#pragma once
// A scene object that shows a video of the videos factory, placed by its centre, sized, turned and mirrored.
#include <memory>

#include "qe/placed_object.h"

namespace lk::graphics
{
class CVideo;
}

namespace qe
{
class CVideoObject : public CPlacedObject
{
public:
    // Video bits.
    static constexpr uint16_t kPlaysOnOpen = 1;
    static constexpr uint16_t kPlaying = 2;
    static constexpr uint16_t kFlipH = 4;
    static constexpr uint16_t kFlipV = 8;

    explicit CVideoObject(CScene* scene);
    // Refers to the same video.
    CVideoObject(const CVideoObject& other) = default;
    ~CVideoObject() override;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& filter) override;
    void Update() override;
    bool HitTest(const lk::misc::IntVector& point) override;
    int32_t GetType() const override { return kTypeVideo; }
    std::unique_ptr<CSceneObject> Clone() const override;
    void SaveState(CSceneObjectState& state) const override;
    bool LoadState(const CSceneObjectState& state) override;
    // A video id that names no video is complete at once (logged): the object then draws nothing and is never hit.
    bool LoadAssets() override;
    void ReleaseAssets() override;
    void Render(lk::graphics::CRenderer& renderer) override;

    void InitFromData(const CObjectView& record) override;

    bool IsPlaying() const { return (m_VideoBits & kPlaying) != 0; }
    void Play() { PlayFrom(0); }
    void PlayFrom(uint32_t ms);
    void ClearPlaying() { m_VideoBits = static_cast<uint16_t>(m_VideoBits & ~kPlaying); }
    // The scene opens: assets, then play from the start when the record says so.
    void Start();
    uint32_t GetDuration() const;
    uint32_t GetTime() const;
    bool IsLooping() const;
    uint16_t GetVideoBits() const { return m_VideoBits; }
    lk::graphics::CVideo* GetVideo() const { return m_Video.get(); }

private:
    std::shared_ptr<lk::graphics::CVideo> m_Video;
    uint16_t m_VideoBits = 0;
    const uint8_t* m_VideoRecord = nullptr;
};
} // namespace qe
