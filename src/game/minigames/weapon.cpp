/*
 * Runs a puzzle that steps through a grid of pictures, indexed by weapon and by stuff, until the
 * wanted pair is shown and taken. Setup has Read turn the block's arguments and the scene into the
 * picture map and the two index pairs, current and correct, and then lays a button over each of
 * the three areas. Step moves the current pair, while Take and GetHintObject compare it with the
 * correct one. Until Setup has succeeded m_Ready is false, and these methods do nothing.
 */
#include "game/minigames/weapon.h"

#include <sstream>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
CWeapon::CWeapon(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

// The buttons' callbacks capture this, so the children are removed while the puzzle's own members
// still exist.
CWeapon::~CWeapon()
{
    m_Combinations.clear();
    RemoveAllChildren(false);
}

// Members are filled while the checks go on, so a late failure leaves some of them set; Setup
// drops the pictures then.
bool CWeapon::Read()
{
    qe::CScene* scene = GetScene();
    const auto fail = [this](const std::string& what) {
        LK_LOG("game", 3, "%s: %s: the puzzle does not start", GetId().c_str(), what.c_str());
        return false;
    };
    if (scene == nullptr)
        return fail("no scene");
    const std::vector<Name> stuffs = SplitWords(GetArgument(Name("stuff")));
    const std::vector<Name> weapons = SplitWords(GetArgument(Name("weapon")));
    if (stuffs.empty() || weapons.empty())
        return fail("\"weapon\" and \"stuff\" must each name one or more");
    m_WeaponCount = static_cast<uint32_t>(weapons.size());
    m_StuffCount = static_cast<uint32_t>(stuffs.size());

    // Reading stops at the first text that is no whole number, and stopping before the end, as
    // with "2 1x", is refused. "2 1" is stored as {1, 0}, because the pairs count from 0.
    std::istringstream numbers(GetArgument(Name("correct")).c_str());
    std::vector<long long> correct;
    for (long long n = 0; numbers >> n;)
        correct.push_back(n);
    if (!numbers.eof() || correct.size() != 2 || correct[0] < 1 || correct[0] > m_WeaponCount || correct[1] < 1 ||
        correct[1] > m_StuffCount)
        return fail("\"correct\" must be a weapon's number and a stuff's number, counted from 1");
    m_Correct = {static_cast<uint32_t>(correct[0] - 1), static_cast<uint32_t>(correct[1] - 1)};

    // Step can reach every pair, so a single missing picture fails the puzzle: 3 weapons and 2
    // stuffs need 6 pictures.
    for (uint32_t w = 0; w < m_WeaponCount; ++w)
        for (uint32_t s = 0; s < m_StuffCount; ++s)
        {
            qe::CGroupObject* group = nullptr;
            qe::CSceneObject* picture = nullptr;
            if (scene->TryFindGroup(qe::LevelText(stuffs[s].c_str()), group))
                picture = group->FindObject(qe::LevelText(weapons[w].c_str()));
            if (picture == nullptr)
                return fail(std::string("no picture '") + weapons[w].c_str() + "' in the group '" + stuffs[s].c_str() +
                            "'");
            m_Combinations[{w, s}] = picture;
        }
    // The counter moves on visible pictures alone: the first one gives the starting pair, and the
    // total shows whether there were others.
    int shown = 0;
    for (const auto& [key, picture] : m_Combinations)
        if (!picture->HasFlag(qe::CSceneObject::kHidden) && shown++ == 0)
            m_Current = {key.first, key.second};
    if (shown != 1)
        return fail("exactly one picture must be shown at the start, not " + std::to_string(shown));

    m_WeaponArea = GetArgument<qe::CSceneObject*>(Name("weapon_area"));
    m_StuffArea = GetArgument<qe::CSceneObject*>(Name("stuff_area"));
    m_TakeArea = GetArgument<qe::CSceneObject*>(Name("take_area"));
    if (m_WeaponArea == nullptr || m_StuffArea == nullptr || m_TakeArea == nullptr)
        return fail("\"weapon_area\", \"stuff_area\" and \"take_area\" must name objects of the scene");
    return true;
}

void CWeapon::Setup()
{
    m_Ready = Read();
    if (!m_Ready)
    {
        m_Combinations.clear();
        return;
    }
    qe::CScene* scene = GetScene();
    qe::CClipObject* correct = scene->FindClip(qe::LevelText("correct_weapon_sound"));
    // The order matches the axis that Step uses as index: 0 weapon, 1 stuff.
    m_ChangeSounds = {scene->FindClip(qe::LevelText("change_weapon_sound")),
                      scene->FindClip(qe::LevelText("change_stuff_sound"))};
    AddButton(m_WeaponArea, [this, correct] { Step(0, m_WeaponCount, correct); });
    AddButton(m_StuffArea, [this, correct] { Step(1, m_StuffCount, correct); });
    AddButton(m_TakeArea, [this] { Take(); });
}

void CWeapon::AddButton(qe::CSceneObject* area, std::function<void()> pressed)
{
    const boost::intrusive_ptr<Button> button(new Button(GetScene()));
    button->SetId(Name(area->GetId().c_str()));
    button->AddObject(area, true);
    button->SetPressedCallback(std::move(pressed));
    AddChild(button);
}

qe::CSceneObject* CWeapon::GetShown() const
{
    const auto found = m_Combinations.find({m_Current[0], m_Current[1]});
    return found != m_Combinations.end() ? found->second : nullptr;
}

void CWeapon::Step(uint32_t axis, uint32_t count, qe::CClipObject* correctSound)
{
    // The axis indexes two-element arrays and count is a divisor, hence both checks.
    if (!m_Ready || axis > 1 || count == 0)
        return;
    if (correctSound != nullptr)
        correctSound->Stop();
    // The old picture must be hidden before the index moves, since GetShown looks it up by the
    // current pair.
    if (qe::CSceneObject* shown = GetShown())
        shown->SetFlags(shown->GetFlags() | qe::CSceneObject::kHidden);
    // Only one axis moves. With 3 weapons the index goes 0, 1, 2 and back to 0.
    m_Current[axis] = (m_Current[axis] + 1) % count;
    if (qe::CSceneObject* shown = GetShown())
        shown->SetFlags(shown->GetFlags() & ~qe::CSceneObject::kHidden);
    PlayClipAction(*this, m_ChangeSounds[axis]);
    if (m_Current == m_Correct)
        PlayClipAction(*this, correctSound);
}

void CWeapon::Take()
{
    if (!m_Ready || IsCompleted())
        return;
    if (m_Current == m_Correct)
        Complete();
    else
        RunCommands();
}

// The weapon is put right before the stuff, so with both wrong the hint stays on the weapon area.
// A held item gets no hint from here.
qe::CSceneObject* CWeapon::GetHintObject(const qe::LevelText& heldItem)
{
    if (!heldItem.IsEmpty() || !m_Ready)
        return nullptr;
    if (m_Current[0] != m_Correct[0])
        return m_WeaponArea;
    if (m_Current[1] != m_Correct[1])
        return m_StuffArea;
    return m_TakeArea;
}

qe::CMinigameBase* CreateWeapon(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CWeapon(id, GetMinigameParentState(id));
}

void RegisterWeaponMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CWeapon::kName), &CreateWeapon);
}
} // namespace game
