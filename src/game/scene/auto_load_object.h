#pragma once
// Pictures and videos kept out of their scene's packages: each lives in a package of its own, named by the object's
// label, loaded when the object needs its picture and released when it lets its assets go. A clone shares the
// package list; the packages are released when the last holder of the list lets it go. The label is looked up in
// the resource manager's registered packages only, never as a path.
#include <memory>

#include "core/misc/int_vector.h"
#include "qe/image_object.h"
#include "qe/video_object.h"
#include "res/packages_holder.h"

namespace game
{
// Tells the game's display commands that the object loads its assets only while shown.
class IAutoLoadObject
{
public:
    virtual ~IAutoLoadObject() = default;
};

template <class T> class CAutoLoadObject : public T, public IAutoLoadObject
{
public:
    explicit CAutoLoadObject(qe::CScene* scene) : T(scene) {}
    // Shares the list: the packages stay while any copy holds it.
    CAutoLoadObject(const CAutoLoadObject& other) = default;
    ~CAutoLoadObject() override = default;

    // Clicks pass through while the object holds no packages.
    bool HitTest(const lk::misc::IntVector& point) override { return m_Packages && T::HitTest(point); }
    std::unique_ptr<qe::CSceneObject> Clone() const override { return std::make_unique<CAutoLoadObject>(*this); }
    // Hidden: nothing is loaded, and that counts as done.
    bool LoadAssets() override
    {
        if (this->HasFlag(qe::CSceneObject::kHidden))
            return true;
        return LoadPackages();
    }
    void ReleaseAssets() override
    {
        T::ReleaseAssets();
        m_Packages.reset();
    }

    // The label's package into the list, every pending operation of the list completed, then T's own assets.
    bool LoadPackages();
    const lk::res::PackageList& GetPackages() const { return m_Packages; }

protected:
    // The list's deleter: every package still alive is released, then the list goes.
    static void ReleasePackageList(lk::res::CPackagePrefetchCtx* list);

    lk::res::PackageList m_Packages;
};

extern template class CAutoLoadObject<qe::CImageObject>;
extern template class CAutoLoadObject<qe::CVideoObject>;

// A playing video keeps its packages loaded, hidden or not.
class CAutoLoadVideo : public CAutoLoadObject<qe::CVideoObject>
{
public:
    using CAutoLoadObject::CAutoLoadObject;

    std::unique_ptr<qe::CSceneObject> Clone() const override { return std::make_unique<CAutoLoadVideo>(*this); }
    bool LoadAssets() override;
};

// "auto_load_image" and "auto_load_video" in the quest engine's object types, at the first shown widget.
void RegisterAutoLoadImageObjectType();
void RegisterAutoLoadVideoObjectType();
} // namespace game
