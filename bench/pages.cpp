// The showcase's pages and the game's windows as a player without a GPU driver sees them (SDL's offscreen driver,
// Mesa's software rasteriser), beside a bare program run the same way in the same run: SDL2 and OpenGL 3.3 clearing
// a window of the showcase's size and drawing one full-window blended textured quad per frame.
//
// Each measurement runs in a process of its own, so that processor time is that process's alone:
//   - every page of the showcase for a few seconds with the frame limiter off: frames per second from the engine's
//     frame-rate counter, process and main-thread processor time per frame from the clocks, and the pixels and
//     triangles of one frame from the renderer's statistics;
//   - the game from its laid-out folder the same way: the intro, the main menu, and after Play the game window on
//     the level's first scene;
//   - the bare program the same way;
//   - start to first frame (median of five starts) and the processor time of the first page at the showcase's
//     60 frames per second (the bare program paced to 60 the same way).
//   - the render-effects page with the limiter on, as shipped: the frames per second it holds, in five runs.
// The children are this program started again with a mode argument. SDL_VIDEODRIVER, when set, is kept (run it
// under Xvfb with SDL_VIDEODRIVER=x11); else the offscreen driver is used.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/standalone_application_windows.h"
#include "core/misc/text.h"
#include "core/time/time_system.h"
#include "game_program.h"
#include "game/app/game_application.h"
#include "game/app/game_window.h"
#include "game/base/strings_proxy.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/scene/quest_view.h"
#include "graphics/frame_rate_counter.h"
#include "graphics/render_log.h"
#include "graphics/renderer.h"
#include "gui/widget_manager.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gl_functions.h"
#include "platform/window/window.h"
#include "qe/scene.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "services/registration.h"
#include "showcase/showcase_application.h"
#include "showcase/showcase_page.h"

extern char** environ;

