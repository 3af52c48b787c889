#pragma once
// A location of a level: so far what its objects need of it (its id, the open and visible-only-update states,
// the level clock that animates images, the effect stack that mask markers bracket, and the object factory that
// builds objects from records). The rest of the scene joins it later.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "qe/level_data.h"
#include "qe/level_reader.h"

namespace lk::core
{
class CTimeLine;
}
namespace lk::graphics
{
class CRenderPipelineControl;
}

namespace qe
{
class CSceneObject;
class CLevel;

class CScene
{
public:
    // The level owns its scenes; null for a scene made on its own (tests, tools).
    explicit CScene(CLevel* level = nullptr);
    ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    const LevelText& GetId() const { return m_Id; }
    void SetId(const LevelText& id) { m_Id = id; }
    CLevel* GetLevel() const { return m_Level; }

    bool IsOpen() const { return m_Open; }
    void SetOpen(bool open) { m_Open = open; }
    bool IsVisibleOnlyUpdates() const { return m_VisibleOnlyUpdates; }
    void SetVisibleOnlyUpdates(bool on) { m_VisibleOnlyUpdates = on; }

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

private:
    LevelText m_Id;
    CLevel* m_Level = nullptr;
    lk::core::CTimeLine* m_Clock = nullptr;
    std::deque<lk::graphics::CRenderPipelineControl*> m_EffectStack;
    bool m_Open = false;
    bool m_VisibleOnlyUpdates = false;
};

using SceneObjectCreator = std::function<std::unique_ptr<CSceneObject>(CScene*)>;
// Registering a name again replaces its creator.
void RegisterSceneObjectType(const LevelText& type, SceneObjectCreator creator);
// The object of the type registered under the name, or null.
std::unique_ptr<CSceneObject> CreateSceneObjectByType(const LevelText& type, CScene* scene);
// Empties the registry (tests).
void ClearSceneObjectTypes();
} // namespace qe
