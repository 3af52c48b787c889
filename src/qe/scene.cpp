#include "qe/scene.h"

#include <map>

#include "core/diag/log.h"
#include "qe/area_object.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/video_object.h"

namespace qe
{
namespace
{
std::map<LevelText, SceneObjectCreator>& Registry()
{
    static std::map<LevelText, SceneObjectCreator> registry;
    return registry;
}

template <class T> std::unique_ptr<CSceneObject> CreateKind(CScene* scene, const LevelText& type)
{
    if (!type.IsEmpty())
    {
        if (std::unique_ptr<CSceneObject> object = CreateSceneObjectByType(type, scene))
            return object;
        LK_LOG("qe", 3, "object type is not registered: '%s', using base type", type.c_str());
    }
    return std::make_unique<T>(scene);
}
} // namespace

CScene::CScene(CLevel* level) : m_Level(level) {}

CScene::~CScene() = default;

std::unique_ptr<CSceneObject> CScene::CreateObject(CObjectView& cursor)
{
    const CObjectView record = cursor;
    cursor = record.GetNext();
    LevelText type;
    const std::string_view name = record.GetCustomType().GetText();
    type.AssignCount(name.data(), name.size());
    std::unique_ptr<CSceneObject> object;
    switch (record.GetKind())
    {
    case kObjectGroup:
        object = CreateGroupObject(type);
        break;
    case kObjectArea:
        object = CreateAreaObject(type);
        break;
    case kObjectImage:
        object = CreateImageObject(type);
        break;
    case kObjectClip:
        object = CreateClipObject(type);
        break;
    case kObjectVideo:
        object = CreateVideoObject(type);
        break;
    default:
        return nullptr;
    }
    object->InitFromData(record);
    return object;
}

std::unique_ptr<CSceneObject> CScene::CreateAreaObject(const LevelText& type)
{
    return CreateKind<CAreaObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateClipObject(const LevelText& type)
{
    return CreateKind<CClipObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateGroupObject(const LevelText& type)
{
    return CreateKind<CGroupObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateImageObject(const LevelText& type)
{
    return CreateKind<CImageObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateVideoObject(const LevelText& type)
{
    return CreateKind<CVideoObject>(this, type);
}

void RegisterSceneObjectType(const LevelText& type, SceneObjectCreator creator)
{
    Registry()[type] = std::move(creator);
}

std::unique_ptr<CSceneObject> CreateSceneObjectByType(const LevelText& type, CScene* scene)
{
    const auto found = Registry().find(type);
    return found == Registry().end() || !found->second ? nullptr : found->second(scene);
}

void ClearSceneObjectTypes()
{
    Registry().clear();
}
} // namespace qe
