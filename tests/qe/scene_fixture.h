#pragma once
// Scenes of a level built from compiled data on the recording device, with probe object types that record what
// the scene asks of them (drawing, clicks, hovers, released assets) and probe mask markers that bracket drawing
// with a recording effect.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "graphics/render_pipeline_control.h"
#include "graphics/renderer.h"
#include "qe/area_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_objects_fixture.h"
#include "qe/video_object.h"

namespace qe::test
{
// Everything the probes see, in order.
using Events = std::vector<std::string>;

class CProbeEffect : public lk::graphics::CRenderPipelineControl
{
public:
    CProbeEffect(Events* events, std::string name) : m_Events(events), m_Name(std::move(name)) {}
    std::unique_ptr<CRenderPipelineControl> Clone() const override { return std::make_unique<CProbeEffect>(*this); }
    void OnBegin(lk::graphics::CRenderer&) override { m_Events->push_back("begin " + m_Name); }
    void OnEnd(lk::graphics::CRenderer&) override { m_Events->push_back("end " + m_Name); }

private:
    Events* m_Events;
    std::string m_Name;
};

// An area that records its drawing, clicks and hovers; its click answers true when its "takes" attribute is set.
class CProbeArea : public CAreaObject
{
public:
    CProbeArea(CScene* scene, Events* events) : CAreaObject(scene), m_Events(events) {}
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CProbeArea>(*this); }
    // Drawn at another scale than 1, the scale is part of the record.
    void Render(lk::graphics::CRenderer& renderer) override
    {
        const float scale = renderer.GetTransform().m11;
        m_Events->push_back("draw " + std::string(GetId().c_str()) +
                            (scale != 1.0f ? " x" + std::to_string(static_cast<int>(scale)) : ""));
    }
    bool HandleClick(const lk::misc::IntVector&) override
    {
        m_Events->push_back("click " + std::string(GetId().c_str()));
        return FindAttribute(LevelText("takes")) != nullptr;
    }
    bool HandleHover(const lk::misc::IntVector&) override
    {
        m_Events->push_back("hover " + std::string(GetId().c_str()));
        return FindAttribute(LevelText("takes")) != nullptr;
    }

private:
    Events* m_Events;
};

// Mask markers with a recording effect named after the marker.
class CProbeMaskBegin : public CAreaObject
{
public:
    CProbeMaskBegin(CScene* scene, Events* events) : CAreaObject(scene), m_Events(events) {}
    CProbeMaskBegin(const CProbeMaskBegin& other) : CAreaObject(other), m_Events(other.m_Events) {}
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CProbeMaskBegin>(*this); }
    void Render(lk::graphics::CRenderer&) override
    {
        if (!m_Effect)
            m_Effect = std::make_unique<CProbeEffect>(m_Events, GetId().c_str());
        m_Scene->GetEffectStack().push_back(m_Effect.get());
    }

private:
    Events* m_Events;
    std::unique_ptr<CProbeEffect> m_Effect;
};

class CProbeMaskEnd : public CAreaObject
{
public:
    using CAreaObject::CAreaObject;
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CProbeMaskEnd>(*this); }
    void Render(lk::graphics::CRenderer&) override
    {
        if (!m_Scene->GetEffectStack().empty())
            m_Scene->GetEffectStack().pop_back();
    }
};

class CProbeVideo : public CVideoObject
{
public:
    CProbeVideo(CScene* scene, Events* events) : CVideoObject(scene), m_Events(events) {}
    std::unique_ptr<CSceneObject> Clone() const override { return std::make_unique<CProbeVideo>(*this); }
    void ReleaseAssets() override
    {
        m_Events->push_back("release " + std::string(GetPath().c_str()));
        CVideoObject::ReleaseAssets();
    }

private:
    Events* m_Events;
};

class SceneTest : public SceneObjectsTest
{
protected:
    void SetUp() override
    {
        SceneObjectsTest::SetUp();
        RegisterSceneObjectType(LevelText("probe"),
                                [this](CScene* s) { return std::make_unique<CProbeArea>(s, &m_Events); });
        RegisterSceneObjectType(LevelText("probe_begin"),
                                [this](CScene* s) { return std::make_unique<CProbeMaskBegin>(s, &m_Events); });
        RegisterSceneObjectType(LevelText("probe_end"), [](CScene* s) { return std::make_unique<CProbeMaskEnd>(s); });
        RegisterSceneObjectType(LevelText("probe_video"),
                                [this](CScene* s) { return std::make_unique<CProbeVideo>(s, &m_Events); });
    }
    void TearDown() override
    {
        m_Level.reset();
        SceneObjectsTest::TearDown();
    }

    // A level of the scenes (id, then the scene element's attributes and its objects), built and loaded; the
    // first scene is the start scene unless attributes say otherwise.
    struct SceneSource
    {
        std::string id;
        std::string attributes;
        std::string objects;
    };
    bool BuildLevel(const std::vector<SceneSource>& scenes)
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::filesystem::path folder = m_Dir / ("level" + std::to_string(m_Levels++));
        std::filesystem::create_directories(folder);
        std::string list;
        for (const SceneSource& scene : scenes)
        {
            list += "<scene id=\"" + scene.id + "\"/>";
            std::ofstream(folder / (scene.id + ".xml"))
                << decl << "<scene id=\"" << scene.id << "\" " << scene.attributes << "><objects>" << scene.objects
                << "</objects></scene>";
        }
        std::ofstream(folder / "level.xml") << decl << "<level id=\"l\"><scenes>" << list << "</scenes></level>";
        CLevelCompiler compiler;
        lk::fs::FileData& data = m_Data.emplace_back();
        EXPECT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), data), 0u)
            << compiler.GetError();
        EXPECT_EQ(ValidateLevelData(data.data, data.size, "compiled"), 0u);
        return Load(data.data);
    }
    bool Load(const uint8_t* data)
    {
        m_Level = std::make_unique<CLevel>();
        return m_Level->Load(CLevelView(data), nullptr, nullptr, nullptr);
    }
    CScene& Scene(const char* id)
    {
        CScene* scene = m_Level->FindScene(LevelText(id));
        EXPECT_NE(scene, nullptr) << id;
        return *scene;
    }
    // The live objects' ids, front first.
    static std::vector<std::string> Ids(const CScene& scene)
    {
        std::vector<std::string> ids;
        for (const std::unique_ptr<CSceneObject>& object : scene.GetObjects())
            ids.emplace_back(object->GetId().c_str());
        return ids;
    }
    // A probe area over the square (x, y) to (x + 10, y + 10); one that takes answers clicks and hovers with true.
    static std::string Probe(const std::string& id, int x, int y, bool takes = false,
                             const std::string& attributes = "", const std::string& type = "probe")
    {
        const auto p = [](int a, int b) {
            return "<point offset=\"" + std::to_string(a) + " " + std::to_string(b) + "\"/>";
        };
        const std::string properties = takes ? "<properties><property key=\"takes\" value=\"1\"/></properties>" : "";
        return "<area id=\"" + id + "\" ctype=\"" + type + "\" " + attributes + ">" + properties + p(x, y) +
               p(x + 10, y) + p(x + 10, y + 10) + p(x, y + 10) + "</area>";
    }

    Events m_Events;
    std::unique_ptr<CLevel> m_Level;
    int m_Levels = 0;
};
} // namespace qe::test
