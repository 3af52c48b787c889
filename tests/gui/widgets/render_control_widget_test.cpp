// Shader and mask effects around a widget's drawing, render controls that choose one from their template, and
// the Flash widget without a movie player.
#include <gtest/gtest.h>

#include "core/system/engine_constants.h"
#include "gui/mask_effect.h"
#include "gui/shader_effect.h"
#include "gui/widget_types.h"
#include "gui/widgets/flash_widget.h"
#include "gui/widgets/gui_draw_fixture.h"
#include "gui/widgets/render_control_widget.h"

using lk::gui::CMaskEffect;
using lk::gui::CRenderControlWidget;
using lk::gui::CShaderEffect;
using lk::gui::WidgetPtr;
using lk::misc::Color;

namespace
{
class RenderControlTest : public lk::test::WidgetDrawTest
{
protected:
    // A red box with a green child.
    static WidgetPtr MakeBox()
    {
        WidgetPtr box(new lk::test::CBoxWidget(10, 10, 40, 40, Color(255, 0, 0, 255)));
        box->AddChild(WidgetPtr(new lk::test::CBoxWidget(5, 5, 10, 10, Color(0, 255, 0, 255))));
        return box;
    }
    // A shader of the factory made from the grey effect's program.
    static std::shared_ptr<lk::graphics::CShader> GreyShader()
    {
        return lk::res::CShadersFactory::GetInstance()
            ->GetOrCreateShader("grey", lk::core::kBuiltInEffectShaders[1].source)
            .lock();
    }
};
} // namespace

TEST_F(RenderControlTest, ShaderEffectsBracketTheDrawingAndGoWithoutAControl)
{
    const auto plain = DrawnVertices(*MakeBox());
    ASSERT_EQ(plain.size(), 12u);

    // The shader applies to the widget and its child; it is no longer current after the widget.
    const std::shared_ptr<lk::graphics::CShader> grey = GreyShader();
    ASSERT_NE(grey, nullptr);
    WidgetPtr shaded = MakeBox();
    boost::intrusive_ptr<CShaderEffect> effect(new CShaderEffect(std::weak_ptr<lk::graphics::CShader>(grey)));
    EXPECT_EQ(effect->GetPipelineControl()->GetShader(), grey);
    EXPECT_EQ(effect->GetPipelineControl()->GetMode(), lk::graphics::CRenderPipelineControl::ModeOnStart);
    shaded->AddEffect(effect);
    EXPECT_EQ(DrawnVertices(*shaded).size(), plain.size());
    EXPECT_FALSE(effect->GetPipelineControl()->IsActive());

    // A control that never began is not ended: the renderer is left as it was.
    RecordFrame([&] { effect->PostRender(*shaded, m_Renderer); });

    // An effect on a shader that does not exist draws the widget unchanged and says so.
    WidgetPtr missing = MakeBox();
    missing->AddEffect(new CShaderEffect(std::string("no_such_shader")));
    const auto unchanged = DrawnVertices(*missing);
    ASSERT_EQ(unchanged.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(unchanged[i].x, plain[i].x);
    EXPECT_EQ(CountInLog("no shader 'no_such_shader'"), 1u);

    // Without a control the effect is finished at once and leaves at the next update.
    boost::intrusive_ptr<CShaderEffect> empty(
        new CShaderEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl>()));
    EXPECT_TRUE(empty->IsFinished());
    missing->AddEffect(empty);
    EXPECT_EQ(missing->GetEffects().size(), 2u);
    missing->UpdateTree();
    EXPECT_EQ(missing->GetEffects().size(), 1u);
    const lk::gui::EffectPtr emptyCopy = empty->Clone();
    EXPECT_TRUE(emptyCopy->IsFinished());

    // A copy of a widget copies its effects, each with a control of its own.
    const WidgetPtr copy = shaded->Clone();
    ASSERT_EQ(copy->GetEffects().size(), 1u);
    auto* copied = dynamic_cast<CShaderEffect*>(copy->GetEffects()[0].get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->GetPipelineControl(), effect->GetPipelineControl());
    EXPECT_EQ(copied->GetPipelineControl()->GetShader(), grey);
    EXPECT_EQ(copied->GetRefCount(), 1) << "held by the copy alone";

    WidgetPtr masked = MakeBox();
    AddPicture("round", 40, 40);
    masked->AddEffect(new CMaskEffect(std::string("round")));
    const WidgetPtr maskedCopy = masked->Clone();
    auto* mask = dynamic_cast<CMaskEffect*>(masked->GetEffects()[0].get());
    auto* maskCopy = dynamic_cast<CMaskEffect*>(maskedCopy->GetEffects()[0].get());
    ASSERT_NE(maskCopy, nullptr);
    EXPECT_NE(maskCopy->GetControl(), mask->GetControl());
    EXPECT_EQ(maskCopy->GetControl()->GetMaskTexture(), mask->GetControl()->GetMaskTexture());
}

