// The king's coat of arms over nine square pieces laid out as the circles carry them (each circle's three places
// 120 degrees apart about its pivot, the fourth through the inner place of each row), with a fixed seed: the
// scramble keeps every piece on its record's place; three turns of a circle bring back its pieces, top and arrow;
// the fourth moves pieces between rows; presses during a turn or a skip do nothing; a solved board waits for a
// player's turn to win; a skip fades, waits for a turn under way and puts every piece home, once; a board the
// scene lacks is inert but skippable, a button id outside 1 to 4 is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/minigames/king_coat_of_arms.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/scene_object.h"

namespace
{
using game::CKingCoatOfArms;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;

const float kPi = std::acos(-1.0f);
const FloatVector kMiddle{400.0f, 300.0f};
constexpr float kInner = 45.0f;
constexpr float kRadius = 55.0f;
// The bearing of each row's circle from the middle, in degrees.
constexpr float kRowBearing[3] = {-90.0f, 30.0f, 150.0f};
// Where each row's places lie about its pivot, in 120-degree steps from the one pointing at the middle.
constexpr int kRowSteps[3][3] = {{1, 2, 0}, {0, 1, 2}, {2, 0, 1}};

FloatVector Along(FloatVector from, float degrees, float distance)
{
    const float a = degrees * kPi / 180.0f;
    return {from.x + distance * std::cos(a), from.y + distance * std::sin(a)};
}
FloatVector Pivot(int circle)
{
    return circle == 3 ? kMiddle : Along(kMiddle, kRowBearing[circle], kInner + kRadius);
}
FloatVector PlacePoint(int row, int column)
{
    return Along(Pivot(row), kRowBearing[row] + 180.0f + 120.0f * static_cast<float>(kRowSteps[row][column]), kRadius);
}
// A picture: its position, angle and alpha are its own, where an area's come from its points.
std::string Picture(const std::string& id, FloatVector at, int size)
{
    return "<image id=\"" + id + "\" guid=\"i_" + id + "\" image_id=\"pic\" offset=\"" + std::to_string(at.x) + " " +
           std::to_string(at.y) + "\" size=\"" + std::to_string(size) + " " + std::to_string(size) +
           "\" color=\"-1\"/>";
}
float Wrapped(float angle)
{
    return std::remainder(angle, 2.0f * kPi);
}

class KingCoatOfArmsTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterKingCoatOfArmsMinigame();
        std::string layout = R"(<layout_widget id="king_coat_of_arms" stretch="true">)"
                             R"(<layout_widget id="action_holder" abs_pos="true" x="0" y="0" width="0" height="0"/>)";
        for (int n = 1; n <= 4; ++n)
            layout += "<scene_button id=\"" + std::to_string(n) + "\" objects=\"circles_top.circle_top_0" +
                      std::to_string(n) + "\" center=\"false\" abs_pos=\"true\" use_alpha=\"false\"/>";
        // Names no circle: ignored.
        layout += R"(<scene_button id="5" objects="odd" center="false" abs_pos="true" use_alpha="false"/>)";
        Templates(layout + "</layout_widget>");
    }
    void TearDown() override
    {
        m_King.reset();
        PuzzleKit::TearDown();
    }
    void Start(const char* leaveOut = "")
    {
        std::string objects;
        std::vector<std::pair<std::string, std::string>> args;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const std::string id = "Part" + std::to_string(r + 1) + "_" + std::to_string(c + 1);
                if (id == leaveOut)
                    continue;
                const FloatVector at = PlacePoint(r, c);
                objects += Picture("piece" + id, at, 30);
                args.emplace_back(id, "piece" + id);
            }
        const char* groups[3][2] = {{"cc", "cc_circle_top_0"}, {"arrows", "arrow_0"}, {"circles_top", "circle_top_0"}};
        for (const auto& [group, stem] : groups)
        {
            objects += std::string("<group id=\"") + group + "\" guid=\"g" + group + "\">";
            for (int n = 1; n <= 4; ++n)
            {
                objects += Picture(stem + std::to_string(n), Pivot(n - 1), 16);
            }
            objects += "</group>";
        }
        objects += Area("odd", 700, 50, 20) + Clip("rotate_sound") + Clip("end_sound") + Area("door", 700, 550, 20);
        Play(objects, Block("m1", "king_coat_of_arms", args, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* king = dynamic_cast<CKingCoatOfArms*>(made.get()))
                m_King = king;
        ASSERT_NE(m_King, nullptr);
        Frames(1);
        TakeEvents();
    }
    CKingCoatOfArms& K() { return *m_King; }
    // Every piece on the point of the place its record lies in.
    void ExpectOnTheirPlaces()
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                const FloatVector at = K().GetPlace(r, c).m_Piece->GetPosition();
                EXPECT_NEAR(at.x, PlacePoint(r, c).x, 0.05f) << r << c;
                EXPECT_NEAR(at.y, PlacePoint(r, c).y, 0.05f) << r << c;
            }
    }
    // A press on the circle's button and the turn played out.
    void Turn(int circle)
    {
        ASSERT_TRUE(Press(K(), std::to_string(circle + 1).c_str()));
        EXPECT_EQ(K().GetState(), CKingCoatOfArms::kTurning);
        // The level's clock takes up the turn a frame or two after the press.
        Run(1100);
        EXPECT_EQ(K().GetState(), CKingCoatOfArms::kIdle);
    }
    int Count(const std::string& event)
    {
        int n = 0;
        for (const std::string& e : TakeEvents())
            n += e == event;
        return n;
    }

    boost::intrusive_ptr<CKingCoatOfArms> m_King;
};

