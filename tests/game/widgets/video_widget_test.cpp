// The video widget: the size each mode gives a video (in 32-bit floats, the ceiling after the product), its
// template keys, a video held on its first frame, the packages that defer the video until the widget is attached
// and take it with them when it is detached, and a name the videos factory does not know.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/settings.h"
#include "game/widgets/video_fixture.h"
#include "game/widgets/video_widget.h"
#include "graphics/video/video.h"
#include "gui/widget_types.h"

namespace
{
using game::CVideoWidget;
using lk::misc::FloatVector;
using VideoPtr = boost::intrusive_ptr<CVideoWidget>;

// The widgets are created and loaded from XML text as a template would do it, with the video
// assets added by each test beforehand when it needs them.
class VideoWidgetTest : public lk::test::GameVideoTest
{
protected:
    // A widget of the "video_widget" type loaded from the keys.
    VideoPtr Load(const std::string& keys)
    {
        lk::core::CSettings document;
        EXPECT_TRUE(document.LoadXmlString(("<?xml version=\"1.0\"?><video_widget id=\"v\" " + keys + "/>").c_str()));
        // Goes through the table of creators by type name, so the test also covers the
        // registration of "video_widget". A creator that gives another type makes the cast null.
        VideoPtr widget(dynamic_cast<CVideoWidget*>(lk::gui::GetWidgetCreators()["video_widget"]().get()));
        EXPECT_NE(widget, nullptr);
        // After a failed cast the null is returned instead of being used, and the tests that
        // assert on the result stop there.
        if (widget)
            static_cast<void>(widget->LoadFromTemplate(document.GetFirstGroup(), nullptr));
        return widget;
    }
};

TEST_F(VideoWidgetTest, EachModeSizesTheVideoInTheRectangleGiven)
{
    // Both videos are 16:9, so in a rectangle of another shape the two axes ask for different
    // scales.
    AddVideo("v640", 1000, 640, 360);
    AddVideo("v1280", 1000, 1280, 720);
    struct Row
    {
        const char* keys;
        FloatVector given;
        FloatVector expected;
    };
    // For 640 x 360 in 1280 x 1080 the scales are 2 across and 3 down. "fit" takes the smaller and
    // gives 1280 x 720, "fill" the larger and gives 1920 x 1080. A missing mode acts as "real",
    // and so does "Fit", since the case counts. For 1280 x 720 in 1366 x 768 the smaller scale is
    // 768 / 720: the width 1365.33 rounds up to 1366, and the height, a hair over 768, to 769.
    const Row rows[] = {
        {R"(mode="fit" video="v640")", {1280.0f, 1080.0f}, {1280.0f, 720.0f}},
        {R"(mode="fill" video="v640")", {1280.0f, 1080.0f}, {1920.0f, 1080.0f}},
        {R"(mode="real" video="v640")", {1280.0f, 1080.0f}, {640.0f, 360.0f}},
        {R"(mode="stretch" video="v640")", {1280.0f, 1080.0f}, {1280.0f, 1080.0f}},
        {R"(video="v640")", {1280.0f, 1080.0f}, {640.0f, 360.0f}},
        {R"(mode="Fit" video="v640")", {1280.0f, 1080.0f}, {640.0f, 360.0f}},
        // 768 / 720 is not exact in 32 bits: 720 times it is a little over 768.
        {R"(mode="fit" video="v1280")", {1366.0f, 768.0f}, {1366.0f, 769.0f}},
        // Without a video the widget keeps what it is given.
        {R"(mode="fit")", {300.0f, 200.0f}, {300.0f, 200.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.keys);
        const VideoPtr widget = Load(row.keys);
        ASSERT_NE(widget, nullptr);
        widget->SetSize(row.given.x, row.given.y);
        // The size read back is the one the mode worked out, which need not be the size just set.
        EXPECT_EQ(widget->GetSize(), row.expected);
    }
}

TEST_F(VideoWidgetTest, TemplateKeysAreTrueOnlyForExactlyTrue)
{
    struct Row
    {
        const char* keys;
        bool loop;
        bool autoplay;
    };
    // The defaults are no loop and autoplay on. A key that is present with another text than
    // "true" counts as false, so autoplay="1" turns autoplay off.
    const Row rows[] = {
        {"", false, true},
        {R"(loop="true" autoplay="false")", true, false},
        {R"(loop="True" autoplay="1")", false, false},
        {R"(loop="1" autoplay="true")", false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.keys);
        const VideoPtr widget = Load(row.keys);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->IsLooping(), row.loop);
        EXPECT_EQ(widget->IsAutoPlay(), row.autoplay);
    }
}

TEST_F(VideoWidgetTest, AutoplayOffHoldsTheFirstFrameAndOnRunsWithTheClock)
{
    // Both last 2000 ms, so the 500 ms played below do not come near an end.
    AddVideo("held", 2000);
    AddVideo("runs", 2000);
    const VideoPtr held = Load(R"(video="held" autoplay="false")");
    const VideoPtr runs = Load(R"(video="runs")");
    ASSERT_NE(held->GetVideo(), nullptr);
    ASSERT_NE(runs->GetVideo(), nullptr);
    lk::gui::WidgetPtr root(new lk::gui::CWidget());
    root->AddChild(held);
    root->AddChild(runs);
    // Five frames of 100 ms: the running video stands at 500 and the held one has not left 0.
    VideoFrames(*root, 5);
    EXPECT_EQ(held->GetVideo()->GetTime(), 0u);
    EXPECT_EQ(runs->GetVideo()->GetTime(), 500u);
    // Attached again, an autoplaying video starts over.
    root->RemoveChild(runs);
    root->UpdateTree();
    // The closed flag is taken off before the widget goes back, so that it is not attached as a
    // closed one.
    runs->SetFlags(runs->GetFlags() & ~lk::gui::CBaseWidget::kClosed);
    root->AddChild(runs);
    EXPECT_EQ(runs->GetVideo()->GetTime(), 0u);
}

TEST_F(VideoWidgetTest, PackagesDeferTheVideoUntilAttachedAndTakeItWhenDetached)
{
    AddVideo("film", 1000);
    // Two widgets for the same video that differ only in the packages key, so each difference
    // below comes from that key.
    const VideoPtr packaged = Load(R"(video="film" packages="film_package")");
    const VideoPtr plain = Load(R"(video="film")");
    EXPECT_EQ(packaged->GetVideo(), nullptr) << "no video before its packages";
    // The name is kept while the video waits, and attaching the widget uses it to get the video.
    EXPECT_STREQ(packaged->GetVideoName().c_str(), "film");
    ASSERT_NE(plain->GetVideo(), nullptr);

    lk::gui::WidgetPtr root(new lk::gui::CWidget());
    root->AddChild(packaged);
    root->AddChild(plain);
    EXPECT_TRUE(packaged->HasPackageList());
    ASSERT_NE(packaged->GetVideo(), nullptr);
    EXPECT_EQ(packaged->GetVideo(), plain->GetVideo()) << "one video per asset";

    root->RemoveChild(packaged);
    root->RemoveChild(plain);
    // The checks on the detached widgets are made after an update of the tree.
    root->UpdateTree();
    EXPECT_EQ(packaged->GetVideo(), nullptr);
    EXPECT_FALSE(packaged->HasPackageList());
    EXPECT_NE(plain->GetVideo(), nullptr) << "without packages the video stays";
}

TEST_F(VideoWidgetTest, AnUnknownNameLeavesNoVideoAndAnEmptyOneKeepsTheCurrent)
{
    AddVideo("film", 1000);
    // The video is missing but the widget is usable: it takes a known name afterwards.
    const VideoPtr widget = Load(R"(video="nowhere" mode="fit")");
    EXPECT_EQ(widget->GetVideo(), nullptr);
    // Without packages the video is there at once, with no need to attach the widget.
    widget->SetVideo(lk::String<char, 88>("film"));
    lk::graphics::CVideo* film = widget->GetVideo();
    ASSERT_NE(film, nullptr);
    // An empty name is ignored and does not clear the video: both the pointer and the name stay.
    widget->SetVideo(lk::String<char, 88>());
    EXPECT_EQ(widget->GetVideo(), film);
    EXPECT_STREQ(widget->GetVideoName().c_str(), "film");
}
} // namespace
