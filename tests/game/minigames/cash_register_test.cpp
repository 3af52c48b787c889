// The cash register over the figure of "dude_parts" (each picture hanging 30 units below its pivot or joint) and a
// row of pose buttons per limb: motions one degree a frame on the shorter arc with the joint carried along, the
// start snapping to the disabled buttons, presses retargeting mid-motion, the win test every frame and once only,
// and content refused at set-up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "game/minigames/cash_register.h"
#include "game/minigames/puzzle_kit.h"
#include "game/widgets/universal_button_widget.h"
#include "qe/scene_object.h"

namespace
{
using game::CCashRegister;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;
using Name = game::CMinigame::Name;
using Poses = std::array<int, 5>;

constexpr float kDegree = 3.14159265f / 180.0f;

class CashRegisterTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterCashRegisterMinigame();
    }
    void TearDown() override
    {
        m_Cash.reset();
        PuzzleKit::TearDown();
    }
    // The disabled button of each row; a row id or a button id replaced where asked; a picture left out.
    void Start(const Poses& disabled, const char* oddRow = nullptr, const char* oddPose = nullptr,
               const char* missing = nullptr)
    {
        std::string layout = R"(<layout_widget id="cash_register" width="800" height="600">)";
        for (int limb = 0; limb < 5; ++limb)
        {
            const std::string row = (limb == 0 && oddRow != nullptr) ? oddRow : std::to_string(limb);
            layout += "<layout_widget id=\"" + row + "\" abs_pos=\"true\" x=\"" + std::to_string(20 + limb * 150) +
                      "\" y=\"0\" width=\"140\" height=\"300\">";
            const int poses = limb == 4 ? 3 : 4;
            for (int pose = 1; pose <= poses; ++pose)
            {
                const std::string id = (limb == 4 && pose == 3 && oddPose != nullptr) ? oddPose : std::to_string(pose);
                layout += "<button id=\"" + id + "\" abs_pos=\"true\" x=\"" + std::to_string(20) + "\" y=\"" +
                          std::to_string(pose * 50) + "\" width=\"40\" height=\"40\"" +
                          (disabled[static_cast<size_t>(limb)] == pose ? " disabled=\"true\"" : "") + "/>";
            }
            layout += "</layout_widget>";
        }
        Templates(layout + "</layout_widget>");
        std::string parts = R"(<group id="dude_parts" guid="dp">)";
        int n = 0;
        for (const CCashRegister::Limb& limb : CCashRegister::kFigure)
        {
            for (const auto& [id, at] : {std::pair{limb.m_First, limb.m_Pivot}, std::pair{limb.m_Second, limb.m_Joint}})
            {
                if (id == nullptr || (missing != nullptr && std::string(id) == missing))
                    continue;
                parts += std::string("<image id=\"") + id + "\" guid=\"dp" + std::to_string(n++) +
                         "\" image_id=\"pic\" offset=\"" + std::to_string(at.x) + " " + std::to_string(at.y + 30) +
                         "\" size=\"20 40\" color=\"-1\"/>";
            }
        }
        Play(parts + "</group>" + Clip("press_sound") + Area("door", 40, 560, 30),
             Block("m1", "cash_register", {}, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* cash = dynamic_cast<CCashRegister*>(made.get()))
                m_Cash = cash;
        ASSERT_NE(m_Cash, nullptr);
    }
    CCashRegister::BodyPart& Part(int limb) const { return *m_Cash->GetParts()[static_cast<size_t>(limb)]; }
    CCashRegister::JointBodyPart& Joint(int limb) const
    {
        return dynamic_cast<CCashRegister::JointBodyPart&>(Part(limb));
    }
    lk::gui::CBaseWidget& Button(int limb, int pose) const
    {
        const lk::gui::WidgetPtr row =
            m_Cash->lk::gui::CBaseWidget::FindChild(Name(std::to_string(limb).c_str()), false);
        return *row->FindChild(Name(std::to_string(pose).c_str()), false);
    }
    void PressPose(int limb, int pose) { ClickWidget(Button(limb, pose)); }
    int Completions()
    {
        int count = 0;
        for (const std::string& e : TakeEvents())
            count += e == "completed cash_register" ? 1 : 0;
        return count;
    }

    boost::intrusive_ptr<CCashRegister> m_Cash;
};

