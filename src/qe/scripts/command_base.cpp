/*
 * Looks up scene objects by path for script commands and runs groups of commands, either together
 * or in order. Both groups make their children through the command factory and poll them from
 * Update: the parallel group holds its unfinished children, the sequence just the current one. A
 * child that could not be made counts as finished, so bad records do not stall a group, and a
 * group may already be complete when its constructor returns.
 */
#include "qe/scripts/command_base.h"

#include "qe/group_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scripts/command_factory.h"

namespace qe::scripts
{
namespace
{
LevelText MakeText(std::string_view text)
{
    LevelText out;
    out.AssignCount(text.data(), text.size());
    return out;
}
} // namespace

CSceneObject* CCommandBase::FindObject(std::string_view path) const
{
    CScene* scene = m_Scene;
    if (const size_t slash = path.find('/'); slash != std::string_view::npos)
    {
        CLevel* level = scene ? scene->GetLevel() : nullptr;
        scene = level ? level->FindScene(MakeText(path.substr(0, slash))) : nullptr;
        path.remove_prefix(slash + 1);
    }
    if (!scene)
        return nullptr;
    // For "hall/box.lid.top" the scene is "hall", the group "box" and the child id "lid.top".
    // Without a slash the search stays in the command's own scene.
    const size_t dot = path.find('.');
    if (dot == std::string_view::npos)
        return scene->FindObject(MakeText(path));
    CSceneObject* group = scene->FindObject(MakeText(path.substr(0, dot)));
    if (!group || group->GetType() != CSceneObject::kTypeGroup)
        return nullptr;
    return static_cast<CGroupObject*>(group)->FindObject(MakeText(path.substr(dot + 1)));
}

// ---------------------------------------------------------------------------------------------------------------
// CParallelCommand

CParallelCommand::CParallelCommand(const CCommandView& record, CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext)
{
    CCommandView child = record.GetFirstChild();
    for (uint32_t i = 0; i < record.GetChildCount(); ++i, child = child.GetNext())
    {
        CommandPtr command = GetCommandFactory()->Create(child, scene, scriptContext);
        if (command && !command->IsComplete())
            m_Running.push_back(std::move(command));
    }
    // Also covers a record without children. Completing here lets an enclosing sequence move on
    // within the same call.
    if (m_Running.empty())
        SetComplete();
}

void CParallelCommand::Update()
{
    if (IsComplete())
        return;
    for (auto it = m_Running.begin(); it != m_Running.end();)
    {
        (*it)->Update();
        if ((*it)->IsComplete())
            it = m_Running.erase(it);
        else
            ++it;
    }
    if (m_Running.empty())
        SetComplete();
}

// ---------------------------------------------------------------------------------------------------------------
// CSequenceCommand

CSequenceCommand::CSequenceCommand(const CCommandView& record, CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext), m_Next(record.GetFirstChild()), m_Unfinished(record.GetChildCount())
{
    if (m_Unfinished == 0)
        SetComplete();
    else
        StartNext();
}

// Must not be called once the count is zero: it is unsigned and would wrap.
bool CSequenceCommand::CountFinished()
{
    m_Running.reset();
    if (--m_Unfinished == 0)
    {
        SetComplete();
        return false;
    }
    return true;
}

void CSequenceCommand::StartNext()
{
    // If the first two of three children finish while being made, one call makes all three and
    // leaves the third running.
    do
    {
        m_Running = GetCommandFactory()->Create(m_Next, GetScene(), GetValue());
        m_Next = m_Next.GetNext();
        if (m_Running && !m_Running->IsComplete())
            return;
    } while (CountFinished());
}

void CSequenceCommand::Update()
{
    if (IsComplete())
        return;
    // m_Running is set here: StartNext returns either with an unfinished child or with the
    // sequence complete.
    m_Running->Update();
    if (m_Running->IsComplete() && CountFinished())
        StartNext();
}
} // namespace qe::scripts