namespace
{
// The showcase's design size; its window is that size where the display has room (under Xvfb), and fitted to the
// display's work area otherwise (SDL's offscreen display is 1024 x 768). The bare program takes the window size the
// showcase got.
constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr double kWarmUpSeconds = 1.5;
constexpr int kMeasuredSeconds = 3;
constexpr double kIdleSeconds = 4.0;
constexpr int kStarts = 5;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Clock(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ProcessCpu()
{
    return Clock(CLOCK_PROCESS_CPUTIME_ID);
}

double ThreadCpu()
{
    return Clock(CLOCK_THREAD_CPUTIME_ID);
}

// The mean of the counter's last n whole seconds.
double MeanRate(const lk::graphics::CFrameRateCounter& counter, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += counter.GetHistory()[i];
    return sum / n;
}

// What one measured run reports, one line on stdout: "<key> <values...>".
void Report(const std::string& key, const std::vector<double>& values)
{
    std::printf("%s", key.c_str());
    for (double v : values)
        std::printf(" %.6f", v);
    std::printf("\n");
    std::fflush(stdout);
}

// Times the frames of what a window shows: a warm-up, then the measured stretch. One frame of the warm-up is
// recorded by the renderer's statistics, whose pixels rasterised (in window sizes) and triangles the report carries
// beside the times.
class CFrameMeter
{
public:
    // The figures once the stretch is over (frames per second from the counter, ms of process and main-thread time
    // per frame, cores used, window layers rasterised, triangles), else empty.
    std::vector<double> Step(double now, double warmUp, double seconds, const lk::graphics::CFrameRateCounter& counter,
                             lk::graphics::CRenderer& renderer)
    {
        if (m_Start < 0)
        {
            m_Start = now;
            return {};
        }
        if (!m_Captured && now - m_Start >= warmUp / 2)
        {
            renderer.GetBatcher().RequestCapture();
            m_Captured = true;
        }
        if (!m_Measuring && now - m_Start >= warmUp)
        {
            m_Measuring = true;
            m_From = now;
            m_FromCpu = ProcessCpu();
            m_FromMain = ThreadCpu();
            m_Frames = 0;
            return {};
        }
        if (!m_Measuring)
            return {};
        ++m_Frames;
        if (now - m_Start < seconds)
            return {};
        const double wall = now - m_From;
        const double cpu = ProcessCpu() - m_FromCpu;
        const double main = ThreadCpu() - m_FromMain;
        const int whole = std::max(1, std::min(static_cast<int>(wall), 60));
        const double window = std::max(1.0, static_cast<double>(renderer.m_Width) * renderer.m_Height);
        double layers = 0;
        double triangles = 0;
        if (const lk::graphics::CRenderLog* log = renderer.GetBatcher().GetLastCapture())
        {
            layers = log->GetPixels() / window;
            triangles = log->GetTriangles();
        }
        // What the device drew of the back buffer in the last frame, hidden draws left out.
        lk::plat::gpu::FrameStatistics drawn;
        lk::plat::gpu::IDevice* device = renderer.GetDevice().Get();
        if (!device || !device->GetLastFrameStatistics(drawn))
            drawn = {};
        Restart();
        return {MeanRate(counter, whole),
                cpu * 1000.0 / m_Frames,
                main * 1000.0 / m_Frames,
                cpu / wall,
                layers,
                triangles,
                drawn.pixelsDrawn / window,
                static_cast<double>(drawn.trianglesDrawn)};
    }
    void Restart()
    {
        m_Start = -1;
        m_Measuring = false;
        m_Captured = false;
    }

private:
    double m_Start = -1;
    bool m_Measuring = false;
    bool m_Captured = false;
    double m_From = 0;
    double m_FromCpu = 0;
    double m_FromMain = 0;
    int m_Frames = 0;
};

// What the showcase's children measure.
enum class ShowcaseRun
{
    Pages,       // every page, limiter off
    FirstFrame,  // until the first frame is shown
    Idle,        // the first page at the showcase's own rate
    EffectsPaced // the render-effects page at the showcase's own rate
};

class CBenchApplication : public CShowcaseApplication
{
public:
    CBenchApplication(ShowcaseRun run, double started) : m_Run(run), m_Started(started) {}

    void OnUpdate() override
    {
        CShowcaseApplication::OnUpdate();
        const double now = Now();
        switch (m_Run)
        {
        case ShowcaseRun::FirstFrame:
            // The first update after a rendered frame: that frame was presented.
            if (m_Updates++ == 1)
            {
                Report("first_frame", {now - m_Started});
                GetShell()->RequestQuit();
            }
            return;
        case ShowcaseRun::Idle:
        case ShowcaseRun::EffectsPaced:
            if (Measure(now, m_Run == ShowcaseRun::Idle ? "idle" : "effects_paced", 1.0, kIdleSeconds))
                GetShell()->RequestQuit();
            return;
        case ShowcaseRun::Pages:
            if (!Measure(now, "page", kWarmUpSeconds, kWarmUpSeconds + kMeasuredSeconds))
                return;
            if (GetPageIndex() + 1 >= GetPageCount())
            {
                GetShell()->RequestQuit();
                return;
            }
            ShowPage(GetPageIndex() + 1);
            return;
        }
    }

private:
    bool Measure(double now, const char* key, double warmUp, double seconds)
    {
        const std::vector<double> figures = m_Meter.Step(now, warmUp, seconds, GetFrameRateCounter(), *m_Renderer);
        if (figures.empty())
            return false;
        Report("size", {static_cast<double>(m_Renderer->m_Width), static_cast<double>(m_Renderer->m_Height)});
        const std::string title = lk::WideToUtf8(GetPage(GetPageIndex())->GetTitle());
        std::string name = key;
        if (m_Run == ShowcaseRun::Pages)
        {
            // Two digits, so that the table lists the pages in their order.
            name += (GetPageIndex() + 1 < 10 ? "_0" : "_") + std::to_string(GetPageIndex() + 1) + "_";
            for (char c : title)
                name += c == ' ' ? '_' : c;
        }
        Report(name, figures);
        return true;
    }

    ShowcaseRun m_Run;
    double m_Started;
    int m_Updates = 0;
    CFrameMeter m_Meter;
};

// The game as a player starts it from its folder: the intro until a click, the main menu until Play, then the game
// window on the level's first scene, each timed like a showcase page.
class CGameBenchApplication : public game::CGameApplication
{
public:
    void OnUpdate() override
    {
        CGameApplication::OnUpdate();
        const double now = Now();
        if (++m_Updates > 20000)
        {
            m_SystemIntegration->RequestQuit();
            return;
        }
        lk::gui::CWidget* main = GetMainWindow().get();
        switch (m_Stage)
        {
        case 0:
            if (!dynamic_cast<game::CIntroWindow*>(main) || !Measure(now, "game_1_intro"))
                return;
            Click(*main);
            break;
        case 1: {
            auto* menu = dynamic_cast<game::CMainMenuWindow*>(main);
            auto play = menu ? menu->FindChildAs<lk::gui::CWidget>(lk::String<char, 88>("play_button"), true) : nullptr;
            // The menu grows in: its buttons answer once it stands.
            if (!play || menu->IsDisabled() || !Measure(now, "game_2_main_menu"))
                return;
            Click(*play);
            break;
        }
        case 2: {
            // A fresh player chooses the difficulty first: OK takes easy.
            auto* menu = dynamic_cast<game::CMainMenuWindow*>(main);
            auto* choice = menu ? dynamic_cast<game::CChooseDifficultyWnd*>(menu->GetModalWindow().get()) : nullptr;
            if (choice && !choice->IsDisabled() && !choice->IsClosing())
            {
                if (auto ok = choice->FindChildAs<lk::gui::CWidget>(lk::String<char, 88>("ok"), true))
                    Click(*ok);
                return;
            }
            auto* window = dynamic_cast<game::CGameWindow*>(main);
            game::CQuestView* view = window ? window->GetQuestView() : nullptr;
            qe::CScene* scene = view ? view->GetCurrentScene() : nullptr;
            if (!scene || window->IsDisabled())
                return;
            const std::string name = "game_3_" + std::string(scene->GetId().c_str());
            if (!Measure(now, name.c_str()))
                return;
            m_SystemIntegration->RequestQuit();
            break;
        }
        default:
            return;
        }
        ++m_Stage;
    }

private:
    bool Measure(double now, const char* key)
    {
        const std::vector<double> figures =
            m_Meter.Step(now, kWarmUpSeconds, kWarmUpSeconds + kMeasuredSeconds, GetFrameRateCounter(), *m_Renderer);
        if (figures.empty())
            return false;
        Report("game_size", {static_cast<double>(m_Renderer->m_Width), static_cast<double>(m_Renderer->m_Height)});
        Report(std::string("page_") + key, figures);
        return true;
    }
    void Click(const lk::gui::CWidget& widget) const { lk::bench::ClickWidget(*this, widget); }

    int m_Stage = 0;
    int m_Updates = 0;
    CFrameMeter m_Meter;
};

int RunGame()
{
    return lk::bench::RunGameProgram<CGameBenchApplication>(LK_GAME_DIR);
}

int RunShowcase(ShowcaseRun run, double started, size_t page)
{
    // The showcase's entry prepares as the game's does.
    lk::bench::PrepareAsTheEntry(LK_SHOWCASE_DIR);
    {
        CBenchApplication app(run, started);
        if (!app.Init())
            return 1;
        if (run == ShowcaseRun::Pages)
            app.ShowPage(page);
        if (run == ShowcaseRun::EffectsPaced)
            app.ShowPage(app.FindPage(u"Render effects"));
        // The limiter stays as the showcase sets it (60) except where the page is to run flat out.
        if (run == ShowcaseRun::Pages)
            app.SetFrameRate(0);
        app.Run();
        app.Shutdown();
    }
    return 0;
}

// The bare program: clear, then one full-window textured quad blended over it, each frame.
int RunBare(const std::string& mode, double started, int width, int height)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    lk::plat::gpu::GLFunctions gl;
    if (!context || !gl.Load())
        return 1;
    SDL_GL_SetSwapInterval(0);
    // Texture times vertex colour, as a plain 2D program draws its sprites.
    const char* vs = "#version 330 core\nlayout(location=0) in vec2 p;\nlayout(location=1) in vec4 colour;\n"
                     "out vec2 uv;\nout vec4 tint;\n"
                     "void main(){ uv = p * 0.5 + 0.5; tint = colour; gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fs = "#version 330 core\nin vec2 uv;\nin vec4 tint;\nuniform sampler2D t;\nout vec4 c;\n"
                     "void main(){ c = texture(t, uv) * tint; }\n";
    auto compile = [&](GLenum kind, const char* text) {
        const GLuint id = gl.CreateShader(kind);
        gl.ShaderSource(id, 1, &text, nullptr);
        gl.CompileShader(id);
        return id;
    };
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, compile(GL_VERTEX_SHADER, vs));
    gl.AttachShader(program, compile(GL_FRAGMENT_SHADER, fs));
    gl.LinkProgram(program);
    gl.UseProgram(program);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8 & 0xFFFFFF);
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // x, y, then r, g, b, a per corner.
    const float quad[36] = {-1, -1, 1, 1, 1, 0.9f, 1, -1, 1, 1, 1, 0.9f, -1, 1, 1, 1, 1, 0.9f,
                            -1, 1,  1, 1, 1, 0.9f, 1, -1, 1, 1, 1, 0.9f, 1,  1, 1, 1, 1, 0.9f};
    GLuint vao = 0;
    GLuint vbo = 0;
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                           reinterpret_cast<const void*>(2 * sizeof(float)));
    gl.EnableVertexAttribArray(1);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE);
    gl.Viewport(0, 0, width, height);

    const bool paced = mode == "bare-idle";
    const double seconds = mode == "bare-first" ? 0.0 : paced ? kIdleSeconds : kWarmUpSeconds + kMeasuredSeconds;
    const double warmUp = paced ? 1.0 : kWarmUpSeconds;
    lk::graphics::CFrameRateCounter counter;
    const auto origin = std::chrono::steady_clock::now();
    auto next = origin;
    const double begin = Now();
    double from = -1;
    double fromCpu = 0;
    double fromMain = 0;
    int frames = 0;
    for (bool first = true;; first = false)
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
        {
        }
        gl.ClearColor(0.1f, 0.15f, 0.2f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.DrawArrays(GL_TRIANGLES, 0, 6);
        gl.Flush();
        SDL_GL_SwapWindow(window);
        const double now = Now();
        if (first && mode == "bare-first")
        {
            Report("first_frame", {now - started});
            break;
        }
        counter.Tick(static_cast<int32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin).count()));
        if (from < 0 && now - begin >= warmUp)
        {
            from = now;
            fromCpu = ProcessCpu();
            fromMain = ThreadCpu();
            frames = 0;
        }
        else if (from >= 0)
            ++frames;
        if (from >= 0 && now - begin >= seconds)
        {
            const double wall = now - from;
            const double cpu = ProcessCpu() - fromCpu;
            const int whole = std::max(1, std::min(static_cast<int>(wall), 60));
            Report(paced ? "idle" : "bare", {MeanRate(counter, whole), cpu * 1000.0 / frames,
                                             (ThreadCpu() - fromMain) * 1000.0 / frames, cpu / wall});
            break;
        }
        if (paced)
        {
            // The showcase's 60 frames per second, waited out the way its limiter waits.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// Runs this program with a mode; its report lines by key. The start time is given to the child so that start
// to first frame counts from before the process exists.
std::map<std::string, std::vector<double>> RunChild(const char* self, const std::string& mode,
                                                    const std::string& extra = "0")
{
    int out[2];
    std::map<std::string, std::vector<double>> result;
    if (pipe(out) != 0)
        return result;
    // A user data folder of its own: the showcase remembers its page there, and each run starts as a first one.
    static int s_Runs = 0;
    const char* base = std::getenv("XDG_DATA_HOME");
    const std::string home = std::string(base ? base : "/tmp") + "/run" + std::to_string(++s_Runs);
    std::filesystem::create_directories(home);
    // A player who chose a window: the first start would otherwise go full screen, and the pages are timed in the
    // showcase's 1366 x 768 window like the bare program.
    lk::bench::WriteWindowedSettings(home);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            variables.emplace_back(*e);
    variables.push_back("XDG_DATA_HOME=" + home);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char started[64];
    std::snprintf(started, sizeof started, "%.9f", Now());
    std::string extraText = extra;
    std::string modeText = mode;
    char* argv[] = {const_cast<char*>(self), modeText.data(), started, extraText.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    waitpid(pid, &status, 0);
    size_t at = 0;
    while (at < text.size())
    {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.find_first_of("abcdefghijklmnopqrstuvwxyz") != 0)
            continue;
        std::vector<double>& values = result[line.substr(0, space)];
        const char* p = line.c_str() + space;
        for (char* e = nullptr;; p = e)
        {
            const double v = std::strtod(p, &e);
            if (e == p)
                break;
            values.push_back(v);
        }
    }
    return result;
}

// The machine's load over the last minute: other work on the machine slows the rasteriser's threads, whose
// every pass waits for the last of them, so the figures are read beside it.
std::string LoadAverage()
{
    char text[64] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r"))
    {
        if (!std::fgets(text, sizeof text, f))
            text[0] = 0;
        std::fclose(f);
    }
    const std::string line = text;
    return line.substr(0, line.find(' '));
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int RunAll(const char* self)
{
    std::printf("bench_pages: %s driver, %u processors; showcase and bare program measured in the same run, ",
                std::getenv("SDL_VIDEODRIVER"), std::thread::hardware_concurrency());
    const auto pages = RunChild(self, "pages");
    const std::vector<double> size = pages.count("size") ? pages.at("size") : std::vector<double>{kWidth, kHeight};
    const std::string window =
        std::to_string(static_cast<int>(size[0])) + "x" + std::to_string(static_cast<int>(size[1]));
    std::printf("window %s (the showcase's, given to the bare program); load average %s\n", window.c_str(),
                LoadAverage().c_str());
    const auto bare = RunChild(self, "bare", window);
    // The game from its own folder; its window may get another size than the showcase's, and then it is compared
    // with the bare program at its size.
    const auto game = RunChild(self, "game");
    const std::vector<double> gameSize = game.count("game_size") ? game.at("game_size") : size;
    const std::string gameWindow =
        std::to_string(static_cast<int>(gameSize[0])) + "x" + std::to_string(static_cast<int>(gameSize[1]));
    const auto gameBare = gameWindow == window ? bare : RunChild(self, "bare", gameWindow);
    auto get = [](const std::map<std::string, std::vector<double>>& m, const std::string& key) {
        auto it = m.find(key);
        return it != m.end() && it->second.size() >= 4 ? it->second : std::vector<double>(4, 0.0);
    };
    const std::vector<double> b = get(bare, "bare");
    const std::vector<double> gb = get(gameBare, "bare");
    std::printf("\nLimiter off, %d s a page after %.1f s to settle; layers: pixels rasterised in one frame in window "
                "sizes, by the renderer's statistics:\n",
                kMeasuredSeconds, kWarmUpSeconds);
    std::printf("(asked: by the renderer, all render targets included; drawn: of the back buffer by the device, "
                "hidden draws left out)\n");
    std::printf("%-34s %8s %14s %14s %8s %10s %13s %15s %13s %15s\n", "page", "fps", "process ms/fr", "main ms/fr",
                "cores", "x bare cpu", "layers asked", "triangles asked", "layers drawn", "triangles drawn");
    auto row = [](const std::string& name, const std::vector<double>& v, const std::vector<double>& against) {
        std::printf("%-34s %8.1f %14.2f %14.2f %8.2f %10.2f", name.c_str(), v[0], v[1], v[2], v[3],
                    against[1] > 0 ? v[1] / against[1] : 0.0);
        if (v.size() >= 8)
            std::printf(" %13.2f %15.0f %13.2f %15.0f", v[4], v[5], v[6], v[7]);
        std::printf("\n");
    };
    row("bare program " + window, b, b);
    for (const auto& [key, v] : pages)
    {
        if (key.rfind("page_", 0) == 0 && v.size() >= 4)
            row(key.substr(5), v, b);
    }
    if (gameWindow != window)
        row("bare program " + gameWindow, gb, gb);
    for (const auto& [key, v] : game)
    {
        if (key.rfind("page_", 0) == 0 && v.size() >= 4)
            row(key.substr(5), v, gb);
    }
    std::vector<double> showcaseStart;
    std::vector<double> bareStart;
    for (int i = 0; i < kStarts; ++i)
    {
        const auto s = RunChild(self, "first");
        const auto f = RunChild(self, "bare-first", window);
        if (s.count("first_frame"))
            showcaseStart.push_back(s.at("first_frame")[0]);
        if (f.count("first_frame"))
            bareStart.push_back(f.at("first_frame")[0]);
    }
    const double showcaseMs = Median(showcaseStart) * 1000.0;
    const double bareMs = Median(bareStart) * 1000.0;
    std::printf("\nStart to first frame (median of %d): showcase %.1f ms, bare program %.1f ms, %.2fx\n", kStarts,
                showcaseMs, bareMs, bareMs > 0 ? showcaseMs / bareMs : 0.0);
    const std::vector<double> idle = get(RunChild(self, "idle"), "idle");
    const std::vector<double> bareIdle = get(RunChild(self, "bare-idle", window), "idle");
    std::printf("Idle at 60 fps, first page: showcase %.1f fps, %.2f cores; bare program %.1f fps, %.2f cores; %.2fx\n",
                idle[0], idle[3], bareIdle[0], bareIdle[3], bareIdle[3] > 0 ? idle[3] / bareIdle[3] : 0.0);
    // As shipped: the limiter at 60, five runs; the goal is 60 in every one (under Xvfb, SDL_VIDEODRIVER=x11).
    std::printf("Render effects page as shipped (limiter at 60), %d runs:", kStarts);
    int held = 0;
    for (int i = 0; i < kStarts; ++i)
    {
        const std::vector<double> paced = get(RunChild(self, "effects-paced"), "effects_paced");
        std::printf(" %.1f fps (%.1f ms)", paced[0], paced[1]);
        held += paced[0] >= 59.5 ? 1 : 0;
    }
    std::printf("; 60 held in %d of %d\n", held, kStarts);
    std::printf("Load average at the end: %s\n", LoadAverage().c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::string mode = argc > 1 ? argv[1] : "";
    const double started = argc > 2 ? std::strtod(argv[2], nullptr) : Now();
    const char* extra = argc > 3 ? argv[3] : "0";
    const size_t page = std::strtoul(extra, nullptr, 10);
    int width = kWidth;
    int height = kHeight;
    if (std::sscanf(extra, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0)
    {
        width = kWidth;
        height = kHeight;
    }
    if (mode.empty())
    {
        // The children keep their logs, saves and locks out of the user's folders.
        char folder[] = "/tmp/lk_bench_pagesXXXXXX";
        if (mkdtemp(folder))
        {
            setenv("XDG_DATA_HOME", folder, 1);
            setenv("XDG_RUNTIME_DIR", folder, 1);
        }
        const int result = RunAll(argv[0]);
        std::filesystem::remove_all(folder);
        return result;
    }
    if (mode == "pages")
        return RunShowcase(ShowcaseRun::Pages, started, page);
    if (mode == "game")
        return RunGame();
    if (mode == "first")
        return RunShowcase(ShowcaseRun::FirstFrame, started, 0);
    if (mode == "idle")
        return RunShowcase(ShowcaseRun::Idle, started, 0);
    if (mode == "effects-paced")
        return RunShowcase(ShowcaseRun::EffectsPaced, started, page);
    return RunBare(mode, started, width, height);
}
