// The videos factory on a live collection: one shared video per asset, rewound for every asker; opaque and
// translucent videos; an unsupported format held without a video; trimming the least recently used; and a video
// that is still held or still decoding outliving its release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mt/thread_pool.h"
#include "core/time/time_system.h"
#include "graphics/d3d9_device.h"
#include "graphics/graphics_factory.h"
#include "graphics/video/webm_video.h"
#include "graphics/videos_factory.h"
#include "graphics/webm_fixture.h"
#include "res/res_fixture.h"
#include "res/resource_manager.h"

namespace
{
using lk::graphics::CVideo;
using lk::graphics::CWebMOpaqueVideo;
using lk::graphics::CWebMTranslucentVideo;
using lk::res::CVideosFactory;

std::string VideoAsset(const std::string& id, const std::string& attributes)
{
    return lk::test::Xml("<Video id=\"" + id + "\"><profile id=\"en\" " + attributes + "/></Video>");
}

class VideosFactoryTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        lk::graphics::CD3D9Device::Destroy();
        lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
        ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 64, 48, false));
        lk::test::SWebMClip clip;
        clip.times = lk::test::EvenTimes(20, 100);
        clip.keyEvery = 10;
        clip.durationMs = 2000;
        const std::vector<uint8_t> webm = lk::test::MakeWebM(clip);
        const std::string bytes(webm.begin(), webm.end());
        Write("assets/main.col/collection.xml",
              lk::test::Xml(R"(<collection id="main"><res id="clip"/><res id="pair"/><res id="old"/>)"
                            R"(<res id="broken"/></collection>)"));
        Write("assets/main.col/clip.webm", bytes);
        Write("assets/main.col/alpha.webm", bytes);
        Write("assets/main.col/movie.ogv", "not a video");
        Write("assets/main.col/junk.webm", "not a video either");
        Write("assets/main.col/clip.xml", VideoAsset("clip", R"(file="clip.webm" volume="3")"));
        Write("assets/main.col/pair.xml", VideoAsset("pair", R"(file="clip.webm" mask="alpha.webm")"));
        Write("assets/main.col/old.xml", VideoAsset("old", R"(file="movie.ogv")"));
        Write("assets/main.col/broken.xml", VideoAsset("broken", R"(file="junk.webm")"));
        StartManager("en");
        lk::res::CGraphicsFactory::CreateInstance();
        CVideosFactory::CreateInstance();
        m_Videos = CVideosFactory::GetInstance();
    }
    void TearDown() override
    {
        CVideosFactory::DestroyInstance();
        lk::res::CGraphicsFactory::DestroyInstance();
        lk::graphics::CD3D9Device::Destroy();
        ResTest::TearDown();
    }
    // A held video of the id from a few bytes that do not open (cheap to make by the thousand).
    void AddUnopened(const std::string& id)
    {
        auto data = std::make_unique<lk::res::AssetData>();
        data->count = 1;
        ASSERT_TRUE(lk::fs::AllocateFileData(data->files[0], 4));
        lk::res::CXmlAssetDesc* desc = m_Videos->CreateAssetDesc(id.c_str(), "en", "Video");
        desc->SetFile0("x.webm");
        ASSERT_EQ(m_Videos->OnNewResource(desc, std::move(data)), lk::res::kOk);
    }

    CVideosFactory* m_Videos = nullptr;
};

TEST_F(VideosFactoryTest, EveryAskerGetsTheSameVideoRewound)
{
    EXPECT_FALSE(m_Videos->IsLoaded("clip"));
    std::shared_ptr<CVideo> first = m_Videos->GetVideo("clip");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(m_Videos->IsLoaded("clip"));
    EXPECT_NE(dynamic_cast<CWebMOpaqueVideo*>(first.get()), nullptr);
    first->Seek(1500);
    EXPECT_EQ(first->GetTime(), 1500u);
    std::shared_ptr<CVideo> second = m_Videos->GetVideo("clip");
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(first->GetTime(), 0u);

    std::shared_ptr<CVideo> pair = m_Videos->GetVideo("pair");
    EXPECT_NE(dynamic_cast<CWebMTranslucentVideo*>(pair.get()), nullptr);
    EXPECT_EQ(pair->GetDuration(), 2000u);
    EXPECT_EQ(m_Videos->GetVideoCount(), 2u);
}

