#include "sample/sample_level_page.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_data.h"
#include "core/misc/text.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"
#include "qe/script_reader.h"
#include "sample/sample_application.h"

namespace
{
constexpr const char16_t* kLevelFolder = u"levels/demo";

// Objects of each kind in a scene, group children included.
std::array<uint32_t, 6> CountKinds(const qe::CSceneDataView& scene)
{
    std::array<uint32_t, 6> counts{};
    std::vector<std::pair<qe::CObjectView, uint32_t>> stack{{scene.GetFirstObject(), scene.GetObjectCount()}};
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
        ++counts[current.GetKind() <= qe::kObjectVideo ? current.GetKind() : 0];
        if (current.GetKind() == qe::kObjectGroup)
            stack.emplace_back(current.GetFirstChild(), current.GetChildCount());
    }
    return counts;
}

std::string SceneLine(const qe::CSceneDataView& scene)
{
    const qe::SceneHeader header = scene.GetHeader();
    std::string line = "Scene \"" + std::string(scene.GetId().GetText()) + "\"";
    if ((header.flags & qe::kSceneStart) != 0)
        line += " (start)";
    if ((header.flags & qe::kSceneMiniscene) != 0)
        line += " (miniscene)";
    line += ", " + std::to_string(header.width) + " x " + std::to_string(header.height) + ":";
    const std::array<uint32_t, 6> counts = CountKinds(scene);
    const char* const plurals[] = {"", "groups", "areas", "images", "clips", "videos"};
    const char* const singulars[] = {"", "group", "area", "image", "clip", "video"};
    bool first = true;
    for (uint32_t kind = qe::kObjectGroup; kind <= qe::kObjectVideo; ++kind)
    {
        if (counts[kind] == 0)
            continue;
        line += (first ? " " : ", ") + std::to_string(counts[kind]) + " " +
                (counts[kind] == 1 ? singulars[kind] : plurals[kind]);
        first = false;
    }
    return first ? line + " no objects" : line;
}

// The blocks of a scene's script by kind.
std::string BlocksLine(const qe::CSceneScriptView& scene)
{
    std::string line = "Blocks:";
    bool first = true;
    for (uint32_t kind = 0; kind < qe::kBlockKindCount; ++kind)
    {
        const uint32_t count = scene.GetBlockCount(kind);
        if (count == 0)
            continue;
        line += (first ? " " : ", ") + std::to_string(count) + " " + qe::GetBlockLayout(kind).name;
        first = false;
    }
    return first ? line + " none" : line;
}

class CLevelPage : public CSamplePage
{
public:
    std::u16string GetTitle() const override { return u"Level"; }

    void Init(CSampleApplication& app) override
    {
        m_Font = app.GetFont();
        m_Lines = MakeLevelOutline(lk::fs::CPath(kLevelFolder));
    }

    void Draw(lk::graphics::CRenderer& renderer) override
    {
        // A dark pane keeps the lines readable over the moon and the towers.
        const float bottom = 150.0f + 56.0f * static_cast<float>(m_Lines.size()) + 20.0f;
        const lk::misc::FloatVector pane[4] = {{233, 150}, {1133, 150}, {1133, bottom}, {233, bottom}};
        renderer.FillQuad(pane, lk::misc::Color(12, 14, 32, 200));
        int32_t y = 170;
        for (const std::u16string& line : m_Lines)
        {
            DrawSampleLine(renderer, m_Font, line.c_str(), {150, y, 1066, 40});
            y += 56;
        }
    }

private:
    lk::fonts::CFont* m_Font = nullptr;
    std::vector<std::u16string> m_Lines;
};
} // namespace

std::vector<std::u16string> MakeLevelOutline(const lk::fs::CPath& folder)
{
    qe::CLevelCompiler compiler;
    lk::fs::FileData data;
    if (compiler.CompileLevelFolder(folder, data) != 0)
        return {lk::Utf8ToWide(compiler.GetError())};
    std::vector<std::u16string> lines;
    std::string error;
    if (qe::ValidateLevelData(data.data, data.size, folder.GetNarrow().c_str(), &error) != 0)
    {
        lines.push_back(lk::Utf8ToWide(error));
    }
    else
    {
        const qe::CLevelView level(data.data);
        lines.push_back(lk::Utf8ToWide("Level \"" + std::string(level.GetId().GetText()) + "\" of packages \"" +
                                       std::string(level.GetPackages().GetText()) + "\": " +
                                       std::to_string(level.GetSceneCount()) + " scenes in " +
                                       std::to_string(level.GetDataSize()) + " bytes of level data"));
        // The script's scene records follow the level's scenes.
        lk::fs::FileData script;
        std::string scriptError;
        if (compiler.CompileScriptFolder(folder, script) != 0)
            scriptError = compiler.GetError();
        else if (qe::ValidateScriptData(script.data, script.size, folder.GetNarrow().c_str(), &scriptError) == 0)
            scriptError.clear();
        const bool scripts = script.data != nullptr && scriptError.empty();
        qe::CSceneScriptView sceneScript(scripts ? qe::CScriptLevelView(script.data + 4).GetFirstScene().GetRecord()
                                                 : nullptr);
        qe::CSceneDataView scene = level.GetFirstScene();
        for (uint32_t i = 0; i < level.GetSceneCount(); ++i, scene = scene.GetNext())
        {
            lines.push_back(lk::Utf8ToWide(SceneLine(scene)));
            if (!scripts)
                continue;
            lines.push_back(lk::Utf8ToWide(BlocksLine(sceneScript)));
            sceneScript = sceneScript.GetNext();
        }
        if (!scriptError.empty())
            lines.push_back(lk::Utf8ToWide(scriptError));
        lk::fs::ReleaseFileData(&script);
    }
    lk::fs::ReleaseFileData(&data);
    return lines;
}

std::unique_ptr<CSamplePage> MakeLevelPage()
{
    return std::make_unique<CLevelPage>();
}