TEST_F(KingCoatOfArmsTest, TheScrambleKeepsEveryPieceOnItsRecordsPlace)
{
    Start();
    ASSERT_TRUE(K().IsPlayable());
    EXPECT_FALSE(K().IsSolved()) << "seed " << kSeed << " scrambles";
    EXPECT_EQ(K().GetState(), CKingCoatOfArms::kIdle);
    std::vector<int> homes;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            const CKingCoatOfArms::Place& place = K().GetPlace(r, c);
            homes.push_back(place.m_HomeRow * 3 + place.m_HomeColumn);
            EXPECT_EQ(place.m_HomePosition, PlacePoint(place.m_HomeRow, place.m_HomeColumn));
        }
    std::sort(homes.begin(), homes.end());
    EXPECT_EQ(homes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ExpectOnTheirPlaces();
    EXPECT_EQ(K().GetCircle(3).m_Members[1], &K().GetPlace(1, 0));
    EXPECT_EQ(K().GetCircle(2).m_Top, Object("p/circles_top.circle_top_03"));
}

TEST_F(KingCoatOfArmsTest, ThreeTurnsOfACircleBringBackItsPiecesTopAndArrow)
{
    Start();
    for (int circle = 0; circle < 4; ++circle)
    {
        const CKingCoatOfArms::Circle& c = K().GetCircle(circle);
        std::vector<std::pair<FloatVector, float>> before;
        for (const CKingCoatOfArms::Place* place : c.m_Members)
            before.emplace_back(place->m_Piece->GetPosition(), place->m_Piece->GetAngle());
        const qe::CSceneObject* first = c.m_Members[0]->m_Piece;
        const float topAngle = c.m_Top->GetAngle();
        const float arrowAngle = c.m_Arrow->GetAngle();
        Turn(circle);
        EXPECT_EQ(c.m_Members[1]->m_Piece, first) << "one place on";
        EXPECT_NEAR(Wrapped(c.m_Arrow->GetAngle() - arrowAngle), 2.0f * kPi / 3.0f, 1e-3f);
        ExpectOnTheirPlaces();
        Turn(circle);
        Turn(circle);
        for (size_t k = 0; k < 3; ++k)
        {
            const qe::CSceneObject* piece = c.m_Members[k]->m_Piece;
            EXPECT_NEAR(piece->GetPosition().x, before[k].first.x, 0.05f) << circle << k;
            EXPECT_NEAR(piece->GetPosition().y, before[k].first.y, 0.05f) << circle << k;
            EXPECT_NEAR(Wrapped(piece->GetAngle() - before[k].second), 0.0f, 1e-3f) << circle << k;
        }
        EXPECT_NEAR(Wrapped(c.m_Top->GetAngle() - topAngle), 0.0f, 1e-3f) << circle;
        EXPECT_NEAR(Wrapped(c.m_Arrow->GetAngle() - arrowAngle), 0.0f, 1e-3f) << circle;
    }
}

