#include "sample/sample_level_page.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/misc/matrix3x3.h"
#include "core/misc/text.h"
#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "gui/base_widget.h"
#include "gui/window.h"
#include "qe/area_object.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"
#include "qe/scene.h"
#include "qe/script_reader.h"
#include "qe/video_object.h"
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

// The scene at half size, centred across the design area, its top this far down.
constexpr float kSceneScale = 0.5f;
constexpr float kSceneY = 24.0f;

// Objects are drawn back to front: the first object of the data is the front one.
const char* KindWord(int32_t type)
{
    static const char* const words[] = {"area", "group", "image", "clip", "video"};
    return type >= 0 && type <= 4 ? words[type] : "object";
}

// The scene's pane: a click names the front object under it.
class CScenePane : public lk::gui::CWidget
{
public:
    explicit CScenePane(std::function<void(lk::misc::IntVector)> onClick)
        : CWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseDown), m_OnClick(std::move(onClick))
    {
    }
    lk::gui::WidgetPtr Clone() const override { return new CScenePane(*this); }
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        if (pass == kHitTestPass && HitTest(point))
        {
            m_OnClick(point);
            return true;
        }
        return CWidget::OnMouseDown(point, button, modifiers, pass);
    }

private:
    std::function<void(lk::misc::IntVector)> m_OnClick;
};

class CLevelPage : public CSamplePage
{
public:
    ~CLevelPage() override
    {
        m_Objects.clear();
        lk::fs::ReleaseFileData(&m_Data);
    }

    std::u16string GetTitle() const override { return u"Level"; }

    void Init(CSampleApplication& app) override
    {
        m_Font = app.GetFont();
        m_Lines = MakeLevelOutline(lk::fs::CPath(kLevelFolder));
        std::string error;
        if (!CompileLevel(lk::fs::CPath(kLevelFolder), m_Data, error))
            return;
        // The start scene comes first in the demo level.
        const auto scene = qe::CLevelView(m_Data.data).GetFirstScene();
        const qe::LevelText id = ToText(scene.GetId().GetText());
        m_Scene.SetId(id);
        m_Scene.SetClock(lk::core::GetTimeSystem()->GetRoot());
        qe::CObjectView cursor = scene.GetFirstObject();
        for (uint32_t i = 0; i < scene.GetObjectCount(); ++i)
        {
            if (std::unique_ptr<qe::CSceneObject> object = m_Scene.CreateObject(cursor))
                m_Objects.push_back(std::move(object));
        }
        const qe::SceneHeader header = scene.GetHeader();
        m_SceneWidth = static_cast<float>(header.width);
        m_SceneHeight = static_cast<float>(header.height);
        m_Window = new lk::gui::CWindow();
        m_Pane = new CScenePane([this](lk::misc::IntVector point) { OnSceneClick(point); });
        m_Pane->SetSize(m_SceneWidth * kSceneScale, m_SceneHeight * kSceneScale);
        m_Window->AddChild(m_Pane);
    }

    lk::gui::WindowPtr GetWindow() override { return m_Window; }

    void OnShow() override
    {
        m_Scene.SetOpen(true);
        for (const std::unique_ptr<qe::CSceneObject>& object : m_Objects)
        {
            // Every step at once, as when a scene opens; a video starts as its record says.
            while (!object->LoadAssets())
            {
            }
            if (auto* video = dynamic_cast<qe::CVideoObject*>(object.get()))
                video->Start();
        }
    }

    void OnHide() override
    {
        m_Scene.SetOpen(false);
        for (const std::unique_ptr<qe::CSceneObject>& object : m_Objects)
            object->ReleaseAssets();
    }

    void Draw(lk::graphics::CRenderer& renderer) override
    {
        // The design area follows the window's shape: the page is laid out across its width.
        const auto designWidth = static_cast<float>(renderer.GetSourceSize().x);
        const float w = m_SceneWidth * kSceneScale;
        const float h = m_SceneHeight * kSceneScale;
        const float x0 = std::floor((designWidth - w) / 2.0f);
        if (m_Pane)
            m_Pane->SetPositionXY(x0, kSceneY);
        const lk::misc::FloatVector frame[4] = {
            {x0 - 4, kSceneY - 4}, {x0 + w + 4, kSceneY - 4}, {x0 + w + 4, kSceneY + h + 4}, {x0 - 4, kSceneY + h + 4}};
        renderer.FillQuad(frame, lk::misc::Color(12, 14, 32, 220));
        renderer.PushTransform();
        renderer.MultiplyTransform(lk::misc::Matrix3x3::MakeScale(kSceneScale, kSceneScale) *
                                   lk::misc::Matrix3x3::MakeTranslation(x0, kSceneY));
        for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
        {
            if ((*object)->HasFlag(qe::CSceneObject::kNotDrawn))
                continue;
            (*object)->Update();
            (*object)->DrawObject(renderer);
        }
        // The areas are invisible in play; the page traces them (the game's "debug_render" draws them too).
        for (const std::unique_ptr<qe::CSceneObject>& object : m_Objects)
        {
            if (const auto* area = dynamic_cast<const qe::CAreaObject*>(object.get()))
            {
                const std::vector<lk::misc::FloatVector>& points = area->GetPoints();
                for (size_t i = 0; i < points.size(); ++i)
                    renderer.DrawLine(points[i], points[(i + 1) % points.size()], lk::misc::Color(255, 220, 90, 255));
            }
        }
        renderer.PopTransform();

        // The lines under the scene, on a dark pane.
        constexpr int32_t kStep = 34;
        const auto top = static_cast<int32_t>(kSceneY + h) + 20;
        const float bottom = static_cast<float>(top + kStep * static_cast<int32_t>(m_Lines.size() + 1) + 8);
        const float left = std::floor((designWidth - 1000.0f) / 2.0f);
        const lk::misc::FloatVector pane[4] = {{left, static_cast<float>(top - 6)},
                                               {left + 1000.0f, static_cast<float>(top - 6)},
                                               {left + 1000.0f, bottom},
                                               {left, bottom}};
        renderer.FillQuad(pane, lk::misc::Color(12, 14, 32, 200));
        const lk::graphics::TextRect box{static_cast<int32_t>(left) - 33, top, 1066, 30};
        DrawSampleLine(renderer, m_Font, m_Clicked.c_str(), box);
        int32_t y = top;
        for (const std::u16string& line : m_Lines)
        {
            y += kStep;
            DrawSampleLine(renderer, m_Font, line.c_str(), {box.x, y, box.width, box.height});
        }
    }

