#pragma once
// One chapter of the quest: its scenes built from the compiled level data, the packages they share, the invisible
// placeholder objects that failed typed lookups hand out so that callers can go on, its own clock, and a short queue
// of scenes loading in the background. The game updates it once per frame, saves and restores it.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "qe/level_data.h"
#include "qe/level_reader.h"
#include "res/packages_holder.h"

namespace lk::core
{
class CTimeLine;
}

namespace qe
{
class CLevelDescription;
class CLevelScriptState;
class CLevelState;
class CSavableState;
class CScene;
class CSceneObject;

namespace scripts
{
class CLevelScript;
// An event from outside the scripts: pairs of key and value.
using ScriptEvent = std::vector<std::pair<LevelText, LevelText>>;
} // namespace scripts

// Per scene id, the asset names its objects need.
using LevelDependencies = std::map<lk::String<char, 88>, std::vector<lk::String<char, 88>>>;

class CLevel
{
public:
    // The base objects of each kind, belonging to the start scene.
    struct Placeholders
    {
        std::unique_ptr<CSceneObject> image;
        std::unique_ptr<CSceneObject> clip;
        std::unique_ptr<CSceneObject> video;
        std::unique_ptr<CSceneObject> area;
        std::unique_ptr<CSceneObject> group;
    };

    // The level's clock is made here, under the time system's root.
    explicit CLevel(CSavableState* listener = nullptr, int32_t preloadLimit = 5);
    virtual ~CLevel();
    CLevel(const CLevel&) = delete;
    CLevel& operator=(const CLevel&) = delete;

    // Builds the level from data that passed validation; the data must outlive the level. False, with a log line,
    // when a scene is rejected: the level does not load.
    bool Load(const CLevelView& data, void* scriptContext, CSavableState* listener, CLevelDescription* description);

    const LevelText& GetId() const { return m_Id; }
    const std::vector<std::unique_ptr<CScene>>& GetScenes() const { return m_Scenes; }
    uint32_t GetSceneCount() const { return static_cast<uint32_t>(m_Scenes.size()); }
    // The first scene of the id, or null.
    CScene* FindScene(const LevelText& id) const;
    CScene* FindSceneByGuid(uint64_t guid) const;
    // "scene/object": the object of that id in that scene (the scene's FindObject); null without a '/' or when
    // no scene has the id.
    CSceneObject* FindObjectByPath(std::string_view path) const;
    // The first scene with the start flag, or null.
    CScene* GetStartScene() const;
    const Placeholders& GetPlaceholders() const { return m_Placeholders; }
    // The placeholder of a scene object kind; null without a start scene.
    CSceneObject* GetPlaceholder(int32_t type) const;
    const PackageList& GetPackages() const { return m_Packages; }
    const lk::res::PackageList& GetPackageList() const { return m_PackageList; }
    lk::core::CTimeLine* GetClock() const { return m_Clock; }
    void PauseClock(bool pause);

    // Once per frame: the scripts, then one loading step of every scene waiting in the preload queue (a scene
    // that opened meanwhile leaves it).
    void Update();
    // Starts every scene script, again on a second call.
    void StartScripts();
    // To the external event blocks of every scene script.
    void PostScriptEvent(const scripts::ScriptEvent& event);
    // While command lists of the scripts run.
    bool IsScriptBusy() const;
    // The scripts have all finished: the listener captures the game's state.
    void NotifyScriptIdle();
    // Whether the script data holds a record of this level; without one the script steps do nothing.
    bool HasScript() const { return m_ScriptRecord != nullptr; }
    // The level script built from that record, or null.
    scripts::CLevelScript* GetScript() const { return m_Script.get(); }
    void SetCheatOverlayVisible(bool visible);

    void SaveState(CLevelState& state) const;
    // Scenes without an entry stay as built. False when the scripts refuse their state.
    bool LoadState(const CLevelState& state);
    void SaveScriptState(CLevelScriptState& state) const;
    bool LoadScriptState(const CLevelScriptState& state);

    // With a scene id, that scene's assets into its entry (0x80000000 when no scene has the id); without one,
    // every scene's into its own entry. 0 for a level without scenes.
    virtual uint32_t CollectDependencies(LevelDependencies& out, const LevelText& sceneId);

    // True queues the scene for loading in the background, unless it is open or its packages are loaded or
    // loading; past the preload limit the oldest queued scene lets its packages go (unless open) and leaves. False
    // lets a queued scene's packages go (unless open) and takes it out of the queue.
    void RequestSceneLoad(CScene* scene, bool load);
    void RequestSceneLoadById(const LevelText& id, bool load);
    void RequestSceneLoadByGuid(uint64_t guid, bool load);
    const std::list<CScene*>& GetPreloadQueue() const { return m_PreloadQueue; }

private:
    std::vector<std::unique_ptr<CScene>> m_Scenes;
    LevelText m_Id;
    CSavableState* m_Listener = nullptr;
    PackageList m_Packages;
    Placeholders m_Placeholders;
    lk::res::PackageList m_PackageList;
    lk::core::CTimeLine* m_Clock = nullptr;
    std::list<CScene*> m_PreloadQueue;
    int32_t m_PreloadLimit = 5;
    // The level's record in the script data; the script runtime builds the level script from it.
    const uint8_t* m_ScriptRecord = nullptr;
    std::unique_ptr<scripts::CLevelScript> m_Script;
};
} // namespace qe
