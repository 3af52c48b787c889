/*
 * Turns a compiled level record into live scenes, then routes lookups, frame updates, saved state
 * and background loading to them. Load finishes the shared packages first, then builds the scenes,
 * the level script and last the placeholders, which need a start scene. The scenes are owned by
 * m_Scenes, while the preload queue and the lookup results are plain pointers to them, so those
 * hold no longer than the scenes do. Calls that go to the script do nothing when the level has
 * none.
 */
#include "qe/level.h"

#include <algorithm>
#include <string>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "qe/area_object.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/level_description.h"
#include "qe/quest_state.h"
#include "qe/savable_state.h"
#include "qe/scene.h"
#include "qe/scripts/level_script.h"
#include "qe/video_object.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace qe
{
CLevel::CLevel(CSavableState* listener, int32_t preloadLimit) : m_Listener(listener), m_PreloadLimit(preloadLimit)
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    // The time system owns the timeline and the level keeps a bare pointer, which is why the
    // destructor asks for it before destroying it.
    m_Clock = time->CreateTimeLine(lk::core::TimeLineName(), time->GetRoot());
}

CLevel::~CLevel()
{
    // The script first: its blocks end their command lists while the scenes are still there.
    m_Script.reset();
    // The queue holds bare pointers to scenes, so it is emptied before the scenes go.
    m_PreloadQueue.clear();
    // The placeholders belong to the start scene: they go first.
    m_Placeholders = Placeholders();
    m_Scenes.clear();
    m_PackageList.reset();
    // A time system replaced meanwhile (tests) took the clock with it.
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    if (m_Clock != nullptr && time->HasTimeLine(m_Clock))
        time->DestroyTimeLine(m_Clock);
}

bool CLevel::Load(const CLevelView& data, void* scriptContext, CSavableState* listener, CLevelDescription* description)
{
    const std::string_view id = data.GetId().GetText();
    m_Id.AssignCount(id.data(), id.size());
    const std::string_view packages = data.GetPackages().GetText();
    m_Packages.AssignCount(packages.data(), packages.size());

    m_PackageList = std::make_shared<lk::res::CPackagePrefetchCtx>();
    (void)lk::res::LoadPackagesFromText(std::string(packages), m_PackageList); // failures are logged
    // The list holds weak references, so each package is locked while its pending operation is
    // finished; one that has already gone is logged and passed over. The scenes are built after
    // this loop.
    for (const std::weak_ptr<lk::res::CPackage>& ref : *m_PackageList)
    {
        if (const std::shared_ptr<lk::res::CPackage> package = ref.lock())
            package->FinishPendingOperation();
        else
            lk::res::LogDeadPackageLink();
    }

    const uint32_t count = data.GetSceneCount();
    m_Scenes.clear();
    m_Scenes.reserve(count);
    CSceneDataView record = data.GetFirstScene();
    for (uint32_t i = 0; i < count; ++i, record = record.GetNext())
    {
        auto scene = std::make_unique<CScene>(this);
        if (!scene->InitFromData(record, this))
        {
            LK_LOG("qe", 3, "level '%s': scene '%s' is rejected; the level does not load", m_Id.c_str(),
                   scene->GetId().c_str());
            m_Scenes.clear();
            return false;
        }
        scene->SetClock(m_Clock);
        m_Scenes.push_back(std::move(scene));
    }
    // The script runtime builds the level script from this record; a level without one loads and its script
    // steps do nothing.
    m_ScriptRecord = description != nullptr ? description->FindScriptRecord(m_Id) : nullptr;
    if (description != nullptr && m_ScriptRecord == nullptr)
        LK_LOG("qe", 1, "level '%s' has no script", m_Id.c_str());
    // The old script is destroyed before its successor is constructed; the assignment alone would
    // build the new one first and have both alive at once.
    m_Script.reset();
    if (m_ScriptRecord != nullptr)
        m_Script = std::make_unique<scripts::CLevelScript>(CScriptLevelView(m_ScriptRecord), this, scriptContext);
    m_Listener = listener;

    if (CScene* start = GetStartScene())
    {
        m_Placeholders.image = std::make_unique<CImageObject>(start);
        m_Placeholders.clip = std::make_unique<CClipObject>(start);
        m_Placeholders.video = std::make_unique<CVideoObject>(start);
        m_Placeholders.area = std::make_unique<CAreaObject>(start);
        m_Placeholders.group = std::make_unique<CGroupObject>(start);
    }
    return true;
}

