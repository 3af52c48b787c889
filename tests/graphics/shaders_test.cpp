/*
 * Checks how shaders are compiled, named, kept and rebuilt, and in which order their constants and
 * bindings reach the device. A fixture sets up the shader factory singleton and a renderer on a
 * recording null device, and the tests then read back the stored calls. A shader keeps its source,
 * so it can be loaded before a device exists and compiled again after a reset. Several tests clear
 * the recorded calls halfway, and what they count afterwards depends on where that happens.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/system/engine_constants.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics_fixture.h"
#include "platform/gpu/null_device.h"
#include "res/asset_data.h"

using lk::graphics::CD3D9Shader;
using lk::graphics::CShader;
using lk::graphics::ShaderSource;
using lk::res::CShadersFactory;
namespace gpu = lk::plat::gpu;

namespace
{
// The same text serves as vertex and as pixel program, since the recording device accepts it for
// either kind. tex_scale is declared without being read in main; the declaration alone is enough
// for its upload to be recorded.
const char* const kTintSource =
    "#version 330 core\nuniform vec4 blend_color;\nuniform vec2 tex_scale;\n"
    "in vec4 vColor;\nout vec4 fragColor;\nvoid main() { fragColor = vColor * blend_color; }\n";

class ShadersTest : public lk::test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        CShadersFactory::CreateInstance();
        m_Renderer = std::make_unique<lk::graphics::CRenderer>();
        m_Renderer->SetSourceSize(64, 48);
        ASSERT_TRUE(m_Renderer->SetScreenMode(false, true, 64, 48));
    }
    void TearDown() override
    {
        m_Renderer.reset();
        CShadersFactory::DestroyInstance();
        RecordingDeviceTest::TearDown();
    }
    CShadersFactory& Factory() { return *CShadersFactory::GetInstance(); }
    // The custom shader "tint" with the constant "blend_color".
    std::shared_ptr<CShader> Tint()
    {
        ShaderSource tint;
        tint.fragmentSource = kTintSource;
        // The factory hands out a weak pointer; lock() gives an empty one when the shader could
        // not be made, so callers assert on it first.
        return Factory().GetOrCreateShader("tint", tint).lock();
    }
    // The whole texture into (0, 0, 8, 8), white.
    void DrawImage(lk::graphics::CTexture& texture)
    {
        const float rect[4] = {0, 0, 8, 8};
        const float uv[4] = {0, 0, 1, 1};
        m_Renderer->DrawImageUV(&texture, rect, uv, lk::misc::Color(255, 255, 255, 255));
    }
    // Counts programs, not shaders: a shader with a vertex and a pixel program adds two.
    size_t Compiles() { return Device().CountCalls(gpu::CallKind::CreateShader); }

    std::unique_ptr<lk::graphics::CRenderer> m_Renderer;
};

// Makes asset data of up to two files, vertex text first. The loop stops at the first null, so
// (text, null) gives one file and (null, text) would give none. The files only point at the
// caller's characters, which must outlive the data.
std::unique_ptr<lk::res::AssetData> TextData(const char* vertex, const char* fragment)
{
    auto data = std::make_unique<lk::res::AssetData>();
    for (const char* text : {vertex, fragment})
    {
        if (!text)
            break;
        lk::fs::FileData& file = data->files[data->count++];
        file.data = reinterpret_cast<const uint8_t*>(text);
        file.size = static_cast<uint32_t>(std::strlen(text));
    }
    return data;
}
} // namespace

TEST_F(ShadersTest, LoadRulesDefaultsAndCompileFailures)
{
    ShaderSource source;
    source.fragmentSource = kTintSource;
    CD3D9Shader once(lk::String<char, 88>("once"));
    EXPECT_TRUE(once.LoadSources(source));
    // Without the second constructor argument a shader takes its sources once. The repeated load
    // is refused before anything is compiled, which is why the count stays at 1.
    EXPECT_FALSE(once.LoadSources(source));
    EXPECT_EQ(Compiles(), 1u);
    // Only a pixel program.
    EXPECT_EQ(once.GetVertexProgram(), nullptr);
    ASSERT_NE(once.GetPixelProgram(), nullptr);
    EXPECT_EQ(once.GetPixelProgram()->GetKind(), gpu::ShaderKind::Pixel);
    // A vertex program whose profile is not named "vs..." is still a vertex program.
    ShaderSource both;
    both.vertexSource = kTintSource;
    both.vertexVersion = "glsl_330";
    both.fragmentSource = kTintSource;
    // The profile name suggests the wrong kind, yet this must come out as a pixel program, because
    // the kind follows from the source field that was filled.
    both.fragmentVersion = "vs_looks_like_vertex";
    CD3D9Shader named(lk::String<char, 88>("named"));
    EXPECT_TRUE(named.LoadSources(both));
    ASSERT_NE(named.GetVertexProgram(), nullptr);
    EXPECT_EQ(named.GetVertexProgram()->GetKind(), gpu::ShaderKind::Vertex);
    ASSERT_NE(named.GetPixelProgram(), nullptr);
    EXPECT_EQ(named.GetPixelProgram()->GetKind(), gpu::ShaderKind::Pixel);
    CD3D9Shader again(lk::String<char, 88>("again"), true);
    EXPECT_TRUE(again.LoadSources(source));
    EXPECT_TRUE(again.LoadSources(source));
    // One program from "once", two from "named" and one for each of the two loads of "again",
    // which its second constructor argument permits: 1 + 2 + 2 = 5.
    EXPECT_EQ(Compiles(), 5u);
    EXPECT_FALSE(again.LoadSources(ShaderSource{}));

    Device().SetShaderError("broken", "0:1: syntax error");
    ShaderSource broken;
    broken.fragmentSource = "broken";
    CD3D9Shader bad(lk::String<char, 88>("bad"));
    EXPECT_FALSE(bad.LoadSources(broken));
    EXPECT_EQ(CountInLog("(fragment) LoadShader failed: 0:1: syntax error"), 1u);
    // The factory answers a failed compile with an empty pointer and a log line of its own, and
    // does not keep the name.
    EXPECT_FALSE(Factory().GetOrCreateShader("custom_bad", broken).lock());
    EXPECT_EQ(CountInLog("Can not load custom shader"), 1u);
    EXPECT_FALSE(Factory().IsLoaded("custom_bad"));
}

TEST_F(ShadersTest, FactoryListsDefaultsCustomsAndAssets)
{
    auto textured = Factory().GetTexturedShader();
    EXPECT_EQ(Factory().GetTexturedShader(), textured);
    EXPECT_STREQ(textured->m_Name.c_str(), "__default_textured_shader__");
    EXPECT_NE(textured->GetPixelProgram(), nullptr);
    // Only the textured shader is listed, because a default is made when it is first asked for.
    EXPECT_EQ(Factory().GetShaders().size(), 1u);
    auto simple = Factory().GetSimpleShader();
    EXPECT_EQ(Factory().FindShader(lk::core::kDefaultSimpleShaderName).lock(), simple);
    // Releasing everything drops the defaults too. The test still holds the old textured shader,
    // so its address cannot be reused and the inequality below proves that a new object was made.
    Factory().ReleaseAllResources();
    EXPECT_TRUE(Factory().GetShaders().empty());
    EXPECT_NE(Factory().GetTexturedShader(), textured);

    ShaderSource tint;
    tint.fragmentSource = kTintSource;
    auto custom = Factory().GetOrCreateShader("tint", tint).lock();
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->m_Custom);
    ShaderSource other;
    other.fragmentSource = "different";
    // The name decides, not the source: a shader called "tint" exists, so the second source is
    // ignored and the first object comes back.
    EXPECT_EQ(Factory().GetOrCreateShader("tint", other).lock(), custom);
    // Releasing by asset name refuses a custom shader and leaves it loaded; RemoveCustomShader is
    // the call that takes it out.
    EXPECT_EQ(Factory().ReleaseResource("tint"), lk::res::kInvalidAsset);
    EXPECT_TRUE(Factory().IsLoaded("tint"));
    Factory().RemoveCustomShader("tint");
    EXPECT_FALSE(Factory().IsLoaded("tint"));
    // The start-up constants' effect shaders are source records the factory builds directly.
    for (const auto& effect : lk::core::kBuiltInEffectShaders)
    {
        auto made = Factory().GetOrCreateShader(effect.name, effect.source).lock();
        ASSERT_TRUE(made) << effect.name;
        EXPECT_NE(made->GetPixelProgram(), nullptr);
        EXPECT_EQ(made->GetVertexProgram(), nullptr);
    }

    // A shader asset: compiled from its data files with its entries; loaded once.
    auto* desc = dynamic_cast<lk::res::CShaderAssetDesc*>(
        Factory().CreateAssetDesc("glow", "default", lk::core::kAssetTypeShader));
    // CreateAssetDesc takes the type last, while the constructor of CShaderAssetDesc takes it
    // first.
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(Factory().OnNewResource(desc, TextData(kTintSource, kTintSource)), lk::res::kOk);
    ASSERT_TRUE(Factory().IsLoaded("glow"));
    auto glow = Factory().FindShader("glow").lock();
    EXPECT_NE(glow->GetVertexProgram(), nullptr);
    EXPECT_FALSE(glow->m_Custom);
    // A second description with an id that is already loaded: the factory answers kAlreadyPresent
    // instead of replacing the shader.
    desc = dynamic_cast<lk::res::CShaderAssetDesc*>(Factory().CreateAssetDesc("glow", "default", "Shader"));
    EXPECT_EQ(Factory().OnNewResource(desc, TextData(kTintSource, nullptr)), lk::res::kAlreadyPresent);
    // No data file (a shader without "vertex_src" gets none) fails without a message of its own.
    desc = dynamic_cast<lk::res::CShaderAssetDesc*>(Factory().CreateAssetDesc("fragment_only", "default", "Shader"));
    EXPECT_EQ(Factory().OnNewResource(desc, TextData(nullptr, nullptr)), lk::res::kInvalidAsset);
    EXPECT_FALSE(Factory().IsLoaded("fragment_only"));
    EXPECT_EQ(Factory().CreateAssetDesc("x", "default", "Image"), nullptr);
    EXPECT_EQ(Factory().ReleaseResource("glow"), lk::res::kOk);
    EXPECT_FALSE(Factory().IsLoaded("glow"));
}

namespace
{
using ShadersBeforeTheDeviceTest = lk::test::RecordingDeviceTest;
} // namespace

TEST_F(ShadersBeforeTheDeviceTest, AnAssetReadBeforeTheDeviceIsCompiledWhenFirstUsed)
{
    // A packed game reads its packages before it opens its window: the shader asset is kept, not lost.
    CShadersFactory::CreateInstance();
    CShadersFactory& factory = *CShadersFactory::GetInstance();
    auto* desc = dynamic_cast<lk::res::CShaderAssetDesc*>(
        factory.CreateAssetDesc("early", "default", lk::core::kAssetTypeShader));
    ASSERT_NE(desc, nullptr);
    // This fixture has no device until the test makes one, so nothing can be compiled here and the
    // load must still succeed.
    EXPECT_EQ(factory.OnNewResource(desc, TextData(kTintSource, kTintSource)), lk::res::kOk);
    ASSERT_TRUE(factory.IsLoaded("early"));
    const std::shared_ptr<CShader> early = factory.FindShader("early").lock();
    EXPECT_FALSE(early->HasDeviceObjects());
    lk::plat::gpu::CNullDevice& device = CreateDevice();
    ASSERT_NE(early->GetPixelProgram(), nullptr);
    EXPECT_NE(early->GetVertexProgram(), nullptr);
    EXPECT_TRUE(early->HasDeviceObjects());
    // One vertex and one pixel program; asking for them repeatedly compiles nothing more.
    EXPECT_EQ(device.CountCalls(gpu::CallKind::CreateShader), 2u);
    CShadersFactory::DestroyInstance();
}

TEST_F(ShadersTest, AssetDescriptionRecordAndEquality)
{
    // The XML variant: the two source files become the data files; names match exactly.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        R"(<Shader id="glow"><profile id="default" vertex_src="glow.vert" fragment_src="glow.frag" )"
        R"(fragment_entry="main" fragment_version="ps_3_0" Vertex_Entry="no"/></Shader>)";
    // The file data points into xml without copying it, so the string has to stay alive during the
    // load.
    lk::fs::FileData text;
    text.data = reinterpret_cast<const uint8_t*>(xml.data());
    text.size = static_cast<uint32_t>(xml.size());
    lk::res::CShaderAssetDesc loaded("Shader", "glow", "default");
    lk::res::CXmlAssetLoader loader;
    ASSERT_EQ(loader.Load(&text, &loaded), lk::res::kOk);
    EXPECT_STREQ(loaded.GetFile0().c_str(), "glow.vert");
    EXPECT_STREQ(loaded.GetFile1().c_str(), "glow.frag");
    EXPECT_STREQ(loaded.m_FragmentProfile.c_str(), "ps_3_0");
    // Attribute names are case-sensitive: "Vertex_Entry" is not taken for the vertex entry, and
    // its value "no" is dropped without failing the load.
    EXPECT_TRUE(loaded.m_VertexEntry.empty());

    lk::res::CShaderAssetDesc a("Shader", "glow", "default");
    a.SetFile0("glow.vert");
    a.SetFile1("glow.frag");
    a.m_FragmentEntry = "main";
    a.m_FragmentProfile = "ps_3_0";
    std::vector<uint8_t> image;
    ASSERT_EQ(a.GetBinaryImage(image), 888u);
    lk::res::CShaderAssetDesc b;
    ASSERT_TRUE(b.ReadBinaryImage(image.data(), image.size()));
    EXPECT_STREQ(b.m_FragmentProfile.c_str(), "ps_3_0");
    EXPECT_STREQ(b.GetFile1().c_str(), "glow.frag");
    lk::String<char, 88> stored;
    // Reads the fragment profile straight from its place in the record, offset 792, so moving the
    // field breaks this check even when writing and reading still agree with each other.
    ASSERT_TRUE(stored.ReadFrom(image.data() + 792, lk::String<char, 88>::kByteSize));
    EXPECT_STREQ(stored.c_str(), "ps_3_0");
    // Equal settings with other files are equal descriptions.
    b.SetFile0("other.vert");
    EXPECT_TRUE(a.IsEqual(b));
    b.m_VertexEntry = "vs";
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(b.ReadBinaryImage(image.data(), 887));
    // A stored string longer than its capacity is refused, not read past.
    image[lk::res::CShaderAssetDesc::kOffsetFragmentProfile] = 200;
    // The 200 in the field's first byte is taken as the length and exceeds the capacity of 88.
    EXPECT_FALSE(b.ReadBinaryImage(image.data(), image.size()));
}

TEST_F(ShadersTest, ConstantsCountUploadsAndFlushQueuedGeometryFirst)
{
    auto shader = Tint();
    ASSERT_TRUE(shader);
    const float red[4] = {1, 0, 0, 1};
    EXPECT_FALSE(lk::graphics::SetShaderVector(nullptr, "blend_color", red));
    CD3D9Shader empty(lk::String<char, 88>("empty"));
    EXPECT_FALSE(lk::graphics::SetShaderVector(&empty, "blend_color", red));
    EXPECT_TRUE(lk::graphics::SetShaderVector(shader.get(), "blend_color", red));
    EXPECT_FALSE(lk::graphics::SetShaderFloat(shader.get(), "not_declared", 1.0f));
    // Two calls reached this shader, one accepted and one for an undeclared name, and both are
    // counted.
    EXPECT_EQ(shader->m_UploadCount, 2);

    // Geometry queued with the shader is drawn before its constant changes.
    lk::graphics::CSurface surface(8, 8, 0, 1);
    lk::graphics::CTexture texture(&surface);
    ASSERT_TRUE(m_Renderer->BeginFrame());
    m_Renderer->SetShaderRef(shader);
    Device().ClearCalls();
    DrawImage(texture);
    const float green[4] = {0, 1, 0, 1};
    // The first image is still queued and belongs to the red constant. Setting green has to draw
    // it first; otherwise both images would come out green.
    EXPECT_TRUE(lk::graphics::SetShaderVector(shader.get(), "blend_color", green));
    DrawImage(texture);
    EXPECT_TRUE(m_Renderer->EndFrame());
    std::vector<gpu::CallKind> order;
    for (const auto& call : Device().GetCalls())
        if (call.kind == gpu::CallKind::Draw || call.kind == gpu::CallKind::SetShaderConstant)
            order.push_back(call.kind);
    const std::vector<gpu::CallKind> expected = {gpu::CallKind::Draw, gpu::CallKind::SetShaderConstant,
                                                 gpu::CallKind::Draw};
    EXPECT_EQ(order, expected);

    // The texel scale of a shader that wants it follows the drawn texture, set only when it changes.
    shader->m_WantsTexelScale = true;
    lk::graphics::CSurface wide(16, 4, 0, 1);
    lk::graphics::CTexture wideTexture(&wide);
    Device().ClearCalls();
    ASSERT_TRUE(m_Renderer->BeginFrame());
    m_Renderer->SetShaderRef(shader);
    DrawImage(wideTexture);
    DrawImage(wideTexture);
    EXPECT_TRUE(m_Renderer->EndFrame());
    std::vector<std::vector<float>> scales;
    for (const auto& call : Device().GetCalls())
        if (call.kind == gpu::CallKind::SetShaderConstant && call.text == "tex_scale")
            scales.push_back(call.values);
    ASSERT_EQ(scales.size(), 1u);
    // One texel is 1/16 of the width and 1/4 of the height; both are exact in binary, so the
    // floats can be compared for equality.
    EXPECT_EQ(scales[0], (std::vector<float>{1.0f / 16.0f, 0.25f}));
    // Both images share texture, shader and constants, so they go out as one batch.
    EXPECT_EQ(Device().CountCalls(gpu::CallKind::Draw), 1u);
    // After the device forgot the constants the same texture sets its scale again.
    Factory().ResetDeviceObjects(true);
    // The reset with true keeps the programs but not the remembered scale. If the scale were still
    // taken as set, the same texture would cause no upload below.
    Device().ClearCalls();
    ASSERT_TRUE(m_Renderer->BeginFrame());
    m_Renderer->SetShaderRef(shader);
    DrawImage(wideTexture);
    EXPECT_TRUE(m_Renderer->EndFrame());
    size_t again = 0;
    for (const auto& call : Device().GetCalls())
        again += call.kind == gpu::CallKind::SetShaderConstant && call.text == "tex_scale" ? 1u : 0u;
    EXPECT_EQ(again, 1u);
}

TEST_F(ShadersTest, ProgramsMadeAgainAreBoundAgain)
{
    auto shader = Tint();
    ASSERT_TRUE(shader);
    lk::graphics::CSurface surface(8, 8, 0, 1);
    lk::graphics::CTexture texture(&surface);
    ASSERT_TRUE(m_Renderer->BeginFrame());
    m_Renderer->SetShaderRef(shader);
    DrawImage(texture);
    // The first image is only queued at this point, so its draw falls after the clearing and opens
    // the expected order.
    Device().ClearCalls();
    // Defaults restored while the shader is bound and has geometry queued: that is drawn first, the old
    // program is let go, and the next draw binds the new one.
    shader->SetDefaults(false);
    DrawImage(texture);
    EXPECT_TRUE(m_Renderer->EndFrame());
    // Each entry pairs the kind with the recorded value a of SetPixelShader, 0 for letting go and
    // 1 for binding. Draw calls get a fixed 0, so their own values play no part.
    std::vector<std::pair<gpu::CallKind, uint32_t>> order;
    for (const auto& call : Device().GetCalls())
        if (call.kind == gpu::CallKind::Draw || call.kind == gpu::CallKind::SetPixelShader)
            order.emplace_back(call.kind, call.kind == gpu::CallKind::Draw ? 0u : call.a);
    const std::vector<std::pair<gpu::CallKind, uint32_t>> expected = {{gpu::CallKind::Draw, 0u},
                                                                      {gpu::CallKind::SetPixelShader, 0u},
                                                                      {gpu::CallKind::SetPixelShader, 1u},
                                                                      {gpu::CallKind::Draw, 0u}};
    EXPECT_EQ(order, expected);
}

TEST_F(ShadersTest, DeviceResetsForgetConstantsOrReleasePrograms)
{
    auto shader = Tint();
    ASSERT_TRUE(shader);
    gpu::IShader* program = shader->GetPixelProgram();
    shader->m_ConstantsValid = true;
    Factory().ResetDeviceObjects(true);
    EXPECT_FALSE(shader->m_ConstantsValid);
    EXPECT_EQ(shader->GetPixelProgram(), program);
    const size_t before = Compiles();
    // With false the programs are dropped as well, while the source stays with the shader. The
    // pointer kept above is not used from here on.
    Factory().ResetDeviceObjects(false);
    EXPECT_FALSE(shader->HasDeviceObjects());
    // Made again from the kept source when the batcher binds it.
    EXPECT_NE(shader->GetPixelProgram(), nullptr);
    // The tint shader has a pixel program only, so making it again costs one compile.
    EXPECT_EQ(Compiles(), before + 1);
    // A new device: the programs of the old one are not used.
    m_Renderer->ResetDevice(false);
    ASSERT_TRUE(m_Renderer->SetScreenMode(false, true, 64, 48));
    ASSERT_TRUE(m_Renderer->BeginFrame());
    EXPECT_TRUE(m_Renderer->EndFrame());
    EXPECT_NE(shader->GetPixelProgram(), nullptr);
    EXPECT_TRUE(shader->HasDeviceObjects());
}
