// The frame every puzzle stands on: the typed argument lookups, the words of a value, a clip played on a widget's
// list, the local widget types of a puzzle's template (a global type of the same name comes back after it, two
// puzzles of a kind in a row each get their own), and the factory's answer for an unknown name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/puzzle_frame.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/scene_object.h"

namespace
{
using game::CMinigame;
using lk::test::PuzzleKit;
using qe::LevelText;
using Name = CMinigame::Name;

// A layout that knows which puzzle's creator made it.
class CMarkedWidget : public game::CLayoutWidget
{
public:
    // The owner is an identity tag, compared by address and not dereferenced here, so a puzzle or
    // any other object can serve as one.
    explicit CMarkedWidget(const void* owner) : m_Owner(owner) {}
    const void* m_Owner;
};

// Registers "button" and "scene_object" for its template "probe_board".
class CProbePuzzle : public CMinigame
{
public:
    using CMinigame::CMinigame;
    using CMinigame::GetTemporaryWidgetTypes;
    void Setup() override
    {
        // The creator captures this puzzle, so it must not stay registered beyond the puzzle's
        // life; the local type test checks that the list of temporary types ends up empty.
        RegisterLocalWidgetType(Name("button"), [this] { return lk::gui::WidgetPtr(new CMarkedWidget(this)); });
        RegisterLocalWidgetType(Name("scene_object"), game::SceneObjectWidgetCreator(GetScene()));
        // Both types must be registered before this call, which builds the template's widgets
        // through them. The result is stored rather than asserted, because some tests play without
        // loading any templates.
        m_Applied = ApplyTemplate(Name("probe_board"));
    }
    bool m_Applied = false;
};

class PuzzleFrameTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        // Registered after the base SetUp, which resets the factory and would drop the entry.
        qe::scripts::GetMinigameFactory()->Register(LevelText("probe"), [this](const LevelText& name) {
            // The fixture keeps its own reference to each puzzle, in order of creation, so a test
            // can still inspect one after the scene has let go of it.
            m_Made.push_back(new CProbePuzzle(Name(name.c_str()), &m_Window->m_States));
            return m_Made.back().get();
        });
    }
    void TearDown() override
    {
        // The puzzles were given a pointer to the window's minigame states, so these references go
        // before the base TearDown releases the window.
        m_Made.clear();
        PuzzleKit::TearDown();
    }
    std::vector<boost::intrusive_ptr<CProbePuzzle>> m_Made;
};

TEST_F(PuzzleFrameTest, ArgumentLookupsTakeTheFirstPairAndAnswerNothingForAbsentOrEmptyValues)
{
    Play(Area("a", 100, 100, 10) + Area("b", 200, 100, 10) + Clip("tick"), Block("m1", "probe",
                                                                                 {{"text", "first"},
                                                                                  {"text", "second"},
                                                                                  {"empty", ""},
                                                                                  {"count", "12"},
                                                                                  {"bad", "x"},
                                                                                  {"scale", "2.5"},
                                                                                  {"object", "b"},
                                                                                  {"clip", "tick"},
                                                                                  {"not_a_clip", "a"},
                                                                                  {"words", " a  bb\tc "}}));
    ASSERT_EQ(m_Made.size(), 1u);
    const CProbePuzzle& p = *m_Made[0];
    EXPECT_EQ(p.GetArgument(Name("text")), Name("first"));
    EXPECT_EQ(p.GetArgument(Name("none")), Name());
    EXPECT_EQ(p.GetArgument(Name("empty")), Name());

    // A fraction is cut for the integer lookup, so "2.5" reads as 2. Unreadable, empty and absent
    // values all read as 0, so a caller cannot tell them from a real zero.
    const struct
    {
        const char* name;
        int32_t asInt;
        float asFloat;
    } numbers[] = {{"count", 12, 12.0f}, {"scale", 2, 2.5f}, {"bad", 0, 0.0f}, {"empty", 0, 0.0f}, {"none", 0, 0.0f}};
    for (const auto& n : numbers)
    {
        EXPECT_EQ(p.GetArgumentInt(Name(n.name)), n.asInt) << n.name;
        EXPECT_FLOAT_EQ(p.GetArgument<float>(Name(n.name)), n.asFloat) << n.name;
    }

    EXPECT_EQ(p.GetArgument<qe::CSceneObject*>(Name("object")), Object("p/b"));
    EXPECT_EQ(p.GetArgument<qe::CClipObject*>(Name("clip")), Object("p/tick"));
    for (const char* nothing : {"none", "empty"})
    {
        EXPECT_EQ(p.GetArgument<qe::CSceneObject*>(Name(nothing)), nullptr) << nothing;
        EXPECT_EQ(p.GetArgument<qe::CClipObject*>(Name(nothing)), nullptr) << nothing;
        EXPECT_EQ(p.GetArgument<qe::CImageObject*>(Name(nothing)), nullptr) << nothing;
    }
    // An object of another kind: the scene's placeholder, never the object taken for a clip.
    qe::CClipObject* placeholder = p.GetArgument<qe::CClipObject*>(Name("not_a_clip"));
    EXPECT_NE(placeholder, nullptr);
    // The cast goes up to the base class so that both sides compare as scene objects.
    EXPECT_NE(static_cast<qe::CSceneObject*>(placeholder), Object("p/a"));
    // "clip" names the clip "tick", asked for here as an image: a wrong kind gives a non-null
    // object, while null is kept for absent or empty values.
    EXPECT_NE(p.GetArgument<qe::CImageObject*>(Name("clip")), nullptr);

    // Runs of spaces and a tab separate words, and blanks at either end add no empty word: " a
    // bb\tc " gives three.
    EXPECT_EQ(game::SplitWords(p.GetArgument(Name("words"))), (std::vector<Name>{Name("a"), Name("bb"), Name("c")}));
    EXPECT_TRUE(game::SplitWords(Name("  ")).empty());
}

