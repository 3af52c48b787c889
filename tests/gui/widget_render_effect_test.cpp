// Render effects around widgets on the recording device: each mode's capture and replay around a widget's
// drawing and its attached effects, the "render_effect" template key, copies, nesting, windows with a modal
// window, and a render target the device refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/render_effect_fixture.h"
#include "graphics/render_pipeline_control.h"
#include "gui/gui_test_widgets.h"
#include "gui/window.h"
#include "platform/gpu/null_device.h"

using lk::graphics::CRenderPipelineControl;
using lk::gui::CBaseWidget;
using lk::gui::WidgetPtr;
using lk::misc::Color;
using lk::plat::gpu::CallKind;
using lk::test::CBoxWidget;
using lk::test::Journal;
using lk::test::TargetSwitches;

namespace
{
// Notes where the drawing goes when the widget's attached effects are called: into a render target or the
// back buffer, with the scene open or suppressed, and with which colour.
class CTargetNotingEffect : public lk::gui::CEffect
{
public:
    CTargetNotingEffect(Journal* journal, std::string name) : m_Journal(journal), m_Name(std::move(name)) {}
    void PreRender(CBaseWidget& widget, lk::graphics::CRenderer& renderer) override
    {
        Note("pre", widget, renderer);
        if (m_Replacement)
            widget.SetRenderEffect(std::move(m_Replacement));
    }
    void PostRender(CBaseWidget& widget, lk::graphics::CRenderer& renderer) override { Note("post", widget, renderer); }

    // Installed on the widget from its PreRender.
    std::unique_ptr<CRenderPipelineControl> m_Replacement;

private:
    void Note(const char* what, CBaseWidget& widget, lk::graphics::CRenderer& renderer)
    {
        const CRenderPipelineControl* effect = widget.GetRenderEffect();
        std::string where = renderer.GetRenderTarget() == nullptr ? "screen" : "target";
        if (effect && renderer.GetRenderTarget() != nullptr && renderer.GetRenderTarget() == effect->GetTargetSurface())
            where = "own target";
        const Color c = renderer.GetColor();
        m_Journal->push_back(m_Name + " " + what + " " + where + (renderer.GetBatcher().IsSceneOpen() ? "" : " off") +
                             " " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    }

    Journal* m_Journal;
    std::string m_Name;
};

class WidgetRenderEffectTest : public lk::test::RenderEffectDeviceTest
{
protected:
    void SetUp() override
    {
        RenderEffectDeviceTest::SetUp();
        Start(200, 100, 200, 100);
    }
    // A red box with a green child and an effect that notes its calls.
    WidgetPtr MakeBox(const char* name)
    {
        WidgetPtr box(new CBoxWidget(10, 10, 40, 40, Color(255, 0, 0, 255)));
        box->AddChild(WidgetPtr(new CBoxWidget(5, 5, 10, 10, Color(0, 255, 0, 255))));
        box->AddEffect(new CTargetNotingEffect(&m_Journal, name));
        return box;
    }
    size_t Frame(CBaseWidget& widget)
    {
        return RecordFrame([&] { widget.RenderTree(m_Renderer); });
    }
    std::unique_ptr<CRenderPipelineControl> Effect(int32_t mode)
    {
        auto effect = std::make_unique<CRenderPipelineControl>(mode);
        effect->m_Color = Color(0, 0, 255, 255);
        effect->m_HasColor = true;
        return effect;
    }

