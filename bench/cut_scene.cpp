// A cut-scene played per frame offscreen: a 1280 x 720 VP8 video in a "cutscene_window" over a game window, fitted
// ("fit") to the 1920 x 1080 screen on its black backdrop with its skip button, beside the same video drawn by
// CVideo::DrawSized over the screen, both advanced by the same 40 ms a frame through the same frames of the video.
// The two take turns going first over several rounds; each counts at its best round. Prints the main thread's
// processor time per frame of both and their ratio. Goal: at most 1.1x.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "game/app/registration.h"
#include "game/frontend/cut_scene.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/video_widget.h"
#include "graphics/video/video.h"
#include "graphics/videos_factory.h"
#include "gui/gui_factory.h"
#include "gui/widget_types.h"
#include "offscreen_renderer.h"
#include "qe/actions/action.h"
#include "res/common_asset_desc.h"
#include "sound/audio_manager.h"
#include "video_frames.h"
#include "webm_writer/webm_writer.h"

namespace
{
constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;
constexpr int32_t kVideoWidth = 1280;
constexpr int32_t kVideoHeight = 720;
constexpr int32_t kFrameMs = 40;
constexpr int32_t kVideoFrames = 150;
// Frames timed in a round, after a few that are not (they compile programs and fill the caches).
constexpr int32_t kFrames = 100;
constexpr int32_t kWarmUp = 10;
constexpr int32_t kRounds = 6;

bool AddVideo(const std::vector<uint8_t>& webm)
{
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    if (!lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(webm.size())))
        return false;
    std::copy(webm.begin(), webm.end(), const_cast<uint8_t*>(data->files[0].data));
    lk::res::CVideosFactory* videos = lk::res::CVideosFactory::GetInstance();
    lk::res::CXmlAssetDesc* desc = videos->CreateAssetDesc("bench_video", "en", "Video");
    desc->SetFile0("bench_video.webm");
    return videos->OnNewResource(desc, std::move(data)) == lk::res::kOk;
}

// The window templates as a "Gui" asset; the texts must outlive it.
bool AddTemplates(std::string (&documents)[2])
{
    documents[0] = R"(<?xml version="1.0" encoding="UTF-8"?><GUI>
        <window id="owner" x="0" y="0" width="1920" height="1080" fade_in="0" fade_out="0"/>
        <window id="cutscene_window" x="0" y="0" width="1920" height="1080" stretch="true" fullscreen="true">
            <video_widget id="video" abs_pos="true" anchor="0.5 0.5, 0.5 0.5" width="1920" height="1080" stretch="true"
                          mode="fit"/>
            <close_button id="skip_button" abs_pos="true" anchor="1 1, 1 1" x="-40" y="-40" width="200" height="84"/>
        </window></GUI>)";
    documents[1] = R"(<?xml version="1.0" encoding="UTF-8"?><GUITemplates/>)";
    auto data = std::make_unique<lk::res::AssetData>();
    for (const std::string& document : documents)
    {
        lk::fs::FileData& file = data->files[data->count++];
        file.data = reinterpret_cast<const uint8_t*>(document.data());
        file.size = static_cast<uint32_t>(document.size());
    }
    return lk::res::CGuiFactory::GetInstance()->OnNewResource(new lk::res::CGuiAssetDesc("Gui", "bench_gui", "en"),
                                                              std::move(data)) == lk::res::kOk;
}

// One frame's clocks: the videos' frame time and the actions' clock.
void Advance()
{
    lk::core::GetTimeSystem()->m_FrameDelta = kFrameMs;
    qe::actions::GetActionsClock()->Advance(kFrameMs);
}

// Microseconds of the main thread per frame over the timed frames; -1 when a frame could not be drawn.
template <class Frame> double Time(lk::graphics::CRenderer& renderer, const Frame& frame)
{
    double total = 0.0;
    for (int32_t i = -kWarmUp; i < kFrames; ++i)
    {
        const double start = lk::bench::ThreadCpuUs();
        Advance();
        if (!renderer.BeginFrame())
            return -1.0;
        frame();
        if (!renderer.EndFrame())
            return -1.0;
        if (i >= 0)
            total += lk::bench::ThreadCpuUs() - start;
    }
    return total / kFrames;
}
} // namespace