TEST_F(RenderControlTest, TheTemplateChoosesAMaskBeforeAShader)
{
    AddPicture("round", 40, 40);
    GreyShader();
    const char* templates = R"(<T>
        <render_control_template id="both" shader="grey" mask="round"/>
        <render_control_template id="shaded" shader="grey"/>
    </T>)";
    enum Effect
    {
        kNone,
        kShader,
        kMask
    };
    struct Case
    {
        const char* element;
        const char* shader;
        const char* mask;
        Effect effect;
    };
    const Case cases[] = {
        {R"(<render_control_widget render_control_template="both"/>)", "grey", "round", kMask},
        {R"(<render_control_widget render_control_template="shaded"/>)", "grey", "", kShader},
        {R"(<render_control_widget render_control_template="shaded" shader="other" mask="round"/>)", "other", "round",
         kMask},
        {R"(<render_control_widget shader="grey"/>)", "grey", "", kShader},
        {R"(<render_control_widget render_control_template="none"/>)", "", "", kNone},
    };
    for (const Case& c : cases)
    {
        lk::test::TemplateDocs docs(c.element, templates);
        lk::gui::RegisterEngineWidgetTypes();
        WidgetPtr made = lk::gui::CreateWidget("render_control_widget");
        auto* control = dynamic_cast<CRenderControlWidget*>(made.get());
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->LoadFromTemplate(docs.Element(), &docs.context)) << c.element;
        EXPECT_STREQ(control->GetShaderName().c_str(), c.shader) << c.element;
        EXPECT_STREQ(control->GetMaskName().c_str(), c.mask) << c.element;
        const auto& effects = control->GetEffects();
        ASSERT_EQ(effects.size(), c.effect == kNone ? 0u : 1u) << c.element;
        if (c.effect == kNone)
            continue;
        auto* attached = dynamic_cast<lk::gui::CRenderControlEffect*>(effects[0].get());
        ASSERT_NE(attached, nullptr);
        EXPECT_EQ(dynamic_cast<CMaskEffect*>(attached) != nullptr, c.effect == kMask) << c.element;
        EXPECT_FALSE(attached->GetPipelineControl()->m_SaveState) << "the widget tree keeps the state";
        // A copy has the names and an effect of its own.
        const WidgetPtr copied = control->Clone();
        auto* copy = dynamic_cast<CRenderControlWidget*>(copied.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetMaskName().c_str(), c.mask);
        ASSERT_EQ(copy->GetEffects().size(), 1u);
        EXPECT_NE(copy->GetEffects()[0], effects[0]);
    }

    // Without names, or naming a mask that does not exist, the children draw unchanged.
    lk::test::Journal journal;
    const auto plain = DrawnVertices(*MakeBox());
    for (const char* element : {R"(<render_control_widget width="100" height="100"/>)",
                                R"(<render_control_widget mask="missing" width="100" height="100"/>)"})
    {
        lk::test::TemplateDocs docs(element, templates);
        boost::intrusive_ptr<CRenderControlWidget> control(new CRenderControlWidget());
        EXPECT_TRUE(control->LoadFromTemplate(docs.Element(), &docs.context));
        control->AddChild(MakeBox());
        const auto drawn = DrawnVertices(*control);
        ASSERT_EQ(drawn.size(), plain.size()) << element;
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(drawn[i].x, plain[i].x) << element;
        EXPECT_TRUE(control->Prefetch());
    }
    EXPECT_EQ(CountInLog("no image 'missing'"), 1u);

    // Dependencies: the shader, the mask, then the children's.
    lk::test::TemplateDocs docs(R"(<render_control_widget render_control_template="both"/>)", templates);
    boost::intrusive_ptr<CRenderControlWidget> control(new CRenderControlWidget());
    EXPECT_TRUE(control->LoadFromTemplate(docs.Element(), &docs.context));
    std::vector<lk::String<char, 88>> ids;
    EXPECT_EQ(control->CollectDependencies(ids, lk::String<char, 88>()), lk::res::kOk);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_STREQ(ids[0].c_str(), "grey");
    EXPECT_STREQ(ids[1].c_str(), "round");
}

TEST_F(RenderControlTest, AFlashWidgetWithoutAPlayerKeepsItsSizeAndDrawsNothing)
{
    boost::intrusive_ptr<lk::gui::CFlashWidget> flash(new lk::gui::CFlashWidget(u"movies/intro.swf", 320, 240));
    EXPECT_EQ(flash->GetSize(), (lk::misc::FloatVector{320, 240}));
    EXPECT_NE(flash->GetPlayer().GetState(), lk::graphics::CFlash::STATE_PLAYING);
    EXPECT_TRUE(DrawnVertices(*flash).empty());
    flash->UpdateTree();
    EXPECT_EQ(flash->Clone(), nullptr);
}