    Journal m_Journal;
    lk::test::CEffectsFolder m_Folder;
};
} // namespace

TEST_F(WidgetRenderEffectTest, EachModeWrapsTheWidgetAndItsAttachedEffects)
{
    // The render effect begins before the attached effects' PreRender and ends after their PostRender: a
    // capture is current for both, and the effect state (blue) is applied around them in on-start.
    struct Case
    {
        int32_t mode;
        size_t draws[2];
        size_t switches[2];
        Journal notes[2];
    };
    const Case cases[] = {
        {CRenderPipelineControl::ModeNone,
         {1, 1},
         {0, 0},
         {{"w pre screen 255,255,255", "w post screen 255,255,255"},
          {"w pre screen 255,255,255", "w post screen 255,255,255"}}},
        {CRenderPipelineControl::ModeOnStart,
         {1, 1},
         {0, 0},
         {{"w pre screen 0,0,255", "w post screen 0,0,255"}, {"w pre screen 0,0,255", "w post screen 0,0,255"}}},
        {CRenderPipelineControl::ModeOnStop,
         {2, 2},
         {1, 1},
         {{"w pre own target 255,255,255", "w post own target 255,255,255"},
          {"w pre own target 255,255,255", "w post own target 255,255,255"}}},
        // Once: captured, processed into a second target, then only the kept result is drawn and the widget's
        // own drawing is dropped.
        {CRenderPipelineControl::ModeOnce,
         {3, 1},
         {2, 0},
         {{"w pre own target 255,255,255", "w post own target 255,255,255"},
          {"w pre screen off 255,255,255", "w post screen off 255,255,255"}}},
        {CRenderPipelineControl::ModeSnapshot,
         {2, 1},
         {1, 0},
         {{"w pre own target 255,255,255", "w post own target 255,255,255"},
          {"w pre screen off 255,255,255", "w post screen off 255,255,255"}}},
    };
    for (const Case& c : cases)
    {
        WidgetPtr box = MakeBox("w");
        box->SetRenderEffect(Effect(c.mode));
        for (int frame = 0; frame < 2; ++frame)
        {
            m_Journal.clear();
            EXPECT_EQ(Frame(*box), c.draws[frame]) << "mode " << c.mode << " frame " << frame;
            EXPECT_EQ(TargetSwitches(Device()), c.switches[frame]) << "mode " << c.mode << " frame " << frame;
            EXPECT_EQ(m_Journal, c.notes[frame]) << "mode " << c.mode << " frame " << frame;
            EXPECT_FALSE(box->GetRenderEffect()->IsActive());
        }
    }
}

TEST_F(WidgetRenderEffectTest, AnActiveRenderEffectIsNotReplacedWhileTheWidgetDraws)
{
    WidgetPtr box = MakeBox("w");
    box->SetRenderEffect(Effect(CRenderPipelineControl::ModeOnStop));
    CRenderPipelineControl* installed = box->GetRenderEffect();
    auto* noting = static_cast<CTargetNotingEffect*>(box->GetEffects().front().get());
    noting->m_Replacement = Effect(CRenderPipelineControl::ModeNone);
    EXPECT_EQ(Frame(*box), 2u);
    EXPECT_EQ(box->GetRenderEffect(), installed) << "the replacement is discarded";

    // Outside a frame the effect never becomes active: the replacement drawn in is taken, and the new one,
    // never begun, is not ended.
    noting->m_Replacement = Effect(CRenderPipelineControl::ModeSnapshot);
    box->RenderTree(m_Renderer);
    ASSERT_NE(box->GetRenderEffect(), nullptr);
    EXPECT_EQ(box->GetRenderEffect()->GetMode(), CRenderPipelineControl::ModeSnapshot);
    box->SetRenderEffect(nullptr);
    EXPECT_EQ(box->GetRenderEffect(), nullptr);
}

TEST_F(WidgetRenderEffectTest, ATargetTheDeviceRefusesLeavesTheWidgetDrawnDirectly)
{
    WidgetPtr box = MakeBox("w");
    box->SetRenderEffect(Effect(CRenderPipelineControl::ModeSnapshot));
    Device().FailNext(CallKind::CreateTexture, lk::plat::gpu::kOutOfVideoMemory, 2);
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Journal.clear();
        EXPECT_EQ(Frame(*box), 1u) << frame;
        EXPECT_EQ(TargetSwitches(Device()), 0u);
        EXPECT_EQ(m_Journal, (Journal{"w pre screen 255,255,255", "w post screen 255,255,255"}));
        EXPECT_FALSE(box->GetRenderEffect()->IsCaptured());
    }
    EXPECT_EQ(CountInLog("cannot be created; the content is drawn directly"), 1u) << "logged once until made";
    // Once the device makes it, the widget is captured.
    EXPECT_EQ(Frame(*box), 2u);
    EXPECT_TRUE(box->GetRenderEffect()->IsCaptured());
}

TEST_F(WidgetRenderEffectTest, AChildEffectInsideAKeptCaptureStaysInactive)
{
    WidgetPtr parent = MakeBox("parent");
    parent->SetRenderEffect(Effect(CRenderPipelineControl::ModeSnapshot));
    WidgetPtr child = MakeBox("child");
    child->SetRenderEffect(Effect(CRenderPipelineControl::ModeOnStop));
    parent->AddChild(child);
    // The parent's content, the child's capture, the child's result in the parent's target, the parent's result.
    m_Journal.clear();
    EXPECT_EQ(Frame(*parent), 4u);
    EXPECT_EQ(m_Journal, (Journal{"parent pre own target 255,255,255", "child pre own target 255,255,255",
                                  "child post own target 255,255,255", "parent post own target 255,255,255"}));

    // The parent's kept capture switches the scene off: the child's effect does not begin (so it is not ended)
    // and makes no target; only the parent's capture is drawn.
    m_Journal.clear();
    EXPECT_EQ(Frame(*parent), 1u);
    EXPECT_EQ(m_Journal, (Journal{"parent pre screen off 255,255,255", "child pre screen off 255,255,255",
                                  "child post screen off 255,255,255", "parent post screen off 255,255,255"}));
    EXPECT_EQ(Device().CountCalls(CallKind::CreateTexture), 0u);
}

