// Image widgets: where each stretch type puts the picture, the template's size and stretch keys, the preferred
// size the layout sees, and part images that input passes by.
#include <gtest/gtest.h>

#include <array>

#include "gui/gui_test_widgets.h"
#include "gui/widgets/image_widget.h"

using lk::gui::CImageWidget;
using lk::misc::FloatVector;

namespace
{
// Feeds CTexture known picture sizes, so each expected rectangle can be worked out by hand. "wide"
// is broader than the 100 by 100 box used below and "small" fits inside it, which tells shrinking
// from enlarging.
class ImageWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Sizes.Add("wide", 200, 100);
        m_Sizes.Add("small", 50, 20);
        lk::graphics::CTexture::SetProvider(&m_Sizes);
    }
    // The provider is set on the class and points at a member of this fixture, so it must be reset
    // before the fixture goes or it would dangle.
    void TearDown() override { lk::graphics::CTexture::SetProvider(nullptr); }

    // Copies x, y, width and height into an array, since comparing the raw pointers would compare
    // addresses and not numbers.
    static std::array<float, 4> Rect(const CImageWidget& widget)
    {
        const float* r = widget.GetImage().GetRect();
        return {r[0], r[1], r[2], r[3]};
    }

    lk::test::CImageSizes m_Sizes;
};
} // namespace

TEST_F(ImageWidgetTest, EachStretchTypePlacesThePicture)
{
    struct Case
    {
        const char* image;
        int32_t type;
        std::array<float, 4> rect;
    };
    // The picture is centred in a 100 by 100 widget. For "wide" the proportional scale is the
    // smaller of 100/200 and 100/100, so 0.5 gives 100 by 50 with (100 - 50) / 2 = 25 above it.
    // For "small" it is the smaller of 2 and 5, giving 100 by 40, while the decreasing type stops
    // at scale 1 and leaves 50 by 20. Unscaled, "wide" overhangs the left edge: (100 - 200) / 2 =
    // -50.
    const Case cases[] = {
        {"wide", CImageWidget::kStretchMaximum, {0, 0, 100, 100}},
        {"wide", CImageWidget::kStretchProportional, {0, 25, 100, 50}},
        {"wide", CImageWidget::kStretchOnlyDecrease, {0, 25, 100, 50}},
        {"wide", CImageWidget::kStretchNone, {-50, 0, 200, 100}},
        {"small", CImageWidget::kStretchProportional, {0, 30, 100, 40}},
        {"small", CImageWidget::kStretchOnlyDecrease, {25, 40, 50, 20}},
        {"small", CImageWidget::kStretchNone, {25, 40, 50, 20}},
        {"small", CImageWidget::kStretchMaximum, {0, 0, 100, 100}},
    };
    for (const Case& c : cases)
    {
        boost::intrusive_ptr<CImageWidget> widget(new CImageWidget(c.image));
        const lk::misc::IntVector picture = widget->GetImage().GetTextureSize();
        const FloatVector natural{static_cast<float>(picture.x), static_cast<float>(picture.y)};
        EXPECT_EQ(widget->GetSize(), natural) << "made at the picture's size";
        widget->SetStretchType(c.type);
        widget->SetSize(100, 100);
        EXPECT_EQ(Rect(*widget), c.rect) << c.image << " type " << c.type;
        // The layout never squeezes a picture shown at its natural size; the other types let it.
        EXPECT_EQ(widget->GetPreferredSize(), c.type == CImageWidget::kStretchNone ? natural : FloatVector{})
            << c.image << " type " << c.type;
    }

    // Without a picture the rectangle stays where it was put.
    boost::intrusive_ptr<CImageWidget> none(new CImageWidget("missing"));
    none->SetStretchType(CImageWidget::kStretchProportional);
    none->SetSize(80, 60);
    // The expected point is half of 80 by 60, with no width or height. The extra parentheses keep
    // the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(Rect(*none), (std::array<float, 4>{40, 30, 0, 0}));
}

