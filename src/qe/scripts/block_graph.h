#pragma once
// The blocks of a scene script that are usable now, kept as ordered sets by the blocks' availability reports:
// action blocks by their required item (byte order, the empty name first), then by identity; scene and minigame
// blocks by identity. The click analysis, the hint search and the exit lists answer from these lists and change
// nothing but the analysis result.
#include <cstdint>
#include <set>

#include "core/misc/int_vector.h"
#include "qe/level_data.h"

namespace qe
{
class CScene;
class CSceneObject;
} // namespace qe

namespace qe::scripts
{
class CActionBlock;
class CMinigameBlock;
class CSceneBlock;
class CSceneScript;

// Scene steps that no search reaches.
constexpr int32_t kUnreachableSteps = 0x7FFFFFFF;

class CBlockGraph
{
public:
    struct ActionOrder
    {
        bool operator()(const CActionBlock* a, const CActionBlock* b) const;
    };
    struct IdentityOrder
    {
        template <class T> bool operator()(const T* a, const T* b) const { return a->GetSerial() < b->GetSerial(); }
    };
    using ActionList = std::set<CActionBlock*, ActionOrder>;
    using SceneList = std::set<CSceneBlock*, IdentityOrder>;
    using MinigameList = std::set<CMinigameBlock*, IdentityOrder>;

    // The script whose level the hint search walks; null answers no hints beyond this graph.
    explicit CBlockGraph(CSceneScript* script = nullptr) : m_Script(script) {}

    // Inserted when absent, removed when present: reporting the same state twice changes nothing.
    void SetActionBlockAvailable(CActionBlock* block, bool available);
    void SetSceneBlockAvailable(CSceneBlock* block, bool available);
    void SetMinigameBlockAvailable(CMinigameBlock* block, bool available);

    const ActionList& GetAvailableActions() const { return m_Actions; }
    const SceneList& GetAvailableScenes() const { return m_Scenes; }
    const MinigameList& GetAvailableMinigames() const { return m_Minigames; }

    // What a click at the point (scene units) would do with the item held (empty: nothing held); the result stays
    // until the next analysis. Kinds as CScene::HitKind.
    void AnalyseClick(const lk::misc::IntVector& point, const LevelText& heldItem);
    int32_t GetHitKind() const { return m_HitKind; }
    CSceneObject* GetHitObject() const { return m_HitObject; }
    CScene* GetHitTargetScene() const { return m_HitTarget; }

    // The object of the first available action block for the item that hints do not ignore, else a minigame's
    // hint object; none when neither exists.
    CSceneObject* FindHintAction(const LevelText& heldItem) const;
    // None without an item name (null; the empty name means nothing held) and while the level is busy. Else the
    // hint action here; failing that, unless only this scene counts, the object of the exit from which the
    // fewest scene steps lead to one.
    CSceneObject* FindHintTarget(const LevelText* heldItem, bool thisSceneOnly) const;
    // The target scene of that exit and its step count (kUnreachableSteps, no scene, when none leads there).
    CScene* FindHintExit(const LevelText& heldItem, int32_t& steps) const;

    // Of the first capacity available scene blocks: the target scenes (ordinary or miniscenes), or the objects of
    // those blocks. 0 when any of those target scenes is missing. The result is the number written.
    int32_t GetExitScenes(CScene** out, int32_t capacity) const;
    int32_t GetMiniSceneExitScenes(CScene** out, int32_t capacity) const;
    int32_t GetExitObjects(CSceneObject** out, int32_t capacity) const;
    int32_t GetMiniSceneExitObjects(CSceneObject** out, int32_t capacity) const;

private:
    // The best exit by scene steps: its block and count.
    const CSceneBlock* FindBestExit(const LevelText& heldItem, int32_t& steps) const;
    CScene* FindTargetScene(const CSceneBlock& block) const;
    // The exit lists' walk: miniscenes or ordinary scenes, targets or objects.
    template <class T> int32_t CollectExits(T** out, int32_t capacity, bool miniscenes) const;

    CSceneScript* m_Script;
    ActionList m_Actions;
    SceneList m_Scenes;
    MinigameList m_Minigames;
    int32_t m_HitKind = 0;
    CSceneObject* m_HitObject = nullptr;
    CScene* m_HitTarget = nullptr;
};
} // namespace qe::scripts
