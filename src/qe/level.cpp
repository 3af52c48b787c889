#include "qe/level.h"

#include <string>

#include "core/diag/log.h"
#include "qe/area_object.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/scene.h"
#include "qe/video_object.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace qe
{
CLevel::CLevel(CSavableState* listener, int32_t preloadLimit) : m_Listener(listener), m_PreloadLimit(preloadLimit) {}

CLevel::~CLevel()
{
    // The placeholders belong to the start scene: they go first.
    m_Placeholders = Placeholders();
    m_Scenes.clear();
}

bool CLevel::Load(const CLevelView& data, void* /*scriptContext*/, CSavableState* listener,
                  CLevelDescription* /*description*/)
{
    const std::string_view id = data.GetId().GetText();
    m_Id.AssignCount(id.data(), id.size());
    const std::string_view packages = data.GetPackages().GetText();
    m_Packages.AssignCount(packages.data(), packages.size());

    m_PackageList = std::make_shared<lk::res::CPackagePrefetchCtx>();
    (void)lk::res::LoadPackagesFromText(std::string(packages), m_PackageList); // failures are logged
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
        m_Scenes.push_back(std::move(scene));
    }
    // The level script is built here once the script runtime exists.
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
