// libFuzzer target: compiled level data that the validation pass accepts can be walked by the views, every record,
// text and label of it, without a read outside the data, and a level builds from it: every scene with its objects
// and their copies, which then take a frame's update, lookups and a click.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "qe/level.h"
#include "qe/level_reader.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "view_walk.h"

namespace
{
struct Walk : lk::test::ViewWalk
{
    void Objects(qe::CObjectView first, uint32_t count)
    {
        // Groups nest as deep as the data allows: a stack of (next object, objects left) instead of recursion.
        std::vector<std::pair<qe::CObjectView, uint32_t>> stack{{first, count}};
        while (!stack.empty())
        {
            auto& [object, left] = stack.back();
            if (left == 0)
            {
                stack.pop_back();
                continue;
            }
            const qe::CObjectView current = object;
            --left;
            object = current.GetNext();
            Inside(current.GetRecord(), qe::kObjectHeaderSize);
            Text(current.GetId());
            Text(current.GetCustomType());
            for (uint32_t i = 0; i < current.GetPropertyCount(); ++i)
            {
                Text(current.GetPropertyKey(i));
                Text(current.GetPropertyValue(i));
            }
            if (current.GetLabelLength() != 0)
            {
                const char* label = current.GetLabel();
                Inside(label, std::strlen(label) + 1);
            }
            const uint8_t* record = current.GetKindRecord();
            Inside(record, qe::KindRecordSize(current.GetKind()));
            switch (current.GetKind())
            {
            case qe::kObjectGroup:
                stack.emplace_back(current.GetFirstChild(), current.GetChildCount());
                break;
            case qe::kObjectArea: {
                const qe::AreaRecord area = current.GetArea();
                if (area.pointCount != 0)
                    Inside(record + qe::kAreaRecordSize, size_t{qe::kPointSize} * area.pointCount);
                for (uint32_t i = 0; i < area.pointCount; ++i)
                    sum = sum + (current.GetPointX(i) < current.GetPointY(i) ? 1u : 0u);
                break;
            }
            case qe::kObjectImage:
                sum = sum + current.GetImage().imageId.GetHash();
                break;
            case qe::kObjectClip:
                sum = sum + current.GetClip().clipId.GetHash();
                break;
            case qe::kObjectVideo:
                sum = sum + current.GetVideo().videoId.GetHash();
                break;
            default:
                lk::test::FuzzCheck(false);
            }
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of the exact size, so that reading past the end is caught.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(copy.get(), data, size);
    if (qe::ValidateLevelData(copy.get(), size, "fuzz") != 0)
        return 0;
    const qe::CLevelView level(copy.get());
    Walk walk;
    walk.begin = copy.get();
    walk.end = copy.get() + size;
    walk.Text(level.GetId());
    walk.Text(level.GetPackages());
    qe::CSceneDataView scene = level.GetFirstScene();
    for (uint32_t i = 0; i < level.GetSceneCount(); ++i, scene = scene.GetNext())
    {
        walk.Inside(scene.GetRecord(), qe::kSceneHeaderSize);
        walk.Text(scene.GetId());
        walk.Text(scene.GetPackages());
        walk.Objects(scene.GetFirstObject(), scene.GetObjectCount());
    }
    qe::CLevel built;
    if (!built.Load(level, nullptr, nullptr, nullptr))
        return 0;
    for (const std::unique_ptr<qe::CScene>& builtScene : built.GetScenes())
    {
        builtScene->ApplyObjectChanges();
        for (const std::unique_ptr<qe::CSceneObject>& object : builtScene->GetObjects())
            walk.sum = walk.sum + (builtScene->FindObject(object->GetId()) ? 1u : 0u);
        walk.sum = walk.sum + (builtScene->OnClick({1, 1}, qe::LevelText()) ? 1u : 0u);
    }
    return 0;
}
