// The small neighbouring services the application object drives: the resource manager's package registry and
// factory map, the widget manager's main-window switch, intrusive counts and pauses.
#include <gtest/gtest.h>

#include "graphics/flash.h"
#include "graphics/fonts_factory.h"
#include "graphics/frame_statistics.h"
#include "gui/base_widget.h"
#include "gui/widget_manager.h"
#include "gui/widget_types.h"
#include "res/package.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sound/audio_manager.h"

namespace
{
// Every test in this fixture runs against a resource manager of its own, so a factory registered
// by one test cannot show up in another's lookups.
struct ResourceFixture : ::testing::Test
{
    void SetUp() override { lk::res::CResourceManager::CreateInstance(); }
    void TearDown() override
    {
        // The factories go before the manager, because a factory's registration lives in the
        // manager and has to come out while the manager still exists.
        lk::res::CStringsFactory::DestroyInstance();
        lk::res::CFontsFactory::DestroyInstance();
        lk::res::CResourceManager::DestroyInstance();
    }
};
} // namespace

// Neither the list nor the package is there in the first call, yet the answer is kNotAvailable:
// the list is checked before the name. A failed load also adds nothing to the list.
TEST_F(ResourceFixture, LoadPackageNeedsListAndRegistration)
{
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    EXPECT_EQ(manager->LoadPackage("main_package", nullptr), lk::res::kNotAvailable);
    auto list = std::make_shared<lk::res::CPackagePrefetchCtx>();
    EXPECT_EQ(manager->LoadPackage("main_package", list), lk::res::kNotRegistered);
    EXPECT_TRUE(list->empty());
}

TEST_F(ResourceFixture, FactoryLeavesOnlyItsOwnRegistration)
{
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    lk::res::CFontsFactory::CreateInstance();
    lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance();
    // "Font.3" and the bare "Font" looked up below lead to the same registration, so the part from
    // the dot on does not take part in the match.
    EXPECT_EQ(manager->FindFactory("Font.3"), fonts);
    // A newer factory for the same type name survives the old one's destruction.
    lk::res::CFontsFactory newer;
    // Constructing `newer` has already replaced the entry. The old factory may therefore remove
    // the entry only if it still points to itself; removing by name alone would leave
    // FindFactory("Font") empty here.
    lk::res::CFontsFactory::DestroyInstance();
    EXPECT_EQ(manager->FindFactory("Font"), &newer);
}

// Traces the reference count 1, 2, 1, 0: two loads, a release that leaves one user and so keeps
// the package loaded, and a last release that starts the unloading.
TEST(Package, LoadReleaseCounting)
{
    lk::res::CPackage package("p");
    ASSERT_EQ(package.Load(true), lk::res::kOk);
    EXPECT_EQ(package.GetState(), lk::res::CPackage::State::LoadingStepByStep);
    package.FinishPendingOperation();
    EXPECT_TRUE(package.IsLoaded());
    ASSERT_EQ(package.Load(false), lk::res::kOk);
    EXPECT_EQ(package.Release(false, false), lk::res::kStillReferenced);
    EXPECT_TRUE(package.IsLoaded());
    // With true as second argument the last release only begins the unloading; the next Update
    // completes it.
    EXPECT_EQ(package.Release(false, true), lk::res::kOk);
    EXPECT_EQ(package.GetState(), lk::res::CPackage::State::ReleasingStepByStep);
    package.Update();
    EXPECT_EQ(package.GetState(), lk::res::CPackage::State::Unloaded);
}

namespace
{
class CRecordingWindow : public lk::gui::CWindow
{
public:
    explicit CRecordingWindow(std::string* journal, const char* name) : m_Journal(journal), m_Name(name) {}
    ~CRecordingWindow() override { *m_Journal += std::string("~") + m_Name + ";"; }
    void OnShow() override { *m_Journal += std::string("show ") + m_Name + ";"; }
    void OnHide() override { *m_Journal += std::string("hide ") + m_Name + ";"; }
    void Update() override { *m_Journal += std::string("update ") + m_Name + ";"; }

private:
    std::string* m_Journal;
    const char* m_Name;
};
} // namespace

