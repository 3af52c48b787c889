#pragma once
// A group of objects: its first child is drawn last and tested first; its children load their assets one per step.
#include <memory>
#include <vector>

#include "qe/scene_object.h"

namespace qe
{
class CAreaObject;
class CClipObject;
class CGroupObjectState;
class CImageObject;
class CVideoObject;

class CGroupObject : public CSceneObject
{
public:
    explicit CGroupObject(CScene* scene);
    CGroupObject(const CGroupObject& other);
    ~CGroupObject() override;

    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& filter) override;
    void Update() override;
    bool HitTest(const lk::misc::IntVector& point) override;
    int32_t GetType() const override { return kTypeGroup; }
    std::unique_ptr<CSceneObject> Clone() const override;
    void SetPosition(float x, float y) override;
    lk::misc::FloatVector GetPosition() const override;
    lk::misc::FloatVector GetSize() const override;
    void SetSize(float width, float height) override;
    float GetAngle() const override;
    void SetAngle(float angle) override;
    // A group's own part, then, when the state is a group's, every descendant into its "objects" by guid: a nested
    // group's children are kept flat beside it in the outermost group's state.
    void SaveState(CSceneObjectState& state) const override;
    bool LoadState(const CSceneObjectState& state) override;
    bool LoadAssets() override;
    void ReleaseAssets() override;
    void Render(lk::graphics::CRenderer& renderer) override;
    // A scene left for one of its miniscenes keeps its videos loaded.
    void ReleaseAssetsKeepingVideos();

    void InitFromData(const CObjectView& record) override;

    CSceneObject* FindObject(const LevelText& id) const;
    // The level's placeholder of the kind, with a message naming the group, when there is no child of the id and
    // kind (null without a level).
    CImageObject* FindImage(const LevelText& id) const;
    CClipObject* FindClip(const LevelText& id) const;
    CVideoObject* FindVideo(const LevelText& id) const;
    CAreaObject* FindArea(const LevelText& id) const;
    // The same without a message: whether it was found; out gets the child or the placeholder.
    bool TryFindImage(const LevelText& id, CImageObject*& out) const;
    bool TryFindClip(const LevelText& id, CClipObject*& out) const;
    bool TryFindVideo(const LevelText& id, CVideoObject*& out) const;
    bool TryFindArea(const LevelText& id, CAreaObject*& out) const;

    const std::vector<std::unique_ptr<CSceneObject>>& GetObjects() const { return m_Children; }
    size_t GetChildCount() const { return m_Children.size(); }
    CSceneObject* GetFirstActiveChild() const;
    // Groups made at run time (and tests) add children by hand.
    void AddChild(std::unique_ptr<CSceneObject> child) { m_Children.push_back(std::move(child)); }

private:
    CSceneObject* FindTyped(const LevelText& id, int32_t type, bool message, bool* found) const;
    void SaveChildren(CGroupObjectState& outer) const;
    bool LoadChildren(const CGroupObjectState& outer);

    std::vector<std::unique_ptr<CSceneObject>> m_Children;
    int32_t m_LoadingChild = -1;
};
} // namespace qe