CScene* CLevel::FindScene(const LevelText& id) const
{
    for (const std::unique_ptr<CScene>& scene : m_Scenes)
    {
        if (scene->GetId() == id)
            return scene.get();
    }
    return nullptr;
}

CScene* CLevel::FindSceneByGuid(uint64_t guid) const
{
    for (const std::unique_ptr<CScene>& scene : m_Scenes)
    {
        if (scene->GetGuid() == guid)
            return scene.get();
    }
    return nullptr;
}

// Splits at the first slash: "hall/door/key" looks up the scene "hall" and asks it for the object
// "door/key".
CSceneObject* CLevel::FindObjectByPath(std::string_view path) const
{
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return nullptr;
    LevelText sceneId;
    sceneId.AssignCount(path.data(), slash);
    CScene* scene = FindScene(sceneId);
    if (scene == nullptr)
        return nullptr;
    LevelText objectId;
    objectId.AssignCount(path.data() + slash + 1, path.size() - slash - 1);
    return scene->FindObject(objectId);
}

void CLevel::PauseClock(bool pause)
{
    if (m_Clock != nullptr)
        m_Clock->Pause(pause);
}

void CLevel::Update()
{
    if (m_Script)
        m_Script->Update();
    // The iterator moves on in two ways: erase returns the next element for a scene that has
    // opened, and a closed scene gets one step before ++it. A scene stays queued even when it has
    // nothing left to load, until it opens or RequestSceneLoad takes it out.
    for (auto it = m_PreloadQueue.begin(); it != m_PreloadQueue.end();)
    {
        CScene* scene = *it;
        if (scene->IsOpen())
        {
            it = m_PreloadQueue.erase(it);
            continue;
        }
        scene->LoadAssetsStep();
        ++it;
    }
}

void CLevel::StartScripts()
{
    if (m_Script)
        m_Script->Start();
}

void CLevel::PostScriptEvent(const scripts::ScriptEvent& event)
{
    if (m_Script)
        m_Script->PostEvent(event);
}

bool CLevel::IsScriptBusy() const
{
    return m_Script && m_Script->IsBusy();
}

void CLevel::NotifyScriptIdle()
{
    if (m_Listener != nullptr)
        static_cast<void>(m_Listener->CaptureState());
}

void CLevel::SetCheatOverlayVisible(bool visible)
{
    for (const std::unique_ptr<CScene>& scene : m_Scenes)
        scene->SetCheatOverlayVisible(visible);
}

// Entries are matched by guid: a scene writes into its existing entry, or into a new one when
// there is none. LoadState casts the guid to a signed number in the same way, so one with its top
// bit set still matches itself.
void CLevel::SaveState(CLevelState& state) const
{
    state.m_LevelId = m_Id;
    for (const std::unique_ptr<CScene>& scene : m_Scenes)
    {
        const auto guid = static_cast<long long>(scene->GetGuid());
        CSceneState* entry = state.FindSceneState(guid);
        scene->SaveState(entry != nullptr ? *entry : state.AddSceneState(guid));
    }
    SaveScriptState(state.m_LevelScriptState);
}