TEST_F(WidgetRenderEffectTest, AWindowEndsItsRenderEffectBeforeItsModalWindow)
{
    boost::intrusive_ptr<lk::gui::CWindow> owner(new lk::gui::CWindow(lk::String<char, 88>("owner")));
    owner->SetSize(200, 100);
    owner->SetRenderEffect(Effect(CRenderPipelineControl::ModeOnStop));
    owner->AddChild(MakeBox("inside"));
    boost::intrusive_ptr<lk::gui::CWindow> modal(new lk::gui::CWindow(lk::String<char, 88>("modal")));
    modal->AddEffect(new CTargetNotingEffect(&m_Journal, "modal"));
    owner->ShowModal(modal);
    m_Journal.clear();
    EXPECT_EQ(Frame(*owner), 2u);
    EXPECT_EQ(m_Journal, (Journal{"inside pre target 255,255,255", "inside post target 255,255,255",
                                  "modal pre screen 255,255,255", "modal post screen 255,255,255"}));
    EXPECT_FALSE(owner->GetRenderEffect()->IsActive());
}

TEST_F(WidgetRenderEffectTest, TemplatesNameRenderEffectsAndCopiesGetTheirOwn)
{
    m_Folder.WriteEffects(R"(<?xml version="1.0"?>
<RenderEffects>
  <effect id="kept" class="basic" mode="snapshot" color="#255 0 0 255"/>
  <effect id="odd" class="nonesuch"/>
</RenderEffects>)");
    auto load = [](CBaseWidget& widget, const char* xml) {
        lk::core::CSettings settings;
        EXPECT_TRUE(settings.LoadXmlString((std::string("<?xml version=\"1.0\"?>\n") + xml).c_str()));
        EXPECT_TRUE(widget.LoadFromTemplate(settings.GetFirstGroup(), nullptr));
    };
    WidgetPtr a = MakeBox("a");
    WidgetPtr b = MakeBox("b");
    load(*a, R"(<w render_effect="kept"/>)");
    load(*b, R"(<w render_effect="kept"/>)");
    ASSERT_NE(a->GetRenderEffect(), nullptr);
    ASSERT_NE(b->GetRenderEffect(), nullptr);
    EXPECT_NE(a->GetRenderEffect(), b->GetRenderEffect()) << "every widget gets an effect of its own";
    EXPECT_EQ(a->GetRenderEffect()->GetMode(), CRenderPipelineControl::ModeSnapshot);
    EXPECT_EQ(a->GetRenderEffect()->m_Color, Color(0, 0, 255, 255));

    EXPECT_EQ(Frame(*a), 2u);
    ASSERT_TRUE(a->GetRenderEffect()->IsCaptured());
    // A copy has the configuration in an effect of its own, without the capture.
    const WidgetPtr copy = a->Clone();
    ASSERT_NE(copy->GetRenderEffect(), nullptr);
    EXPECT_NE(copy->GetRenderEffect(), a->GetRenderEffect());
    EXPECT_EQ(copy->GetRenderEffect()->GetMode(), CRenderPipelineControl::ModeSnapshot);
    EXPECT_FALSE(copy->GetRenderEffect()->IsCaptured());
    EXPECT_EQ(copy->GetRenderEffect()->GetTargetSurface(), nullptr);
    Frame(*copy);
    EXPECT_TRUE(copy->GetRenderEffect()->IsCaptured());
    EXPECT_NE(copy->GetRenderEffect()->GetTargetSurface(), a->GetRenderEffect()->GetTargetSurface());

    // Unknown ids and classes give no render effect, and the widget keeps none.
    load(*a, R"(<w render_effect="missing"/>)");
    EXPECT_EQ(a->GetRenderEffect(), nullptr);
    load(*b, R"(<w render_effect="odd"/>)");
    EXPECT_EQ(b->GetRenderEffect(), nullptr);
    EXPECT_EQ(CountInLog("Can not find effect 'missing'"), 1u);
    EXPECT_EQ(CountInLog("Can not find class 'nonesuch' for effect 'odd'"), 1u);
    EXPECT_EQ(Frame(*b), 1u);
}
