#pragma once
// The things a scene is made of. Each object points at its record in the level data (valid while the level's data
// is loaded), takes its id, guid, type name and label from it, and adds flags, a fade, a z key, attributes and an
// optional render effect around its drawing.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "qe/level_data.h"
#include "qe/level_reader.h"
#include "res/asset_dependencies.h"

namespace lk::graphics
{
class CRenderer;
class CRenderPipelineControl;
} // namespace lk::graphics

namespace qe
{
class CScene;
class CSceneObjectState;

// Half a degree: smaller angles are drawn and hit-tested as none.
constexpr float kMinAngle = 0.008726389f;
inline bool AngleCounts(float angle)
{
    return angle != 0.0f && (angle > kMinAngle || angle < -kMinAngle);
}

// The offset (dx, dy) from an object's centre turned by minus its angle, when the angle counts.
lk::misc::FloatVector UnrotateOffset(float dx, float dy, float angle);

class CSceneObject;

// A reference that notices the end of its object. The scene owns its objects outright and deletes a removed one at
// its next ApplyObjectChanges; what lives across frames (running commands, timed actions) holds this instead of a
// plain pointer and lets the object go when it has gone.
class CSceneObjectRef
{
public:
    CSceneObjectRef() = default;
    CSceneObjectRef(CSceneObject* object);

    // The object while it lives, else null.
    CSceneObject* Get() const { return m_Alive.expired() ? nullptr : m_Object; }
    template <class T> T* GetAs() const { return static_cast<T*>(Get()); }
    // It named an object that no longer exists.
    bool IsGone() const { return m_Object != nullptr && m_Alive.expired(); }

private:
    CSceneObject* m_Object = nullptr;
    std::weak_ptr<void> m_Alive;
};

class CSceneObject : public lk::res::IAssetDependencies
{
public:
    enum Type : int32_t
    {
        kTypeArea = 0,
        kTypeGroup = 1,
        kTypeImage = 2,
        kTypeClip = 3,
        kTypeVideo = 4,
    };
    // Object flags.
    static constexpr uint32_t kDisabled = 1;
    static constexpr uint32_t kHidden = 2;
    static constexpr uint32_t kHiddenByGame = 4;
    static constexpr uint32_t kInactive = kDisabled | kHidden | kHiddenByGame;
    static constexpr uint32_t kNotDrawn = kHidden | kHiddenByGame;
    // Only in the saved flags of clips and videos.
    static constexpr uint32_t kSavedPlaying = 0x40000000;

    explicit CSceneObject(CScene* scene);
    CSceneObject(const CSceneObject& other);
    CSceneObject& operator=(const CSceneObject&) = delete;
    ~CSceneObject() override;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& filter) override = 0;
    virtual void Update() = 0;
    virtual bool HitTest(const lk::misc::IntVector& point) = 0;
    virtual int32_t GetType() const = 0;
    virtual std::unique_ptr<CSceneObject> Clone() const = 0;
    virtual void SetPositionPoint(const lk::misc::FloatVector& point) { SetPosition(point.x, point.y); }
    virtual void SetPosition(float x, float y) = 0;
    virtual lk::misc::FloatVector GetPosition() const = 0;
    virtual lk::misc::FloatVector GetSize() const = 0;
    virtual void SetSize(float width, float height) = 0;
    virtual float GetAngle() const = 0;
    virtual void SetAngle(float angle) = 0;
    virtual void SaveState(CSceneObjectState& state) const;
    virtual bool LoadState(const CSceneObjectState& state);
    virtual bool HandleClick(const lk::misc::IntVector& point);
    virtual bool HandleHover(const lk::misc::IntVector& point);
    virtual bool LoadAssets() = 0;
    virtual void ReleaseAssets() = 0;
    virtual void Render(lk::graphics::CRenderer& renderer) = 0;

    // The common part of every kind's initialisation: record, attributes, flags, render effect.
    virtual void InitFromData(const CObjectView& record);
    // Fade, then the render effect around Render.
    void DrawObject(lk::graphics::CRenderer& renderer);
    // "<scene id>/<object id>".
    LevelText GetPath() const;

    LevelText GetId() const;
    uint64_t GetGuid() const;
    LevelText GetTypeName() const;
    const char* GetLabel() const;
    uint32_t GetPropertyCount() const;
    LevelText GetPropertyKey(uint32_t index) const;
    LevelText GetPropertyValue(uint32_t index) const;
    bool HasRecord() const { return m_Data != nullptr; }
    CObjectView GetRecord() const { return CObjectView(m_Data); }

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool HasFlag(uint32_t bits) const { return (m_Flags & bits) != 0; }
    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; }
    float GetZ() const { return m_Z; }
    void SetZ(float z) { m_Z = z; }
    CScene* GetScene() const { return m_Scene; }
    const std::map<LevelText, LevelText>& GetAttributes() const { return m_Attributes; }
    // Null when the object has none.
    const LevelText* FindAttribute(const LevelText& key) const;
    void SetAttribute(const LevelText& key, const LevelText& value) { m_Attributes[key] = value; }
    lk::graphics::CRenderPipelineControl* GetRenderEffect() const { return m_RenderEffect.get(); }
    // Expires with the object (a copy has its own).
    const std::shared_ptr<void>& GetAliveToken() const { return m_AliveToken; }

protected:
    bool IsOwnState(const CSceneObjectState& state) const;
    // Clips and videos: flags and z, with the playing state in bit 30 of the saved flags; no attributes.
    void SavePlayingState(CSceneObjectState& state, bool playing) const;
    // False, with nothing changed, for another object's state.
    bool LoadPlayingState(const CSceneObjectState& state, bool& playing);

    uint32_t m_Flags = 0;
    float m_Alpha = -1.0f;
    CScene* m_Scene = nullptr;
    float m_Z = 0.0f;
    const uint8_t* m_Data = nullptr;
    // The record's guid, read once: every capture of the game matches objects to their states by it.
    uint64_t m_Guid = 0;
    std::map<LevelText, LevelText> m_Attributes;
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_RenderEffect;

private:
    std::shared_ptr<void> m_AliveToken = std::make_shared<char>(0);
};
} // namespace qe