// The scenes are restored before the script. A scene that refuses its entry does not change the
// result, which comes from the script alone and is true without one.
bool CLevel::LoadState(const CLevelState& state)
{
    // The state's lookups find entries without changing them.
    auto& entries = const_cast<CLevelState&>(state);
    for (const std::unique_ptr<CScene>& scene : m_Scenes)
    {
        if (const CSceneState* entry = entries.FindSceneState(static_cast<long long>(scene->GetGuid())))
            static_cast<void>(scene->LoadState(*entry));
    }
    return LoadScriptState(state.m_LevelScriptState);
}

void CLevel::SaveScriptState(CLevelScriptState& state) const
{
    if (m_Script)
        m_Script->SaveState(state);
}

bool CLevel::LoadScriptState(const CLevelScriptState& state)
{
    return !m_Script || m_Script->LoadState(state);
}

// The empty level is tested first, so even an unknown scene id gives 0 there. For a single scene
// its own result code is passed on; in the loop the first failure stops the work, and the entries
// filled before it stay in out.
uint32_t CLevel::CollectDependencies(LevelDependencies& out, const LevelText& sceneId)
{
    if (m_Scenes.empty())
        return 0;
    if (!sceneId.IsEmpty())
    {
        CScene* scene = FindScene(sceneId);
        if (scene == nullptr)
            return 0x80000000;
        return scene->CollectDependencies(out[sceneId], {});
    }
    for (const std::unique_ptr<CScene>& scene : m_Scenes)
    {
        if (scene->CollectDependencies(out[scene->GetId()], {}) != lk::res::kOk)
            return 0x80000000;
    }
    return 0;
}

void CLevel::RequestSceneLoad(CScene* scene, bool load)
{
    if (scene == nullptr)
        return;
    const auto queued = std::find(m_PreloadQueue.begin(), m_PreloadQueue.end(), scene);
    if (!load)
    {
        // Letting go applies to a queued scene alone: one that was never queued, or was pushed out
        // already, is left as it is.
        if (scene->GetLoadedList() == nullptr || queued == m_PreloadQueue.end())
            return;
        if (!scene->IsOpen())
            scene->LoadPackages(false);
        m_PreloadQueue.erase(queued);
        return;
    }
    // A scene that already has a loaded list is not queued again, so a repeated request does not
    // move it to the back.
    if (!scene->IsOpen() && scene->GetLoadedList() == nullptr)
    {
        scene->LoadPackages(true);
        m_PreloadQueue.push_back(scene);
    }
    // New scenes join at the back and the oldest leave from the front: with a limit of 5, queueing
    // a sixth scene drops the first. A limit of 0 or below counts as 0, so the scene just queued
    // is dropped at once.
    while (m_PreloadQueue.size() > static_cast<size_t>(std::max(m_PreloadLimit, 0)))
    {
        CScene* oldest = m_PreloadQueue.front();
        if (!oldest->IsOpen())
            oldest->LoadPackages(false);
        m_PreloadQueue.pop_front();
    }
}

void CLevel::RequestSceneLoadById(const LevelText& id, bool load)
{
    RequestSceneLoad(FindScene(id), load);
}

void CLevel::RequestSceneLoadByGuid(uint64_t guid, bool load)
{
    RequestSceneLoad(FindSceneByGuid(guid), load);
}

CScene* CLevel::GetStartScene() const
{
    for (const std::unique_ptr<CScene>& scene : m_Scenes)
    {
        if (scene->HasFlag(kSceneStart))
            return scene.get();
    }
    return nullptr;
}

CSceneObject* CLevel::GetPlaceholder(int32_t type) const
{
    switch (type)
    {
    case CSceneObject::kTypeImage:
        return m_Placeholders.image.get();
    case CSceneObject::kTypeClip:
        return m_Placeholders.clip.get();
    case CSceneObject::kTypeVideo:
        return m_Placeholders.video.get();
    case CSceneObject::kTypeArea:
        return m_Placeholders.area.get();
    case CSceneObject::kTypeGroup:
        return m_Placeholders.group.get();
    default:
        return nullptr;
    }
}
} // namespace qe