TEST_F(VideosFactoryTest, AssetsWithoutAPlayableVideo)
{
    // An unsupported format: held without a video.
    EXPECT_EQ(m_Videos->GetVideo("old"), nullptr);
    EXPECT_TRUE(m_Videos->IsLoaded("old"));
    EXPECT_EQ(lk::res::CResourceManager::GetInstance()->LoadAsset("old"), lk::res::kAlreadyPresent);
    EXPECT_NE(LogText().find("Video format is not supported: movie.ogv"), std::string::npos);
    // A file that does not open: held, with its unopened video.
    std::shared_ptr<CVideo> broken = m_Videos->GetVideo("broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetWidth(), 0);
    EXPECT_NE(LogText().find("Can't load opaque video: junk.webm"), std::string::npos);
    EXPECT_EQ(m_Videos->GetVideo("nothere"), nullptr);

    // A description of another kind is refused and its data freed.
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    ASSERT_TRUE(lk::fs::AllocateFileData(data->files[0], 8));
    lk::test::CTestAssetDesc* image = new lk::test::CTestAssetDesc("Image", "picture", "en");
    EXPECT_EQ(m_Videos->OnNewResource(image, std::move(data)), lk::res::kInvalidAsset);
    EXPECT_NE(LogText().find("CCVideosFactory::OnNewResource called with invalid asset: picture"), std::string::npos);
    EXPECT_FALSE(m_Videos->IsLoaded("picture"));
}

TEST_F(VideosFactoryTest, AHeldVideoOutlivesItsRelease)
{
    std::shared_ptr<CVideo> video = m_Videos->GetVideo("clip");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(m_Videos->ReleaseResource("clip"), lk::res::kOk);
    EXPECT_FALSE(m_Videos->IsLoaded("clip"));
    EXPECT_EQ(m_Videos->ReleaseResource("clip"), lk::res::kInvalidAsset);
    // The holder plays on from the data the factory let go of.
    video->Seek(1900);
    EXPECT_EQ(video->GetTime(), 1900u);
    EXPECT_EQ(video->GetDuration(), 2000u);

    // Asked again, the asset loads anew beside the old one.
    std::shared_ptr<CVideo> again = m_Videos->GetVideo("clip");
    EXPECT_NE(again.get(), video.get());
    m_Videos->ReleaseAllResources();
    EXPECT_EQ(m_Videos->GetVideoCount(), 0u);
    video->Seek(100);
    again->Seek(200);
    EXPECT_EQ(again->GetTime(), 200u);
}

// With the pool running, every video decodes ahead on a worker from its data: releasing (and the factory going)
// ends that decoding before the data is freed.
TEST_F(VideosFactoryTest, ReleasingAPlayingVideoEndsItsDecodingFirst)
{
    lk::mt::CreateThreadPool();
    ASSERT_TRUE(lk::mt::GetThreadPool()->Start());
    {
        std::shared_ptr<CVideo> clip = m_Videos->GetVideo("clip");
        std::shared_ptr<CVideo> pair = m_Videos->GetVideo("pair");
        ASSERT_TRUE(static_cast<lk::graphics::CWebMVideo*>(clip.get())->IsAsynchronous());
        clip->Seek(300);
        pair->Seek(700);
        clip.reset();
        EXPECT_EQ(m_Videos->ReleaseResource("clip"), lk::res::kOk);
        EXPECT_EQ(m_Videos->ReleaseResource("pair"), lk::res::kOk);
        pair->Seek(800);
        pair.reset();
        // A queued task again, then the whole factory goes.
        m_Videos->GetVideo("pair")->Seek(100);
        CVideosFactory::DestroyInstance();
    }
    EXPECT_TRUE(lk::mt::GetThreadPool()->Stop());
    lk::mt::DestroyThreadPool();
}

TEST_F(VideosFactoryTest, OnDemandLoadingTrimsTheLeastRecentlyUsedVideosNobodyHolds)
{
    AddUnopened("held");
    std::shared_ptr<CVideo> held = m_Videos->GetVideo("held");
    ASSERT_NE(held, nullptr);
    for (size_t i = 0; i < CVideosFactory::kMaxVideos; ++i)
        AddUnopened("v" + std::to_string(i));
    // v0 was used last of those made first: asking for it moves it to the front.
    ASSERT_NE(m_Videos->GetVideo("v0"), nullptr);
    EXPECT_EQ(m_Videos->GetVideoCount(), CVideosFactory::kMaxVideos + 1);
    // Packages may load beyond the bound; only loading on demand trims.
    ASSERT_NE(m_Videos->GetVideo("clip"), nullptr);
    EXPECT_EQ(m_Videos->GetVideoCount(), CVideosFactory::kMaxVideos + 1);
    EXPECT_TRUE(m_Videos->IsLoaded("held")) << "still held by someone";
    EXPECT_FALSE(m_Videos->IsLoaded("v1")) << "the least recently used";
    EXPECT_TRUE(m_Videos->IsLoaded("v0"));
    EXPECT_TRUE(m_Videos->IsLoaded("v2"));
}
} // namespace

// The process-wide instance: a second creation keeps the first factory; destroying an empty slot does nothing.
TEST(VideosFactoryInstance, CreatedOnceDestroyedOnce)
{
    CVideosFactory::DestroyInstance();
    EXPECT_EQ(CVideosFactory::GetInstance(), nullptr);
    CVideosFactory::DestroyInstance();
    EXPECT_EQ(CVideosFactory::GetInstance(), nullptr);
    CVideosFactory::CreateInstance();
    CVideosFactory* first = CVideosFactory::GetInstance();
    ASSERT_NE(first, nullptr);
    CVideosFactory::CreateInstance();
    EXPECT_EQ(CVideosFactory::GetInstance(), first);
    CVideosFactory::DestroyInstance();
    EXPECT_EQ(CVideosFactory::GetInstance(), nullptr);
    CVideosFactory::DestroyInstance();
    EXPECT_EQ(CVideosFactory::GetInstance(), nullptr);
}
