/*
 * Pins the engine's built-in names and effect shaders to the exact text expected of them. One test
 * compares the constants, the next compares the shader table entry by entry, and the last passes
 * each fragment source to a real OpenGL compiler. That last test is skipped where no video driver
 * or OpenGL 3.3 context is available.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>
#include <string>

#include "core/system/engine_constants.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The GL driver's compiler keeps allocations the leak checker can not attribute (its module is gone by then).
struct DriverAllocations
{
    // Allocations this thread makes from here until the destructor are ignored by the leak
    // checker. The two calls must stay paired, which the object's lifetime ensures on every return
    // path.
    DriverAllocations() { __lsan_disable(); }
    ~DriverAllocations() { __lsan_enable(); }
};
#else
// Without the address sanitizer the type is empty, so the test can declare it in both builds.
struct DriverAllocations
{
};
#endif

namespace
{
TEST(EngineConstants, NamesAsTheEngineAndItsDataUseThem)
{
    EXPECT_STREQ(lk::core::kSoundGroupNames[0].c_str(), "other");
    EXPECT_STREQ(lk::core::kSoundGroupNames[1].c_str(), "sound");
    EXPECT_STREQ(lk::core::kSoundGroupNames[3].c_str(), "voice");
    // Compared letter for letter, so respelling the constant fails here.
    EXPECT_STREQ(lk::core::kComboBoxListId.c_str(), "__lk_combobo_widgetx_list");
    EXPECT_EQ(std::u16string(lk::core::kAdditionalDescriptionFile), u"win.game.xml");
    EXPECT_EQ(std::u16string(lk::core::kPackagesFolder), std::u16string(lk::core::kPackedPackagesFolder));
    EXPECT_EQ(lk::core::kAssetTypeAnimatedImage3.ToStdString(), "AnimatedImage.3");
}

TEST(EngineConstants, EffectShadersCarryTheirNamesAndConstants)
{
    struct Expected
    {
        const char* name;
        const char* version;
        std::vector<const char*> constants;
    };
    // Matched to the table by index, so the order counts as well as the content.
    const Expected expected[] = {
        {"__default_colorize_shader__", "ps_2_0", {"blend_color"}},
        {"__default_grayscale_shader__", "ps_2_0", {"blend_color"}},
        {"__default_saturation_shader__", "ps_2_0", {"blend_color", "saturation"}},
        {"__default_outline_shader__", "ps_3_0", {"weights[169]", "size", "tex_scale", "outline_color", "threshold"}},
        {"__default_mask_shader__", "ps_3_0", {"mask_view", "sam1"}},
    };
    // Stops on a different size, because the loop indexes both tables with the same i.
    ASSERT_EQ(lk::core::kBuiltInEffectShaders.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const auto& shader = lk::core::kBuiltInEffectShaders[i];
        SCOPED_TRACE(shader.name);
        EXPECT_STREQ(shader.name, expected[i].name);
        EXPECT_EQ(shader.source.vertexSource, "");
        EXPECT_EQ(shader.source.fragmentEntry, "main");
        // The version label is kept apart from the source, which is GLSL and declares "#version
        // 330" itself.
        EXPECT_EQ(shader.source.fragmentVersion, expected[i].version);
        const std::string source(shader.source.fragmentSource);
        for (const char* common : {"#version 330", "uniform sampler2D sam0;", "in vec2 tex;", "in vec4 vColor;"})
            EXPECT_NE(source.find(common), std::string::npos) << common;
        // A plain text search: it shows that the word occurs, not that it is declared as a
        // uniform.
        for (const char* constant : expected[i].constants)
            EXPECT_NE(source.find(constant), std::string::npos) << constant;
    }
}

// The sources must compile as they are: a GL 3.3 core context on SDL's off-screen driver compiles each.
TEST(EngineConstants, EffectShadersCompile)
{
    // Declared first and so destroyed last, after SDL_Quit and on the skip paths too.
    [[maybe_unused]] DriverAllocations ignored;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no video driver: " << SDL_GetError();
    // The attributes apply to windows and contexts created afterwards, so they must be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("shaders", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // The window may exist without a context, so it is destroyed only if it was created.
    if (context == nullptr)
    {
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        GTEST_SKIP() << "no OpenGL 3.3 context: " << SDL_GetError();
    }
    using CreateShader = GLuint (*)(GLenum);
    using ShaderSource = void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*);
    using CompileShader = void (*)(GLuint);
    using GetShaderiv = void (*)(GLuint, GLenum, GLint*);
    using GetShaderInfoLog = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);
    using DeleteShader = void (*)(GLuint);
    // These entry points are looked up at run time, which needs the current context that
    // SDL_GL_CreateContext has just set.
    auto createShader = reinterpret_cast<CreateShader>(SDL_GL_GetProcAddress("glCreateShader"));
    auto shaderSource = reinterpret_cast<ShaderSource>(SDL_GL_GetProcAddress("glShaderSource"));
    auto compileShader = reinterpret_cast<CompileShader>(SDL_GL_GetProcAddress("glCompileShader"));
    auto getShaderiv = reinterpret_cast<GetShaderiv>(SDL_GL_GetProcAddress("glGetShaderiv"));
    auto getInfoLog = reinterpret_cast<GetShaderInfoLog>(SDL_GL_GetProcAddress("glGetShaderInfoLog"));
    auto deleteShader = reinterpret_cast<DeleteShader>(SDL_GL_GetProcAddress("glDeleteShader"));
    ASSERT_TRUE(createShader && shaderSource && compileShader && getShaderiv && getInfoLog && deleteShader);

    for (const auto& shader : lk::core::kBuiltInEffectShaders)
    {
        const GLuint id = createShader(GL_FRAGMENT_SHADER);
        const GLchar* text = shader.source.fragmentSource.data();
        // The null length array tells OpenGL that the text ends at a zero byte, so the source data
        // must be null-terminated.
        shaderSource(id, 1, &text, nullptr);
        compileShader(id);
        GLint ok = 0;
        getShaderiv(id, GL_COMPILE_STATUS, &ok);
        // Zeroed so that the failure message prints as an empty string if the driver writes
        // nothing.
        char log[1024] = {};
        getInfoLog(id, sizeof(log), nullptr, log);
        EXPECT_EQ(ok, GL_TRUE) << shader.name << ": " << log;
        deleteShader(id);
    }
    // Torn down in reverse order of creation.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
} // namespace
