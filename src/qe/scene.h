#pragma once
// A location of a level: its objects drawn back to front (index 0 of the live objects is the front one), the
// packages its assets come from, its saved state. Z-order changes are queued and applied once per frame; clicks
// and hovers go front to back and fall through to the objects behind until one reacts.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/int_vector.h"
#include "qe/level_data.h"
#include "qe/level_reader.h"
#include "res/asset_dependencies.h"
#include "res/packages_holder.h"

namespace lk::core
{
class CTimeLine;
}
namespace lk::graphics
{
class CRenderer;
class CRenderPipelineControl;
} // namespace lk::graphics

namespace qe
{
class CAreaObject;
class CClipObject;
class CGroupObject;
class CImageObject;
class CLevel;
class CSceneObject;
class CSceneState;
class CVideoObject;

namespace scripts
{
class CBlockBase;
class CMinigameBlock;
class CSceneScript;
} // namespace scripts

class CScene : public lk::res::IAssetDependencies, public lk::res::CPackagesHolder
{
public:
    // Hit-analysis kinds.
    enum HitKind : int32_t
    {
        kHitNothing = 0,
        kHitNeedsOtherItem = 1,
        kHitMatchesItem = 2,
        kHitNeedsNoItem = 3,
        kHitExit = 4,
        kHitMinisceneExit = 5,
    };

    // The level owns its scenes; null for a scene made on its own (tests, tools).
    explicit CScene(CLevel* level = nullptr);
    ~CScene() override;
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // Copies the record's values and builds its objects: the first object of the data ends in front. False, with a
    // log line, when a record is of no known kind: a scene never goes on with a missing object.
    bool InitFromData(const CSceneDataView& record, CLevel* level);

    const LevelText& GetId() const { return m_Id; }
    void SetId(const LevelText& id) { m_Id = id; }
    uint64_t GetGuid() const { return m_Guid; }
    lk::misc::IntVector GetSize() const { return m_Size; }
    // x, y, width, height.
    const int32_t* GetWorkArea() const { return m_WorkArea; }
    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t bits) const { return (m_Flags & bits) != 0; }
    int32_t GetVisits() const { return m_Visits; }
    CLevel* GetLevel() const { return m_Level; }
    void SetScript(scripts::CSceneScript* script) { m_Script = script; }
    scripts::CSceneScript* GetScript() const { return m_Script; }

    bool IsOpen() const { return m_Open; }
    void SetOpen(bool open) { m_Open = open; }
    bool AreAssetsLoaded() const { return m_AssetsLoaded; }
    bool IsVisibleOnlyUpdates() const { return m_VisibleOnlyUpdates; }
    void SetVisibleOnlyUpdates(bool on) { m_VisibleOnlyUpdates = on; }
    // On: each application of the object changes orders the objects by depth (z): a greater depth draws over a
    // smaller one.
    void SetDepthSorting(bool on) { m_DepthSorting = on; }
    bool IsDepthSorting() const { return m_DepthSorting; }

    // The level's clock; its frame delta animates images. None: images stand still.
    lk::core::CTimeLine* GetClock() const { return m_Clock; }
    void SetClock(lk::core::CTimeLine* clock) { m_Clock = clock; }

    // Entries may be null: a mask begin marker without assets still pushes, so that its end marker pops in step.
    std::deque<lk::graphics::CRenderPipelineControl*>& GetEffectStack() { return m_EffectStack; }

    // One object from the record at the cursor, initialised from it; the cursor moves past the record and what it
    // holds. Null for a kind other than the five (the cursor still moves).
    std::unique_ptr<CSceneObject> CreateObject(CObjectView& cursor);
    // The base kind for an empty type name, else the registered type's object (the base kind, logged, when the
    // name is not registered).
    std::unique_ptr<CSceneObject> CreateAreaObject(const LevelText& type);
    std::unique_ptr<CSceneObject> CreateClipObject(const LevelText& type);
    std::unique_ptr<CSceneObject> CreateGroupObject(const LevelText& type);
    std::unique_ptr<CSceneObject> CreateImageObject(const LevelText& type);
    std::unique_ptr<CSceneObject> CreateVideoObject(const LevelText& type);

    // Lookups among the live objects. "group.child" finds the child of a live group (split at the last dot); when
    // no group has that id the whole text is an id.
    CSceneObject* FindObject(const LevelText& id) const;
    // A missing object or one of another kind shows a message and gives the level's placeholder of the kind, so
    // callers go on acting on an invisible object.
    CImageObject* FindImage(const LevelText& id) const;
    CClipObject* FindClip(const LevelText& id) const;
    CVideoObject* FindVideo(const LevelText& id) const;
    CAreaObject* FindArea(const LevelText& id) const;
    CGroupObject* FindGroup(const LevelText& id) const;
    // The same without a message: whether it was found; out gets the object or the placeholder.
    bool TryFindImage(const LevelText& id, CImageObject*& out) const;
    bool TryFindClip(const LevelText& id, CClipObject*& out) const;
    bool TryFindVideo(const LevelText& id, CVideoObject*& out) const;
    bool TryFindArea(const LevelText& id, CAreaObject*& out) const;
    bool TryFindGroup(const LevelText& id, CGroupObject*& out) const;
    // A clone of the prototype of the id, or null.
    std::unique_ptr<CSceneObject> CreateObjectCopy(const LevelText& id) const;

    const std::vector<std::unique_ptr<CSceneObject>>& GetObjects() const { return m_Objects; }
    const std::vector<std::unique_ptr<CSceneObject>>& GetPrototypes() const { return m_Prototypes; }
    // The live index, the live count when the object is not live.
    size_t IndexOfObject(const CSceneObject* object) const;

