#pragma once
// Script commands: the leaves and groups of a block's command list, polled once per frame by their owner until
// they report completion. Most commands finish while they are made.
#include <memory>
#include <string_view>
#include <vector>

#include "qe/level_data.h"
#include "qe/script_reader.h"

namespace qe
{
class CScene;
class CSceneObject;
} // namespace qe

namespace qe::scripts
{
class CCommandBase
{
public:
    // The scene is the one of the block that made the command; the script context goes on to child commands.
    CCommandBase(CScene* scene, void* scriptContext) : m_Scene(scene), m_ScriptContext(scriptContext) {}
    virtual ~CCommandBase() = default;
    CCommandBase(const CCommandBase&) = delete;
    CCommandBase& operator=(const CCommandBase&) = delete;

    // Called once per frame until the command is complete.
    virtual void Update() {}

    bool IsComplete() const { return m_Complete; }
    CScene* GetScene() const { return m_Scene; }
    void* GetValue() const { return m_ScriptContext; }

    // "scene/rest" looks in that scene of the level, else in the command's scene; "group.child" (split at the
    // first dot, the child's id compared whole) reaches a child of a group, else the rest is an object id. None
    // when any step finds nothing or the named group is no group.
    CSceneObject* FindObject(std::string_view path) const;

protected:
    void SetComplete() { m_Complete = true; }

private:
    bool m_Complete = false;
    CScene* m_Scene;
    void* m_ScriptContext;
};

using CommandPtr = std::unique_ptr<CCommandBase>;

// All children at once; complete when every child is. Children that are complete when made are dropped at once.
class CParallelCommand : public CCommandBase
{
public:
    CParallelCommand(const CCommandView& record, CScene* scene, void* scriptContext);
    void Update() override;
    size_t GetRunningCount() const { return m_Running.size(); }

private:
    std::vector<CommandPtr> m_Running;
};

// One child after another; each is made when the one before it completes.
class CSequenceCommand : public CCommandBase
{
public:
    CSequenceCommand(const CCommandView& record, CScene* scene, void* scriptContext);
    void Update() override;
    CCommandBase* GetRunning() const { return m_Running.get(); }

private:
    void StartNext();
    // Counts the running child finished; false when it was the last.
    bool CountFinished();

    CCommandView m_Next;
    uint32_t m_Unfinished;
    CommandPtr m_Running;
};
} // namespace qe::scripts
