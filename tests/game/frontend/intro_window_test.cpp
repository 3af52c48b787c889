// The intro's splash on a stepped clock: each picture fades in, holds and fades out; a press skips it; pictures
// that are missing or do not decode are passed over; the main menu follows the last.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/fs/file_manager.h"
#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/intro_window.h"
#include "imagelib/encoders.h"

namespace
{
// Builds an intro window over pictures written to a temporary "branches" folder, steps it frame by
// frame and reads back the branch's slide count and the image's alpha. SetUp makes the temporary
// folder the working folder and the window is given no path, so the pictures have to be on disk
// before it is constructed. The tests count on 100 ms a frame: one picture takes 4 s, or 40
// frames. The window drops the branch once the splash is over, so a raw branch pointer is good
// only until then.
class IntroWindowTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        lk::fs::CFileManager* files = lk::fs::GetFileManager();
        // Read before the switch below, since TearDown puts this folder back.
        m_OldFolder = files->GetWorkingFolder();
        ASSERT_TRUE(files->SetWorkingFolder(lk::fs::CPath::FromNarrow(m_Dir.Path())));
    }
    void TearDown() override
    {
        ASSERT_TRUE(lk::fs::GetFileManager()->SetWorkingFolder(m_OldFolder));
        GameWindowTest::TearDown();
    }

    void WritePicture(const std::string& name, uint32_t width, uint32_t height)
    {
        std::filesystem::create_directories(Branches());
        const lk::test::Bytes samples(static_cast<size_t>(width) * height * 3, 0x80);
        const lk::test::Bytes png = lk::test::EncodePng(width, height, 2, 8, samples);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a window is made.
        std::ofstream(Branches() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }

    std::filesystem::path Branches() const { return std::filesystem::path(m_Dir.Path()) / "branches"; }

    static float Alpha(const game::CBranch& branch)
    {
        // The colour's alpha is a byte, so half shows as 127 or 128 of 255, about 0.498 or 0.502;
        // the 0.02 tolerance of the checks takes in that rounding.
        return static_cast<float>(branch.GetImage()->GetColor().a) / 255.0f;
    }

    lk::fs::CPath m_OldFolder;
};

TEST_F(IntroWindowTest, EachPictureFadesInHoldsAndFadesOutThenTheSplashEnds)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        WritePicture(name, 64, 32);
    const boost::intrusive_ptr<game::CIntroWindow> intro(new game::CIntroWindow());
    game::CBranch* branch = intro->GetBranch();
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->GetLayer(), INT32_MAX);
    EXPECT_EQ(branch->GetSlides().size(), 3u);
    // Alpha and slides left at each second: in 500 (fading in), at 2000 (holding), in 3500 (fading out).
    struct Moment
    {
        int at;
        float alpha;
        size_t left;
    };
    // The second picture starts at 4000, so 4500 finds it half in with two slides left. At 8000 it
    // has faded to 0 but still counts; by 8500 it is gone and the third is half in. 11500 is 3500
    // into the third.
    const Moment moments[] = {{500, 0.5f, 3},  {2000, 1.0f, 3}, {3500, 0.5f, 3}, {4500, 0.5f, 2},
                              {8000, 0.0f, 2}, {8500, 0.5f, 1}, {11500, 0.5f, 1}};
    int now = 0;
    for (const Moment& moment : moments)
    {
        SCOPED_TRACE(moment.at);
        Frames(*intro, (moment.at - now) / 100);
        now = moment.at;
        EXPECT_NEAR(Alpha(*branch), moment.alpha, 0.02f);
        EXPECT_EQ(branch->GetSlides().size(), moment.left);
    }
    EXPECT_FALSE(branch->IsDone());
    // The nested action lists tell of each end a frame later: a few frames past 12 s.
    Frames(*intro, 10);
    EXPECT_EQ(intro->GetBranch(), nullptr) << "the splash is over after 12 s";
}

