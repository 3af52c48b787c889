// Auto-loaded scene objects over packages of their own (named by their labels) and navigation arrows: what loads
// when, what a clone shares, and what an arrow does at its first update.
#include <gtest/gtest.h>

#include <memory>

#include "game/scene/auto_load_fixture.h"
#include "qe/quest_state.h"

namespace
{
using lk::res::CPackage;
using lk::test::AutoImage;

class AutoLoadObjectTest : public lk::test::AutoLoadTest
{
};

// The value 2 in object_flags hides the object. A hidden image has nothing to load, so LoadAssets
// still reports success, but no package list is made and the package's load count stays 0.
TEST_F(AutoLoadObjectTest, AHiddenImageLoadsNothingAndLetsClicksThrough)
{
    LoadLevel(R"(<image id="painting" ctype="auto_load_image" label="painting" image_id="none" size="64 64")"
              R"( object_flags="2"/>)");
    AutoImage& painting = As<AutoImage>("painting");
    EXPECT_TRUE(painting.LoadAssets());
    EXPECT_EQ(painting.GetPackages(), nullptr);
    EXPECT_EQ(Package("painting").GetLoadCount(), 0u);
    EXPECT_FALSE(painting.HitTest({0, 0}));
}

// The load belongs to the shared list and not to its holders. The count goes to 1 with the first
// LoadAssets, stays 1 when the clone asks too, and falls to 0 only after both have released.
TEST_F(AutoLoadObjectTest, ACloneSharesThePackageUntilTheLastHolderReleasesIt)
{
    LoadLevel(R"(<image id="painting" ctype="auto_load_image" label="painting" image_id="none" size="64 64"/>)");
    AutoImage& painting = As<AutoImage>("painting");
    ASSERT_TRUE(painting.LoadAssets());
    ASSERT_NE(painting.GetPackages(), nullptr);
    EXPECT_TRUE(Package("painting").IsLoaded()) << "complete on return";
    EXPECT_EQ(Package("painting").GetLoadCount(), 1u);

    const std::unique_ptr<qe::CSceneObject> clone = painting.Clone();
    auto* copy = dynamic_cast<AutoImage*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // The pointers are compared, so the clone has to hold the very same list and not an equal
    // copy. A copied list would need a load of its own.
    EXPECT_EQ(copy->GetPackages(), painting.GetPackages());
    EXPECT_TRUE(copy->LoadAssets());
    EXPECT_EQ(Package("painting").GetLoadCount(), 1u) << "one load per list, however often it is asked";

    // The first release takes only the original's hold: its own pointer becomes null at once,
    // while the package stays loaded for the clone.
    painting.ReleaseAssets();
    EXPECT_EQ(painting.GetPackages(), nullptr);
    EXPECT_TRUE(Package("painting").IsLoaded()) << "the clone still holds the list";
    copy->ReleaseAssets();
    EXPECT_EQ(Package("painting").GetLoadCount(), 0u);
    EXPECT_EQ(Package("painting").GetState(), CPackage::State::Unloaded);
}

// LoadAssets reports success in both states, so the load count and the package's state tell
// whether anything was loaded. Play alone is not the check here; the load is asked for again after
// it.
TEST_F(AutoLoadObjectTest, AHiddenVideoLoadsOnlyWhilePlaying)
{
    LoadLevel(R"(<video id="film" ctype="auto_load_video" label="film" video_id="none" object_flags="2"/>)"
              R"(<video id="copy" ctype="auto_load_video" label="painting" video_id="none" object_flags="2"/>)");
    auto& film = As<game::CAutoLoadVideo>("film");
    EXPECT_TRUE(film.LoadAssets());
    EXPECT_EQ(Package("film").GetLoadCount(), 0u) << "hidden and stopped";
    film.Play();
    EXPECT_TRUE(film.LoadAssets());
    EXPECT_TRUE(Package("film").IsLoaded()) << "hidden but playing";
    // The clone has to be of the auto-loading type, not a plain video, or it would lose the
    // loading behaviour.
    const std::unique_ptr<qe::CSceneObject> clone = film.Clone();
    EXPECT_NE(dynamic_cast<game::CAutoLoadVideo*>(clone.get()), nullptr);
}

// Two ways for a package to be absent: a label that never named one, and a package unregistered
// while an object holds it. Neither makes LoadAssets fail; both leave a line in the log.
TEST_F(AutoLoadObjectTest, ALabelNamingNoPackageAndAPackageGoneAreLogged)
{
    LoadLevel(R"(<image id="nowhere" ctype="auto_load_image" label="nowhere" image_id="none" size="64 64"/>)"
              R"(<image id="painting" ctype="auto_load_image" label="painting" image_id="none" size="64 64"/>)");
    AutoImage& nowhere = As<AutoImage>("nowhere");
    EXPECT_TRUE(nowhere.LoadAssets());
    // An empty list differs from a null one: null means nothing has been loaded yet, while empty
    // means the load was done and found no package.
    ASSERT_NE(nowhere.GetPackages(), nullptr) << "counts as loaded";
    EXPECT_TRUE(nowhere.GetPackages()->empty());
    EXPECT_NE(LogText().find("Package 'nowhere' is not registered"), std::string::npos);

    AutoImage& painting = As<AutoImage>("painting");
    ASSERT_TRUE(painting.LoadAssets());
    // The package is taken away while the painting still has it in its list, so the next
    // LoadAssets meets a link to something deleted.
    ASSERT_EQ(lk::res::CResourceManager::GetInstance()->UnregisterPackage("painting", true), lk::res::kOk);
    EXPECT_TRUE(painting.LoadAssets());
    EXPECT_NE(LogText().find("[res][3]: Abnormal usage of resources subsystem. One of your objects has link to the "
                             "package which had been deleted"),
              std::string::npos);
    // Releasing has to work for a list whose package is already gone as well.
    painting.ReleaseAssets();
}

// An arrow hides itself once. The test follows that one-time step through updates, clones, and a
// save and load.
TEST_F(AutoLoadObjectTest, AnArrowHidesAtItsFirstUpdateOnly)
{
    LoadLevel(R"(<clip id="early" guid="11" ctype="navigation_arrow" clip_id="none"/>)"
              R"(<clip id="late" guid="12" ctype="navigation_arrow" clip_id="none"/>)");
    auto& early = As<game::CSceneArrow>("early");
    auto& late = As<game::CSceneArrow>("late");
    EXPECT_FALSE(early.HasFlag(qe::CSceneObject::kHidden)) << "as the level data say, until its first update";
    // Cloned before any update, so the hiding is still ahead of this copy; it is used further
    // down.
    const std::unique_ptr<qe::CSceneObject> fresh = early.Clone();
    // A script shows the first before the scene's update of the frame, the second after it.
    early.SetFlags(early.GetFlags() & ~qe::CSceneObject::kHidden);
    // This is the first update of both arrows. It hides the early one although its flag has just
    // been cleared, so showing an arrow before its first update has no lasting effect.
    m_Scene->ApplyObjectChanges();
    EXPECT_TRUE(early.HasFlag(qe::CSceneObject::kHidden));
    EXPECT_TRUE(late.HasFlag(qe::CSceneObject::kHidden));
    late.SetFlags(late.GetFlags() & ~qe::CSceneObject::kHidden);
    // The second update must leave the flag alone, which is why the late arrow stays visible once
    // a script has shown it.
    m_Scene->ApplyObjectChanges();
    EXPECT_FALSE(late.HasFlag(qe::CSceneObject::kHidden));

    const std::unique_ptr<qe::CSceneObject> updated = late.Clone();
    updated->Update();
    EXPECT_FALSE(updated->HasFlag(qe::CSceneObject::kHidden)) << "a clone of an updated arrow keeps its visibility";
    // Cleared flags make the clone visible, so the hidden flag seen after the update can only come
    // from that update.
    fresh->SetFlags(0);
    fresh->Update();
    EXPECT_TRUE(fresh->HasFlag(qe::CSceneObject::kHidden)) << "a clone of a fresh arrow hides at its own update";

    // Saved visible and loaded again: the new arrow hides whatever its restored flags say.
    qe::CSceneState state(nullptr);
    m_Scene->SaveState(state);
    // Loading replaces the level, so the references early and late are no longer valid. From here
    // on the arrows are found by id in the new scene.
    LoadLevel(R"(<clip id="early" guid="11" ctype="navigation_arrow" clip_id="none"/>)"
              R"(<clip id="late" guid="12" ctype="navigation_arrow" clip_id="none"/>)");
    ASSERT_TRUE(m_Scene->LoadState(state));
    // The restored arrow has to be visible at this point; otherwise the check after the update
    // would pass without showing that the update hides it.
    ASSERT_FALSE(Object("late")->HasFlag(qe::CSceneObject::kHidden));
    m_Scene->ApplyObjectChanges();
    EXPECT_TRUE(Object("late")->HasFlag(qe::CSceneObject::kHidden));
}
} // namespace
