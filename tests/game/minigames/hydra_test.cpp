// The hydra's piece hooks over a small level whose scene holds two pieces, their spots and the clip "put_sound":
// pieces made by the local type "drag" are counted, set up when the hydra starts (the dependent one locked until a
// placement shows what it depends on), stacked by their depths, and every placement plays the put sound once; a
// piece that outlives its hydra is let go.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/game_interfaces.h"
#include "game/minigames/hydra.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "gui/widget_types.h"
#include "qe/actions/basic_actions.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"
#include "res/resource_manager.h"

namespace
{
using game::CSceneObjectDragWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;
using qe::LevelText;
using Name = game::CMinigame::Name;

constexpr int kHit = lk::gui::CBaseWidget::kHitTestPass;

// The root of the play, holding the quest view.
using CHydraWindow = lk::test::CFakeGameWindow;

// A hydra whose pieces come from its local type "drag", each loaded from a node of the fixture.
class CProbeHydra : public game::CHydra
{
public:
    using CHydra::CHydra;
    using CHydra::GetTemporaryWidgetTypes;
    void Setup() override
    {
        RegisterPieceTypes();
        for (const auto& node : *m_Nodes)
        {
            const lk::gui::WidgetPtr piece = lk::gui::GetWidgetCreators().at("drag")();
            AddChild(piece);
            EXPECT_TRUE(piece->LoadFromTemplate(node->GetFirstGroup(), nullptr));
        }
        m_TypesInSetup = GetTemporaryWidgetTypes();
        // No GUI factory here: the application finds no template and drops the types all the same.
        static_cast<void>(ApplyTemplate(Name("no_template")));
    }
    ~CProbeHydra() override
    {
        if (m_Destroyed)
            *m_Destroyed = true;
    }
    const std::vector<std::unique_ptr<lk::core::CSettings>>* m_Nodes = nullptr;
    bool* m_Destroyed = nullptr;
    std::vector<Name> m_TypesInSetup;
};

std::string Square(const char* id, float cx, float cy, float side, const std::string& inner = "",
                   const char* extra = "")
{
    const float h = side / 2.0f;
    std::string xml = std::string("<area id=\"") + id + "\" " + extra + ">" + inner;
    for (const FloatVector p : {FloatVector{cx - h, cy - h}, FloatVector{cx + h, cy - h}, FloatVector{cx + h, cy + h},
                                FloatVector{cx - h, cy + h}})
        xml += "<point offset=\"" + std::to_string(p.x) + " " + std::to_string(p.y) + "\"/>";
    return xml + "</area>";
}

std::string Depend(const char* id)
{
    return std::string(R"(<properties><property key="depend" value=")") + id + R"("/></properties>)";
}

class HydraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        qe::scripts::ResetMinigameFactory();
        qe::scripts::GetMinigameFactory()->Register(LevelText("probe_hydra"), [this](const LevelText& name) {
            m_Hydra = new CProbeHydra(Name(name.c_str()), nullptr);
            m_Hydra->m_Nodes = &m_Nodes;
            return m_Hydra.get();
        });
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::ofstream(m_Dir / "level.xml") << decl << R"(<level id="l"><scenes><scene id="h"/></scenes></level>)";
        const std::string objects = Square("a", 100, 100, 20) + Square("b", 100, 200, 20, Depend("spot_a")) +
                                    Square("c", 100, 300, 20, Depend("nothing")) +
                                    Square("spot_a", 400, 100, 40, "", R"(object_flags="2")") +
                                    Square("spot_b", 400, 200, 40, "", R"(object_flags="2")") +
                                    R"(<clip id="put_sound" guid="k" clip_id="no_clip" offset="0 0" size="8 8"/>)" +
                                    Square("floor", 300, 300, 600);
        std::ofstream(m_Dir / "h.xml") << decl << R"(<scene id="h" guid="h_" flags="1" size="800 600"><objects>)"
                                       << objects
                                       << R"(</objects><scripts><minigame_block guid="m1" id="b" )"
                                          R"(minigame="probe_hydra"/></scripts></scene>)";
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));
        for (const char* piece : {R"(id="a" center="false" destination="spot_a")",
                                  R"(id="b" center="false" destination="spot_b")", R"(id="c" center="false")"})
        {
            m_Nodes.push_back(std::make_unique<lk::core::CSettings>());
            ASSERT_TRUE(m_Nodes.back()->LoadXmlString((decl + "<drag " + piece + "/>").c_str()));
        }
        lk::test::RegisterMinisceneTemplateTypes();
        ASSERT_TRUE(m_Template.LoadXmlString(
            (decl +
             R"(<quest_view_widget id="quest_view" width="800" height="600">)"
             R"(<layout_widget id="minigame" abs_pos="true" width="800" height="600" fade_in="0" fade_out="0"/>)" +
             lk::test::MinisceneWidgetXml(800, 600) + "</quest_view_widget>")
                .c_str()));
        m_Window = new CHydraWindow();
        m_Window->SetSize(800.0f, 600.0f);
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        m_Window->AddChild(m_View);
        m_View->SetSize(800.0f, 600.0f);
        m_View->SetGameWindow(m_Window.get());
        m_Window->m_View = m_View.get();
        game::SetGameWindowInterface(m_Window.get());
        std::unique_ptr<qe::CLevel> level =
            m_Description->CreateLevel(game::ContextOfGameWindow(m_Window.get()), nullptr);
        ASSERT_NE(level, nullptr);
        level->StartScripts();
        m_View->SetLevel(std::move(level));
        ASSERT_NE(m_Hydra, nullptr);
        m_Scene = m_View->GetLevel()->FindScene(LevelText("h"));
    }
    void TearDown() override
    {
        m_Hydra.reset();
        m_View.reset();
        m_Window.reset();
        m_Description.reset();
        game::SetGameWindowInterface(nullptr);
        qe::scripts::ResetMinigameFactory();
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
    }
    void Open() { m_View->OpenSceneByName(LevelText("h"), true); }
    qe::CSceneObject* Object(const char* id) const { return m_Scene->FindObject(LevelText(id)); }
    CSceneObjectDragWidget& Piece(const char* id) const
    {
        return *dynamic_cast<CSceneObjectDragWidget*>(m_Hydra->FindChild(Name(id)));
    }
    IntVector Local(const CSceneObjectDragWidget& piece, FloatVector scene) const
    {
        const FloatVector s = m_View->SceneToScreenF(scene);
        const FloatVector abs = piece.GetAbsolutePosition(false);
        return {static_cast<int32_t>(std::lround(s.x - abs.x)), static_cast<int32_t>(std::lround(s.y - abs.y))};
    }
    // Pressed on its first object, moved to the scene point and released there.
    void Drag(CSceneObjectDragWidget& piece, FloatVector to)
    {
        EXPECT_TRUE(piece.OnMouseDown(Local(piece, piece.GetFirstObject()->GetPosition()), 0, 0, kHit));
        EXPECT_TRUE(piece.OnMouseMove(Local(piece, to), 0, kHit));
        EXPECT_TRUE(piece.OnMouseUp(Local(piece, to), 0, 0, kHit));
    }
    // The put sounds queued since the last look.
    size_t PutSounds()
    {
        const size_t queued = m_Hydra->GetActions().GetPendingCount();
        m_Hydra->GetActions().Update();
        return queued;
    }

    double m_Now = 0.0;
    lk::test::TempDir m_Dir;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    std::vector<std::unique_ptr<lk::core::CSettings>> m_Nodes;
    lk::core::CSettings m_Template;
    boost::intrusive_ptr<CHydraWindow> m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    boost::intrusive_ptr<CProbeHydra> m_Hydra;
    qe::CScene* m_Scene = nullptr;
};