struct Motion
{
    int limb;
    int from;
    int to;
    // Frames that move; the next one finds the limb resting.
    int moving;
};

TEST_F(CashRegisterTest, LimbsTurnADegreeAFrameOnTheShorterArcAndRestAfterTheLongerMotion)
{
    Start({4, 4, 3, 3, 3});
    const Motion motions[] = {
        {2, 1, 2, 90}, // 90 to 0, the joint staying
        {4, 1, 3, 60}, // 30 to 330 through 0
        {4, 3, 1, 60}, // back again
        {3, 3, 2, 65}, // the joint alone, 0 to 295 through 0
        {3, 2, 4, 65}, // the part 15 degrees, the joint 65: the longer one decides
        {0, 4, 2, 45}, // the part alone
        {1, 4, 2, 90}, // both 90, 0 to 270 the short way
    };
    for (const Motion& m : motions)
    {
        CCashRegister::BodyPart& part = Part(m.limb);
        part.SnapTo(m.from);
        part.m_TargetPosition = m.to;
        int frames = 0;
        while (part.m_ReachedPosition != m.to && frames < 400)
        {
            part.Step();
            if (part.m_ReachedPosition != m.to)
            {
                EXPECT_EQ(part.m_ReachedPosition, CCashRegister::kMoving);
            }
            ++frames;
        }
        EXPECT_EQ(frames, m.moving + 1) << "limb " << m.limb << " from " << m.from << " to " << m.to;
        const float target =
            CCashRegister::kFigure[static_cast<size_t>(m.limb)].m_Angles[static_cast<size_t>(m.to - 1)];
        EXPECT_NEAR(std::remainder(part.m_Object->GetAngle() - target * kDegree, 6.2831853f), 0.0f, 1e-3f);
    }
}

TEST_F(CashRegisterTest, TheJointIsCarriedAlongAndTheOuterPictureTurnsAboutIt)
{
    Start({4, 4, 3, 3, 3});
    // Shoulder1 about (930, 160), hand1 30 below its joint (892, 226); pose 1 turns both by 90 degrees.
    CCashRegister::JointBodyPart& arm = Joint(2);
    arm.SnapTo(1);
    const FloatVector joint = arm.m_JointPivot;
    EXPECT_NEAR(joint.x, 930.0f - 66.0f, 0.01f);
    EXPECT_NEAR(joint.y, 160.0f - 38.0f, 0.01f);
    const FloatVector hand = arm.m_JointObject->GetPosition();
    EXPECT_NEAR(hand.x, joint.x - 30.0f, 0.01f);
    EXPECT_NEAR(hand.y, joint.y, 0.01f);
    const FloatVector shoulder = arm.m_Object->GetPosition();
    EXPECT_NEAR(shoulder.x, 900.0f, 0.01f);
    EXPECT_NEAR(shoulder.y, 160.0f, 0.01f);
    EXPECT_NEAR(arm.m_JointObject->GetAngle(), 90.0f * kDegree, 1e-4f);

    // Stepped home to pose 3 (0, 0): both pictures stand where they were laid out.
    arm.m_TargetPosition = 3;
    for (int i = 0; i < 91; ++i)
        arm.Step();
    EXPECT_EQ(arm.m_ReachedPosition, 3);
    EXPECT_NEAR(arm.m_JointObject->GetPosition().x, 892.0f, 0.05f);
    EXPECT_NEAR(arm.m_JointObject->GetPosition().y, 256.0f, 0.05f);
    EXPECT_NEAR(arm.m_Object->GetPosition().x, 930.0f, 0.05f);
    EXPECT_NEAR(arm.m_Object->GetPosition().y, 190.0f, 0.05f);
}