TEST_F(ImageWidgetTest, TemplateSizeAndStretchType)
{
    struct Case
    {
        const char* element;
        FloatVector size;
        int32_t type;
        std::array<float, 4> rect;
    };
    // A missing width or height is taken from the picture, each on its own: width 300 alone gives
    // 300 by 100. Without a picture the rectangle is empty at the centre, 15, 20 for 30 by 40.
    const Case cases[] = {
        {R"(<image_widget image="wide"/>)", {200, 100}, CImageWidget::kStretchMaximum, {0, 0, 200, 100}},
        {R"(<image_widget image="wide" width="300"/>)", {300, 100}, CImageWidget::kStretchMaximum, {0, 0, 300, 100}},
        {R"(<image_widget image="wide" width="100" height="100" stretch_type="proportional"/>)",
         {100, 100},
         CImageWidget::kStretchProportional,
         {0, 25, 100, 50}},
        // Not a stretch type: the type stays and the picture is not fitted again.
        {R"(<image_widget image="wide" width="100" height="100" stretch_type="stretch"/>)",
         {100, 100},
         CImageWidget::kStretchMaximum,
         {0, 0, 100, 100}},
        {R"(<image_widget image="small" width="100" height="100" stretch_type="no"/>)",
         {100, 100},
         CImageWidget::kStretchNone,
         {25, 40, 50, 20}},
        {R"(<image_widget width="30" height="40" stretch_type="only_decrease"/>)",
         {30, 40},
         CImageWidget::kStretchOnlyDecrease,
         {15, 20, 0, 0}},
    };
    for (const Case& c : cases)
    {
        lk::test::TemplateDocs docs(c.element, "<T/>");
        boost::intrusive_ptr<CImageWidget> widget(new CImageWidget());
        EXPECT_TRUE(widget->LoadFromTemplate(docs.Element(), &docs.context));
        EXPECT_EQ(widget->GetSize(), c.size) << c.element;
        EXPECT_EQ(widget->GetStretchType(), c.type) << c.element;
        EXPECT_EQ(Rect(*widget), c.rect) << c.element;
    }

    // An unknown stretch type keeps the one set before.
    lk::test::TemplateDocs docs(R"(<image_widget image="wide" stretch_type="stretch"/>)", "<T/>");
    boost::intrusive_ptr<CImageWidget> widget(new CImageWidget());
    // Differs from the maximum type that a fresh widget has, so a load that fell back to the
    // default would show.
    widget->SetStretchType(CImageWidget::kStretchNone);
    EXPECT_TRUE(widget->LoadFromTemplate(docs.Element(), &docs.context));
    EXPECT_EQ(widget->GetStretchType(), CImageWidget::kStretchNone);

    // A clone has its own copy of the picture, fitted alike.
    const boost::intrusive_ptr<CImageWidget> clone(static_cast<CImageWidget*>(widget->Clone().get()));
    EXPECT_EQ(clone->GetStretchType(), CImageWidget::kStretchNone);
    EXPECT_EQ(Rect(*clone), Rect(*widget));
    // The two images are separate but must refer to the same texture.
    EXPECT_EQ(clone->GetImage().GetTexture(), widget->GetImage().GetTexture());
}

TEST_F(ImageWidgetTest, PartImagesLetInputPass)
{
    // Declared before the widgets so that it is destroyed after them, as the recording widget
    // writes through this pointer.
    lk::test::Journal journal;
    boost::intrusive_ptr<lk::gui::CWidget> parent(new lk::gui::CWidget());
    parent->SetSize(300, 300);
    boost::intrusive_ptr<lk::test::CRecordingWidget> under(
        new lk::test::CRecordingWidget(&journal, "under", 0, lk::gui::kEventMouseDown));
    under->SetSize(300, 300);
    under->m_Take = true;
    parent->AddChild(under);
    const lk::graphics::CImage picture(lk::String<char, 88>("wide"));
    boost::intrusive_ptr<CImageWidget> part(new CImageWidget(picture, "part", 0, 0));
    EXPECT_TRUE(part->IsDisabled());
    EXPECT_EQ(part->GetSize(), (FloatVector{200, 100}));
    // Added after "under" so that it lies on top at the pressed point. In the other order "under"
    // would be reached first and the test would prove nothing.
    parent->AddChild(part);
    EXPECT_TRUE(parent->OnMouseDown({10, 10}, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    ASSERT_EQ(journal.size(), 1u);
    // With position 0, rfind can match at the start alone, which makes this a prefix test; the
    // rest of the entry is not compared.
    EXPECT_EQ(journal[0].rfind("under down", 0), 0u) << "the part on top is passed by";

    // One made from an asset name is hit like any widget (it takes nothing itself, so the press goes on).
    boost::intrusive_ptr<CImageWidget> named(new CImageWidget("wide", "named", 0, 0));
    EXPECT_FALSE(named->IsDisabled());
    EXPECT_TRUE(named->HitTest({10, 10}));
}
