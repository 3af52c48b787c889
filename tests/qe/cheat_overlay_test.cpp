// The script cheat overlay on small compiled levels drawn on the recording device: squares 27 apart on one object,
// white for available blocks and red for the others, moving when a block becomes available; a click on a square
// runs its block whether it is ready or not; nothing drawn or clickable while off; a missing object's square at the
// scene origin with its message; the hover test without the tooltip font; a block whose commands still run is not
// started again.
#include "graphics/graphics_fixture.h"
#include "qe/area_object.h"
#include "qe/script_fixture.h"

namespace qe::test
{
namespace
{
using Strings = std::vector<std::string>;
using scripts::CCheat;

std::string Use(const std::string& id, const std::string& object, const std::string& inner = "")
{
    return "<action_block guid=\"" + id + "\" id=\"" + id + "\" object=\"" + object + "\" active_object=\"\">" + inner +
           "<correct_commands><note text=\"" + id + "\"/></correct_commands></action_block>";
}

class CheatOverlayTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        ScriptRuntimeTest::SetUp();
        lk::graphics::CD3D9Device::Destroy();
        lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
        ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 200, 100, false));
        lk::res::CShadersFactory::CreateInstance();
        m_Renderer = std::make_unique<lk::graphics::CRenderer>();
        m_Renderer->SetSourceSize(200, 100);
        ASSERT_TRUE(m_Renderer->SetScreenMode(false, true, 200, 100));
    }
    void TearDown() override
    {
        m_Renderer.reset();
        lk::res::CShadersFactory::DestroyInstance();
        lk::graphics::CD3D9Device::Destroy();
        ScriptRuntimeTest::TearDown();
    }
    // The colours of the vertices the scene draws, and how many lines with the height they span.
    std::vector<uint32_t> Colours(CScene& scene, size_t* lines = nullptr, float* lineHeight = nullptr)
    {
        auto& device = *static_cast<lk::plat::gpu::CNullDevice*>(lk::graphics::CD3D9Device::Instance().Get());
        device.ClearCalls();
        EXPECT_TRUE(m_Renderer->BeginFrame());
        // Moved in, so that no square is cut at the edge.
        m_Renderer->PushTransform();
        m_Renderer->MultiplyTransform(lk::misc::Matrix3x3::MakeTranslation(50.0f, 50.0f));
        scene.Render(*m_Renderer);
        m_Renderer->PopTransform();
        EXPECT_TRUE(m_Renderer->EndFrame());
        std::vector<uint32_t> colours;
        size_t lineVertices = 0;
        float top = 1e9f, bottom = -1e9f;
        for (const auto& call : device.GetCalls())
        {
            if (call.kind != lk::plat::gpu::CallKind::Draw)
                continue;
            if (call.a == static_cast<uint32_t>(lk::plat::gpu::PrimitiveType::LineList))
            {
                lineVertices += call.vertices.size();
                for (const auto& vertex : call.vertices)
                {
                    top = std::min(top, vertex.y);
                    bottom = std::max(bottom, vertex.y);
                }
            }
            else
                for (const auto& vertex : call.vertices)
                    colours.push_back(vertex.diffuse);
        }
        if (lines != nullptr)
            *lines = lineVertices;
        if (lineHeight != nullptr)
            *lineHeight = bottom - top;
        return colours;
    }
    // Left and top of every entry of a list, with the block's id.
    static Strings Squares(const std::vector<CCheat>& entries)
    {
        Strings squares;
        for (const CCheat& entry : entries)
            squares.push_back(std::string(entry.GetBlock()->GetId().c_str()) + " " + std::to_string(entry.GetLeft()) +
                              "," + std::to_string(entry.GetTop()));
        return squares;
    }

    std::unique_ptr<lk::graphics::CRenderer> m_Renderer;
};

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFC80000;
} // namespace

TEST_F(CheatOverlayTest, SquaresStand27ApartOnOneObjectAndMoveWhenTheirBlockBecomesAvailable)
{
    // Object 1 (x 20..30, y 0..10, centre 25, 5) carries six blocks; "late" waits for "first"; "lost" names no
    // object.
    const std::string s = Use("first", "b") +
                          Use("late", "b",
                              "<condition_inputs><input guid=\"first\"/>"
                              "</condition_inputs>") +
                          Use("third", "b") + Use("fourth", "b") + Use("fifth", "b") + Use("sixth", "b") +
                          Use("lost", "nothing_here") + Use("plain", "a");
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "b"}, s, "1"}}), nullptr);
    Level().StartScripts();
    const scripts::CCheatOverlay& overlay = ScriptOf("s").GetCheatOverlay();
    // In report order: first (none), late (left), third (right), fourth (up), fifth (down), sixth (none again).
    EXPECT_EQ(Squares(overlay.GetAvailableEntries()),
              (Strings{"first 13,-7", "third 40,-7", "fourth 13,-34", "fifth 13,20", "sixth 13,-7", "lost -12,-12",
                       "plain -7,-7"}));
    EXPECT_EQ(Squares(overlay.GetOtherEntries()), (Strings{"late -14,-7"}));
    EXPECT_EQ(g_ScriptMessages, (Strings{"CCheat ctr: Can't find scene object in block 'lost'!"}));

    ASSERT_TRUE(Click("s", "b"));
    // "first" ran: it leaves for the others, "late" arrives among the available, its offset counted again among
    // the five squares on the object.
    EXPECT_EQ(Squares(overlay.GetOtherEntries()), (Strings{"first 13,-7"}));
    EXPECT_EQ(Squares(overlay.GetAvailableEntries()).front(), "late 13,-7");
}