    // Queued for the next ApplyObjectChanges; the scene owns inserted objects. A reference that is not live puts
    // the object at the back.
    void InsertObjectBehind(std::unique_ptr<CSceneObject> object, const CSceneObject* reference);
    void InsertObjectInFront(std::unique_ptr<CSceneObject> object, const CSceneObject* reference);
    // In front of the front object; at once on a scene without live objects.
    void InsertObjectOnTop(std::unique_ptr<CSceneObject> object);
    // A waiting insertion of the object is dropped instead (with the object); otherwise the live object is
    // deleted on the next ApplyObjectChanges.
    void RemoveObject(CSceneObject* object);

    void Render(lk::graphics::CRenderer& renderer);
    // Queued insertions and removals, the objects' updates, then the z sort: once per frame.
    void ApplyObjectChanges();
    // Points in scene units; the held item name is empty when the cursor holds nothing.
    bool OnClick(const lk::misc::IntVector& point, const LevelText& heldItem);
    bool OnMouseMove(const lk::misc::IntVector& point, const LevelText& heldItem);

    // Hit analysis and hint queries: they answer from the scene script's block graph, nothing without one.
    bool HitTestScript(const lk::misc::IntVector& point, const LevelText& heldItem);
    int32_t GetHitResult(CSceneObject*& object) const;
    CScene* GetHitTargetScene() const;
    bool HitTestCheat(const lk::misc::IntVector& point);
    void SetCheatOverlayVisible(bool visible);
    // None when no name is given (null); the empty name means nothing held.
    CSceneObject* FindHintTarget(const LevelText* heldItem, bool thisSceneOnly) const;
    CScene* GetNextSceneForItem(const LevelText& heldItem, int32_t& steps) const;
    int32_t GetExitScenes(CScene** out, int32_t capacity) const;
    int32_t GetMiniSceneExitScenes(CScene** out, int32_t capacity) const;
    int32_t GetExitObjects(CSceneObject** out, int32_t capacity) const;
    int32_t GetMiniSceneExitObjects(CSceneObject** out, int32_t capacity) const;
    int32_t GetAvailableActionBlockCount() const;
    // The script's blocks in its block order (the developer cheat window lists them); none without a script.
    const std::unique_ptr<scripts::CBlockBase>* GetScriptBlocks() const;
    int32_t GetScriptBlockCount() const;
    scripts::CMinigameBlock* GetFirstAvailableMinigameBlock() const;
    int32_t GetAvailableMinigameBlockCount() const;

    // Opening: packages and assets finish at once, videos start. Closing releases the assets (videos only when
    // asked) and the packages.
    void Load();
    int32_t Unload(bool releaseVideos);
    // True starts a step-by-step load of the packages, false releases them.
    void LoadPackages(bool load);
    // One step of background asset loading; true when the assets are complete.
    bool LoadAssetsStep();

    void SaveState(CSceneState& state) const;
    bool LoadState(const CSceneState& state);

    // Loads the assets if needed, collects, and leaves every object without its assets.
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& objectId) override;

    // The process-wide hook told, on a click with an item held that nothing took, which item the object needs.
    static void SetNeededItemCallback(std::function<void(const LevelText&)> callback);

private:
    struct PendingInsertion
    {
        std::unique_ptr<CSceneObject> object;
        const CSceneObject* reference;
        bool behind;
    };

    CSceneObject* FindOwnObject(const LevelText& id) const;
    // The needed-item hook hears the item of every available action block of the object.
    void ReportNeededItems(const CSceneObject& object) const;
    void LoadAllAssets();
    void ReleaseAllAssets();
    // Live videos and the videos that are direct children of live groups.
    template <class F> void ForEachVideo(F f) const;
    void ApplyInsertions();
    void SortByZ();

    LevelText m_Id;
    uint64_t m_Guid = 0;
    lk::misc::IntVector m_Size{0, 0};
    int32_t m_WorkArea[4] = {0, 0, 0, 0};
    uint32_t m_Flags = 0;
    std::vector<std::unique_ptr<CSceneObject>> m_Objects;
    std::vector<std::unique_ptr<CSceneObject>> m_Prototypes;
    int32_t m_Visits = 0;
    scripts::CSceneScript* m_Script = nullptr;
    CLevel* m_Level = nullptr;
    bool m_DepthSorting = false;
    std::vector<PendingInsertion> m_PendingInsertions;
    std::vector<CSceneObject*> m_PendingRemovals;
    bool m_Open = false;
    bool m_AssetsLoaded = false;
    bool m_VisibleOnlyUpdates = false;
    // Background loading: -1 while not stepping.
    int32_t m_LoadingLive = -1;
    int32_t m_LoadingPrototype = -1;
    std::deque<lk::graphics::CRenderPipelineControl*> m_EffectStack;
    lk::graphics::CRenderPipelineControl* m_ActiveEffect = nullptr;
    lk::core::CTimeLine* m_Clock = nullptr;
};

using SceneObjectCreator = std::function<std::unique_ptr<CSceneObject>(CScene*)>;
// Registering a name again replaces its creator.
void RegisterSceneObjectType(const LevelText& type, SceneObjectCreator creator);
// The object of the type registered under the name, or null.
std::unique_ptr<CSceneObject> CreateSceneObjectByType(const LevelText& type, CScene* scene);
bool IsSceneObjectTypeRegistered(const LevelText& type);
// Empties the registry (tests).
void ClearSceneObjectTypes();

// The end of a typed lookup in a scene or a group (owner names it in the message): the object when it is of the
// kind, else the level's placeholder of the kind (null without one), with the message when asked.
CSceneObject* ResolveTypedLookup(CSceneObject* found, const LevelText& id, int32_t type, const LevelText& owner,
                                 const CLevel* level, bool message);
} // namespace qe