TEST(WidgetManager, MainWindowSwitchesOnNextUpdate)
{
    // Declared before the manager and so destroyed after it: windows write to the journal from
    // their destructors.
    std::string journal;
    lk::gui::CWidgetManager manager;
    manager.SetMainWindow(new CRecordingWindow(&journal, "a"));
    EXPECT_FALSE(manager.GetMainWindow());
    // The first Update only shows "a" and the second one updates it. An Update that switches
    // windows does not also call the window's own Update, which is why the journal holds a single
    // "update a".
    manager.Update();
    manager.Update();
    manager.SetMainWindow(new CRecordingWindow(&journal, "b"));
    manager.Update();
    EXPECT_EQ(journal, "show a;update a;hide a;show b;~a;");
    journal.clear();
    lk::gui::WindowPtr main = manager.GetMainWindow();
    main->SetFlags(lk::gui::CBaseWidget::kClosed);
    // Given up before the Update, so that this pointer cannot keep "b" alive and hold back the
    // "~b" expected in the journal.
    main.reset();
    manager.Update();
    EXPECT_EQ(journal, "hide b;~b;");
    EXPECT_FALSE(manager.GetMainWindow());
    // "c" is still waiting for its switch when Clear comes, so it is destroyed without having been
    // shown or hidden. The journal was not cleared, hence the earlier "hide b;~b;" in front.
    manager.SetMainWindow(new CRecordingWindow(&journal, "c"));
    manager.Clear();
    EXPECT_EQ(journal, "hide b;~b;~c;");
}

TEST(WidgetTypes, EngineRegistrationIsIdempotent)
{
    lk::gui::RegisterEngineWidgetTypes();
    size_t count = lk::gui::GetWidgetCreators().size();
    lk::gui::RegisterEngineWidgetTypes();
    EXPECT_EQ(lk::gui::GetWidgetCreators().size(), count);
}

TEST(Pauses, NestAndNeverGoBelowZero)
{
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    // A resume without a pause leaves the count at 0; the later two pauses and one resume then
    // give 1, not 0.
    audio->SetAllPaused(false);
    EXPECT_EQ(audio->GetPauseCount(), 0);
    audio->SetAllPaused(true);
    audio->SetAllPaused(true);
    audio->SetAllPaused(false);
    EXPECT_EQ(audio->GetPauseCount(), 1);
    lk::sound::DestroyAudioManager();
    EXPECT_FALSE(lk::sound::HasAudioManager());

    // This count belongs to the class and may not start at 0. From 0 it goes 1, 0, 0; from 2 it
    // goes 3, 2, 1.
    int32_t before = lk::graphics::CFlash::GetPauseCount();
    lk::graphics::CFlash::PauseAll(true);
    lk::graphics::CFlash::PauseAll(false);
    lk::graphics::CFlash::PauseAll(false);
    EXPECT_EQ(lk::graphics::CFlash::GetPauseCount(), before > 0 ? before - 1 : 0);
}

TEST(FrameStatistics, FramesPerSecondOncePerSecond)
{
    lk::graphics::CFrameStatistics stats;
    stats.Update(1000);
    // The loop makes 99 calls, 1010 to 1990, and the one at 2000 is the hundredth after the start:
    // 100 frames in 1000 ms give 100.0.
    for (uint32_t t = 1010; t < 2000; t += 10)
        stats.Update(t);
    EXPECT_EQ(stats.GetFps(), 0.0f) << "no full second measured yet";
    stats.Update(2000);
    EXPECT_FLOAT_EQ(stats.GetFps(), 100.0f);
}

TEST(WidgetManager, MouseCaptureIsTakenOnceAndReleasedAtOnce)
{
    lk::gui::CWidgetManager manager;
    int captures = 0;
    int releases = 0;
    manager.SetMouseCaptureHooks([&] { ++captures; }, [&] { ++releases; });
    manager.SetCapture();
    manager.SetCapture();
    EXPECT_EQ(manager.GetCaptureCount(), 2);
    EXPECT_EQ(captures, 1);
    // A single release drops the count from 2 straight to 0 and runs the release hook once;
    // captures are not released one by one.
    manager.ReleaseCapture();
    EXPECT_EQ(manager.GetCaptureCount(), 0);
    EXPECT_EQ(releases, 1);
}
