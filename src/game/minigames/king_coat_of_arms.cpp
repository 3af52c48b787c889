/*
 * Runs a three by three board whose pieces change places when one of four circles of three places
 * is turned. FindBoard records the scene's layout as the solved state, Shuffle scrambles it with
 * instant turns, and a button press then makes an animated turn that ends in OnTurnFinished and
 * CheckSolved. m_Places says which piece stands where and is updated as soon as a turn begins,
 * while the pictures follow through actions in m_Queue. m_State keeps presses out during a turn or
 * a skip. Skip fades the pieces out, puts them home and fades them in before the base class skips.
 */
#include "game/minigames/king_coat_of_arms.h"

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <utility>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/motions.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/group_actions.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
// Places as (row, column), in turning order.
constexpr int32_t kMembers[CKingCoatOfArms::kCircleCount][CKingCoatOfArms::kSide][2] = {
    {{0, 0}, {0, 1}, {0, 2}}, {{1, 0}, {1, 1}, {1, 2}}, {{2, 0}, {2, 1}, {2, 2}}, {{0, 2}, {1, 0}, {2, 1}}};

// The circle of a button id "1" to "4" as 0 to 3; -1 for any other id.
int32_t CircleOf(const CMinigame::Name& id)
{
    // The whole text must be a number: "3" gives 2, while "", "3x" and "5" give -1. from_chars
    // reports where it stopped, which is how trailing characters are caught.
    const char* text = id.c_str();
    const char* end = text + std::char_traits<char>::length(text);
    int32_t value = 0;
    const auto [at, error] = std::from_chars(text, end, value);
    if (error != std::errc() || at != end || value < 1 || value > CKingCoatOfArms::kCircleCount)
        return -1;
    return value - 1;
}
} // namespace

CKingCoatOfArms::CKingCoatOfArms(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CKingCoatOfArms::~CKingCoatOfArms()
{
    // The list holds plain pointers to the children, so it is emptied before they are removed.
    m_Buttons.clear();
    RemoveAllChildren(false);
}

void CKingCoatOfArms::Setup()
{
    qe::CScene* scene = GetScene();
    RegisterLocalWidgetType(Name("scene_button"), [this, scene]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<Button> button(new Button(scene));
        m_Buttons.push_back(button.get());
        button->SetPressedCallback([this, raw = button.get()] { OnCircleButton(*raw); });
        return button;
    });
    static_cast<void>(ApplyTemplate(GetId()));
    CheckButtons();
    // FindBoard must come before Shuffle, because it takes the pieces' present angles and
    // positions as their homes; after a turn it would record the scrambled board as solved.
    m_Playable = FindBoard();
    if (m_Playable)
        Shuffle();
}

