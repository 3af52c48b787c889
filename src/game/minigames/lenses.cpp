/*
 * Builds the puzzle board from the minigame's arguments in a solved state, scrambles it with the
 * same turns a player makes, and watches for the links to light. Slot tables change as soon as
 * Rotate runs, while pictures move through timed actions and rays are redrawn from the completions
 * of delays. A press goes through OnRotatablePressed and StartTurn to Rotate, which passes the
 * turn down from cube to lens to marker; UpdateRays follows on each turned lens, and the last lit
 * link leads to StartWin. Widgets, links and scene objects refer to one another by plain pointers,
 * so the order of teardown in Rebuild matters.
 */
#include "game/minigames/lenses.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/hud/skip_button.h"
#include "game/minigames/puzzle_frame.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/widgets/motions.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
using Name = CMinigame::Name;

constexpr int32_t kEasy = 1;

// The angle of one step of a carrier of that many slots, in single precision as the turns and markers use it.
float StepAngle(size_t slots)
{
    // The minus sign gives the direction of a turn: six slots give -60 degrees (about -1.047 rad),
    // four give -90. The count must not be zero, which RotateSteps checks before it calls.
    return (-2.0f * static_cast<float>(std::acos(-1.0))) / static_cast<float>(slots);
}

int32_t CurrentDifficulty()
{
    return CProfileManager::GetInstance().GetDifficulty();
}

// A word with a leading underscore, such as "_a", takes a slot and gets a marker but no link, so
// it never has to match anything. The size test keeps an empty name from being read as a decoy.
bool IsDecoy(const Name& word)
{
    return word.size() > 0 && word.c_str()[0] == '_';
}

std::string Key(const Name& name)
{
    return std::string(name.c_str(), name.size());
}

