// The showcase end to end on the offscreen driver: the first frames of its first page (the overview) drawn with a
// fixed game time at the render size of the design mode, read back through the renderer's screenshot and compared
// with the checked-in reference picture. After an intended change of the picture, LK_WRITE_REFERENCE=1 writes the
// reference anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/misc/text.h"
#include "core/time/time_system.h"
#include "game/app/design_mode.h"
#include "graphics/reference_picture.h"
#include "graphics/renderer.h"
#include "imagelib/image_data.h"
#include "imagelib/image_decoder.h"
#include "platform/pin_modules.h"
#include "qe/actions/action.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"
#include "showcase_shots.h"

namespace
{
class CFixedTime : public lk::core::ITimeSource
{
public:
    double GetMs() override { return 1500.0; }
};

// Takes the screenshot of the frame it draws, before the frame is presented.
class CShotApplication : public lk::test::CDesignMode<CShowcaseApplication>
{
public:
    void OnRender(lk::graphics::CRenderer& renderer) override
    {
        CShowcaseApplication::OnRender(renderer);
        m_Taken = renderer.TakeScreenshot(m_Shot, m_Width, m_Height);
        m_View = renderer.GetAspectViewport();
        m_Design = renderer.GetSourceSize();
    }
    lk::graphics::ViewportRect m_View;
    lk::misc::IntVector m_Design;
    std::vector<uint32_t> m_Shot;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Taken = false;
};

// The picture on a grid of 8 x 8 design units.
constexpr int32_t kCell = 8;

using ShowcaseFrameTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcaseFrameTest, FirstFramesMatchTheReferencePicture)
{
    lk::core::ResetTimeSystem(std::make_unique<CFixedTime>());
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    std::vector<uint32_t> shot;
    int32_t width = 0;
    int32_t height = 0;
    lk::graphics::ViewportRect view;
    lk::misc::IntVector design;
    {
        CShotApplication app;
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        ASSERT_EQ(app.GetPageIndex(), app.FindPage(u"Overview")) << "the showcase starts on its overview";
        // The clock stands still here: windows that grow in are moved to the end of their effect by hand.
        qe::actions::GetActionsClock()->Advance(600);
        for (int frame = 0; frame < 3; ++frame)
        {
            app.Update();
            app.Render();
        }
        ASSERT_TRUE(app.m_Taken);
        shot = app.m_Shot;
        width = app.m_Width;
        height = app.m_Height;
        view = app.m_View;
        design = app.m_Design;
        app.Shutdown();
    }
    lk::core::ResetTimeSystem();
    lk::res::CResourceManager::DestroyInstance();
    ASSERT_EQ(design.x, 1920);
    ASSERT_EQ(design.y, 1080);
    ASSERT_GT(view.width, 0.0f);
    const int32_t bw = design.x / kCell;
    const int32_t bh = design.y / kCell;
    const float whole[4] = {0, 0, static_cast<float>(design.x), static_cast<float>(design.y)};
    const std::vector<uint32_t> blocks = lk::test::DesignCells(shot, width, height, view, design, whole, bw, bh);
    const std::string reference = std::string(LK_TEST_DATA_DIR) + "/showcase/showcase_overview_frame.bmp";
    const lk::test::PictureDifference diff = lk::test::CompareWithReference(reference, blocks, bw, bh, 12);
    ASSERT_TRUE(diff.loaded) << reference;
    // Edges may differ by a block's worth of rounding; the picture as a whole may not.
    EXPECT_LT(diff.offChannels, blocks.size() / 200) << "worst difference " << diff.worst;
}
