#include "game/scene/auto_load_object.h"

#include <algorithm>

#include "game/base/events.h"
#include "qe/scene.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace game
{
template <class T> void CAutoLoadObject<T>::ReleasePackageList(lk::res::CPackagePrefetchCtx* list)
{
    for (const std::weak_ptr<lk::res::CPackage>& ref : *list)
    {
        // Another holder may still reference the package (0x81000003): that is no failure.
        if (const std::shared_ptr<lk::res::CPackage> package = ref.lock())
            static_cast<void>(package->Release(false, false));
    }
    // Released here already: the list's own destructor must not release them again.
    list->clear();
    delete list;
}

template <class T> bool CAutoLoadObject<T>::LoadPackages()
{
    if (!m_Packages)
        m_Packages = lk::res::PackageList(new lk::res::CPackagePrefetchCtx(), &ReleasePackageList);
    const lk::String<char, 88> name(this->GetLabel());
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    if (!name.IsEmpty() && manager)
    {
        // A list shared with a clone that loaded already holds the package: one load reference per list.
        const bool held = std::any_of(m_Packages->begin(), m_Packages->end(), [&name](const auto& ref) {
            const std::shared_ptr<lk::res::CPackage> package = ref.lock();
            return package && package->GetName() == name;
        });
        // An unregistered name is refused (and logged) by the manager: the list stays empty.
        if (!held)
            static_cast<void>(manager->LoadPackage(name, m_Packages));
    }
    for (const std::weak_ptr<lk::res::CPackage>& ref : *m_Packages)
    {
        if (const std::shared_ptr<lk::res::CPackage> package = ref.lock())
            package->FinishPendingOperation();
        else
            lk::res::LogDeadPackageLink();
    }
    return T::LoadAssets();
}

template class CAutoLoadObject<qe::CImageObject>;
template class CAutoLoadObject<qe::CVideoObject>;

bool CAutoLoadVideo::LoadAssets()
{
    if (IsPlaying())
        return LoadPackages();
    return CAutoLoadObject::LoadAssets();
}

void RegisterAutoLoadImageObjectType()
{
    RunAtFirstShown([] {
        qe::RegisterSceneObjectType(qe::LevelText("auto_load_image"), [](qe::CScene* scene) {
            return std::make_unique<CAutoLoadObject<qe::CImageObject>>(scene);
        });
    });
}

void RegisterAutoLoadVideoObjectType()
{
    RunAtFirstShown([] {
        qe::RegisterSceneObjectType(qe::LevelText("auto_load_video"),
                                    [](qe::CScene* scene) { return std::make_unique<CAutoLoadVideo>(scene); });
    });
}
} // namespace game
