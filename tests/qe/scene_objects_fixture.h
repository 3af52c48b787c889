#pragma once
// Scene objects on the recording device: objects built from a scene compiled by the engine's level compiler, a
// 4 x 4 picture "pic" served from memory (columns 0-1 clear, 2-3 with alpha 1), clip assets handed to the clips
// factory, and the scene they belong to.
#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "anim/clip_test_fixture.h"
#include "core/fs/file_data.h"
#include "core/time/time_system.h"
#include "graphics/alphamasks_factory.h"
#include "graphics/graphics_fixture.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/videos_factory.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"

namespace qe::test
{
class SceneObjectsTest : public lk::test::RecordingRendererTest, public lk::graphics::ITextureProvider
{
protected:
    void SetUp() override
    {
        RecordingRendererTest::SetUp();
        lk::core::ResetTimeSystem();
        std::vector<uint32_t> pixels(16);
        for (uint32_t i = 0; i < 16; ++i)
            pixels[i] = (i % 4) >= 2 ? 0x01FFFFFFu : 0x00FFFFFFu;
        m_Surface.SetKeepPixels(true, pixels.data(), pixels.size() * 4);
        m_Texture.GetDescription()->m_Id = "pic";
        lk::graphics::CTexture::SetProvider(this);
        m_Scene.SetId(LevelText("s"));
    }
    void TearDown() override
    {
        lk::graphics::CTexture::SetProvider(nullptr);
        for (lk::fs::FileData& data : m_Data)
            lk::fs::ReleaseFileData(&data);
        lk::res::CClipsFactory::DestroyInstance();
        lk::res::CVideosFactory::DestroyInstance();
        lk::res::CAlphamasksFactory::DestroyInstance();
        lk::res::CResourceManager::DestroyInstance();
        ClearSceneObjectTypes();
        RecordingRendererTest::TearDown();
    }
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        return id == lk::String<char, 88>("pic") ? &m_Texture : nullptr;
    }

    // Compiles a level of one scene holding the elements and returns its first object record; the data stays
    // loaded until the test ends, as a level's does while its objects live.
    CObjectView Compile(const std::string& objects)
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::filesystem::path folder = m_Dir / "level";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "level.xml") << decl << "<level id=\"l\"><scenes><scene id=\"s\"/></scenes></level>";
        std::ofstream(folder / "s.xml") << decl << "<scene id=\"s\"><objects>" << objects << "</objects></scene>";
        CLevelCompiler compiler;
        lk::fs::FileData& data = m_Data.emplace_back();
        EXPECT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), data), 0u)
            << compiler.GetError();
        EXPECT_EQ(ValidateLevelData(data.data, data.size, "compiled"), 0u);
        return CLevelView(data.data).GetFirstScene().GetFirstObject();
    }
    // The first object of a compiled scene, made by the scene's factory.
    std::unique_ptr<CSceneObject> Make(const std::string& objects)
    {
        CObjectView cursor = Compile(objects);
        return m_Scene.CreateObject(cursor);
    }
    template <class T> std::unique_ptr<T> MakeAs(const std::string& objects)
    {
        std::unique_ptr<CSceneObject> object = Make(objects);
        auto* typed = dynamic_cast<T*>(object.get());
        EXPECT_NE(typed, nullptr);
        if (!typed)
            return nullptr;
        object.release();
        return std::unique_ptr<T>(typed);
    }
    static bool Hit(CSceneObject& object, int32_t x, int32_t y) { return object.HitTest({x, y}); }

    lk::graphics::CSurface m_Surface{4, 4, 0, 1};
    lk::graphics::CTexture m_Texture{&m_Surface};
    std::list<lk::fs::FileData> m_Data;
    CScene m_Scene;
};
} // namespace qe::test
