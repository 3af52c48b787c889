// The hydra over a scene of square pieces, their places (hidden until put) and the clip "put_sound", its template
// "hydra" of "drag" pieces: pieces are counted as the template loads, locks are decided when it starts (a "depend"
// that names no object leaves the piece free), a lock is lifted by a put after which its object shows, every put
// plays the sound, the last one completes in its frame, layers follow the scene depths after every release, and a
// piece that outlives its hydra is let go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/minigames/hydra.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/scene_object.h"

namespace
{
using game::CHydra;
using game::CSceneObjectDragWidget;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;

std::string Depend(const char* id)
{
    return std::string(R"(object_flags="0"><properties><property key="depend" value=")") + id + R"("/></properties)";
}

// "a" free; "b" waits for a's place; "c" depends on nothing the scene has; "d" on "shown", visible from the start.
const char* const kTemplate = R"(<layout_widget id="hydra" stretch="true">)"
                              R"(<scene_object id="floor"/>)"
                              R"(<drag id="a" center="false" destination="place_a"/>)"
                              R"(<drag id="b" center="false" destination="place_b"/>)"
                              R"(<drag id="c" center="false" destination="place_c"/>)"
                              R"(<drag id="d" center="false" destination="place_d"/>)"
                              R"(</layout_widget>)";

class HydraTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterHydraMinigame();
        Templates(kTemplate);
    }
    void TearDown() override
    {
        m_Hydra.reset();
        PuzzleKit::TearDown();
    }
    // Depend's text closes the area's opening tag on a property list of its own.
    static std::string Piece(const char* id, float x, float y, const std::string& depend = "")
    {
        return Area(id, x, y, 20, depend.c_str());
    }
    void Start()
    {
        const char* hidden = R"(object_flags="2")";
        Play(Piece("a", 100, 100) + Piece("b", 100, 200, Depend("place_a")) + Piece("c", 100, 300, Depend("nothing")) +
                 Piece("d", 100, 400, Depend("shown")) + Area("place_a", 400, 100, 40, hidden) +
                 Area("place_b", 400, 200, 40, hidden) + Area("place_c", 400, 300, 40, hidden) +
                 Area("place_d", 400, 400, 40, hidden) + Area("shown", 700, 500, 20) + Clip("put_sound") +
                 Area("floor", 300, 300, 580),
             Block("m1", "hydra", {}, "shown"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* hydra = dynamic_cast<CHydra*>(made.get()))
                m_Hydra = hydra;
        ASSERT_NE(m_Hydra, nullptr);
        ASSERT_EQ(m_Hydra->GetParent(), m_View->FindMinigameWidget());
        Frames(1);
        TakeEvents();
    }
    CSceneObjectDragWidget& P(const char* id) const
    {
        auto* piece = dynamic_cast<CSceneObjectDragWidget*>(m_Hydra->FindChild(Name(id)));
        EXPECT_NE(piece, nullptr) << id;
        return *piece;
    }
    bool Shown(const char* id) const
    {
        return !Object((std::string("p/") + id).c_str())->HasFlag(qe::CSceneObject::kHidden);
    }
    // Pressed on its first object, moved to the scene point and released there, as the window routes it.
    void Drag(const char* id, FloatVector to)
    {
        const lk::misc::IntVector from = ScreenOfScene(P(id).GetFirstObject()->GetPosition());
        EXPECT_TRUE(m_Window->OnMouseDown(from, 0, 0, kHit)) << id;
        const lk::misc::IntVector at = ScreenOfScene(to);
        EXPECT_TRUE(m_Window->OnMouseMove(at, 0, kHit)) << id;
        EXPECT_TRUE(ReleaseScreen(at)) << id;
    }
    // The put sounds started since the last look.
    size_t PutSounds()
    {
        const size_t queued = m_Hydra->GetActions().GetPendingCount();
        m_Hydra->GetActions().Update();
        return queued;
    }

    boost::intrusive_ptr<CHydra> m_Hydra;
};

TEST_F(HydraTest, LocksComeFromDependAtTheStartAndAPutLiftsThemOnceTheirObjectShows)
{
    Start();
    EXPECT_TRUE(Scene()->IsDepthSorting());
    EXPECT_EQ(m_Hydra->GetPiecesLeft(), 4);
    EXPECT_EQ(lk::gui::GetWidgetCreators().count("drag"), 0u) << "local to the template";
    for (const char* id : {"a", "b", "c", "d"})
        EXPECT_TRUE(P(id).GetStayWhereDropped()) << id;
    EXPECT_FALSE(P("a").IsBlocked());
    EXPECT_TRUE(P("b").IsBlocked());
    EXPECT_FALSE(P("c").IsBlocked()) << "its \"depend\" names no object: never held for good";
    EXPECT_TRUE(P("d").IsBlocked()) << "its object shows already, but only a put lifts a lock";

    // Locked and dropped on its place: nothing put, no sound, left where it fell.
    Drag("b", {400.0f, 200.0f});
    EXPECT_FALSE(Shown("place_b"));
    EXPECT_FALSE(P("b").IsHidden());
    EXPECT_NEAR(Object("p/b")->GetPosition().x, 400.0f, 1.0f);
    EXPECT_EQ(PutSounds(), 0u);
    EXPECT_EQ(m_Hydra->GetPiecesLeft(), 4);

    // A miss keeps the piece where it fell and plays nothing.
    Drag("a", {250.0f, 120.0f});
    EXPECT_NEAR(Object("p/a")->GetPosition().x, 250.0f, 1.0f);
    EXPECT_EQ(PutSounds(), 0u);

    Drag("a", {400.0f, 100.0f});
    EXPECT_TRUE(Shown("place_a"));
    EXPECT_TRUE(P("a").IsHidden());
    EXPECT_EQ(PutSounds(), 1u);
    EXPECT_EQ(m_Hydra->GetPiecesLeft(), 3);
    EXPECT_FALSE(P("b").IsBlocked()) << "place_a shows";
    EXPECT_FALSE(P("d").IsBlocked());
    EXPECT_FALSE(m_Hydra->IsCompleted());
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(HydraTest, TheLastPutCompletesInItsFrameBeforeTheLaterPutHandlersRun)
{
    Start();
    bool completedWhenHeard = false;
    int heard = 0;
    // Subscribed after the hydra's own handler, as the lock handlers are.
    m_Listener.On(m_Hydra->m_PutEvent, [&] {
        ++heard;
        completedWhenHeard = m_Hydra->IsCompleted();
    });
    Drag("a", {400.0f, 100.0f});
    Drag("b", {400.0f, 200.0f});
    Drag("c", {400.0f, 300.0f});
    EXPECT_EQ(PutSounds(), 3u);
    EXPECT_FALSE(completedWhenHeard);
    Drag("d", {400.0f, 400.0f});
    EXPECT_EQ(PutSounds(), 1u);
    EXPECT_EQ(heard, 4);
    EXPECT_TRUE(completedWhenHeard);
    EXPECT_EQ(m_Hydra->GetPiecesLeft(), 0);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed hydra"}));
    Frames(3);
    EXPECT_FALSE(Shown("shown")) << "the block went on";
}

TEST_F(HydraTest, LayersFollowTheDepthsAfterEveryRelease)
{
    Start();
    const float lowest = Object("p/floor")->GetZ();
    const auto layerOf = [&](const char* id) {
        return static_cast<int32_t>(Object((std::string("p/") + id).c_str())->GetZ() - lowest);
    };
    for (const char* id : {"a", "b", "c", "d"})
        EXPECT_EQ(P(id).GetLayer(), layerOf(id)) << id;
    // A drag raises the piece above every object; its release, put or not, raises its widget among its siblings.
    Drag("c", {250.0f, 300.0f});
    EXPECT_EQ(P("c").GetLayer(), layerOf("c"));
    EXPECT_GT(P("c").GetLayer(), P("a").GetLayer());
    Drag("a", {400.0f, 100.0f});
    EXPECT_EQ(P("a").GetLayer(), layerOf("a"));
    EXPECT_GT(P("a").GetLayer(), P("c").GetLayer());
    // The scene orders its objects by depth at its next change: the raised piece is drawn over the others.
    Frames(1);
    EXPECT_EQ(Scene()->GetObjects().front().get(), Object("p/a"));
}

TEST_F(HydraTest, ASkipCompletesWithThePiecesWhereTheyAre)
{
    Start();
    Drag("a", {250.0f, 120.0f});
    m_Hydra->Skip();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed hydra", "skiped hydra"}));
    EXPECT_NEAR(Object("p/a")->GetPosition().x, 250.0f, 1.0f);
    EXPECT_FALSE(Shown("place_a"));
    EXPECT_EQ(PutSounds(), 0u);
}

// A hydra of no block, so that nothing but the test holds it.
class CLoneHydra : public CHydra
{
public:
    using CHydra::CHydra;
    using CHydra::Setup;
    ~CLoneHydra() override { *m_Destroyed = true; }
    bool* m_Destroyed = nullptr;
};

TEST_F(HydraTest, APieceThatOutlivesItsHydraIsLetGo)
{
    Start();
    bool destroyed = false;
    boost::intrusive_ptr<CLoneHydra> hydra(new CLoneHydra(Name("hydra"), nullptr));
    hydra->m_Destroyed = &destroyed;
    hydra->Setup();
    const boost::intrusive_ptr<CSceneObjectDragWidget> kept(
        dynamic_cast<CSceneObjectDragWidget*>(hydra->FindChild(Name("a"))));
    ASSERT_NE(kept, nullptr);
    hydra.reset();
    ASSERT_TRUE(destroyed);
    // A later start of the name reaches no hydra, and the piece's release calls nothing of it (ASan watches both).
    game::MinigameStartedEvent().FireWithName(game::MinigamePtr(m_Hydra.get()), Name("hydra"));
    kept->AddObject(Object("p/a"), true);
    EXPECT_TRUE(kept->OnMouseDown({0, 0}, 0, 0, kHit));
    EXPECT_TRUE(kept->OnMouseUp({0, 0}, 0, 0, kHit));
    EXPECT_FALSE(kept->IsDragging());
}
} // namespace
