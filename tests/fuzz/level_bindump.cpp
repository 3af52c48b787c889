// libFuzzer target: a whole bindump file read by the level description as the registry reads it, then, when it is
// accepted, built into a level whose scenes, objects and saved state are walked, and played as the game plays it
// (level_play.h). The file is served from an exact heap copy, so that a read past its end is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_access.h"
#include "level_play.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/quest_state.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "quiet_fuzz_target.h"

namespace
{
// Serves the current input under any name.
class CInputSource : public lk::fs::CFileAccessProxy
{
public:
    CInputSource() : CFileAccessProxy(lk::fs::kSourceCustomDir) {}
    bool Exists(const lk::fs::CPath&) override { return true; }
    bool ReadFile(const lk::fs::CPath&, lk::fs::FileData& data) override
    {
        if (!lk::fs::AllocateFileData(data, static_cast<uint32_t>(m_Size == 0 ? 1 : m_Size)))
            return false;
        if (m_Size != 0)
            std::memcpy(const_cast<uint8_t*>(data.data), m_Data, m_Size);
        data.size = static_cast<uint32_t>(m_Size);
        return true;
    }
    std::vector<lk::fs::FileEntry> FindFiles(const lk::fs::CPath&, const std::u16string&, bool) override { return {}; }

    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::shared_ptr<CInputSource> source = [] {
        auto made = std::make_shared<CInputSource>();
        lk::fs::GetFileAccess()->AddSource(made);
        return made;
    }();
    static const int32_t position = lk::fs::GetFileAccess()->GetSourceCount() - 1;
    if (size > 0x1000000)
        return 0;
    source->m_Data = data;
    source->m_Size = size;
    qe::CLevelDescription description;
    if (!description.LoadFromPath(lk::fs::CPath(u"levels/_b_level_fuzz.xml", position)))
    {
        lk::test::FuzzCheck(description.GetLevelId() == nullptr);
        return 0;
    }
    std::unique_ptr<qe::CLevel> level = description.CreateLevel(nullptr, nullptr);
    if (!level)
        return 0;
    qe::CLevelState state;
    level->SaveState(state);
    lk::test::FuzzCheck(state.m_SceneStates.Size() <= level->GetSceneCount());
    for (const std::unique_ptr<qe::CScene>& scene : level->GetScenes())
    {
        lk::test::FuzzCheck(level->FindScene(scene->GetId()) != nullptr);
        lk::test::FuzzCheck(level->FindSceneByGuid(scene->GetGuid()) != nullptr);
        for (const std::unique_ptr<qe::CSceneObject>& object : scene->GetObjects())
            static_cast<void>(
                level->FindObjectByPath(std::string(scene->GetId().c_str()) + "/" + object->GetId().c_str()));
    }
    lk::test::FuzzCheck(level->LoadState(state));
    level.reset();
    lk::test::PlayLevel(description);
    return 0;
}