int main()
{
    // The table is read from the working folder: a folder of the benchmark's own.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lk_bench_cut_scene";
    std::filesystem::create_directories(folder / "properties");
    std::ofstream(folder / "properties" / "cutscenes.xml")
        << R"(<?xml version="1.0" encoding="UTF-8"?><CutScenes><cutscene id="bench" video="bench_video" )"
        << R"(enable_skip="true" skip_time="1000" skip_fadein="true"/></CutScenes>)";
    std::ofstream(folder / "game.xml") << R"(<?xml version="1.0" encoding="UTF-8"?><settings product="bench"/>)";
    std::filesystem::current_path(folder);

    COffscreenRenderer screen("cut_scene", kScreenWidth, kScreenHeight);
    if (!screen.IsReady())
    {
        std::fprintf(stderr, "cut_scene: nothing could be drawn\n");
        return 1;
    }
    lk::graphics::CRenderer& renderer = screen.Renderer();
    lk::tools::SWebMClip clip;
    clip.width = kVideoWidth;
    clip.height = kVideoHeight;
    clip.times = lk::tools::EvenTimes(kVideoFrames, kFrameMs);
    clip.keyEvery = 25;
    clip.durationMs = kVideoFrames * kFrameMs;
    clip.paint = lk::bench::PaintMovingPattern;
    lk::res::CVideosFactory::CreateInstance();
    lk::res::CGuiFactory::CreateInstance();
    std::string documents[2];
    lk::gui::RegisterEngineWidgetTypes();
    game::RegisterGame();
    if (!AddVideo(lk::tools::MakeWebM(clip)) || !AddTemplates(documents))
    {
        std::fprintf(stderr, "cut_scene: the video or the templates could not be made\n");
        return 1;
    }

    const boost::intrusive_ptr<game::CBaseGameWindow> owner(new game::CBaseGameWindow(lk::String<char, 88>("owner")));
    const auto cutSceneRound = [&] {
        const boost::intrusive_ptr<game::CCutScene> cutScene(new game::CCutScene("bench"));
        owner->ShowModal(cutScene);
        const double us = Time(renderer, [&] {
            owner->UpdateTree();
            owner->RenderTree(renderer);
        });
        const bool played = cutScene->GetVideoWidget() && cutScene->GetVideoWidget()->GetVideo();
        // Closed and let go before the next round.
        static_cast<void>(cutScene->Close());
        for (int32_t i = 0; i < 20; ++i)
        {
            Advance();
            owner->UpdateTree();
        }
        return played ? us : -1.0;
    };
    const auto plainRound = [&] {
        const std::shared_ptr<lk::graphics::CVideo> video =
            lk::res::CVideosFactory::GetInstance()->GetVideo(lk::String<char, 88>("bench_video"));
        if (!video)
            return -1.0;
        return Time(renderer, [&] {
            video->Update();
            video->DrawSized(renderer, 0.0f, 0.0f, static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight));
        });
    };
    double cutSceneUs = 1e12;
    double plainUs = 1e12;
    bool ran = true;
    for (int32_t round = 0; round < kRounds; ++round)
    {
        const double first = round % 2 == 0 ? plainRound() : cutSceneRound();
        const double second = round % 2 == 0 ? cutSceneRound() : plainRound();
        const double plain = round % 2 == 0 ? first : second;
        const double cut = round % 2 == 0 ? second : first;
        ran = ran && plain >= 0.0 && cut >= 0.0;
        plainUs = std::min(plainUs, plain);
        cutSceneUs = std::min(cutSceneUs, cut);
    }
    const bool closed = owner->GetModalWindow() == nullptr;
    owner->RemoveAllChildren(false);
    lk::res::CGuiFactory::DestroyInstance();
    lk::res::CVideosFactory::DestroyInstance();
    lk::sound::DestroyAudioManager();
    if (!ran || !closed)
    {
        std::fprintf(stderr, "cut_scene: a frame could not be drawn or the cut-scene did not play and close\n");
        return 1;
    }
    std::printf("cut_scene: %dx%d VP8 fitted into %dx%d, %d frames of %d ms, best of %d rounds, main thread us per "
                "frame: CVideo::DrawSized %.1f, cut-scene window %.1f, %.2fx (goal at most 1.1x)\n",
                kVideoWidth, kVideoHeight, kScreenWidth, kScreenHeight, kFrames, kFrameMs, kRounds, plainUs, cutSceneUs,
                cutSceneUs / plainUs);
    return 0;
}
