#pragma once
// Video assets for the game's video tests: small WebM clips of the project's writer put straight into the videos
// factory, and frames that advance the clock "qe_actions" and the videos' frame time together.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "game/app/game_window_fixture.h"
#include "graphics/videos_factory.h"
#include "webm_writer/webm_writer.h"

namespace lk::test
{
class GameVideoTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        lk::res::CVideosFactory::CreateInstance();
    }
    void TearDown() override
    {
        lk::res::CVideosFactory::DestroyInstance();
        GameWindowTest::TearDown();
    }

    // Frames of 64 x 48 every 100 ms over the duration; the track declares the size given.
    static void AddVideo(const char* name, uint32_t durationMs, int32_t width = 64, int32_t height = 48)
    {
        lk::tools::SWebMClip clip;
        clip.times = lk::tools::EvenTimes(static_cast<int32_t>(durationMs / 100), 100);
        clip.durationMs = durationMs;
        clip.declaredWidth = width;
        clip.declaredHeight = height;
        const std::vector<uint8_t> webm = lk::tools::MakeWebM(clip);
        auto data = std::make_unique<lk::res::AssetData>();
        data->count = 1;
        ASSERT_TRUE(lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(webm.size())));
        std::memcpy(const_cast<uint8_t*>(data->files[0].data), webm.data(), webm.size());
        lk::res::CVideosFactory* videos = lk::res::CVideosFactory::GetInstance();
        lk::res::CXmlAssetDesc* desc = videos->CreateAssetDesc(name, "en", "Video");
        desc->SetFile0((std::string(name) + ".webm").c_str());
        ASSERT_EQ(videos->OnNewResource(desc, std::move(data)), lk::res::kOk);
    }

    // Frames of the clock "qe_actions" and of the videos, each followed by an update of the tree.
    static void VideoFrames(lk::gui::CBaseWidget& root, int count, int32_t ms = 100)
    {
        lk::core::GetTimeSystem()->m_FrameDelta = ms;
        Frames(root, count, ms);
        lk::core::GetTimeSystem()->m_FrameDelta = 0;
    }
};
} // namespace lk::test
