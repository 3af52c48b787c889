#pragma once
// One playing instance of a clip asset: the objects built from the asset's clip data, placed, sized, turned,
// coloured and mirrored as a whole. The clip has no clock of its own: it hands time, play commands, mute and its
// placement to its objects, each of which keeps its own clock.
#include <cstdint>
#include <memory>
#include <vector>

#include "anim/clip_object.h"
#include "anim/path_object.h"
#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"

namespace lk::misc::anim
{
class CClip : public lk::res::IAssetDependencies
{
public:
    // Mirror flags.
    static constexpr uint32_t kMirrorX = 1;
    static constexpr uint32_t kMirrorY = 2;
    // Clips nest clips; a chain deeper than this is refused as if it named an ancestor.
    static constexpr size_t kMaxNesting = 16;

    CClip() = default;
    // Copies the placement and the paths and clones every object; clones follow the copied paths.
    CClip(const CClip& other);
    CClip& operator=(const CClip&) = delete;
    ~CClip() override;

    // Builds the objects of the named clip asset and starts them playing from 0. False, with the clip empty, for
    // an unknown name or a clip that names itself through its nested clips. With reset the placement becomes the
    // asset's (its size, at (0, 0), white, unturned, unmirrored).
    [[nodiscard]] bool Load(const String<char, 88>& name, bool reset);
    void Clear();
    // The per-frame step: every object's update hook, then its keys.
    void Update();
    void Render(lk::graphics::CRenderer& renderer);
    void Play();
    void Pause();
    void Stop();
    void SetTime(int32_t time);
    void AdvanceToTime(int32_t time);

    void SetPosition(const FloatVector& position);
    void SetSize(float width, float height);
    void SetRotation(float angle);
    void SetColor(const Color& color) { m_Color = color; }
    void SetAdditiveBlend(bool additive) { m_AdditiveBlend = additive; }
    void SetMuted(bool muted);
    void StopSounds();
    void RefreshAssets();

    CClipObject* FindObject(const char* name) const;
    CPathObject* FindPath(const char* name);
    // The point is in the clip's asset space.
    bool HitTest(const FloatVector& point) const;
    // A point of the space the clip is placed in, mapped into its asset space by undoing the placement it is
    // drawn with.
    FloatVector ToAssetSpace(const FloatVector& point) const;
    // The longest object duration (repeating objects only when asked); -1 when no object counts.
    int32_t GetDuration(bool countRepeating) const;
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                      const String<char, 88>& name) override;

    static void SetLoadHiddenObjects(bool load) { s_LoadHiddenObjects = load; }
    static bool GetLoadHiddenObjects() { return s_LoadHiddenObjects; }
    // Each point turned by angle, scaled by (sx, sy) and turned back.
    static void ScaleCornersRotated(FloatVector corners[4], float sx, float sy, float angle);

    const String<char, 88>& GetName() const { return m_Name; }
    // x, y, width, height of the asset's design rectangle.
    const float* GetAssetRect() const { return m_AssetRect; }
    FloatVector GetPosition() const { return m_Position; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    float GetRotation() const { return m_Rotation; }
    const Color& GetColor() const { return m_Color; }
    bool IsAdditiveBlend() const { return m_AdditiveBlend; }
    bool IsMuted() const { return m_Muted; }
    bool IsAbsoluteTransform() const { return m_AbsoluteTransform; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    const std::vector<std::unique_ptr<CClipObject>>& GetObjects() const { return m_Objects; }
    const std::vector<CPathObject>& GetPaths() const { return m_Paths; }

private:
    // The placement handed to the objects' keys: the clip's own for an absolute-transform clip.
    ClipTransform GetTransform() const;
    void ClearObjects();

    std::vector<std::unique_ptr<CClipObject>> m_Objects;
    // Filled before any object exists and not resized afterwards: objects point into it.
    std::vector<CPathObject> m_Paths;
    float m_AssetRect[4] = {};
    String<char, 88> m_Name;
    FloatVector m_Position;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    float m_Rotation = 0.0f;
    Color m_Color;
    uint32_t m_Flags = 0;
    bool m_AdditiveBlend = false;
    bool m_Muted = false;
    bool m_AbsoluteTransform = false;

    static inline bool s_LoadHiddenObjects = false;
};
} // namespace lk::misc::anim