TEST_F(IntroWindowTest, APressSkipsThePictureOnScreen)
{
    WritePicture("a.png", 64, 32);
    WritePicture("b.png", 64, 32);
    const boost::intrusive_ptr<game::CIntroWindow> intro(new game::CIntroWindow());
    game::CBranch* branch = intro->GetBranch();
    ASSERT_NE(branch, nullptr);
    const lk::misc::IntVector middle{683, 384};
    // In the first hold: the second starts fading in from 0.
    Frames(*intro, 15);
    EXPECT_TRUE(intro->OnMouseDown(middle, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_EQ(branch->GetSlides().size(), 1u);
    EXPECT_NEAR(Alpha(*branch), 0.0f, 0.02f);
    Frames(*intro, 5);
    EXPECT_NEAR(Alpha(*branch), 0.5f, 0.02f);
    EXPECT_TRUE(intro->OnMouseUp(middle, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    // In the last fade-out: the splash ends at once; the window lets the branch go at its first update after the
    // press is released, so the release reaches no window shown after it.
    Frames(*intro, 30);
    // The second picture was 0.5 s in, so 30 more frames bring it to 3.5 s, halfway through its
    // fade-out.
    ASSERT_FALSE(branch->IsDone());
    EXPECT_TRUE(intro->OnMouseDown(middle, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_FALSE(branch->IsDone());
    Frames(*intro, 2);
    EXPECT_EQ(intro->GetBranch(), branch) << "held: the splash waits for the release";
    EXPECT_TRUE(intro->OnMouseUp(middle, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    // The pointer is still good here: the window lets the branch go in the next frame, not in the
    // release.
    EXPECT_TRUE(branch->IsDone());
    Frames(*intro, 1);
    EXPECT_EQ(intro->GetBranch(), nullptr);
}

TEST_F(IntroWindowTest, AWidePictureTakesTheFullHeightCentred)
{
    WritePicture("wide.png", 200, 100);
    const boost::intrusive_ptr<game::CIntroWindow> intro(new game::CIntroWindow());
    ASSERT_EQ(intro->GetSize(), (lk::misc::FloatVector{1366.0f, 768.0f}));
    const lk::gui::CImageWidget* image = intro->GetBranch()->GetImage();
    // The height sets the scale: 768 / 100 = 7.68, so the width is 200 x 7.68 = 1536. That is 170
    // more than the window's 1366, and half of it hangs over each side, hence x = -85.
    EXPECT_EQ(image->GetSize(), (lk::misc::FloatVector{1536.0f, 768.0f}));
    EXPECT_FLOAT_EQ(image->GetPosition().x, -85.0f);
    EXPECT_FLOAT_EQ(image->GetPosition().y, 0.0f);
}

TEST_F(IntroWindowTest, MissingOrUndecodablePicturesArePassedOver)
{
    {
        // Has to run first: WritePicture in the next block creates the folder.
        SCOPED_TRACE("no folder");
        const boost::intrusive_ptr<game::CIntroWindow> intro(new game::CIntroWindow());
        ASSERT_NE(intro->GetBranch(), nullptr);
        EXPECT_TRUE(intro->GetBranch()->IsDone());
        Frames(*intro, 1);
        EXPECT_EQ(intro->GetBranch(), nullptr);
    }
    {
        SCOPED_TRACE("an undecodable picture before a good one");
        WritePicture("b.png", 64, 32);
        std::ofstream(Branches() / "a.png") << "not a picture";
        const boost::intrusive_ptr<game::CIntroWindow> intro(new game::CIntroWindow());
        game::CBranch* branch = intro->GetBranch();
        ASSERT_NE(branch, nullptr);
        EXPECT_EQ(branch->GetSlides().size(), 1u) << "the broken one is dropped when its turn comes";
        EXPECT_NE(branch->GetImage()->GetImage().GetTexture(), nullptr);
        // 45 frames are 4.5 s, enough for one picture's 4 s but not for two, so the broken one
        // takes no time on screen.
        Frames(*intro, 45);
        EXPECT_EQ(intro->GetBranch(), nullptr);
    }
}

TEST_F(IntroWindowTest, EscapeDoesNothing)
{
    WritePicture("a.png", 64, 32);
    const boost::intrusive_ptr<game::CIntroWindow> intro(new game::CIntroWindow());
    EXPECT_EQ(intro->Close(), 0);
    Frames(*intro, 15);
    ASSERT_NE(intro->GetBranch(), nullptr);
    EXPECT_FALSE(intro->GetBranch()->IsDone());
    EXPECT_FALSE(intro->IsClosing());
}
} // namespace