bool CKingCoatOfArms::FindBoard()
{
    qe::CScene* scene = GetScene();
    if (scene == nullptr)
        return false;
    bool ok = true;
    // Reporting does not stop the search, so one run logs every missing item before the board is
    // refused.
    const auto missing = [&](const std::string& what) {
        LK_LOG("game", 3, "%s: %s is missing: the board stays still", GetId().c_str(), what.c_str());
        ok = false;
    };
    for (int32_t r = 0; r < kSide; ++r)
    {
        for (int32_t c = 0; c < kSide; ++c)
        {
            // Arguments count from one: row 0, column 2 is "Part1_3".
            const std::string arg = "Part" + std::to_string(r + 1) + "_" + std::to_string(c + 1);
            qe::CSceneObject* piece = GetArgument<qe::CSceneObject*>(Name(arg.c_str()));
            if (piece == nullptr)
            {
                missing("the piece of the argument \"" + arg + "\"");
                continue;
            }
            // The home row and column travel with the piece when places trade contents, which is
            // how IsSolved and PlaceAllHome know where it belongs.
            m_Places[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                Place{r, c, piece, piece->GetAngle(), piece->GetPosition()};
        }
    }
    const char* const groupIds[3] = {"cc", "arrows", "circles_top"};
    const char* const stems[3] = {"cc_circle_top_", "arrow_", "circle_top_"};
    qe::CGroupObject* groups[3] = {};
    for (size_t i = 0; i < 3; ++i)
    {
        groups[i] = dynamic_cast<qe::CGroupObject*>(scene->FindObject(qe::LevelText(groupIds[i])));
        if (groups[i] == nullptr)
            missing(std::string("the group \"") + groupIds[i] + "\"");
    }
    for (int32_t n = 1; n <= kCircleCount; ++n)
    {
        Circle& circle = m_Circles[static_cast<size_t>(n - 1)];
        qe::CSceneObject** members[3] = {&circle.m_Center, &circle.m_Arrow, &circle.m_Top};
        for (size_t i = 0; i < 3; ++i)
        {
            if (groups[i] == nullptr)
                continue;
            char id[32];
            // The number is padded to two digits, so the first circle's arrow is "arrow_01".
            std::snprintf(id, sizeof(id), "%s%02d", stems[i], static_cast<int>(n));
            *members[i] = groups[i]->FindObject(qe::LevelText(id));
            if (*members[i] == nullptr)
                missing(std::string("the child \"") + id + "\" of \"" + groupIds[i] + "\"");
        }
        for (size_t k = 0; k < static_cast<size_t>(kSide); ++k)
        {
            const auto& at = kMembers[n - 1][k];
            // A circle points at places, not pieces, so these pointers stay right while turns move
            // the contents. The fourth circle shares one place with each of the other three, and
            // only through it can a piece change rows.
            circle.m_Members[k] = &m_Places[static_cast<size_t>(at[0])][static_cast<size_t>(at[1])];
        }
    }
    // CheckSolved uses this child without testing it again, relying on the board being playable.
    if (dynamic_cast<CLayoutWidget*>(FindChild(Name("action_holder"))) == nullptr)
        missing("the layout child \"action_holder\"");
    return ok;
}

void CKingCoatOfArms::CheckButtons() const
{
    for (const Button* button : m_Buttons)
    {
        if (CircleOf(button->GetId()) < 0)
            LK_LOG("game", 3, "%s: scene_button '%s' names no circle (its id must be \"1\" to \"4\"): ignored",
                   GetId().c_str(), button->GetId().c_str());
    }
}

// The board is scrambled by real turns, so it can always be solved: two more turns of the same
// circle undo one. The same seed and number of turns give the same draws. Instant turns skip
// CheckSolved, so a shuffle that happens to end at home completes nothing.
void CKingCoatOfArms::Shuffle()
{
    std::mt19937 engine(GetMinigameSeed());
    std::uniform_int_distribution<int32_t> circle(0, kCircleCount - 1);
    for (int32_t i = 0; i < m_ShuffleTurns; ++i)
        TurnCircle(circle(engine), true);
}

void CKingCoatOfArms::OnCircleButton(const Button& button)
{
    const int32_t circle = CircleOf(button.GetId());
    if (m_State != kIdle || m_Solved || IsCompleted() || circle < 0)
        return;
    TurnCircle(circle, false);
}

void CKingCoatOfArms::TurnCircle(int32_t circle, bool instant)
{
    if (!m_Playable || circle < 0 || circle >= kCircleCount || m_State == kTurning)
        return;
    if (m_State != kSkipping)
        m_State = kTurning;
    Circle& c = m_Circles[static_cast<size_t>(circle)];
    // The contents move one place on and the last wraps to the front: A, B, C becomes C, A, B. The
    // copy is needed because the third place is overwritten first. On the fourth circle the piece
    // at (2, 1) goes to (0, 2).
    Place last = *c.m_Members[2];
    if (instant)
    {
        // What the five turns of no duration would leave, without making them.
        TurnObjectsAbout(
            {c.m_Members[0]->m_Piece, c.m_Members[1]->m_Piece, c.m_Members[2]->m_Piece, c.m_Top, c.m_Arrow},
            c.m_Center->GetPosition(), RotateRadians(kTurnDegrees));
        *c.m_Members[2] = *c.m_Members[1];
        *c.m_Members[1] = *c.m_Members[0];
        *c.m_Members[0] = last;
        OnTurnFinished(true);
        return;
    }
    const auto duration = static_cast<uint32_t>(m_TurnDuration);
    const qe::CSceneObject* pivot = c.m_Center;
    std::vector<qe::actions::ActionPtr> turns;
    for (const Place* place : c.m_Members)
        turns.emplace_back(new CRotateAction(place->m_Piece, pivot, kTurnDegrees, duration));
    *c.m_Members[2] = *c.m_Members[1];
    *c.m_Members[1] = *c.m_Members[0];
    *c.m_Members[0] = last;
    turns.emplace_back(new CRotateAction(c.m_Top, pivot, kTurnDegrees, duration));
    // Only the arrow's action carries the callback, so one turn of five actions is reported once.
    turns.emplace_back(new CAction<CRotateAction>(c.m_Arrow, pivot, kTurnDegrees, duration,
                                                  [this](CAction<CRotateAction>&) { OnTurnFinished(false); }));
    // Copied before the move below empties the vector; PlaceAllHome needs these actions to finish
    // a turn that a skip interrupts.
    m_RunningTurn = turns;
    m_Queue.Push(new qe::actions::CParallelAction(std::move(turns)));
    PlayClipAction(*this, GetScene()->FindClip(qe::LevelText("rotate_sound")));
}

void CKingCoatOfArms::OnTurnFinished(bool instant)
{
    // A turn that ends during a skip must not set the state back to idle, or the buttons would
    // work while the pieces fade.
    if (m_State != kSkipping)
        m_State = kIdle;
    if (!instant)
    {
        m_RunningTurn.clear();
        CheckSolved();
    }
}

// Compares places only: the board is solved when each place holds the piece that started there,
// and the angles are not looked at.
bool CKingCoatOfArms::IsSolved() const
{
    for (int32_t r = 0; r < kSide; ++r)
    {
        for (int32_t c = 0; c < kSide; ++c)
        {
            const Place& place = GetPlace(r, c);
            if (place.m_HomeRow != r || place.m_HomeColumn != c)
                return false;
        }
    }
    return true;
}

void CKingCoatOfArms::CheckSolved()
{
    if (!m_Playable || m_Solved || IsCompleted() || !IsSolved())
        return;
    // Set before the sound starts, so that presses, a skip and a second check are refused while it
    // plays. Completion waits for the sound's callback, which tests IsCompleted again because time
    // has passed.
    m_Solved = true;
    auto* holder = dynamic_cast<CLayoutWidget*>(FindChild(Name("action_holder")));
    holder->GetActions().Add(new CAction<qe::actions::CPlayClipAction>(GetScene()->FindClip(qe::LevelText("end_sound")),
                                                                       false, -1,
                                                                       [this](CAction<qe::actions::CPlayClipAction>&) {
                                                                           if (!IsCompleted())
                                                                               Complete();
                                                                       }),
                             nullptr, nullptr, true);
}

std::vector<qe::actions::ActionPtr> CKingCoatOfArms::MakeFades(float startAlpha, float endAlpha) const
{
    std::vector<qe::actions::ActionPtr> fades;
    for (const auto& row : m_Places)
    {
        for (const Place& place : row)
            fades.emplace_back(new qe::actions::CAlphaAction(place.m_Piece, startAlpha, endAlpha,
                                                             static_cast<uint32_t>(m_FadeDuration)));
    }
    return fades;
}

void CKingCoatOfArms::PlaceAllHome()
{
    if (!m_Playable)
        return;
    // A turn under way would go on turning the pieces away from home.
    const std::vector<qe::actions::ActionPtr> running = std::exchange(m_RunningTurn, {});
    // Finishing the arrow's action can lead to OnTurnFinished, which clears m_RunningTurn; the
    // loop therefore walks a local list taken out of the member.
    for (const qe::actions::ActionPtr& turn : running)
    {
        if (!turn->IsFinished())
            turn->Finish();
    }
    // One exchange per place is not enough for every arrangement: each place trades until its own piece is in.
    for (int32_t r = 0; r < kSide; ++r)
    {
        for (int32_t c = 0; c < kSide; ++c)
        {
            Place& place = m_Places[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // Each exchange puts one piece home for good, so the loop ends as long as no two
            // pieces share a home. If the top row holds C, A, B, the first place trades C with the
            // third and gets B, then trades B with the second and gets A: two exchanges settle the
            // row.
            while (place.m_HomeRow != r || place.m_HomeColumn != c)
                std::swap(place,
                          m_Places[static_cast<size_t>(place.m_HomeRow)][static_cast<size_t>(place.m_HomeColumn)]);
        }
    }
    for (const auto& row : m_Places)
    {
        for (const Place& place : row)
        {
            // The recorded values are set outright instead of turning back, so no rounding from
            // earlier turns remains.
            place.m_Piece->SetAngle(place.m_HomeAngle);
            place.m_Piece->SetPositionPoint(place.m_HomePosition);
        }
    }
}

void CKingCoatOfArms::Skip()
{
    if (m_State == kSkipping || m_Solved || IsCompleted())
        return;
    if (!m_Playable)
    {
        // A refused board may lack pieces to fade, so the skip goes straight to the base class.
        CMinigame::Skip();
        return;
    }
    m_State = kSkipping;
    // The pieces are rearranged between the two fades, while they are invisible. The second fade
    // is pushed from the first one's callback, and the base skip waits for the second to end.
    m_Queue.Push(new qe::actions::CParallelAction(MakeFades(1.0f, 0.0f)), [this] {
        PlaceAllHome();
        m_Queue.Push(new qe::actions::CParallelAction(MakeFades(0.0f, 1.0f)), [this] { CMinigame::Skip(); });
    });
}

void CKingCoatOfArms::OnUpdate()
{
    CMinigame::OnUpdate();
    // Turns and fades wait in this queue, which is stepped here once per update after the base
    // class has run.
    m_Queue.Next();
}

qe::CMinigameBase* CreateKingCoatOfArms(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CKingCoatOfArms(id, GetMinigameParentState(id));
}

void RegisterKingCoatOfArmsMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CKingCoatOfArms::kName), &CreateKingCoatOfArms);
}
} // namespace game