    void Shutdown() override
    {
        OnHide();
        m_Objects.clear();
        m_Pane.reset();
        m_Window.reset();
    }

private:
    static qe::LevelText ToText(std::string_view text)
    {
        qe::LevelText out;
        out.AssignCount(text.data(), text.size());
        return out;
    }

    void OnSceneClick(lk::misc::IntVector point)
    {
        const lk::misc::IntVector at{static_cast<int32_t>(static_cast<float>(point.x) / kSceneScale),
                                     static_cast<int32_t>(static_cast<float>(point.y) / kSceneScale)};
        std::string text = "Clicked at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + "): ";
        const qe::CSceneObject* hit = FindFrontObject(m_Objects, at);
        text += hit ? std::string(hit->GetId().c_str()) + " (" + KindWord(hit->GetType()) + ")" : "nothing";
        LK_LOG("game", 1, "level page: %s", text.c_str());
        m_Clicked = lk::Utf8ToWide(text);
    }

    lk::fonts::CFont* m_Font = nullptr;
    std::vector<std::u16string> m_Lines;
    std::u16string m_Clicked = u"Click the scene: the front object under the pointer is named here";
    lk::fs::FileData m_Data;
    qe::CScene m_Scene;
    std::vector<std::unique_ptr<qe::CSceneObject>> m_Objects;
    float m_SceneWidth = 0.0f;
    float m_SceneHeight = 0.0f;
    lk::gui::WindowPtr m_Window;
    lk::gui::WidgetPtr m_Pane;
};
} // namespace

bool CompileLevel(const lk::fs::CPath& folder, lk::fs::FileData& data, std::string& error)
{
    qe::CLevelCompiler compiler;
    if (compiler.CompileLevelFolder(folder, data) != 0)
    {
        error = compiler.GetError();
        return false;
    }
    if (qe::ValidateLevelData(data.data, data.size, folder.GetNarrow().c_str(), &error) != 0)
    {
        lk::fs::ReleaseFileData(&data);
        return false;
    }
    return true;
}

const qe::CSceneObject* FindFrontObject(const std::vector<std::unique_ptr<qe::CSceneObject>>& objects,
                                        lk::misc::IntVector point)
{
    for (const std::unique_ptr<qe::CSceneObject>& object : objects)
    {
        if (!object->HasFlag(qe::CSceneObject::kInactive) && object->HitTest(point))
            return object.get();
    }
    return nullptr;
}

std::vector<std::u16string> MakeLevelOutline(const lk::fs::CPath& folder)
{
    lk::fs::FileData data;
    std::string error;
    if (!CompileLevel(folder, data, error))
        return {lk::Utf8ToWide(error)};
    std::vector<std::u16string> lines;
    const qe::CLevelView level(data.data);
    lines.push_back(lk::Utf8ToWide("Level \"" + std::string(level.GetId().GetText()) + "\" of packages \"" +
                                   std::string(level.GetPackages().GetText()) +
                                   "\": " + std::to_string(level.GetSceneCount()) + " scenes in " +
                                   std::to_string(level.GetDataSize()) + " bytes of level data"));
    // The script's scene records follow the level's scenes.
    qe::CLevelCompiler compiler;
    lk::fs::FileData script;
    std::string scriptError;
    if (compiler.CompileScriptFolder(folder, script) != 0)
        scriptError = compiler.GetError();
    else if (qe::ValidateScriptData(script.data, script.size, folder.GetNarrow().c_str(), &scriptError) == 0)
        scriptError.clear();
    const bool scripts = script.data != nullptr && scriptError.empty();
    qe::CSceneScriptView sceneScript(scripts ? qe::CScriptLevelView(script.data + 4).GetFirstScene().GetRecord()
                                             : nullptr);
    auto scene = level.GetFirstScene();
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
    lk::fs::ReleaseFileData(&data);
    return lines;
}

std::unique_ptr<CSamplePage> MakeLevelPage()
{
    return std::make_unique<CLevelPage>();
}
