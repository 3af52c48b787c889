// Video playback on WebM files made by the encoder and the test muxer: the frame shown for the clock (read back
// from the frame texture on the memory device), seeking both ways, looping, the end, pausing, a lost texture,
// translucent videos, and decoding ahead on the pool's workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/mt/thread_pool.h"
#include "core/time/time_system.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/video/webm_video.h"
#include "graphics/webm_fixture.h"

namespace
{
using lk::graphics::CVideo;
using lk::graphics::CWebMOpaqueVideo;
using lk::graphics::CWebMTranslucentVideo;
using lk::graphics::CWebMVideo;
using lk::test::MakeWebM;
using lk::test::SWebMClip;
using Bytes = std::vector<uint8_t>;

// 30 frames of 100 ms, a key frame every 10: keys at 0, 1000 and 2000 ms.
SWebMClip ThirtyFrames()
{
    SWebMClip clip;
    clip.times = lk::test::EvenTimes(30, 100);
    clip.keyEvery = 10;
    clip.durationMs = 3000;
    return clip;
}

// The grey a flat luma becomes.
int32_t Grey(int32_t luma)
{
    return std::clamp((298 * (luma - 16) + 128) >> 8, 0, 255);
}

// Which frame of the default painting a pixel shows; -1 for none.
int32_t FrameOfPixel(uint32_t argb)
{
    const int32_t red = static_cast<int32_t>((argb >> 16) & 0xFF);
    for (int32_t i = 0; i < 32; ++i)
        if (std::abs(red - Grey(lk::test::FrameLuma(i))) <= 3)
            return i;
    return -1;
}

class VideoTest : public lk::test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        CreateDevice();
        lk::res::CGraphicsFactory::CreateInstance();
        m_Clip = MakeWebM(ThirtyFrames());
    }
    void TearDown() override
    {
        lk::core::GetTimeSystem()->m_FrameDelta = 0;
        lk::res::CGraphicsFactory::DestroyInstance();
        RecordingDeviceTest::TearDown();
    }

    static void Advance(CVideo& video, int32_t milliseconds)
    {
        lk::core::GetTimeSystem()->m_FrameDelta = milliseconds;
        video.Update();
    }
    // Draws the video and reads back the frame texture: the frame its middle pixel shows.
    int32_t Shown(CWebMVideo& video)
    {
        EXPECT_TRUE(m_Renderer.BeginFrame());
        video.DrawAt(m_Renderer, 0, 0);
        EXPECT_TRUE(m_Renderer.EndFrame());
        lk::graphics::CSurface* surface = video.GetTexture()->GetSurface();
        const std::vector<uint32_t> pixels = lk::test::ReadBackPixels(surface);
        return FrameOfPixel(pixels[pixels.size() / 2 + surface->GetWidth() / 2]);
    }
    std::unique_ptr<CWebMOpaqueVideo> OpenClip()
    {
        auto video = std::make_unique<CWebMOpaqueVideo>();
        EXPECT_TRUE(video->Open(m_Clip.data(), static_cast<uint32_t>(m_Clip.size())));
        return video;
    }

    Bytes m_Clip;
    lk::graphics::CRenderer m_Renderer;
};

TEST_F(VideoTest, CreateVideoRefusesWhatItCannotPlay)
{
    bool ok = true;
    EXPECT_EQ(lk::graphics::CreateVideo("intro.ogv", m_Clip.data(), 10, nullptr, 0, &ok), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountInLog("Video format is not supported: intro.ogv"), 1u);

    // A failed open still hands the unopened video over.
    const Bytes junk(64, 0x42);
    std::unique_ptr<CVideo> video = lk::graphics::CreateVideo("junk.webm", junk.data(), 64, nullptr, 0, &ok);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CountInLog("Can't load opaque video: junk.webm"), 1u);
    video->Seek(0);
    video->Update();
    video->DrawAt(m_Renderer, 0, 0);
    EXPECT_EQ(video->GetWidth(), 0);

    video =
        lk::graphics::CreateVideo("fine.webm", m_Clip.data(), static_cast<uint32_t>(m_Clip.size()), nullptr, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(dynamic_cast<CWebMOpaqueVideo*>(video.get()), nullptr);
    EXPECT_EQ(video->GetWidth(), 64);
    EXPECT_EQ(video->GetHeight(), 48);
    EXPECT_EQ(video->GetDuration(), 3000u);
}