TEST_F(PuzzleFrameTest, PlayClipActionQueuesTheClipOnTheWidgetsOwnList)
{
    Play(Area("a", 100, 100, 10) + Clip("tick"), Block("m1", "probe", {}));
    CProbePuzzle& p = *m_Made.at(0);
    game::PlayClipAction(p, nullptr);
    EXPECT_EQ(p.GetActions().GetPendingCount(), 0u);
    game::PlayClipAction(p, Scene()->FindClip(LevelText("tick")));
    // An image taken as a clip plays the placeholder: nothing breaks.
    game::PlayClipAction(p, Scene()->FindClip(LevelText("a")));
    // The null clip added nothing, so the two entries are "tick" and the area "a". They are
    // counted before any frame can work through the list.
    EXPECT_EQ(p.GetActions().GetPendingCount(), 2u);
    Frames(2);
}

TEST_F(PuzzleFrameTest, LocalTypesServeTheirOwnPuzzleOnlyAndGiveAGlobalTypeBack)
{
    Templates(R"(<layout_widget id="probe_board"><button id="knob"/>)"
              R"(<scene_object id="a" center="false"/></layout_widget>)");
    auto& creators = lk::gui::GetWidgetCreators();
    const void* global = &creators;
    creators["button"] = [global] { return lk::gui::WidgetPtr(new CMarkedWidget(global)); };
    // With "button" present and "scene_object" absent beforehand, the test covers both ways of
    // undoing a local type: putting the old creator back and removing the entry.
    creators.erase("scene_object");

    // Two puzzles of a kind, one after the other, in the same scene.
    Play(Area("a", 100, 100, 10), Block("m1", "probe", {}) + Block("m2", "probe", {}));
    ASSERT_EQ(m_Made.size(), 2u);
    for (const auto& made : m_Made)
    {
        EXPECT_TRUE(made->m_Applied);
        const auto* knob = dynamic_cast<const CMarkedWidget*>(made->FindChild(Name("knob")));
        ASSERT_NE(knob, nullptr);
        // Had the first puzzle's creator stayed in place, the second knob would carry the first
        // puzzle's address.
        EXPECT_EQ(knob->m_Owner, made.get()) << "made by its own puzzle's creator";
        EXPECT_EQ(made->FindChildSceneObject(Name("a")), Object("p/a"));
        EXPECT_TRUE(made->GetTemporaryWidgetTypes().empty());
    }
    EXPECT_EQ(creators.count("scene_object"), 0u) << "a type nobody had before is gone";
    ASSERT_EQ(creators.count("button"), 1u) << "the global type is back";
    const lk::gui::WidgetPtr later = lk::gui::CreateWidget(Name("button"));
    // The reference cast throws if the widget is of another type, so a wrong creator fails the
    // test here too.
    EXPECT_EQ(dynamic_cast<const CMarkedWidget&>(*later).m_Owner, global);
    // The creators are shared across tests, so the test's own entry is taken out again.
    creators.erase("button");
}

TEST(PuzzleFactoryTest, AnUnknownNameMakesNoMinigame)
{
    // This test has no fixture, so it resets the factory itself and does not depend on what
    // earlier tests registered.
    qe::scripts::ResetMinigameFactory();
    EXPECT_EQ(qe::scripts::GetMinigameFactory()->Create(nullptr, LevelText("no_such_puzzle")), nullptr);
}
} // namespace
