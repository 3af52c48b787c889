// Image boxes: the nine-part frame over the whole box, the content centred and cut at the insets, input kept
// from the children, the template's insets, frame, stretch mode and size, and copies with their own content.
#include <gtest/gtest.h>

#include "gui/layout_box.h"
#include "gui/widget_types.h"
#include "gui/widgets/gui_draw_fixture.h"
#include "gui/widgets/image_box_widget.h"

using lk::gui::CImageBoxWidget;
using lk::misc::Color;
using lk::misc::FloatVector;

namespace
{
using ImageBoxTest = lk::test::WidgetDrawTest;
} // namespace

TEST_F(ImageBoxTest, TheFrameCoversTheBoxWithUnscaledCornersAndTheContentIsCutAtTheInsets)
{
    // The constructor sizes the box from its frame picture, so the picture has to be known to the
    // provider before the box is made.
    AddPicture("frame", 64, 64);
    boost::intrusive_ptr<CImageBoxWidget> box(new CImageBoxWidget(lk::String<char, 88>("frame")));
    EXPECT_EQ(box->GetSize(), (FloatVector{64, 64})) << "made at the frame's size";
    box->SetSize(300, 200);
    const auto frame = DrawnVertices(*box);
    EXPECT_EQ(BoundsOf(frame), (Bounds{-0.5f, -0.5f, 299.5f, 199.5f}));
    // The top-left corner cell keeps a third of the frame's texels at their own size.
    bool corner = false;
    // Each quad is six vertices, two triangles, so the loop steps by six. Writing the bound as i +
    // 5 < size leaves out an incomplete last group and also holds for an empty list, where size -
    // 5 would wrap round.
    for (size_t i = 0; i + 5 < frame.size(); i += 6)
    {
        const std::vector<lk::plat::gpu::Vertex> cell(frame.begin() + static_cast<long>(i),
                                                      frame.begin() + static_cast<long>(i) + 6);
        const Bounds b = BoundsOf(cell);
        // Only a quad that starts at the box's origin counts as the corner, 0 less the half pixel
        // on both axes.
        if (b.left != -0.5f || b.top != -0.5f)
            continue;
        corner = true;
        EXPECT_FLOAT_EQ(b.right - b.left, 64.0f / 3.0f);
        EXPECT_FLOAT_EQ(b.bottom - b.top, 64.0f / 3.0f);
        // A texture coordinate past one third would mean that the corner samples texels belonging
        // to the neighbouring edge cell.
        for (const auto& v : cell)
            EXPECT_LE(v.u, 1.0f / 3.0f + 1e-6f);
    }
    EXPECT_TRUE(corner);
    // Nine quads would be 54 vertices, one stretched quad for each cell. More than that shows that
    // some cells are made up of several quads.
    EXPECT_GT(frame.size(), 9u * 6u) << "edges and centre fill the rest";

    // Without a frame picture only the content draws: larger than the inner rectangle, it is cut at the insets.
    boost::intrusive_ptr<CImageBoxWidget> bare(new CImageBoxWidget(lk::String<char, 88>("missing")));
    bare->SetSize(300, 200);
    // The order is left, right, top, bottom. In the 300 x 200 box this leaves an inner rectangle
    // from (10, 30) to (280, 160).
    const float insets[4] = {10, 20, 30, 40};
    bare->SetInsets(insets);
    EXPECT_TRUE(DrawnVertices(*bare).empty()) << "a box without its picture draws nothing of it";
    lk::gui::WidgetPtr content(new lk::test::CBoxWidget(0, 0, 400, 300, Color(0, 255, 0, 255)));
    bare->SetContent(content);
    // The centre is that of the whole box, not of the inner rectangle: (300 - 400) / 2 = -50 and
    // (200 - 300) / 2 = -50. Centring between the insets would give -55 for both.
    EXPECT_EQ(content->GetPosition(), (FloatVector{-50, -50})) << "centred";
    EXPECT_EQ(BoundsOf(DrawnVertices(*bare)), (Bounds{9.5f, 29.5f, 279.5f, 159.5f}));
    // Smaller content keeps its own size in the middle.
    lk::gui::WidgetPtr small(new lk::test::CBoxWidget(0, 0, 40, 20, Color(0, 255, 0, 255)));
    bare->SetContent(small);
    // (300 - 40) / 2 = 130 and (200 - 20) / 2 = 90, each less half a pixel. The content lies
    // wholly inside the insets, so nothing is cut.
    EXPECT_EQ(BoundsOf(DrawnVertices(*bare)), (Bounds{129.5f, 89.5f, 169.5f, 109.5f}));
}