TEST_F(VideoTest, TranslucentStreamsMustAgree)
{
    SWebMClip narrow = ThirtyFrames();
    narrow.height = 32;
    SWebMClip shorter = ThirtyFrames();
    shorter.durationMs = 2900;
    struct Case
    {
        Bytes alpha;
        const char* message;
    };
    const Case cases[] = {{MakeWebM(narrow), "Video and alpha video has diffrent width or height\n"},
                          {MakeWebM(shorter), "Video and alpha video has diffrent duration\n"},
                          {Bytes(40, 1), ""}};
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        bool ok = true;
        std::unique_ptr<CVideo> video =
            lk::graphics::CreateVideo("pair.webm", m_Clip.data(), static_cast<uint32_t>(m_Clip.size()), c.alpha.data(),
                                      static_cast<uint32_t>(c.alpha.size()), &ok);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        ASSERT_NE(dynamic_cast<CWebMTranslucentVideo*>(video.get()), nullptr);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(static_cast<CWebMVideo*>(video.get())->IsOpen());
    }
    EXPECT_EQ(CountInLog("Can't load translucent video: pair.webm"), 3u);
}

TEST_F(VideoTest, TheFrameShownFollowsTheClock)
{
    auto video = OpenClip();
    EXPECT_EQ(Shown(*video), 0);
    // Steps within a frame, onto the next frame, and past several frames at once.
    const int32_t steps[] = {50, 49, 1, 100, 250, 30, 520, 1000};
    for (const int32_t step : steps)
    {
        Advance(*video, step);
        EXPECT_EQ(Shown(*video), static_cast<int32_t>(video->GetTime() / 100)) << "at " << video->GetTime();
    }
    EXPECT_EQ(video->GetTime(), 2000u);
}

TEST_F(VideoTest, SeekingBackAndForth)
{
    auto video = OpenClip();
    // Backwards across key frames, forwards within and beyond a key interval, into the current frame.
    const uint32_t times[] = {2950, 1500, 1599, 200, 1890, 1850, 0, 2999, 999, 1000};
    for (const uint32_t t : times)
    {
        video->Seek(t);
        EXPECT_EQ(video->GetTime(), t);
        EXPECT_EQ(Shown(*video), static_cast<int32_t>(t / 100)) << "seek to " << t;
    }
    // At or beyond the duration nothing changes.
    video->Seek(3000);
    video->Seek(12345);
    EXPECT_EQ(video->GetTime(), 1000u);
    EXPECT_EQ(Shown(*video), 10);
}

TEST_F(VideoTest, TheEndHoldsTheLastFrameAndLoopingWraps)
{
    auto video = OpenClip();
    Advance(*video, 3500);
    EXPECT_EQ(Shown(*video), 29);
    EXPECT_TRUE(video->IsEnded());
    // The clock goes on; the last frame stays.
    Advance(*video, 500);
    EXPECT_EQ(video->GetTime(), 4000u);
    EXPECT_EQ(Shown(*video), 29);
    video->Seek(0);
    EXPECT_FALSE(video->IsEnded());
    EXPECT_EQ(Shown(*video), 0);

    video->SetLooping(true);
    Advance(*video, 1950);
    EXPECT_EQ(Shown(*video), 19);
    Advance(*video, 1100);
    EXPECT_EQ(Shown(*video), 0);
    EXPECT_EQ(video->GetTime(), 50u);
    EXPECT_FALSE(video->IsEnded());
}

TEST_F(VideoTest, AVideoWithoutDurationShowsItsFirstFrameAndEnds)
{
    SWebMClip clip = ThirtyFrames();
    clip.durationMs = -1;
    m_Clip = MakeWebM(clip);
    auto video = OpenClip();
    video->SetLooping(true);
    Advance(*video, 250);
    EXPECT_EQ(Shown(*video), 0);
    EXPECT_TRUE(video->IsEnded());
    EXPECT_EQ(video->GetTime(), 250u) << "never wrapped";
}

TEST_F(VideoTest, PausesNestAndResumesMayGoBelowZero)
{
    auto video = OpenClip();
    video->Pause();
    video->Pause();
    Advance(*video, 300);
    video->Resume();
    Advance(*video, 300);
    EXPECT_EQ(video->GetTime(), 0u);
    video->Resume();
    Advance(*video, 300);
    EXPECT_EQ(video->GetTime(), 300u);
    // One resume too many stops the clock until a pause brings the counter back.
    video->Resume();
    EXPECT_EQ(video->GetPauseCounter(), -1);
    Advance(*video, 300);
    EXPECT_EQ(video->GetTime(), 300u);
    video->Pause();
    Advance(*video, 300);
    EXPECT_EQ(video->GetTime(), 600u);

    // Paused, a fresh frame is left as it is.
    EXPECT_EQ(Shown(*video), 6);
    video->Pause();
    video->Seek(1200);
    EXPECT_EQ(video->GetTime(), 1200u);
    EXPECT_EQ(Shown(*video), 6);
    video->Resume();
    EXPECT_EQ(Shown(*video), 12);
}