TEST_F(KingCoatOfArmsTest, TheFourthCircleMovesPiecesBetweenRowsAndPressesDuringATurnDoNothing)
{
    Start();
    const qe::CSceneObject* fromTopRow = K().GetPlace(0, 2).m_Piece;
    const qe::CSceneObject* fromBottomRow = K().GetPlace(2, 1).m_Piece;
    ASSERT_TRUE(Press(K(), "4"));
    Run(500);
    // Mid-turn: every other circle's press, and this one's, does nothing.
    const qe::CSceneObject* middle = K().GetPlace(1, 1).m_Piece;
    for (const char* button : {"1", "2", "4"})
        Press(K(), button);
    EXPECT_EQ(K().GetQueue().GetWaitingCount(), 0u);
    Run(540);
    EXPECT_EQ(K().GetState(), CKingCoatOfArms::kIdle);
    EXPECT_EQ(K().GetPlace(1, 0).m_Piece, fromTopRow);
    EXPECT_EQ(K().GetPlace(0, 2).m_Piece, fromBottomRow);
    EXPECT_EQ(K().GetPlace(1, 1).m_Piece, middle);
    ExpectOnTheirPlaces();
    // A button that names no circle turns nothing.
    Press(K(), "5");
    EXPECT_EQ(K().GetState(), CKingCoatOfArms::kIdle);
}

TEST_F(KingCoatOfArmsTest, ASolvedBoardWaitsForAPlayersTurnToWin)
{
    Start();
    K().PlaceAllHome();
    ASSERT_TRUE(K().IsSolved());
    Run(200);
    EXPECT_FALSE(K().IsCompleted()) << "only a player's turn tests for the win";
    Turn(1);
    EXPECT_FALSE(K().IsSolved());
    Turn(1);
    EXPECT_EQ(Count("completed king_coat_of_arms"), 0);
    ASSERT_TRUE(Press(K(), "2"));
    Run(1100);
    EXPECT_TRUE(K().IsCompleted()) << "after \"end_sound\"";
    EXPECT_EQ(Count("completed king_coat_of_arms"), 1);
    K().Skip();
    EXPECT_EQ(Count("skiped king_coat_of_arms"), 0) << "nothing once completed";
}

TEST_F(KingCoatOfArmsTest, ASkipWaitsForTheTurnUnderWayThenFadesEveryPieceHomeOnce)
{
    Start();
    const float untouched = K().GetPlace(0, 0).m_Piece->GetAlpha();
    ASSERT_TRUE(Press(K(), "3"));
    Run(400);
    K().Skip();
    EXPECT_EQ(K().GetState(), CKingCoatOfArms::kSkipping);
    K().Skip();
    Press(K(), "1");
    EXPECT_EQ(K().GetQueue().GetWaitingCount(), 1u) << "one skip, no turn";
    Run(500);
    EXPECT_FLOAT_EQ(K().GetPlace(0, 0).m_Piece->GetAlpha(), untouched) << "the turn ends before the fade";
    Run(300);
    const float fading = K().GetPlace(0, 0).m_Piece->GetAlpha();
    EXPECT_LT(fading, 1.0f);
    EXPECT_GT(fading, 0.0f);
    EXPECT_EQ(Count("skiped king_coat_of_arms"), 0);
    Run(1400);
    EXPECT_TRUE(K().IsSolved());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            const CKingCoatOfArms::Place& place = K().GetPlace(r, c);
            EXPECT_EQ(place.m_Piece->GetPosition(), place.m_HomePosition) << r << c;
            EXPECT_FLOAT_EQ(place.m_Piece->GetAngle(), place.m_HomeAngle) << r << c;
            EXPECT_FLOAT_EQ(place.m_Piece->GetAlpha(), 1.0f) << r << c;
        }
    const std::vector<std::string> events = TakeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "completed king_coat_of_arms"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "skiped king_coat_of_arms"), 1);
}

TEST_F(KingCoatOfArmsTest, PlacingHomeFinishesATurnUnderWayFirst)
{
    Start();
    ASSERT_TRUE(Press(K(), "2"));
    Run(300);
    K().PlaceAllHome();
    EXPECT_EQ(K().GetState(), CKingCoatOfArms::kIdle);
    EXPECT_TRUE(K().IsSolved());
    Run(1000);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(K().GetPlace(r, c).m_Piece->GetPosition(), K().GetPlace(r, c).m_HomePosition) << r << c;
    EXPECT_FALSE(K().IsCompleted());
}

TEST_F(KingCoatOfArmsTest, ABoardTheSceneLacksStaysStillButCanBeSkipped)
{
    Start("Part2_2");
    EXPECT_FALSE(K().IsPlayable());
    const FloatVector at = Object("p/piecePart1_1")->GetPosition();
    EXPECT_EQ(at, PlacePoint(0, 0)) << "no scramble";
    Press(K(), "1");
    Run(1100);
    EXPECT_EQ(Object("p/piecePart1_1")->GetPosition(), at);
    K().Skip();
    EXPECT_EQ(TakeEvents(),
              (std::vector<std::string>{"sound", "completed king_coat_of_arms", "skiped king_coat_of_arms"}));
}
} // namespace
