// The say widget: the shared template under the bubble's own keys, out of view after loading and again at its first
// update, the label's fade restarted by each text, the eight happenings that take it away at once, clicks, and the
// texts of string ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/fs/file_data.h"
#include "game/app/level_events.h"
#include "game/hud/say_widget.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_events.h"
#include "game/widgets/layout.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/scene_view.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

namespace
{
using game::CSayWidget;
using Say = boost::intrusive_ptr<CSayWidget>;

// The shared look: the panel 200 below its place, sliding in 400 ms, with the tiled back and the label.
const char* const kShared = R"(<T><say_widget_template id="bubble" width="600" height="120" hidden_y="200"
        action_time="400">
    <image_widget id="black_back" abs_pos="true" x="0" y="0" width="600" height="120"/>
    <label_widget id="say_label" abs_pos="true" x="20" y="20" width="560" height="80"/>
</say_widget_template></T>)";

// The fixture puts one CSayWidget into the window and drives it with Frame(ms), so every duration
// below is test time and not real time. A loaded bubble draws on two documents, its own element
// and kShared, and a wrong key in either one shows up in these tests.
class SayWidgetTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterLayoutWidgetType();
    }
    // The default element gives only the place and "clickable"; size, hidden_y and action_time
    // come from the template it names. The bubble is in the window on return but has had no update
    // yet.
    Say Load(const std::string& own = R"(<say_widget id="say" template="bubble" x="100" y="500" clickable="true"/>)")
    {
        lk::test::TemplateDocs docs(own, kShared);
        Say say(new CSayWidget());
        // An ASSERT needs a function returning void, so a failed load is only recorded here and
        // the test carries on.
        EXPECT_TRUE(say->LoadFromTemplate(docs.Element(), &docs.context));
        m_Window->AddChild(say);
        return say;
    }
    static int Alpha(const CSayWidget& say) { return say.GetLabel()->GetColor().a; }
};

TEST_F(SayWidgetTest, ItStartsOutOfViewAndEachTextFadesInAgain)
{
    const Say say = Load();
    ASSERT_NE(say->GetLabel(), nullptr);
    ASSERT_NE(say->GetBack(), nullptr);
    // The cast is unchecked and holds because kShared declares black_back as an image_widget.
    EXPECT_TRUE(static_cast<lk::gui::CImageWidget*>(say->GetBack())->GetImage().m_Flags &
                lk::graphics::CImage::kFlagNinePart)
        << "the back is tiled";
    EXPECT_EQ(say->GetHiddenOffset().y, 200.0f) << "the shared template's keys";
    EXPECT_EQ(say->GetActionTime(), 400);
    EXPECT_TRUE(say->IsClickable()) << "and the bubble's own";
    EXPECT_EQ(say->GetState(), CSayWidget::kHidden);

    // A text before the first update is taken back by it.
    say->Say(u"early");
    // The state changes inside Say itself, with no frame needed. The first update then puts the
    // bubble back out of view, which is why the other tests that check the slide spend a Frame(10)
    // before their first text.
    EXPECT_EQ(say->GetState(), CSayWidget::kSlidingIn);
    Frame(10);
    EXPECT_EQ(say->GetState(), CSayWidget::kHidden);

    say->Say(u"first");
    EXPECT_EQ(say->GetLabel()->GetText(), u"first");
    // After 100 ms of the 400 ms slide the bubble is still moving; the next 400 ms bring the total
    // to 500 and pass its end.
    Frame(100);
    EXPECT_EQ(say->GetState(), CSayWidget::kSlidingIn) << "sliding for 400 ms";
    Frame(400);
    EXPECT_EQ(say->GetState(), CSayWidget::kShown);
    // The fade runs from 0.3 to 1 in one second, apart from the slide. At 500 ms it is halfway:
    // 76.5 + 89.25 = 165.75 of 255, and the tolerance absorbs rounding.
    EXPECT_NEAR(Alpha(*say), 0.3 * 255 + 0.5 * 0.7 * 255, 2.0);

    // The second text replaces the first and fades from 0.3 again, to 1 a second later.
    qe::actions::CAlphaAction* first = say->GetFade();
    say->Say(u"second");
    // The first fade still had half a second to run. Left going, it would write the same alpha as
    // the new one.
    EXPECT_TRUE(first->IsStopped());
    EXPECT_EQ(say->GetLabel()->GetText(), u"second");
    // No frame lies between the text and this check, so the starting alpha is set by Say: 76.5 cut
    // down to 76.
    EXPECT_EQ(Alpha(*say), static_cast<int>(0.3f * 255.0f));
    EXPECT_EQ(say->GetState(), CSayWidget::kShown);
    // The two steps bracket the one second: at 990 ms the alpha is about 253, at 1010 ms it has
    // reached 255.
    Frame(990);
    EXPECT_LT(Alpha(*say), 255);
    Frame(20);
    EXPECT_EQ(Alpha(*say), 255);
}