TEST_F(VideoTest, ALostTextureShowsTheSameFrameAgain)
{
    auto video = OpenClip();
    for (const uint32_t t : {0u, 1500u, 2350u})
    {
        video->Seek(t);
        const int32_t before = Shown(*video);
        video->GetTexture()->GetSurface()->ReleaseDeviceTexture();
        EXPECT_EQ(Shown(*video), before) << "at " << t;
        EXPECT_EQ(video->GetTime(), t);
    }
    // Also while paused, and the clock goes on from there.
    video->Pause();
    video->GetTexture()->GetSurface()->ReleaseDeviceTexture();
    EXPECT_EQ(Shown(*video), 23);
    video->Resume();
    Advance(*video, 100);
    EXPECT_EQ(Shown(*video), 24);
}

TEST_F(VideoTest, DrawingPlacesTheFrameTexture)
{
    auto video = OpenClip();
    ASSERT_TRUE(m_Renderer.BeginFrame());
    Device().ClearCalls();
    video->DrawAt(m_Renderer, 3, 4);
    video->DrawSized(m_Renderer, 0, 0, 10, 10);
    m_Renderer.Flush();
    EXPECT_GE(Device().CountCalls(lk::plat::gpu::CallKind::Draw), 1u);
    ASSERT_TRUE(m_Renderer.EndFrame());
    video->Unload();
    EXPECT_EQ(video->GetTexture(), nullptr);
    EXPECT_FALSE(video->IsOpen());
    // Open again after an unload.
    EXPECT_TRUE(video->Open(m_Clip.data(), static_cast<uint32_t>(m_Clip.size())));
    video->Seek(700);
    EXPECT_EQ(Shown(*video), 7);
}

TEST_F(VideoTest, FramesLargerThanTheTrackStayInsideTheBuffer)
{
    SWebMClip clip = ThirtyFrames();
    clip.declaredWidth = 32;
    clip.declaredHeight = 16;
    m_Clip = MakeWebM(clip);
    auto video = OpenClip();
    EXPECT_EQ(video->GetWidth(), 32);
    EXPECT_EQ(video->GetPixels().size(), 32u * 16u);
    video->Seek(1500);
    Advance(*video, 200);
    video->DrawAt(m_Renderer, 0, 0);
}

TEST_F(VideoTest, ABlockThatDoesNotDecodeShowsThePreviousPictureAgain)
{
    {
        // Block 12's frame made undecodable in place: its header claims more bytes than it has.
        lk::graphics::CWebMDecoder decoder;
        ASSERT_TRUE(decoder.Open(m_Clip.data(), static_cast<uint32_t>(m_Clip.size())));
        const lk::graphics::CWebMSegment::SBlock* block = nullptr;
        for (int32_t i = 0; i <= 12; ++i)
            block = decoder.GetCursor()->NextBlock();
        ASSERT_NE(block, nullptr);
        std::memset(m_Clip.data() + block->framePosition, 0xFF, static_cast<size_t>(block->frameSize));
    }
    auto video = OpenClip();
    video->Seek(1150);
    EXPECT_EQ(Shown(*video), 11);
    Advance(*video, 100);
    EXPECT_EQ(Shown(*video), 11);
    video->Seek(1250);
    EXPECT_EQ(Shown(*video), 11);
    // A key frame brings pictures back.
    video->Seek(2000);
    EXPECT_EQ(Shown(*video), 20);
}

// Colour frames of the default painting; the alpha video's luma is that of frame i + 2.
class TranslucentVideoTest : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        SWebMClip alpha = ThirtyFrames();
        alpha.paint = [](vpx_image_t* image, int32_t i) {
            for (int plane = 0; plane < 3; ++plane)
            {
                const unsigned int rows = plane == 0 ? image->d_h : (image->d_h + 1) / 2;
                const unsigned int columns = plane == 0 ? image->d_w : (image->d_w + 1) / 2;
                const uint8_t value = plane == 0 ? lk::test::FrameLuma(i + 2) : 128;
                for (unsigned int row = 0; row < rows; ++row)
                    std::memset(image->planes[plane] + row * static_cast<unsigned int>(image->stride[plane]), value,
                                columns);
            }
        };
        m_Alpha = MakeWebM(alpha);
    }
    std::unique_ptr<CWebMTranslucentVideo> OpenPair()
    {
        auto video = std::make_unique<CWebMTranslucentVideo>();
        EXPECT_TRUE(video->OpenTranslucent(m_Clip.data(), static_cast<uint32_t>(m_Clip.size()), m_Alpha.data(),
                                           static_cast<uint32_t>(m_Alpha.size())));
        return video;
    }
    // The frame of the alpha of the middle pixel.
    static int32_t AlphaFrame(const CWebMVideo& video)
    {
        const uint32_t pixel = video.GetPixels()[video.GetPixels().size() / 2 + 32];
        const int32_t alpha = static_cast<int32_t>(pixel >> 24);
        for (int32_t i = 0; i < 32; ++i)
            if (std::abs(alpha - std::clamp((298 * (lk::test::FrameLuma(i + 2) - 16)) >> 8, 0, 255)) <= 3)
                return i;
        return -1;
    }

    Bytes m_Alpha;
};