TEST_F(CheatOverlayTest, SquaresAreDrawnAndClickedOnlyWhileOnAndRunTheirBlockReadyOrNot)
{
    const std::string s =
        Use("ready", "a") + Use("waiting", "b", "<condition_inputs><input guid=\"never\"/></condition_inputs>") +
        "<external_event_block guid=\"never\" id=\"never\"><arguments><argument key=\"k\" value=\"v\"/></arguments>"
        "</external_event_block>" +
        "<scene_block guid=\"x\" id=\"exit\" object=\"c\" scene=\"t\"/>";
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "b", "c"}, s, "1"}, {"t", "2", {}, ""}}), nullptr);
    Level().StartScripts();
    CScene& scene = SceneOf("s");
    // Object 1's square: left 13, top -7.
    const lk::misc::IntVector onWaiting{20, 0};

    EXPECT_TRUE(Colours(scene).empty()) << "nothing drawn while off (the areas draw nothing)";
    EXPECT_FALSE(scene.HitTestCheat(onWaiting));
    EXPECT_FALSE(scene.HitTestScript(onWaiting, LevelText()));
    EXPECT_TRUE(TakeNotes().empty());

    Level().SetCheatOverlayVisible(true);
    size_t lines = 0;
    float lineHeight = 0.0f;
    const std::vector<uint32_t> colours = Colours(scene, &lines, &lineHeight);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kWhite), 2 * 6) << "two squares of two triangles";
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kRed), 6);
    EXPECT_EQ(lines, 3u * 8u) << "each square framed by four lines";
    EXPECT_NEAR(lineHeight, 25.0f, 1.0f) << "the frames hug the squares, which stand in one row";

    // No "cheatfont" here: no hovering, and the warning once.
    EXPECT_FALSE(scene.HitTestScript(onWaiting, LevelText()));
    EXPECT_EQ(g_ScriptMessages, (Strings{"Warning: Font 'cheatfont' is not found. Cheat's tooltips are disabled."}));

    EXPECT_TRUE(scene.HitTestCheat(onWaiting));
    EXPECT_EQ(TakeNotes(), (Strings{"waiting"})) << "its conditions are not met, it runs all the same";
    EXPECT_TRUE(scene.HitTestCheat({45, 5}));
    EXPECT_EQ(m_Opened, (Strings{"t"}));
    EXPECT_FALSE(scene.HitTestCheat({100, 50})) << "no square there";

    Level().SetCheatOverlayVisible(false);
    EXPECT_FALSE(scene.HitTestCheat({5, 5}));
    EXPECT_TRUE(TakeNotes().empty());
    EXPECT_TRUE(Colours(scene).empty());
}

TEST_F(CheatOverlayTest, ASquareWhoseBlockStillRunsDoesNotStartItAgain)
{
    const std::string s = "<action_block guid=\"A1\" id=\"slow\" object=\"a\" active_object=\"\"><correct_commands>"
                          "<wait frames=\"2\"/></correct_commands></action_block>";
    ASSERT_NE(BuildLevel({{"s", "1", {"a"}, s, "1"}}), nullptr);
    Level().StartScripts();
    Level().SetCheatOverlayVisible(true);
    CScene& scene = SceneOf("s");
    EXPECT_TRUE(scene.HitTestCheat({5, 5}));
    EXPECT_TRUE(scene.HitTestCheat({5, 5})) << "the square is hit";
    EXPECT_EQ(Script().GetBusyCount(), 1) << "one list runs";
    Level().Update();
    Level().Update();
    EXPECT_FALSE(Script().IsBusy()) << "the level becomes idle when it ends";
    EXPECT_EQ(Completions("slow"), 1u);
}
} // namespace qe::test

namespace qe::test
{
TEST_F(CheatOverlayTest, SquaresOfObjectsBeyondTheIntegerRangeStayDefinedAndClickable)
{
    // Finite coordinates of any size pass the level's checks; the squares' corners are clamped, never wrapped.
    const struct
    {
        float x, y;
        int32_t left, top;
    } cases[] = {{1e30f, -1e30f, 999999988, -1000000012},
                 {-3e9f, 2.5e9f, -1000000012, 999999988},
                 {2147483520.0f, 0.0f, 999999988, -12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        ASSERT_NE(BuildLevel({{"s", "1", {"a"}, Use("far", "a") + Use("near", "a"), "1"}}), nullptr);
        auto* area = static_cast<CAreaObject*>(SceneOf("s").FindObject(LevelText("a")));
        area->SetPoints({{c.x, c.y}, {c.x, c.y}, {c.x, c.y}});
        Level().StartScripts();
        Level().SetCheatOverlayVisible(true);
        const scripts::CCheatOverlay& overlay = ScriptOf("s").GetCheatOverlay();
        EXPECT_EQ(Squares(overlay.GetAvailableEntries()),
                  (Strings{"far " + std::to_string(c.left) + "," + std::to_string(c.top),
                           "near " + std::to_string(c.left - 27) + "," + std::to_string(c.top)}));
        EXPECT_TRUE(SceneOf("s").HitTestCheat({c.left + 1, c.top + 1}));
        EXPECT_EQ(TakeNotes(), (Strings{"far"}));
        Colours(SceneOf("s"));
        m_Levels.clear();
    }
}
} // namespace qe::test
