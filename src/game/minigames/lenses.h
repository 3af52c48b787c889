#pragma once
// The minigame "lenses": lenses carrying coloured markers round their rims, joined by links; a link lights (a ray
// from one lens centre to the other, a clone of the scene's "rays" child of the colour) when the two markers facing
// along it have the same colour, and the board is solved when every link is lit. A press turns a lens one slot
// further; a cube carries several lenses about its own centre, and its turn moves them to the next positions, where
// they take over the links of those positions. Turns of the player run one at a time, 1000 ms each. On the easy
// difficulty the cubes cannot be turned and the hint line is "say_easy_hint"; the difficulty is read again at each
// profile save, and lowering it to easy builds a new board.
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/base/events.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/custom_action.h"
#include "qe/actions/basic_actions.h"

namespace qe
{
class CClipObject;
class CGroupObject;
class CSceneObject;
} // namespace qe

namespace game
{
class CLenses : public CMinigame
{
public:
    static constexpr const char* kName = "lenses";
    // A player's turn, in milliseconds.
    static constexpr uint32_t kTurnTime = 1000;
    using Delay = CAction<qe::actions::CDelayAction>;
    using DelayPtr = boost::intrusive_ptr<Delay>;

    class CRotatable;
    class CCube;
    class CLens;

    struct Link
    {
        CLens* m_LensA = nullptr;
        CLens* m_LensB = nullptr;
        qe::CSceneObject* m_Ray = nullptr;
    };

    // Cubes and lenses by name, with the words of their arguments: what a build hands its shuffle.
    struct CubeEntry
    {
        CCube* m_Cube = nullptr;
        std::vector<Name> m_Words;
    };
    struct LensEntry
    {
        CLens* m_Lens = nullptr;
        std::vector<Name> m_Words;
    };
    using CubeMap = std::map<std::string, CubeEntry>;
    using LensMap = std::map<std::string, LensEntry>;

    CLenses(const Name& name, gamestate::ISavable* parentState);
    ~CLenses() override;

    // A fresh board from the arguments: new colours, old rays and markers gone; its markers go to their slots and
    // it is shuffled at the next "started" or rebuild.
    void Rebuild();
    // The difficulty read again: a different one is applied on the next update.
    void OnProfileModified();
    void ApplyDifficulty(int32_t difficulty);
    // The press of a lens or cube: its sound at once, its turn now or after the turns queued before it.
    void OnRotatablePressed(CRotatable& rotatable);
    // The lens's scene says "end_sound", then the minigame completes; once.
    void StartWin(CLens& lens);

    const std::vector<Link>& GetLinks() const { return m_Links; }
    bool AreAllLinksLit() const;
    CLens* FindLens(const char* name) const;
    CCube* FindCube(const char* name) const;
    const LensMap& GetLensMap() const { return m_Lenses; }
    Delay* GetBusyAction() const { return m_BusyAction; }
    int32_t GetDifficulty() const { return m_Difficulty; }
    bool IsWinning() const { return m_Winning; }

    Event<> m_RebuildEvent;

protected:
    void Setup() override;

private:
    void StartTurn(CRotatable& rotatable, const DelayPtr& queued);
    qe::CSceneObject* PickColour(std::mt19937& engine) const;
    // The marker of the colour on lens X facing the word Y, and its slot.
    std::pair<CRotatable*, size_t> CreateMarker(qe::CSceneObject& colour, const std::string& lens, const Name& word);
    void Shuffle(const CubeMap& cubes, const LensMap& lenses, std::mt19937 engine);
    void ApplySayHint();
    // Whether the arguments describe a board this puzzle can play; logs what is wrong.
    bool ValidateBoard(const CubeMap& cubes, const LensMap& lenses, size_t links) const;

    std::vector<Link> m_Links;
    Delay* m_BusyAction = nullptr;
    int32_t m_Difficulty = 0;
    bool m_Winning = false;
    uint32_t m_Build = 0;
    CubeMap m_Cubes;
    LensMap m_Lenses;
    qe::CGroupObject* m_Colors = nullptr;
    lk::gui::WidgetPtr m_Description;
};

class CLenses::CRotatable : public CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>
{
public:
    // A lens or cube: bound to the scene object of the id ("group.child" names a child of a group).
    CRotatable(CLenses* owner, qe::CScene* scene, const Name& id);
    // A marker: bound to its colour's clone.
    CRotatable(CLenses* owner, qe::CScene* scene, qe::CSceneObject* object);
    ~CRotatable() override;

    [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
    // Off its parent: its turns stop and its picture goes back to where it was bound (the angle stays).
    void ClearParent() override;

    // The steps one after another, each 2 pi / slots clockwise about its picture's centre.
    void RotateSteps(int32_t steps, uint32_t duration);
    virtual void Rotate(float x, float y, float angle, uint32_t duration);
    // Called for every exchange of two entries of a carrier's slots; nothing for a marker or a cube.
    virtual void SwapLinks(CRotatable& other);

    // A player's press, as the button's callback runs it.
    void Press();
    qe::CSceneObject* GetObject() const { return GetFirstObject(); }
    // The bound picture's id, empty without one.
    Name GetColour() const;
    qe::CClipObject* GetRotateSound() const { return m_RotateSound; }
    // Unbinds the picture (it is about to leave the scene).
    void ForgetObject() { m_Objects.clear(); }

    std::vector<CRotatable*> m_Slots;
    Delay* m_PendingRotation = nullptr;

protected:
    CLenses* m_Owner;
    qe::CClipObject* m_RotateSound = nullptr;
};

class CLenses::CCube : public CRotatable
{
public:
    CCube(CLenses* owner, qe::CScene* scene, const Name& name);
    ~CCube() override;

    void Rotate(float x, float y, float angle, uint32_t duration) override;
    void AddLens(const std::vector<CCube*>& sharing, CRotatable* lens);
    void OnProfileModified();

    std::map<CCube*, std::vector<int32_t>> m_SharedSlots;
};

class CLenses::CLens : public CRotatable
{
public:
    CLens(CLenses* owner, qe::CScene* scene, const Name& name);
    ~CLens() override;

    void Rotate(float x, float y, float angle, uint32_t duration) override;
    void SwapLinks(CRotatable& other) override;
    // Its markers' pictures leave the scene with it.
    void ClearParent() override;

    void SetLinkedMarker(CRotatable* marker, size_t slot, Link* link);
    void SetMarker(CRotatable* marker, size_t slot);
    // Lights each of its unlit links whose two facing markers match; a turn of the player that lights the last
    // link wins.
    void UpdateRays(uint32_t duration);

    std::vector<Link*> m_SlotLinks;
};

qe::CMinigameBase* CreateLensesMinigame(const qe::LevelText& name);
void RegisterLensesMinigame();
} // namespace game