TEST_F(SayWidgetTest, EveryChangeOfPlayTakesItAwayAtOnce)
{
    const Say say = Load();
    Frame(10);
    const qe::CSceneView view;
    const game::MinigamePtr minigame(new game::CMinigame(game::CMinigame::Name("m"), nullptr));
    // The events take different arguments, so each row wraps its own call in a function without
    // any. The name only tells the rows apart in a failure message.
    const struct
    {
        const char* name;
        std::function<void()> fire;
    } cases[] = {
        {"hog started", [] { game::HogStartedEvent().Fire(nullptr); }},
        {"hog closed", [] { game::HogClosedEvent().Fire(nullptr); }},
        {"minigame started", [&] { game::MinigameStartedEvent().Fire(minigame); }},
        {"minigame closed", [&] { game::MinigameClosedEvent().Fire(minigame); }},
        {"miniscene opening", [&] { game::MinisceneOpeningEvent().Fire(view); }},
        {"miniscene closing", [&] { game::MinisceneClosingEvent().Fire(view); }},
        {"scene closing", [&] { game::SceneClosingEvent().Fire(view); }},
        {"level started", [] { game::LevelStartedEvent().Fire(nullptr); }},
    };
    for (const auto& c : cases)
    {
        say->Say(u"words");
        // One bubble serves all the rows, so each must bring it back first; 500 ms outlast the 400
        // ms slide.
        Frame(500);
        ASSERT_EQ(say->GetState(), CSayWidget::kShown) << c.name;
        c.fire();
        // There is no frame after the event, so a bubble that merely began to slide out would fail
        // both checks.
        EXPECT_EQ(say->GetState(), CSayWidget::kHidden) << c.name;
        EXPECT_EQ(say->GetPosition().y, say->GetHiddenPosition().y) << c.name;
    }
}

TEST_F(SayWidgetTest, AClickSlidesAClickableBubbleOut)
{
    // A bubble that is not clickable still takes the click but stays. On the broadcast pass even a
    // clickable one neither takes it nor moves.
    const struct
    {
        const char* keys;
        int pass;
        bool taken;
        int32_t state;
    } cases[] = {
        {R"(clickable="true")", lk::gui::CBaseWidget::kHitTestPass, true, CSayWidget::kSlidingOut},
        {"", lk::gui::CBaseWidget::kHitTestPass, true, CSayWidget::kShown},
        {R"(clickable="true")", lk::gui::CBaseWidget::kBroadcastPass, false, CSayWidget::kShown},
    };
    for (const auto& c : cases)
    {
        const Say say = Load(std::string(R"(<say_widget id="say" template="bubble" )") + c.keys + "/>");
        Frame(10);
        say->Say(u"words");
        Frame(500);
        int ups = 0;
        say->m_MouseUpEvent.AddHandler([&ups](lk::misc::IntVector) { ++ups; });
        EXPECT_EQ(say->OnMouseUp({10, 10}, 0, 0, c.pass), c.taken) << c.keys << " pass " << c.pass;
        EXPECT_EQ(say->GetState(), c.state) << c.keys << " pass " << c.pass;
        // The mouse-up event is raised once in every row, including the one where the click is not
        // taken.
        EXPECT_EQ(ups, 1);
        static_cast<void>(m_Window->RemoveChild(say.get()));
    }
}

TEST_F(SayWidgetTest, StringIdsAndReferencesShowTheirStrings)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t><s id=\"512\">Not yet whole.</s>"
                            "<s id=\"902\">That does not fit.</s></t>";
    lk::fs::FileData file;
    // The buffer is exactly as long as the document, with no terminating zero; the size alone
    // marks its end.
    ASSERT_TRUE(lk::fs::AllocateFileData(file, static_cast<uint32_t>(doc.size())));
    std::copy(doc.begin(), doc.end(), const_cast<uint8_t*>(file.data));
    ASSERT_EQ(lk::res::CStringsFactory::GetInstance()->LoadTableData("pkg", file, false), lk::res::kOk);

    const Say say = Load();
    say->SayById(512);
    EXPECT_EQ(say->GetLabel()->GetText(), u"Not yet whole.");
    // Only "$902" is replaced. The words around it stay, and so does the space that ends the
    // number.
    say->Say(u"He said: $902 Twice.");
    EXPECT_EQ(say->GetLabel()->GetText(), u"He said: That does not fit. Twice.");

    // Without a label the bubble still comes.
    const Say bare = Load(R"(<say_widget id="bare" template="none" hidden_y="100" action_time="100"/>)");
    Frame(10);
    EXPECT_EQ(bare->GetLabel(), nullptr);
    bare->SayById(902);
    EXPECT_EQ(bare->GetState(), CSayWidget::kSlidingIn);
    // With no label there is nothing to fade, so no action is made, yet the slide starts as usual.
    EXPECT_EQ(bare->GetFade(), nullptr);

    // The two singletons go in the reverse order of their creation.
    lk::res::CStringsFactory::DestroyInstance();
    lk::res::CResourceManager::DestroyInstance();
}
} // namespace