TEST_F(TranslucentVideoTest, BothStreamsFollowTheClock)
{
    auto video = OpenPair();
    EXPECT_EQ(Shown(*video), 0);
    EXPECT_EQ(AlphaFrame(*video), 0);
    const int32_t steps[] = {100, 150, 50, 700};
    for (const int32_t step : steps)
    {
        Advance(*video, step);
        const int32_t frame = static_cast<int32_t>(video->GetTime() / 100);
        EXPECT_EQ(Shown(*video), frame);
        EXPECT_EQ(AlphaFrame(*video), frame);
    }
    for (const uint32_t t : {2500u, 300u, 1999u})
    {
        video->Seek(t);
        EXPECT_EQ(Shown(*video), static_cast<int32_t>(t / 100));
        EXPECT_EQ(AlphaFrame(*video), static_cast<int32_t>(t / 100));
    }
    video->SetLooping(true);
    Advance(*video, 1101);
    EXPECT_EQ(Shown(*video), 1);
    EXPECT_EQ(AlphaFrame(*video), 1);
    video->GetTexture()->GetSurface()->ReleaseDeviceTexture();
    EXPECT_EQ(Shown(*video), 1);
    EXPECT_EQ(AlphaFrame(*video), 1);
}

// The real pool: each video decodes its next frame on a worker while the current one is shown.
TEST_F(TranslucentVideoTest, VideosDecodeAheadOnThePoolsWorkers)
{
    lk::mt::CreateThreadPool();
    lk::mt::CThreadPool* pool = lk::mt::GetThreadPool();
    ASSERT_TRUE(pool->Start());
    ASSERT_TRUE(pool->AddThreads(2));
    {
        // A block of no length, decoded ahead together with the one after it.
        SWebMClip shared = ThirtyFrames();
        shared.times[6] = shared.times[5];
        const Bytes sharedClip = MakeWebM(shared);
        std::vector<std::unique_ptr<CWebMVideo>> videos;
        videos.push_back(OpenClip());
        videos.push_back(OpenPair());
        auto withShared = std::make_unique<CWebMOpaqueVideo>();
        ASSERT_TRUE(withShared->Open(sharedClip.data(), static_cast<uint32_t>(sharedClip.size())));
        videos.push_back(std::move(withShared));
        for (const auto& video : videos)
            ASSERT_TRUE(video->IsAsynchronous());

        // Frame by frame, then with jumps both ways while a task may be pending, then past the end looping.
        for (int32_t frame = 1; frame < 12; ++frame)
        {
            for (size_t v = 0; v < videos.size(); ++v)
            {
                Advance(*videos[v], 100);
                // Block 6 of the third video starts with block 5 and lasts until 700 ms.
                const int32_t expected = v == 2 && frame == 5 ? 6 : frame;
                EXPECT_EQ(Shown(*videos[v]), expected) << "video " << v << " frame " << frame;
            }
        }
        for (const uint32_t t : {2400u, 500u, 2999u, 1300u})
        {
            for (size_t v = 0; v < 2; ++v)
            {
                videos[v]->Seek(t);
                EXPECT_EQ(Shown(*videos[v]), static_cast<int32_t>(t / 100)) << "video " << v << " at " << t;
            }
        }
        for (size_t v = 0; v < 2; ++v)
        {
            videos[v]->SetLooping(true);
            Advance(*videos[v], 1800);
            EXPECT_EQ(Shown(*videos[v]), 1) << "video " << v;
            Advance(*videos[v], 50);
            EXPECT_EQ(Shown(*videos[v]), 1);
            Advance(*videos[v], 50);
            EXPECT_EQ(Shown(*videos[v]), 2);
        }
        EXPECT_EQ(AlphaFrame(*videos[1]), 2);
        // Going away with a task queued or running.
        videos.clear();
    }
    EXPECT_TRUE(pool->Stop());
    lk::mt::DestroyThreadPool();
}
} // namespace
