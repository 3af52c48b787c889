// Progress bars: the progress picture keeps the bar's size while its widget shows the fraction, clamped; the
// template's pictures and size; copies that drive their own children.
#include <gtest/gtest.h>

#include "gui/layout_box.h"
#include "gui/widget_types.h"
#include "gui/widgets/gui_draw_fixture.h"
#include "gui/widgets/progress_bar_widget.h"

using lk::gui::CProgressBarWidget;
using lk::misc::FloatVector;

namespace
{
using ProgressBarTest = lk::test::WidgetDrawTest;
} // namespace

// The picture's rectangle stays 200 x 20 at each fraction while the progress widget's own width
// changes, so the picture is cut off at the fraction and not squeezed into it.
TEST_F(ProgressBarTest, TheFractionShowsTheLeftPartOfTheWholeProgressPicture)
{
    // 40 x 12 differs from the bar's size on purpose: the rectangle checks below can pass only if
    // the picture was stretched to the bar.
    AddPicture("fill", 40, 12);
    boost::intrusive_ptr<CProgressBarWidget> bar(new CProgressBarWidget());
    // No frame picture: only the progress draws.
    bar->SetImages(lk::graphics::CImage(lk::String<char, 88>("missing")),
                   lk::graphics::CImage(lk::String<char, 88>("fill")));
    bar->SetSize(200, 20);
    struct Case
    {
        float set;
        float kept;
        float shown;
    };
    // Widths are the kept fraction of 200: 0.25 gives 50, 1.7 is cut to 1 and gives 200, -0.3 is
    // raised to 0. The last row shows that the same bar draws again after it was empty.
    const Case cases[] = {{0.25f, 0.25f, 50}, {1.7f, 1.0f, 200}, {-0.3f, 0.0f, 0}, {0.5f, 0.5f, 100}};
    for (const Case& c : cases)
    {
        bar->SetProgress(c.set);
        EXPECT_EQ(bar->GetProgress(), c.kept) << c.set;
        const auto& progress = bar->GetProgressWidget();
        EXPECT_EQ(progress->GetSize(), (FloatVector{c.shown, 20})) << c.set;
        const float* rect = progress->GetImage().GetRect();
        EXPECT_EQ(rect[2], 200.0f) << "the picture keeps the bar's width";
        EXPECT_EQ(rect[3], 20.0f);
        const auto drawn = DrawnVertices(*bar);
        // At width 0 no vertices come out at all, so there are no bounds to compare. Otherwise the
        // corners sit half a pixel up and left: a width of 50 spans -0.5 to 49.5.
        if (c.shown == 0)
            EXPECT_TRUE(drawn.empty()) << c.set;
        else
            EXPECT_EQ(BoundsOf(drawn), (Bounds{-0.5f, -0.5f, c.shown - 0.5f, 19.5f})) << c.set;
    }
    EXPECT_TRUE(bar->GetProgressWidget()->GetImage().m_Flags & lk::graphics::CImage::kFlagNinePart);
    // The frame keeps the whole bar's size, although the progress stands at 0.5 and the frame has
    // no picture.
    EXPECT_EQ(bar->GetFrameWidget()->GetSize(), (FloatVector{200, 20}));
}

TEST_F(ProgressBarTest, TemplatePicturesSizeAndCopies)
{
    AddPicture("frame", 30, 10);
    AddPicture("fill", 40, 12);
    struct Case
    {
        const char* element;
        FloatVector size;
    };
    // A missing width or height comes from the progress picture (40 x 12), not from the frame's
    // (30 x 10), and each on its own: width 150 alone gives 150 x 12. Without pictures the size is
    // 0 x 0.
    const Case cases[] = {
        {R"(<progress_bar_widget frame="frame" progress="fill"/>)", {40, 12}},
        {R"(<progress_bar_widget frame="frame" progress="fill" width="150" height="16"/>)", {150, 16}},
        {R"(<progress_bar_widget frame="frame" progress="fill" width="150"/>)", {150, 12}},
        {R"(<progress_bar_widget id="bar"/>)", {0, 0}},
    };
    for (const Case& c : cases)
    {
        lk::test::TemplateDocs docs(c.element, "<T/>");
        // CreateWidget looks the type up by name, so the types are registered before it.
        lk::gui::RegisterEngineWidgetTypes();
        lk::gui::WidgetPtr made = lk::gui::CreateWidget("progress_bar_widget");
        auto* bar = dynamic_cast<CProgressBarWidget*>(made.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->LoadFromTemplate(docs.Element(), &docs.context)) << c.element;
        EXPECT_EQ(bar->GetSize(), c.size) << c.element;
        EXPECT_EQ(bar->GetFrameWidget()->GetSize(), c.size) << c.element;
        EXPECT_STREQ(bar->GetFrameWidget()->GetId().c_str(), CProgressBarWidget::kFrameId) << "ids stay fixed";
    }

    // A copy, made as trees are copied, drives its own progress child.
    lk::test::TemplateDocs docs(R"(<progress_bar_widget frame="frame" progress="fill" width="100"/>)", "<T/>");
    boost::intrusive_ptr<CProgressBarWidget> bar(new CProgressBarWidget());
    EXPECT_TRUE(bar->LoadFromTemplate(docs.Element(), &docs.context));
    bar->SetProgress(0.5f);
    const lk::gui::WidgetPtr copied = lk::gui::CloneWidgetTree(*bar);
    auto* copy = dynamic_cast<CProgressBarWidget*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetProgress(), 0.5f);
    ASSERT_NE(copy->GetProgressWidget(), nullptr);
    // If the copy still pointed at the source's child, SetProgress on the copy would resize the
    // original's progress.
    EXPECT_NE(copy->GetProgressWidget(), bar->GetProgressWidget());
    EXPECT_EQ(copy->GetProgressWidget()->GetParent(), copy);
    copy->SetProgress(0.2f);
    // Both bars are 100 wide: 0.2 gives the copy 20, while the original stays at 0.5 and 50.
    EXPECT_EQ(copy->GetProgressWidget()->GetSize().x, 20.0f);
    EXPECT_EQ(bar->GetProgressWidget()->GetSize().x, 50.0f);

    // Dependencies: the frame's and the progress picture's, before the children's.
    std::vector<lk::String<char, 88>> ids;
    EXPECT_EQ(bar->CollectDependencies(ids, lk::String<char, 88>()), lk::res::kOk);
    // The children may add further names after these two, so only a minimum is asked for; it also
    // guards the two reads by index.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_STREQ(ids[0].c_str(), "frame");
    EXPECT_STREQ(ids[1].c_str(), "fill");
}