// The new delay has no owner yet: the caller must hand it to an action list or hold it in a
// DelayPtr.
CLenses::Delay* MakeDelay(uint32_t duration, CLenses::Delay::Completion completion)
{
    return new CLenses::Delay(duration, std::move(completion));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CRotatable

CLenses::CRotatable::CRotatable(CLenses* owner, qe::CScene* scene, const Name& id)
    : CSceneObjectWidget(scene), m_Owner(owner)
{
    SetId(id);
    BindObject(id, true);
    if (scene != nullptr)
        m_RotateSound = scene->FindClip(qe::LevelText("rotate_sound"));
    SetPressedCallback([this] { m_Owner->OnRotatablePressed(*this); });
}

CLenses::CRotatable::CRotatable(CLenses* owner, qe::CScene* scene, qe::CSceneObject* object)
    : CSceneObjectWidget(scene), m_Owner(owner)
{
    if (object != nullptr)
    {
        SetId(Name(object->GetId().c_str()));
        AddObject(object, true);
    }
    if (scene != nullptr)
        m_RotateSound = scene->FindClip(qe::LevelText("rotate_sound"));
    SetPressedCallback([this] { m_Owner->OnRotatablePressed(*this); });
}

CLenses::CRotatable::~CRotatable() = default;

// The markers are children of their lens and may reach past its picture, so a point on one of them
// counts as a hit on the lens. Each child tests the point in its own coordinates.
bool CLenses::CRotatable::HitTest(lk::misc::IntVector point) const
{
    if (CSceneObjectWidget::HitTest(point))
        return true;
    const auto& children = GetChildren();
    return std::any_of(children.begin(), children.end(),
                       [point](const lk::gui::WidgetPtr& child) { return child->HitTest(child->ToLocalPoint(point)); });
}

void CLenses::CRotatable::ClearParent()
{
    CSceneObjectWidget::ClearParent();
    GetActions().StopAll();
    // The pointer does not own its delay, and the actions that kept the delay alive have just been
    // stopped, so it must not outlive them.
    m_PendingRotation = nullptr;
    if (!m_Objects.empty())
        m_Objects.front().m_Object->SetPositionPoint(m_Objects.front().m_Home);
}

void CLenses::CRotatable::RotateSteps(int32_t steps, uint32_t duration)
{
    qe::CSceneObject* object = GetObject();
    if (object == nullptr || m_Slots.empty())
        return;
    for (int32_t i = 0; i < steps; ++i)
    {
        // The pivot is the centre of this object's own picture, so the carrier turns in place
        // while what it carries travels round it.
        const lk::misc::FloatVector pivot = object->GetPosition();
        Rotate(pivot.x, pivot.y, StepAngle(m_Slots.size()), duration);
    }
}

void CLenses::CRotatable::Rotate(float x, float y, float angle, uint32_t duration)
{
    // The carried ones get the same pivot and angle, not their own: a cube's turn swings its
    // lenses about the cube's centre, and through each lens its markers as well. This runs before
    // the slots are exchanged below, though the order of slots does not affect which ones are
    // turned.
    for (CRotatable* carried : m_Slots)
        if (carried != nullptr)
            carried->Rotate(x, y, angle, duration);

    // One index up, the last to the front: three reversals, every exchange telling the carried ones.
    const auto reverse = [this](size_t first, size_t last) {
        for (; first + 1 < last; ++first, --last)
        {
            CRotatable*& a = m_Slots[first];
            CRotatable*& b = m_Slots[last - 1];
            // Links belong to positions and not to lenses, so two carried lenses that change
            // places must trade their links too. With an empty slot on either side there is no
            // partner, and only the pointers move.
            if (a != nullptr && b != nullptr)
                a->SwapLinks(*b);
            std::swap(a, b);
        }
    };
    if (m_Slots.size() > 1)
    {
        // With slots [a, b, c, d] the first call gives [c, b, a, d], the second covers a single
        // entry and changes nothing, and the third gives [d, a, b, c].
        reverse(0, m_Slots.size() - 1);
        reverse(m_Slots.size() - 1, m_Slots.size());
        reverse(0, m_Slots.size());
    }

    qe::CSceneObject* object = GetObject();
    const lk::misc::FloatVector pivot{x, y};
    Delay* done = MakeDelay(duration, [this](Delay&) { m_PendingRotation = nullptr; });
    if (duration == 0)
    {
        // An earlier delay that still waits would clear m_PendingRotation when it ends, although
        // the pointer by then names the new one. Dropping its completion prevents that, and for a
        // lens it also leaves just the last of several instant steps to check the rays.
        if (m_PendingRotation != nullptr)
            m_PendingRotation->m_Completion = nullptr;
        m_PendingRotation = done;
        TurnObjectAbout(object, pivot, angle);
        GetActions().Add(done, nullptr, nullptr, true);
        return;
    }
    const auto start = [this, object, pivot, angle, duration](Delay* delay) {
        // The turn and the delay are started together with the same duration, so the delay's
        // completion marks the end of the movement. Without a picture the delay still runs, and
        // whatever waits on it goes on.
        if (object != nullptr)
            GetActions().Add(new CRotateAction(object, pivot, angle, duration), nullptr, nullptr, true);
        GetActions().Add(delay, nullptr, nullptr, true);
    };
    if (m_PendingRotation == nullptr)
    {
        m_PendingRotation = done;
        start(done);
        return;
    }
    // The new turn waits for the running one; the delay is held by the completion until it starts.
    m_PendingRotation->m_Completion = [start, held = DelayPtr(done)](Delay&) { start(held.get()); };
    // From here the pointer names the newest delay. The completion just replaced would have
    // cleared it too early; on a lens it also held the ray check, which CLens::Rotate now attaches
    // to the new delay.
    m_PendingRotation = done;
}

void CLenses::CRotatable::SwapLinks(CRotatable& /*other*/) {}

void CLenses::CRotatable::Press()
{
    // The disabled flag is checked here because this call does not come through the button, and a
    // cube on the easy difficulty must stay put.
    if (!(GetFlags() & kDisabled))
        m_Owner->OnRotatablePressed(*this);
}

// Two markers match when their pictures have the same id, and UpdateRays uses that id again to
// find the ray of the colour in the group "rays".
Name CLenses::CRotatable::GetColour() const
{
    const qe::CSceneObject* object = GetObject();
    return object != nullptr ? Name(object->GetId().c_str()) : Name();
}

// ---------------------------------------------------------------------------------------------------------------
// CCube

CLenses::CCube::CCube(CLenses* owner, qe::CScene* scene, const Name& name) : CRotatable(owner, scene, name)
{
    if (CurrentDifficulty() == kEasy)
        AddFlags(kDisabled);
    // Each cube follows the difficulty by itself. When the difficulty rises from easy no new board
    // is built, so this is what makes the existing cubes turnable.
    On(kProfileModifiedPath.Get(), [this](CProfile*) { OnProfileModified(); });
}

CLenses::CCube::~CCube() = default;

// A lens may sit on several cubes, and each of them has its own slot table, so a turn of one must
// be written into the others. Say P holds [a, b, c] and Q holds [b, c, d]: P's shared slots are
// {1, 2} and Q's are {0, 1}. After P turns to [c, a, b], Q's slots 0 and 1 receive a and b, the
// lenses now standing there. The own slots must have moved first, which is why the base call
// leads.
void CLenses::CCube::Rotate(float x, float y, float angle, uint32_t duration)
{
    CRotatable::Rotate(x, y, angle, duration);
    for (const auto& [other, mine] : m_SharedSlots)
    {
        const auto theirs = other->m_SharedSlots.find(this);
        if (theirs == other->m_SharedSlots.end())
            continue;
        // The k-th shared slot of one cube is paired with the k-th of the other, in the order in
        // which AddLens recorded them from each cube's words.
        const size_t count = std::min(mine.size(), theirs->second.size());
        for (size_t k = 0; k < count; ++k)
        {
            const auto to = static_cast<size_t>(theirs->second[k]);
            const auto from = static_cast<size_t>(mine[k]);
            if (to < other->m_Slots.size() && from < m_Slots.size())
                other->m_Slots[to] = m_Slots[from];
        }
    }
}

void CLenses::CCube::AddLens(const std::vector<CCube*>& sharing, CRotatable* lens)
{
    // The size before the push is the slot the lens is about to get, so the sharing must be
    // recorded first. The map stores positions and not lenses, and it therefore stays valid
    // through every turn.
    for (CCube* cube : sharing)
        m_SharedSlots[cube].push_back(static_cast<int32_t>(m_Slots.size()));
    m_Slots.push_back(lens);
}

void CLenses::CCube::OnProfileModified()
{
    if (CurrentDifficulty() == kEasy)
        AddFlags(kDisabled);
    else
        SetFlags(GetFlags() & ~kDisabled);
}

// ---------------------------------------------------------------------------------------------------------------
// CLens

CLenses::CLens::CLens(CLenses* owner, qe::CScene* scene, const Name& name) : CRotatable(owner, scene, name) {}

CLenses::CLens::~CLens() = default;

// Rays of this lens go out before it moves, since they were drawn between the old centres and for
// the old markers. When the lens turns by itself its links keep their slots and the markers move
// past them, which changes the colour facing each neighbour.
void CLenses::CLens::Rotate(float x, float y, float angle, uint32_t duration)
{
    qe::CScene* scene = GetScene();
    for (Link* link : m_SlotLinks)
    {
        if (link != nullptr && link->m_Ray != nullptr)
        {
            if (scene != nullptr)
                scene->RemoveObject(link->m_Ray);
            // A link is shared by both of its lenses, so clearing the pointer here marks it unlit
            // for the other end as well.
            link->m_Ray = nullptr;
        }
    }
    CRotatable::Rotate(x, y, angle, duration);
    if (m_PendingRotation == nullptr)
        return;
    // The base completion is kept and run first, so m_PendingRotation is already cleared when the
    // rays are checked. The duration is passed on because UpdateRays uses it to tell a player's
    // turn from a shuffle.
    Delay::Completion previous = std::move(m_PendingRotation->m_Completion);
    m_PendingRotation->m_Completion = [this, previous = std::move(previous), duration](Delay& delay) {
        if (previous)
            previous(delay);
        UpdateRays(duration);
    };
}

void CLenses::CLens::SwapLinks(CRotatable& other)
{
    auto* lens = dynamic_cast<CLens*>(&other);
    if (lens == nullptr || lens == this)
        return;
    // The ends are collected first: a link between the two keeps both, exchanged.
    std::vector<CLens**> mine, theirs;
    for (Link* link : m_SlotLinks)
        if (link != nullptr)
            for (CLens** end : {&link->m_LensA, &link->m_LensB})
                if (*end == this)
                    mine.push_back(end);
    for (Link* link : lens->m_SlotLinks)
        if (link != nullptr)
            for (CLens** end : {&link->m_LensA, &link->m_LensB})
                if (*end == lens)
                    theirs.push_back(end);
    // Both the ends and the slot tables must be exchanged. UpdateRays finds the partner through
    // the link's ends and then looks the link up in the partner's table, so the two have to agree.
    // For a link from X in slot 2 to Y in slot 5, X ends up holding it in slot 5 and Y in slot 2.
    for (CLens** end : mine)
        *end = lens;
    for (CLens** end : theirs)
        *end = this;
    std::swap(m_SlotLinks, lens->m_SlotLinks);
}

void CLenses::CLens::ClearParent()
{
    CRotatable::ClearParent();
    qe::CScene* scene = GetScene();
    for (const lk::gui::WidgetPtr& child : GetChildren())
    {
        auto* marker = dynamic_cast<CRotatable*>(child.get());
        if (marker == nullptr)
            continue;
        qe::CSceneObject* picture = marker->GetObject();
        // The marker lets go of its picture before the scene removes it; otherwise the marker's
        // own ClearParent would later move an object that is gone.
        marker->ForgetObject();
        if (scene != nullptr && picture != nullptr)
            scene->RemoveObject(picture);
    }
}

void CLenses::CLens::SetLinkedMarker(CRotatable* marker, size_t slot, Link* link)
{
    SetMarker(marker, slot);
    if (m_SlotLinks.size() <= slot)
        m_SlotLinks.resize(slot + 1, nullptr);
    m_SlotLinks[slot] = link;
}

void CLenses::CLens::SetMarker(CRotatable* marker, size_t slot)
{
    if (m_Slots.size() <= slot)
        m_Slots.resize(slot + 1, nullptr);
    // The link table is kept at least as long as the slot table, with null for a slot without a
    // link, as a decoy's slot has.
    if (m_SlotLinks.size() < m_Slots.size())
        m_SlotLinks.resize(m_Slots.size(), nullptr);
    m_Slots[slot] = marker;
}

void CLenses::CLens::UpdateRays(uint32_t duration)
{
    qe::CScene* scene = GetScene();
    qe::CSceneObject* own = GetObject();
    if (scene == nullptr || own == nullptr)
        return;
    qe::CGroupObject* rays = nullptr;
    bool made = false;
    for (size_t i = 0; i < m_SlotLinks.size() && i < m_Slots.size(); ++i)
    {
        Link* link = m_SlotLinks[i];
        // A link that is already lit is skipped, so the two lenses of a link do not draw its ray
        // twice when both of them turned.
        if (link == nullptr || link->m_Ray != nullptr || m_Slots[i] == nullptr)
            continue;
        CLens* other = link->m_LensA == this ? link->m_LensB : link->m_LensA;
        if (other == nullptr || other->GetObject() == nullptr)
            continue;
        // The link's index in the other lens's table is the slot that faces this lens, and the
        // marker standing there is the one to compare with.
        const auto at = std::find(other->m_SlotLinks.begin(), other->m_SlotLinks.end(), link);
        const auto j = static_cast<size_t>(at - other->m_SlotLinks.begin());
        if (at == other->m_SlotLinks.end() || j >= other->m_Slots.size() || other->m_Slots[j] == nullptr)
            continue;
        const Name colour = m_Slots[i]->GetColour();
        if (!(colour == other->m_Slots[j]->GetColour()))
            continue;
        if (rays == nullptr && !scene->TryFindGroup(qe::LevelText("rays"), rays))
        {
            LK_LOG("game", 3, "lenses: the scene has no group \"rays\": no ray is drawn");
            return;
        }
        const qe::CSceneObject* prototype = rays->FindObject(qe::LevelText(colour.c_str()));
        if (prototype == nullptr)
        {
            LK_LOG("game", 3, "lenses: the group \"rays\" has no ray of the colour '%s'", colour.c_str());
            continue;
        }
        std::unique_ptr<qe::CSceneObject> ray = prototype->Clone();
        const lk::misc::FloatVector p = own->GetPosition();
        const lk::misc::FloatVector q = other->GetObject()->GetPosition();
        // The ray is centred halfway between the lenses and stretched to their distance, keeping
        // its own thickness. For centres (100, 200) and (400, 600) that is a middle of (250, 400),
        // a length of 500 and an angle of about -2.214 rad.
        ray->SetPositionPoint({(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f});
        ray->SetSize(std::hypot(p.x - q.x, p.y - q.y), ray->GetSize().y);
        ray->SetAngle(std::atan2(p.y - q.y, p.x - q.x));
        ray->SetFlags(ray->GetFlags() & ~qe::CSceneObject::kHidden);
        // The scene takes ownership of the ray in the next call, so the plain pointer is taken
        // first. It remains valid until CLens::Rotate or Rebuild removes the object from the
        // scene.
        link->m_Ray = ray.get();
        scene->InsertObjectInFront(std::move(ray), rays);
        made = true;
    }
    // Shuffle turns have a duration of 0 and can therefore light links without winning, even if
    // they happen to light all of them.
    if (made && duration != 0 && m_Owner->AreAllLinksLit())
        m_Owner->StartWin(*this);
}

// ---------------------------------------------------------------------------------------------------------------
// CLenses

CLenses::CLenses(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CLenses::~CLenses()
{
    // The maps hold plain pointers to widgets that the child lists own. The children are removed
    // here, while this object is still a whole CLenses, because they keep a plain pointer back to
    // it.
    m_Cubes.clear();
    m_Lenses.clear();
    RemoveAllChildren(false);
}

void CLenses::Setup()
{
    On(m_RebuildEvent, [this] { Rebuild(); });
    if (IGameWindow* window = GetGameWindowInterface())
        if (const lk::gui::CBaseWidget* root = window->GetRootWidget())
            m_Description = root->FindChild(Name("minigame_description"), true);
    // The difficulty must be read before ApplySayHint, which picks its argument by it, and before
    // the first build.
    m_Difficulty = CurrentDifficulty();
    ApplySayHint();
    On(kProfileModifiedPath.Get(), [this](CProfile*) { OnProfileModified(); });
    Rebuild();
}

void CLenses::ApplySayHint()
{
    SetSayHintId(GetArgumentInt(Name(m_Difficulty == kEasy ? "say_easy_hint" : "say_hint")));
}

void CLenses::OnProfileModified()
{
    const int32_t difficulty = CurrentDifficulty();
    if (difficulty == m_Difficulty)
        return;
    // Applying it can rebuild the board and drop the cubes, which listen to this same profile
    // event, so the work is put off until the event has been delivered.
    GetActions().Add(MakeDelay(qe::actions::kFinishAtOnce, [this, difficulty](Delay&) { ApplyDifficulty(difficulty); }),
                     nullptr, nullptr, true);
}

void CLenses::ApplyDifficulty(int32_t difficulty)
{
    const int32_t old = m_Difficulty;
    m_Difficulty = difficulty;
    ApplySayHint();
    if (auto* description = dynamic_cast<CMinigameDescriptionWidget*>(m_Description.get()))
        description->ShowText(MakeStringRef(GetSayHintId()));
    // Only a change down to easy rebuilds: 2 to 1 does, 1 to 2 leaves the board as it stands. If
    // two saves queue the same change, the second finds old equal to the new value and does not
    // rebuild again.
    if (difficulty == kEasy && difficulty < old)
        m_RebuildEvent.Fire();
}

// Every problem is logged before the result is returned, so a faulty set of arguments can be
// corrected in one go.
bool CLenses::ValidateBoard(const CubeMap& cubes, const LensMap& lenses, size_t links) const
{
    bool ok = true;
    const auto fail = [this, &ok](const std::string& what) {
        LK_LOG("game", 3, "%s: %s", GetId().c_str(), what.c_str());
        ok = false;
    };
    if (links == 0)
        fail("the board has no links");
    for (const auto& [name, entry] : lenses)
    {
        std::set<std::string> seen;
        for (const Name& word : entry.m_Words)
        {
            // CreateMarker finds a slot by searching for the word, so a repeated word, decoy or
            // not, would put two markers into the first slot and leave the other one empty.
            if (!seen.insert(Key(word)).second)
                fail("the lens '" + name + "' lists '" + Key(word) + "' twice");
            if (IsDecoy(word))
                continue;
            if (Key(word) == name)
            {
                fail("the lens '" + name + "' faces itself");
                continue;
            }
            const auto other = lenses.find(Key(word));
            if (other == lenses.end())
                fail("the lens '" + name + "' faces '" + Key(word) + "', which is no lens");
            else if (std::find(other->second.m_Words.begin(), other->second.m_Words.end(), Name(name.c_str())) ==
                     other->second.m_Words.end())
                fail("the lens '" + Key(word) + "' does not face '" + name + "' back");
        }
    }
    // Rebuild looks the lens up with operator[], which would quietly add an entry with a null lens
    // for an unknown word.
    for (const auto& [name, entry] : cubes)
        for (const Name& word : entry.m_Words)
            if (lenses.find(Key(word)) == lenses.end())
                fail("the cube '" + name + "' carries '" + Key(word) + "', which is no lens");
    return ok;
}

void CLenses::Rebuild()
{
    // The widgets go first: their actions and slot tables point into m_Links, which is cleared
    // below. Rays belong to no widget, so they are taken out of the scene through the links before
    // those are gone.
    RemoveAllChildren(true);
    qe::CScene* scene = GetScene();
    for (Link& link : m_Links)
        if (link.m_Ray != nullptr && scene != nullptr)
            scene->RemoveObject(link.m_Ray);
    m_Links.clear();
    m_BusyAction = nullptr;
    m_Winning = false;
    m_Cubes.clear();
    m_Lenses.clear();
    ++m_Build;
    if (scene == nullptr)
        return;

    // Cubes and lenses by name, so that one seed makes one board.
    for (uint32_t i = 0; i < GetArgumentCount(); ++i)
    {
        const std::string key(GetArgumentKey(i).c_str());
        const std::vector<Name> words = SplitWords(Name(GetArgumentValue(i).c_str()));
        // A key that contains both "cube" and "lens" counts as a cube. A repeated cube key
        // replaces the earlier words, while a repeated lens key adds to them; keys with neither
        // are ignored here.
        if (key.find("cube") != std::string::npos)
            m_Cubes[key].m_Words = words;
        else if (key.find("lens") != std::string::npos)
        {
            std::vector<Name>& into = m_Lenses[key].m_Words;
            into.insert(into.end(), words.begin(), words.end());
        }
    }
    // Both lenses name each other, so each link appears twice in the words. Sorting the two names
    // makes "lens1" facing "lens2" and "lens2" facing "lens1" the same pair, and the set keeps
    // one.
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, entry] : m_Lenses)
        for (const Name& word : entry.m_Words)
            if (!IsDecoy(word))
                pairs.insert(std::minmax(name, Key(word)));
    // An empty group is refused as well, because PickColour takes the child count minus one as its
    // upper bound.
    if (!scene->TryFindGroup(qe::LevelText("colors"), m_Colors) || m_Colors->GetChildCount() == 0)
    {
        LK_LOG("game", 3, "%s: the scene has no colours (a group \"colors\" with children)", GetId().c_str());
        m_Colors = nullptr;
    }
    if (m_Colors == nullptr || !ValidateBoard(m_Cubes, m_Lenses, pairs.size()))
    {
        LK_LOG("game", 3, "%s: no board is built", GetId().c_str());
        m_Cubes.clear();
        m_Lenses.clear();
        return;
    }

    // All lenses and all cubes are created before any cube is filled, since AddLens needs the lens
    // pointer and the pointers of every other cube that carries it.
    for (auto& [name, entry] : m_Lenses)
        entry.m_Lens = new CLens(this, scene, Name(name.c_str()));
    for (auto& [name, entry] : m_Cubes)
        entry.m_Cube = new CCube(this, scene, Name(name.c_str()));
    for (auto& [name, entry] : m_Cubes)
        for (const Name& word : entry.m_Words)
        {
            std::vector<CCube*> sharing;
            for (const auto& [otherName, other] : m_Cubes)
                if (otherName != name &&
                    std::find(other.m_Words.begin(), other.m_Words.end(), word) != other.m_Words.end())
                    sharing.push_back(other.m_Cube);
            entry.m_Cube->AddLens(sharing, m_Lenses[Key(word)].m_Lens);
        }

    // The slot tables keep pointers to the elements of m_Links. Reserving room for all pairs keeps
    // the vector from moving them while it grows.
    m_Links.reserve(pairs.size());
    std::mt19937 engine(GetMinigameSeed());
    for (const auto& [a, b] : pairs)
    {
        // One colour is picked for both ends of the link, so the board starts out solved and the
        // shuffle scrambles it from there.
        qe::CSceneObject* colour = PickColour(engine);
        m_Links.push_back({m_Lenses[a].m_Lens, m_Lenses[b].m_Lens, nullptr});
        Link* link = &m_Links.back();
        const auto [onA, slotA] = CreateMarker(*colour, a, Name(b.c_str()));
        m_Lenses[a].m_Lens->SetLinkedMarker(onA, slotA, link);
        const auto [onB, slotB] = CreateMarker(*colour, b, Name(a.c_str()));
        m_Lenses[b].m_Lens->SetLinkedMarker(onB, slotB, link);
    }
    for (auto& [name, entry] : m_Lenses)
    {
        for (const Name& word : entry.m_Words)
            if (IsDecoy(word))
            {
                const auto [marker, slot] = CreateMarker(*PickColour(engine), name, word);
                entry.m_Lens->SetMarker(marker, slot);
            }
        entry.m_Lens->SetLayer(-1);
        AddChild(lk::gui::WidgetPtr(entry.m_Lens));
    }
    for (auto& [name, entry] : m_Cubes)
    {
        entry.m_Cube->SetLayer(0);
        AddChild(lk::gui::WidgetPtr(entry.m_Cube));
    }
    scene->ApplyObjectChanges();

    const EventName id(GetId().c_str());
    // The engine is captured after the colours were drawn from it, so the shuffle continues the
    // same sequence and one seed fixes both.
    Once(detail::Any{MinigameStartedEvent().Get(id), m_RebuildEvent},
         [this, build = m_Build, cubes = m_Cubes, lenses = m_Lenses, engine](auto&&...) {
             // A build that a later one replaced before it was shuffled holds widgets that are gone.
             if (build == m_Build)
                 Shuffle(cubes, lenses, engine);
         });
}

qe::CSceneObject* CLenses::PickColour(std::mt19937& engine) const
{
    std::uniform_int_distribution<size_t> pick(0, m_Colors->GetChildCount() - 1);
    return m_Colors->GetObjects()[pick(engine)].get();
}

std::pair<CLenses::CRotatable*, size_t> CLenses::CreateMarker(qe::CSceneObject& colour, const std::string& lens,
                                                              const Name& word)
{
    qe::CScene* scene = GetScene();
    std::unique_ptr<qe::CSceneObject> clone = colour.Clone();
    qe::CSceneObject* picture = clone.get();
    picture->SetFlags(picture->GetFlags() & ~qe::CSceneObject::kHidden);
    scene->InsertObjectInFront(std::move(clone), m_Colors);
    const qe::CSceneObject* lensObject = scene->FindObject(qe::LevelText(lens.c_str()));
    const lk::misc::FloatVector p = lensObject != nullptr ? lensObject->GetPosition() : lk::misc::FloatVector{};
    const lk::misc::FloatVector size = picture->GetSize();
    picture->SetPositionPoint({p.x + size.x * 0.5f, p.y + size.y * 0.5f});
    auto* marker = new CRotatable(this, scene, picture);

    const std::vector<Name>& words = m_Lenses[lens].m_Words;
    // A marker's slot is the index of its word in the lens's list, decoys included, so the order
    // of the words is the order round the rim.
    const auto slot = static_cast<size_t>(std::find(words.begin(), words.end(), word) - words.begin());
    // Every marker starts at the same offset from the lens centre and is turned into place from
    // there. With six words slot 0 turns by -120 degrees and slot 1 by -180, one step apart.
    const float angle = StepAngle(words.size()) * static_cast<float>(slot + 2);
    const EventName id(GetId().c_str());
    // The turn uses the lens centre as it was at build time, so it has to happen before any cube
    // has carried the lens elsewhere.
    marker->Once(detail::Any{MinigameStartedEvent().Get(id), m_RebuildEvent},
                 [marker, p, angle](auto&&...) { marker->Rotate(p.x, p.y, angle, 0); });
    marker->SetDisabled(true);
    m_Lenses[lens].m_Lens->AddChild(lk::gui::WidgetPtr(marker));
    return {marker, slot};
}

void CLenses::Shuffle(const CubeMap& cubes, const LensMap& lenses, std::mt19937 engine)
{
    // Carriers of fewer than two words have no step range; one pass is made (a build leaves every link unlit, and
    // shuffle turns light nothing before their delays end).
    const auto turn = [&engine](CRotatable* carrier, size_t words) {
        if (carrier == nullptr || words < 2)
            return;
        // The draw plus one lies between 1 and words - 1, so a carrier is never left alone or
        // turned full circle by its call: six words give 1 to 5 steps, two words just one.
        std::uniform_int_distribution<int32_t> steps(0, static_cast<int32_t>(words) - 2);
        carrier->RotateSteps(1 + steps(engine), 0);
    };
    if (m_Difficulty == kEasy)
        for (const auto& [name, entry] : cubes)
            entry.m_Cube->AddFlags(kDisabled);
    for (const auto& [name, entry] : lenses)
        turn(entry.m_Lens, entry.m_Words.size());
    if (m_Difficulty == kEasy)
        return;
    // The pass over the cubes is repeated once per cube, so three cubes make nine turns. The
    // mixing matters because cubes share lenses and each turn changes what the next one moves.
    for (size_t i = 0; i < cubes.size(); ++i)
        for (const auto& [name, entry] : cubes)
            turn(entry.m_Cube, entry.m_Words.size());
}

void CLenses::OnRotatablePressed(CRotatable& rotatable)
{
    PlayClipAction(rotatable, rotatable.GetRotateSound());
    // This delay never enters an action list. It serves as a holder for the completion that
    // StartTurn moves into the real delay of the turn.
    const DelayPtr queued(MakeDelay(0, [this](Delay&) { m_BusyAction = nullptr; }));
    if (m_BusyAction == nullptr)
    {
        m_BusyAction = queued.get();
        StartTurn(rotatable, queued);
        return;
    }
    // The turn in progress is not interrupted: its delay gets a new completion that starts the
    // pressed widget's turn, and the captured pointer keeps the holder alive until then.
    m_BusyAction->m_Completion = [this, target = &rotatable, queued](Delay&) { StartTurn(*target, queued); };
    m_BusyAction = queued.get();
}

void CLenses::StartTurn(CRotatable& rotatable, const DelayPtr& queued)
{
    // RotateSteps is called when the turn begins and not at the press, so the pivot is read after
    // the previous turn has moved the pictures.
    rotatable.RotateSteps(1, kTurnTime);
    const uint32_t duration =
        rotatable.m_PendingRotation != nullptr ? rotatable.m_PendingRotation->GetDuration() : kTurnTime;
    // Without a picture or slots no rotation is pending, and the delay then lasts kTurnTime, so
    // the busy state still ends.
    Delay* turn = MakeDelay(duration, std::move(queued->m_Completion));
    m_BusyAction = turn;
    rotatable.GetActions().Add(turn, nullptr, nullptr, true);
}

bool CLenses::AreAllLinksLit() const
{
    // The test for an empty list is needed because all_of is true for no elements, and a board
    // that was not built must not count as solved.
    return !m_Links.empty() &&
           std::all_of(m_Links.begin(), m_Links.end(), [](const Link& link) { return link.m_Ray != nullptr; });
}

void CLenses::StartWin(CLens& lens)
{
    // Turns after the win are not refused, but they start no second one.
    if (m_Winning || IsCompleted())
        return;
    // The flag is set before the sound begins, as further turns may light the last link again
    // while it plays; Rebuild resets it.
    m_Winning = true;
    qe::CScene* scene = lens.GetScene();
    qe::CClipObject* clip = scene != nullptr ? scene->FindClip(qe::LevelText("end_sound")) : nullptr;
    const auto complete = [this](auto&) {
        // The minigame may have been completed by other means while the clip was playing, so this
        // is tested again at the end.
        if (!IsCompleted())
            Complete();
    };
    if (clip == nullptr)
    {
        complete(*this);
        return;
    }
    lens.GetActions().Add(new CAction<qe::actions::CPlayClipAction>(clip, false, -1, complete), nullptr, nullptr, true);
}

CLenses::CLens* CLenses::FindLens(const char* name) const
{
    // The name becomes a std::string key for the search, so it must not be null. An unknown name
    // gives null.
    const auto found = m_Lenses.find(name);
    return found != m_Lenses.end() ? found->second.m_Lens : nullptr;
}

CLenses::CCube* CLenses::FindCube(const char* name) const
{
    const auto found = m_Cubes.find(name);
    return found != m_Cubes.end() ? found->second.m_Cube : nullptr;
}

qe::CMinigameBase* CreateLensesMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    // The new object is returned as a bare pointer and is not kept here, so the caller has to take
    // ownership.
    return new CLenses(id, GetMinigameParentState(id));
}

void RegisterLensesMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CLenses::kName), &CreateLensesMinigame);
}
} // namespace game