TEST_F(CashRegisterTest, TheFigureIsPosedByPressesAndCompletesOnce)
{
    // Limb 1 is solved in its initial pose 4, but its row marks pose 2.
    Start({4, 2, 3, 3, 3});
    Frames(1);
    EXPECT_EQ(Part(1).m_ReachedPosition, 2) << "snapped to the marked pose at the start";
    EXPECT_NEAR(Part(1).m_Object->GetAngle(), 270.0f * kDegree, 1e-4f);
    EXPECT_TRUE(Button(1, 2).IsDisabled());
    TakeEvents();

    PressPose(0, 2);
    EXPECT_TRUE(Button(0, 2).IsDisabled());
    EXPECT_FALSE(Button(0, 4).IsDisabled()) << "the row's other buttons enabled";
    PressPose(2, 2);
    PressPose(3, 2);
    PressPose(4, 2);
    // A new target mid-motion: the limb turns on from where it stands.
    PressPose(1, 3);
    Frames(20);
    EXPECT_EQ(Part(1).m_ReachedPosition, CCashRegister::kMoving);
    EXPECT_FLOAT_EQ(Part(1).m_Angle, 290.0f);
    PressPose(1, 4);
    EXPECT_TRUE(Button(1, 4).IsDisabled());
    EXPECT_FALSE(Button(1, 3).IsDisabled());
    Frames(60);
    EXPECT_FLOAT_EQ(Part(1).m_Angle, 350.0f) << "on from 290, not from pose 3";
    EXPECT_EQ(Completions(), 0);
    Frames(40);
    EXPECT_EQ(Part(1).m_ReachedPosition, 4);
    EXPECT_EQ(Completions(), 1);
    // Moved off and back after the win: no second completion.
    PressPose(4, 1);
    Frames(40);
    PressPose(4, 2);
    Frames(40);
    EXPECT_EQ(Part(4).m_ReachedPosition, 2);
    EXPECT_EQ(Completions(), 0);
}

TEST_F(CashRegisterTest, AStartInTheSolvedPosesCompletesInTheFirstFrame)
{
    Start({2, 4, 2, 2, 2});
    Frames(1);
    EXPECT_EQ(Completions(), 1);
}

TEST_F(CashRegisterTest, ASkippedFigureSolvedLaterDoesNotCompleteAgain)
{
    Start({2, 4, 2, 2, 3});
    Frames(1);
    TakeEvents();
    m_Cash->Skip();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed cash_register", "skiped cash_register"}));
    // Solving it afterwards reaches no second completion.
    m_Cash->OnButtonPressed(4, dynamic_cast<game::CUniversalButtonWidget&>(Button(4, 2)), 2);
    for (int i = 0; i < 40; ++i)
        m_Cash->OnUpdate();
    EXPECT_EQ(Part(4).m_ReachedPosition, 2);
    EXPECT_EQ(Completions(), 0);
}

struct BadContent
{
    const char* row;
    const char* pose;
    const char* missing;
};

TEST_F(CashRegisterTest, ContentOutsideTheFigureIsRefusedAndOnlyASkipEndsIt)
{
    for (const BadContent& bad : {BadContent{"5", nullptr, nullptr}, BadContent{"x", nullptr, nullptr},
                                  BadContent{nullptr, "4", nullptr}, BadContent{nullptr, nullptr, "foot2"}})
    {
        SCOPED_TRACE(std::string(bad.row ? bad.row : "") + "/" + (bad.pose ? bad.pose : "") + "/" +
                     (bad.missing ? bad.missing : ""));
        TearDown();
        SetUp();
        Start({2, 4, 2, 2, 2}, bad.row, bad.pose, bad.missing);
        EXPECT_FALSE(m_Cash->IsPlayable());
        Frames(3);
        EXPECT_FALSE(m_Cash->IsCompleted()) << "a solved layout does not complete when refused";
        m_Cash->Skip();
        EXPECT_TRUE(m_Cash->IsCompleted());
    }
}
} // namespace