TEST_F(ImageBoxTest, PressesGoToTheParentAndNoInputReachesTheChildren)
{
    // Outlives the widgets, which note their end in it.
    lk::test::Journal journal;
    lk::gui::WindowPtr window(new lk::test::CRecordingWindow(&journal, "window"));
    window->SetSize(400, 300);
    boost::intrusive_ptr<lk::test::CRecordingWidget> below(
        new lk::test::CRecordingWidget(&journal, "below", 0, lk::gui::kEventMouseDown));
    below->SetSize(400, 300);
    // The widget below, the child and the content are all ready to take input, so any of them
    // being reached would leave an entry in the journal.
    below->m_Take = true;
    window->AddChild(below);
    boost::intrusive_ptr<CImageBoxWidget> box(new CImageBoxWidget(lk::String<char, 88>(), "box", 1, 0));
    box->SetSize(300, 200);
    boost::intrusive_ptr<lk::test::CRecordingWidget> child(new lk::test::CRecordingWidget(&journal, "child"));
    child->SetSize(300, 200);
    child->m_Take = true;
    box->AddChild(child);
    boost::intrusive_ptr<lk::test::CRecordingWidget> content(new lk::test::CRecordingWidget(&journal, "content"));
    content->SetSize(300, 200);
    box->SetContent(content);
    // Added after the widget below, the box lies over it and is asked first at (50, 50).
    window->AddChild(box);

    EXPECT_TRUE(window->OnMouseDown({50, 50}, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_TRUE(window->OnMouseMove({50, 50}, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_TRUE(window->OnMouseWheel({50, 50}, 1, 0, lk::gui::CBaseWidget::kHitTestPass));
    // One entry for three inputs: the press becomes an event from the box, while the move and the
    // wheel are taken without a trace.
    EXPECT_EQ(journal, (lk::test::Journal{"event on_mouse_down from box"}));
    // Outside the box the press reaches what lies below.
    journal.clear();
    EXPECT_TRUE(window->OnMouseDown({350, 250}, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    ASSERT_EQ(journal.size(), 1u);
    // Only the start of the entry is compared; rfind with position 0 matches nowhere else.
    EXPECT_EQ(journal[0].rfind("below down", 0), 0u);
    // Without a parent a press is still taken.
    window->RemoveChild(box);
    window->PurgeClosedChildren();
    box->ClearParent();
    journal.clear();
    EXPECT_TRUE(box->OnMouseDown({5, 5}, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_TRUE(journal.empty());
}

TEST_F(ImageBoxTest, TemplateInsetsFrameStretchAndSize)
{
    AddPicture("frame", 64, 48);
    const char* templates = R"(<T>
        <imagebox_template id="framed"><insets left="5" top="6" right="7" bottom="8"/></imagebox_template>
        <imagebox_template id="plain"/>
    </T>)";
    struct Case
    {
        const char* element;
        FloatVector size;
        float insets[4]; // left, right, top, bottom
        int32_t mode;
    };
    // The template names its insets left, top, right, bottom, while the widget stores left, right,
    // top, bottom, so 5, 6, 7, 8 reads back as 5, 7, 6, 8. A dimension absent from the element
    // comes from the frame picture: width 90 alone gives 90 x 48.
    const Case cases[] = {
        {R"(<image_box_widget imagebox_template="framed" frame_image="frame"/>)", {64, 48}, {5, 7, 6, 8}, 1},
        {R"(<image_box_widget imagebox_template="framed" frame_image="frame" width="300" height="200"
            stretch="fill"/>)",
         {300, 200},
         {5, 7, 6, 8},
         4},
        {R"(<image_box_widget imagebox_template="plain" frame_image="frame" width="90" stretch="height"/>)",
         {90, 48},
         {0, 0, 0, 0},
         3},
        // An unknown template, an unknown stretch word, no frame picture: no insets, mode kept, no size.
        {R"(<image_box_widget imagebox_template="none" stretch="squeeze"/>)", {0, 0}, {0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        lk::test::TemplateDocs docs(c.element, templates);
        // A fresh box for each case, so that the mode and insets expected as defaults are not left
        // over from the case before.
        boost::intrusive_ptr<CImageBoxWidget> box(new CImageBoxWidget());
        EXPECT_TRUE(box->LoadFromTemplate(docs.Element(), &docs.context)) << c.element;
        EXPECT_EQ(box->GetSize(), c.size) << c.element;
        float insets[4];
        box->GetInsets(insets);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(insets[i], c.insets[i]) << c.element << " inset " << i;
        EXPECT_EQ(box->GetStretchMode(), c.mode) << c.element;
        const float* rect = box->GetFrame().GetRect();
        // The last case has no frame picture, so there is no covering rectangle to compare.
        if (box->GetFrame().GetTexture())
        {
            EXPECT_EQ(rect[2], c.size.x) << "the frame covers the box";
            EXPECT_EQ(rect[3], c.size.y);
        }
        // The nine-part flag does not depend on a picture and is checked for every case.
        EXPECT_TRUE(box->GetFrame().m_Flags & lk::graphics::CImage::kFlagNinePart);
    }

    // Modes above "fill" change nothing.
    boost::intrusive_ptr<CImageBoxWidget> box(new CImageBoxWidget(lk::String<char, 88>("frame")));
    // A known mode is set first, so that both refused values, the one too large and the negative
    // one, have something to leave unchanged.
    box->SetStretchMode(CImageBoxWidget::kStretchWidth);
    box->SetStretchMode(7);
    box->SetStretchMode(-1);
    EXPECT_EQ(box->GetStretchMode(), CImageBoxWidget::kStretchWidth);
    // The type is registered.
    lk::gui::RegisterEngineWidgetTypes();
    EXPECT_NE(dynamic_cast<CImageBoxWidget*>(lk::gui::CreateWidget("image_box_widget").get()), nullptr);
}

TEST_F(ImageBoxTest, ACopyHasItsOwnContentFrameAndMode)
{
    AddPicture("frame", 64, 64);
    AddPicture("portrait", 32, 32);
    boost::intrusive_ptr<CImageBoxWidget> box(new CImageBoxWidget(lk::String<char, 88>("frame")));
    box->SetSize(100, 80);
    box->SetStretchMode(CImageBoxWidget::kStretchNo);
    lk::gui::WidgetPtr content(new lk::test::CBoxWidget(0, 0, 40, 20, Color(0, 255, 0, 255)));
    box->SetContent(content);
    // The copy is owned by this pointer; the cast one below only borrows it.
    const lk::gui::WidgetPtr copied = box->Clone();
    auto* copy = dynamic_cast<CImageBoxWidget*>(copied.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetContent(), nullptr);
    // The content is cloned along with the box. Sharing one widget would let a change in either
    // box show in the other.
    EXPECT_NE(copy->GetContent(), content);
    // (100 - 40) / 2 = 30 and (80 - 20) / 2 = 30: the cloned content is centred in the copy as
    // well.
    EXPECT_EQ(copy->GetContent()->GetPosition(), (FloatVector{30, 30}));
    EXPECT_EQ(copy->GetStretchMode(), CImageBoxWidget::kStretchNo);
    EXPECT_EQ(copy->GetFrame().GetTexture(), box->GetFrame().GetTexture());
    // The frame's rectangle follows the box's width of 100, not the picture's 64, while the
    // texture itself is shared.
    EXPECT_EQ(copy->GetFrame().GetRect()[2], 100.0f);
    // The box updates its content, which is no child of it.
    lk::test::Journal journal;
    boost::intrusive_ptr<lk::test::CRecordingWidget> noted;
    noted = new lk::test::CRecordingWidget(&journal, "content");
    noted->m_NoteUpdates = true;
    box->SetContent(noted);
    box->UpdateTree();
    // Exactly one entry, so the content is updated once per pass and not a second time as a child.
    EXPECT_EQ(journal, (lk::test::Journal{"update content"}));
    std::vector<lk::String<char, 88>> ids;
    EXPECT_EQ(box->CollectDependencies(ids, lk::String<char, 88>()), lk::res::kOk);
    ASSERT_FALSE(ids.empty());
    EXPECT_STREQ(ids[0].c_str(), "frame");
    // The box was declared before the journal and so is destroyed after it. Letting go of the
    // content here makes the recording widget end while the journal it writes to still exists.
    box->SetContent(nullptr);
}
