#pragma once
// The minigame "king_coat_of_arms": nine pieces of a coat of arms on a 3 x 3 board (the block's "Part1_1" to
// "Part3_3") and four circles, three along the rows and a fourth through one place of each row, each turned by
// 120 degrees about its pivot ("cc_circle_top_0N" of the group "cc") by its "scene_button" N, carrying its three
// pieces one place on with its top and arrow. The board starts scrambled by 100 instant turns; every piece home
// plays "end_sound", at whose end it completes. A skip fades the pieces out, puts them home and fades them in, after
// any turn under way. A scene or block that lacks a piece, a group or a circle's child is a content error: logged,
// the board stays still and only a skip ends it; a "scene_button" whose id is not "1" to "4" is logged and ignored.
#include <array>
#include <cstdint>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/base/action_queue.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"

namespace qe
{
class CSceneObject;
}

namespace game
{
class CKingCoatOfArms : public CMinigame
{
public:
    static constexpr const char* kName = "king_coat_of_arms";
    static constexpr int32_t kSide = 3;
    static constexpr int32_t kCircleCount = 4;
    static constexpr int32_t kTurnDegrees = 120;
    using Button = CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;

    enum State : int32_t
    {
        kIdle = 0,
        kTurning = 1,
        kSkipping = 2,
    };

    // The piece lying in a place; the record moves with the piece.
    struct Place
    {
        int32_t m_HomeRow = 0;
        int32_t m_HomeColumn = 0;
        qe::CSceneObject* m_Piece = nullptr;
        float m_HomeAngle = 0.0f;
        lk::misc::FloatVector m_HomePosition;
    };

    struct Circle
    {
        qe::CSceneObject* m_Center = nullptr;
        qe::CSceneObject* m_Arrow = nullptr;
        qe::CSceneObject* m_Top = nullptr;
        std::array<Place*, kSide> m_Members{};
    };

    CKingCoatOfArms(const Name& name, gamestate::ISavable* parentState);
    ~CKingCoatOfArms() override;

    // Circle 0 to 3; nothing while a turn runs. Instant turns apply at once and test nothing.
    void TurnCircle(int32_t circle, bool instant);
    void OnCircleButton(const Button& button);
    void OnTurnFinished(bool instant);
    void CheckSolved();
    std::vector<qe::actions::ActionPtr> MakeFades(float startAlpha, float endAlpha) const;
    // Finishes a turn still under way, then every piece to its home place, angle and position.
    void PlaceAllHome();
    // Nothing while skipping, once solved or completed.
    void Skip() override;
    void OnUpdate() override;

    State GetState() const { return m_State; }
    const Place& GetPlace(int32_t row, int32_t column) const
    {
        return m_Places[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    const Circle& GetCircle(int32_t circle) const { return m_Circles[static_cast<size_t>(circle)]; }
    bool IsSolved() const;
    bool IsPlayable() const { return m_Playable; }
    const CActionQueue& GetQueue() const { return m_Queue; }

    const int32_t m_TurnDuration = 1000;
    const int32_t m_ShuffleTurns = 100;
    const int32_t m_FadeDuration = 500;

protected:
    void Setup() override;

private:
    bool FindBoard();
    void CheckButtons() const;
    void Shuffle();

    CActionQueue m_Queue;
    std::array<std::array<Place, kSide>, kSide> m_Places{};
    std::array<Circle, kCircleCount> m_Circles{};
    State m_State = kIdle;
    std::vector<Button*> m_Buttons;
    // The five turns of the player's turn under way, to finish them before the pieces go home.
    std::vector<qe::actions::ActionPtr> m_RunningTurn;
    bool m_Solved = false;
    bool m_Playable = false;
};

qe::CMinigameBase* CreateKingCoatOfArms(const qe::LevelText& name);
void RegisterKingCoatOfArmsMinigame();
} // namespace game
