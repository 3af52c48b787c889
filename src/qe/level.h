#pragma once
// One chapter of the quest: its scenes built from the compiled level data, the packages they share, and the
// invisible placeholder objects that failed typed lookups hand out so that callers can go on.
#include <cstdint>
#include <memory>
#include <vector>

#include "qe/level_data.h"
#include "qe/level_reader.h"
#include "res/packages_holder.h"

namespace qe
{
class CLevelDescription;
class CSavableState;
class CScene;
class CSceneObject;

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
    // The first scene with the start flag, or null.
    CScene* GetStartScene() const;
    const Placeholders& GetPlaceholders() const { return m_Placeholders; }
    // The placeholder of a scene object kind; null without a start scene.
    CSceneObject* GetPlaceholder(int32_t type) const;
    const PackageList& GetPackages() const { return m_Packages; }

private:
    std::vector<std::unique_ptr<CScene>> m_Scenes;
    LevelText m_Id;
    CSavableState* m_Listener = nullptr;
    PackageList m_Packages;
    Placeholders m_Placeholders;
    lk::res::PackageList m_PackageList;
    int32_t m_PreloadLimit = 5;
};
} // namespace qe