TEST_F(HydraTest, APlacementFreesTheDependentPieceAndEachPlacementPlaysThePutSoundOnce)
{
    EXPECT_EQ(m_Hydra->GetPieceCount(), 3);
    EXPECT_EQ(m_Hydra->m_TypesInSetup, (std::vector<Name>{Name("scene_object"), Name("drag")}));
    EXPECT_EQ(lk::gui::GetWidgetCreators().count("drag"), 0u) << "the template applied";
    EXPECT_FALSE(Piece("b").IsBlocked()) << "locks are set when the hydra starts";
    Open();
    ASSERT_EQ(m_Hydra->GetParent(), m_View->FindMinigameWidget());
    EXPECT_FALSE(Piece("a").IsBlocked());
    EXPECT_TRUE(Piece("b").IsBlocked());
    EXPECT_TRUE(Piece("c").IsBlocked()) << "its \"depend\" names no object: it never comes free";
    for (const char* id : {"a", "b", "c"})
        EXPECT_TRUE(Piece(id).GetStayWhereDropped()) << id;

    // Refused while locked: left where it fell.
    Drag(Piece("b"), {400.0f, 200.0f});
    EXPECT_TRUE(Object("spot_b")->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_FALSE(Piece("b").IsHidden());
    EXPECT_NEAR(Object("b")->GetPosition().x, 400.0f, 0.5f);
    EXPECT_EQ(PutSounds(), 0u);

    Drag(Piece("a"), {400.0f, 100.0f});
    EXPECT_FALSE(Object("spot_a")->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_TRUE(Piece("a").IsHidden());
    EXPECT_FALSE(Piece("b").IsBlocked()) << "spot_a is shown";
    EXPECT_TRUE(Piece("c").IsBlocked());
    EXPECT_EQ(PutSounds(), 1u);

    Drag(Piece("b"), {401.0f, 201.0f});
    EXPECT_FALSE(Object("spot_b")->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_EQ(PutSounds(), 1u);
    // A miss plays nothing.
    Drag(Piece("c"), {200.0f, 300.0f});
    EXPECT_EQ(PutSounds(), 0u);
}

TEST_F(HydraTest, PiecesStackByTheirLastObjectsDepthAboveTheScenesLowest)
{
    Object("a")->SetZ(3.5f);
    Object("b")->SetZ(5.0f);
    Object("floor")->SetZ(-10.0f);
    Open();
    EXPECT_EQ(Piece("a").GetLayer(), 13);
    EXPECT_EQ(Piece("b").GetLayer(), 15);
    // The level data's order gives the third object -3.
    EXPECT_EQ(Piece("c").GetLayer(), 7);
    // A drag raises the piece above the scene, and its release its layer above its siblings.
    Drag(Piece("c"), {200.0f, 300.0f});
    EXPECT_EQ(Object("c")->GetZ(), 6.0f);
    EXPECT_EQ(Piece("c").GetLayer(), 16);
    EXPECT_EQ(static_cast<lk::gui::CBaseWidget&>(*m_Hydra).GetChildren().front().get(), &Piece("c"));
}

TEST_F(HydraTest, APieceThatOutlivesItsHydraIsLetGo)
{
    // A hydra of no block, gone while one of its pieces is held elsewhere.
    boost::intrusive_ptr<CProbeHydra> hydra(new CProbeHydra(Name("lone_hydra"), nullptr));
    hydra->m_Nodes = &m_Nodes;
    hydra->Setup();
    const boost::intrusive_ptr<CSceneObjectDragWidget> kept(
        dynamic_cast<CSceneObjectDragWidget*>(hydra->FindChild(Name("a"))));
    ASSERT_NE(kept, nullptr);
    bool destroyed = false;
    hydra->m_Destroyed = &destroyed;
    hydra.reset();
    ASSERT_TRUE(destroyed);
    // A later start of the same name reaches no hydra; the piece's release calls nothing of it (ASan watches both).
    const boost::intrusive_ptr<CProbeHydra> other(new CProbeHydra(Name("lone_hydra"), nullptr));
    game::MinigameStartedEvent().FireWithName(game::MinigamePtr(other.get()), Name("lone_hydra"));
    kept->AddObject(Object("a"), true);
    EXPECT_TRUE(kept->OnMouseDown({0, 0}, 0, 0, kHit));
    EXPECT_TRUE(kept->OnMouseUp({0, 0}, 0, 0, kHit));
    EXPECT_FALSE(kept->IsDragging());
}
} // namespace
