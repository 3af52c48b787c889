/*
 * Builds the board of a light-guiding puzzle from scene objects and block arguments, then runs it
 * as a chain of delayed actions. Setup fills the first roller, clones the other three from it,
 * trims each one's trays and links the front trays between the top masks and the bottom eyes.
 * Light is a recursive walk over those links, started from the eyes by SetStage and again by
 * OnSpinDone after each turn. When it reaches the mask of the current stage, OnMaskLit sets
 * m_Winning, shows the glows and, after two fades, calls SetStage for the next column. The links
 * and the trays' neighbour pointers point into the rollers' vectors, so a change to a tray list
 * must be followed by Relink, and by LinkColumn if the column was already linked.
 */
#include "game/minigames/masks.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/custom_action.h"
#include "gui/gui_factory.h"
#include "qe/actions/basic_actions.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"
#include "qe/video_object.h"

namespace game
{
namespace
{
using Delay = CAction<qe::actions::CDelayAction>;
constexpr uint32_t kHiddenFlag = qe::CSceneObject::kHidden;

// Accepts null, so callers pass optional videos and trays without checking. Only the hidden bit
// changes; the object's other flags are kept.
void SetObjectHidden(qe::CSceneObject* object, bool hidden)
{
    if (object != nullptr)
        object->SetFlags(hidden ? object->GetFlags() | kHiddenFlag : object->GetFlags() & ~kHiddenFlag);
}

// A look bound to the object, hidden as the object is, so that binding keeps what the scene shows (a won mask
// stays shown). The template comes first: it gives the fade times, and its own binding finds nothing while the
// look has no id yet.
CMasks::LookPtr MakeBoundLook(qe::CScene* scene, qe::CSceneObject* object)
{
    CMasks::LookPtr look(new CMasks::Look(scene));
    if (object != nullptr && (object->GetFlags() & kHiddenFlag) != 0)
        look->AddFlags(lk::gui::CBaseWidget::kHidden);
    if (lk::res::CGuiFactory* factory = lk::res::CGuiFactory::GetInstance();
        factory == nullptr || !factory->LoadWidgetTemplate(CMinigame::Name(CMasks::kLookTemplate), look.get()))
        LK_LOG("game", 2, "masks: there is no template '%s': the looks fade over the default times",
               CMasks::kLookTemplate);
    // The id is cleared first, so a look without an object ends up with an empty id whatever
    // happened before.
    look->SetId(CMinigame::Name());
    if (object != nullptr)
    {
        look->SetId(CMinigame::Name(object->GetId().c_str()));
        look->AddObject(object, true);
    }
    return look;
}

std::string Numbered(const char* stem, int32_t number)
{
    return std::string(stem) + std::to_string(number);
}
} // namespace

// Writes the pair only on success. "4-1" gives a = 4, b = 1 and, after the swap, (1, 4); "2" gives
// (2, 2). A two-character token sets b to -1, which the swap moves into a, so the range check
// refuses it.
bool CMasks::ReadPointToken(std::string_view token, PointPair& pair)
{
    if (token.empty())
        return false;
    // The cast to unsigned char keeps bytes above 127 from going negative. Characters below '0'
    // still give negative values and those above '5' give values past the last point, so one range
    // check refuses both.
    const auto digit = [](char c) { return static_cast<int32_t>(static_cast<unsigned char>(c)) - '0'; };
    int32_t a = digit(token[0]);
    // The middle character only separates; a two-character token has no second point.
    int32_t b = token.size() == 1 ? a : (token.size() >= 3 ? digit(token[2]) : -1);
    if (a > b)
        std::swap(a, b);
    if (a < 0 || b >= kPointCount)
        return false;
    pair = {a, b};
    return true;
}

int32_t CMasks::ReadDecimal(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' ||
                                text[at] == '\f' || text[at] == '\v'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // Capping at INT_MAX + 1 on each digit keeps the 64-bit product from overflowing however long
    // the number is. The extra one lets "-2147483648" come out exactly, while the final clamp
    // brings a positive 2147483648 down to INT_MAX.
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{INT_MAX} + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

bool CMasks::TrayList::Contains(int32_t number) const
{
    return std::any_of(m_Ranges.begin(), m_Ranges.end(),
                       [number](const auto& range) { return range.first <= number && number <= range.second; });
}

// "3" becomes the range (3, 3) and "2-5" becomes (2, 5), both ends included. A word without digits
// reads as 0. A descending range such as "5-2" is dropped, and an empty text gives a list that
// contains nothing.
CMasks::TrayList CMasks::ReadTrayList(std::string_view text)
{
    // Kept as ranges: a range as wide as the integers is one entry, not billions.
    TrayList list;
    for (const Name& word : SplitWords(Name(std::string(text).c_str())))
    {
        const std::string_view w(word.c_str(), word.size());
        // The first hyphen splits the word, so it is never read as a sign: in "-3" the empty left
        // side reads as 0 and the range is 0 to 3.
        const size_t hyphen = w.find('-');
        if (hyphen == std::string_view::npos)
        {
            const int32_t n = ReadDecimal(w);
            list.m_Ranges.emplace_back(n, n);
            continue;
        }
        const int32_t from = ReadDecimal(w.substr(0, hyphen));
        const int32_t to = ReadDecimal(w.substr(hyphen + 1));
        if (from <= to)
            list.m_Ranges.emplace_back(from, to);
    }
    return list;
}

// Follows the light through this tray by recursion. Light entering at point 4 of a tray that joins
// 4 to 0 shows the glow of pair (0, 4), then enters the element above at 0 + 3 = 3, which is the
// bottom point of the same column there. A point without a connection ends the walk.
void CMasks::Tray::Enter(int32_t point, LightPath& path)
{
    // Connections that send light back and forth would never end: a path passes each point once.
    if (!path.emplace(this, point).second)
        return;
    const auto connection = m_Connections.find(point);
    if (connection == m_Connections.end())
        return;
    const int32_t to = connection->second;
    // Glows are keyed with the smaller point first, so the pair is ordered here as ReadPointToken
    // orders it; otherwise light climbing from 4 to 0 would look for (4, 0) and miss.
    const PointPair pair{std::min(point, to), std::max(point, to)};
    const auto glow = m_Glows != nullptr ? m_Glows->find(pair) : GlowMap::iterator();
    if (m_Glows == nullptr || glow == m_Glows->end() || !glow->second)
    {
        // Each relighting walks the same connections again, so the set keeps this message to one
        // per pair and tray.
        if (m_Reported.insert(pair).second)
            LK_LOG("game", 3, "masks: tray %d joins %d-%d without a glow of that pair: it lights nothing", m_Number,
                   pair.first, pair.second);
        return;
    }
    // Relighting after a turn also passes glows that are still on, such as those below the turned
    // roller; they are left as they are.
    if (glow->second->IsHidden())
        ShowLook(*glow->second);
    // A point joined to itself, from a one-character token, shows its glow but leads the light no
    // further.
    if (to == point)
        return;
    if (to < kColumnCount)
    {
        if (m_Upper != nullptr)
            m_Upper->Enter(to + kColumnCount, path);
    }
    else if (m_Lower != nullptr)
    {
        m_Lower->Enter(to - kColumnCount, path);
    }
}

// Puts out this roller's glows and, on request, those of all elements above. Nothing below is
// touched, because light climbing from the eyes reaches those parts before this one.
void CMasks::Tray::Unlight(bool propagateUp, bool instant)
{
    if (m_Glows != nullptr)
    {
        // A dark glow has nothing to put out: a turn goes over every glow of the rollers above.
        for (const auto& [pair, glow] : *m_Glows)
        {
            if (!glow->IsHidden())
                HideLook(*glow, instant);
        }
    }
    // Only the element first called follows the instant argument; everything above it goes dark at
    // once.
    if (propagateUp && m_Upper != nullptr)
        m_Upper->Unlight(true, true);
}

// Stores each connection in both directions, so light can run through it either way. With "0-4
// 0-5", point 0 ends up leading to 5, while 4 still leads to 0.
void CMasks::Tray::ParseConnections(std::string_view text)
{
    for (const Name& word : SplitWords(Name(std::string(text).c_str())))
    {
        PointPair pair;
        if (!ReadPointToken(std::string_view(word.c_str(), word.size()), pair))
        {
            LK_LOG("game", 3, "masks: tray %d: the connection '%s' names no two points from 0 to 5", m_Number,
                   word.c_str());
            continue;
        }
        m_Connections[pair.first] = pair.second;
        m_Connections[pair.second] = pair.first;
    }
}

// Makes a neighbouring tray the visible one and returns the roller's new current tray. The light
// goes out first, while the links upward are still those of the tray that carried it.
CMasks::Tray* CMasks::Tray::StepTo(Tray* next)
{
    Unlight(true, true);
    if (next == nullptr)
        return this;
    SetObjectHidden(m_Object, true);
    SetObjectHidden(next->m_Object, false);
    // Only the current tray of a roller is part of the column, so the new one takes over both
    // links and both neighbours are pointed at it. The old tray keeps its outdated links, which
    // are overwritten when it is stepped to again.
    next->m_Upper = m_Upper;
    next->m_Lower = m_Lower;
    if (m_Upper != nullptr)
        m_Upper->m_Lower = next;
    if (m_Lower != nullptr)
        m_Lower->m_Upper = next;
    return next;
}

// Serves both ends of the column. At the eyes the point passes unchanged into the lowest tray,
// where 3 to 5 are bottom points. The top masks have nothing above them, so there the light only
// reports its column: point 5 reports column 2.
void CMasks::Masks::Enter(int32_t point, LightPath& path)
{
    // Light from above stops at the eyes.
    if (point < kColumnCount)
        return;
    if (m_Upper != nullptr)
        m_Upper->Enter(point, path);
    if (m_OnLit)
        m_OnLit(point - kColumnCount);
}

// Covers the lights but not m_MaskWidgets, so masks already won stay visible when the light goes
// out.
void CMasks::Masks::Unlight(bool propagateUp, bool instant)
{
    for (const std::vector<Look*>& column : m_Lights)
    {
        for (Look* light : column)
        {
            if (!light->IsHidden())
                HideLook(*light, instant);
        }
    }
    if (propagateUp && m_Upper != nullptr)
        m_Upper->Unlight(true, true);
}

// The looks are only made here; Setup adds them to the widget tree once all rollers are built.
void CMasks::Roller::BuildGlows(qe::CScene* scene, const std::vector<std::unique_ptr<qe::CSceneObject>>& objects)
{
    for (const std::unique_ptr<qe::CSceneObject>& object : objects)
    {
        const qe::LevelText id = object->GetId();
        PointPair pair;
        if (!ReadPointToken(std::string_view(id.c_str(), id.size()), pair))
        {
            LK_LOG("game", 3, "masks: the glow '%s' names no two points from 0 to 5: it is left out", id.c_str());
            continue;
        }
        m_Glows[pair] = MakeBoundLook(scene, object.get());
    }
}

// The trays borrow their objects from the group, which keeps ownership. The front tray, shown
// first, is the group's first object, and neighbours follow the group's order.
void CMasks::Roller::BuildTrays(const std::vector<std::unique_ptr<qe::CSceneObject>>& objects)
{
    for (const std::unique_ptr<qe::CSceneObject>& object : objects)
    {
        Tray tray;
        tray.m_Object = object.get();
        const qe::LevelText id = object->GetId();
        tray.m_Number = ReadDecimal(std::string_view(id.c_str(), id.size()));
        tray.m_Glows = &m_Glows;
        m_Trays.push_back(std::move(tray));
    }
}

// Restores every pointer into m_Trays, and must run whenever that vector gains or loses elements,
// since they may have moved. It also makes the front tray current and shows it, but does not hide
// the others.
void CMasks::Roller::Relink()
{
    m_Current = m_Trays.empty() ? nullptr : &m_Trays.front();
    if (m_Current != nullptr)
        SetObjectHidden(m_Current->m_Object, false);
    const size_t count = m_Trays.size();
    for (size_t i = 0; i < count; ++i)
    {
        // The trays form a ring: with three of them, the last one's next is index 0 and the first
        // one's previous is (0 + 3 - 1) % 3 = 2. Adding count first avoids unsigned wraparound at
        // index 0. A single tray is its own neighbour on both sides.
        m_Trays[i].m_Next = &m_Trays[(i + 1) % count];
        m_Trays[i].m_Prev = &m_Trays[(i + count - 1) % count];
        m_Trays[i].m_Glows = &m_Glows;
    }
}

// Without both source groups or a scene, this roller stays empty, and Setup then marks the board
// inert.
void CMasks::Roller::CloneFrom(const Roller& source, qe::CScene* scene)
{
    if (source.m_PartsGroup == nullptr || source.m_GlowsGroup == nullptr || scene == nullptr)
        return;
    std::unique_ptr<qe::CSceneObject> parts = source.m_PartsGroup->Clone();
    std::unique_ptr<qe::CSceneObject> glows = source.m_GlowsGroup->Clone();
    m_PartsGroup = dynamic_cast<qe::CGroupObject*>(parts.get());
    m_GlowsGroup = dynamic_cast<qe::CGroupObject*>(glows.get());
    if (m_PartsGroup == nullptr || m_GlowsGroup == nullptr)
        return;
    BuildGlows(scene, m_GlowsGroup->GetObjects());
    BuildTrays(m_PartsGroup->GetObjects());
    Relink();
    // The clones are handed to the scene only after the trays and glows are built from them; the
    // raw group pointers stored above stay in use for cloning the next roller.
    scene->InsertObjectBehind(std::move(parts), source.m_PartsGroup);
    scene->InsertObjectBehind(std::move(glows), source.m_GlowsGroup);
    scene->ApplyObjectChanges();
    // Connections are matched by index, not by tray number, so this depends on both rollers still
    // holding their full lists in the same order.
    for (size_t i = 0; i < source.m_Trays.size() && i < m_Trays.size(); ++i)
        m_Trays[i].m_Connections = source.m_Trays[i].m_Connections;
}

// Hides every tray before erasing, because an erased tray's object remains in the scene and
// nothing here could reach it afterwards. Relink then shows the first survivor, or sets m_Current
// to null if none is left.
void CMasks::Roller::KeepOnly(const TrayList& list)
{
    for (Tray& tray : m_Trays)
        SetObjectHidden(tray.m_Object, true);
    std::erase_if(m_Trays, [&list](const Tray& tray) { return !list.Contains(tray.m_Number); });
    Relink();
}

void CMasks::Roller::RotateForward()
{
    Rotate(true);
}

void CMasks::Roller::RotateBackward()
{
    Rotate(false);
}

// The tray changes at once; the spin video plays over the change until StopSpins hides it.
void CMasks::Roller::Rotate(bool forward)
{
    if (m_Current == nullptr)
        return;
    m_Current = forward ? m_Current->StepForward() : m_Current->StepBackward();
    qe::CVideoObject* spin = forward ? m_SpinRight : m_SpinLeft;
    if (spin != nullptr)
    {
        SetObjectHidden(spin, false);
        spin->Play();
    }
}

// Stops and hides both directions, so the caller needn't remember which way the roller turned.
void CMasks::Roller::StopSpins()
{
    for (qe::CVideoObject* spin : {m_SpinRight, m_SpinLeft})
    {
        if (spin != nullptr)
            spin->ClearPlaying();
    }
    SetObjectHidden(m_SpinLeft, true);
    SetObjectHidden(m_SpinRight, true);
}

// Moves the hidden trays as well as the visible one, since each may be stepped to later. The shift
// is relative, so a second call would add to the first.
void CMasks::Roller::Offset(const lk::misc::FloatVector& offset)
{
    const auto move = [&offset](qe::CSceneObject* object) {
        if (object == nullptr)
            return;
        const lk::misc::FloatVector at = object->GetPosition();
        object->SetPositionPoint({at.x + offset.x, at.y + offset.y});
    };
    for (const Tray& tray : m_Trays)
        move(tray.m_Object);
    for (const auto& [pair, glow] : m_Glows)
        move(glow->GetFirstObject());
}

CMasks::CMasks(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

// Doing this in the destructor's body matters: the rollers, masks and button pointers are members
// and are destroyed only after it.
CMasks::~CMasks()
{
    // The closures of the buttons and the host's actions point here.
    RemoveAllChildren(false);
}

// Links neighbours in both directions, going down from the top masks. An empty roller stops the
// walk with the eyes unlinked, so Setup calls this only when every roller has a tray.
void CMasks::LinkColumn(std::array<Roller, kRollerCount>& rollers, Masks& top, Masks& bottom)
{
    Lightable* above = &top;
    for (Roller& roller : rollers)
    {
        if (roller.m_Current == nullptr)
            return;
        roller.m_Current->m_Upper = above;
        above->m_Lower = roller.m_Current;
        above = roller.m_Current;
    }
    above->m_Lower = &bottom;
    bottom.m_Upper = above;
}

// Returns a look even when the object is missing, so callers can use the result without a null
// check. The child list holds the reference that keeps the returned raw pointer valid.
CMasks::Look* CMasks::MakeLook(const char* stem, int32_t number)
{
    qe::CScene* scene = GetScene();
    const std::string name = Numbered(stem, number);
    qe::CSceneObject* object = scene != nullptr ? scene->FindObject(qe::LevelText(name.c_str())) : nullptr;
    if (object == nullptr)
        LK_LOG("game", 3, "%s: the scene has no object '%s'", GetId().c_str(), name.c_str());
    const LookPtr look = MakeBoundLook(scene, object);
    AddChild(look);
    return look.get();
}

// The order matters: connections are parsed for the first roller before cloning, since the clones
// copy them, and lists are trimmed only after all cloning, so that each roller starts from the
// full set. Without a scene only the action host exists and m_HasBoard stays false.
void CMasks::Setup()
{
    qe::CScene* scene = GetScene();
    m_Host = new CLayoutWidget();
    AddChild(m_Host);
    if (scene == nullptr)
        return;

    qe::CGroupObject* spins[2] = {scene->FindGroup(qe::LevelText("spins_right")),
                                  scene->FindGroup(qe::LevelText("spins_left"))};
    for (int32_t i = 1; i <= kRollerCount; ++i)
    {
        for (qe::CGroupObject* group : spins)
        {
            qe::CVideoObject* video = group != nullptr ? group->FindVideo(qe::LevelText(Numbered("", i).c_str())) : nullptr;
            SetObjectHidden(video, true);
            if (video != nullptr)
                video->ClearPlaying();
        }
    }

    Roller& first = m_Rollers[0];
    first.m_GlowsGroup = scene->FindGroup(qe::LevelText("glows"));
    first.m_PartsGroup = scene->FindGroup(qe::LevelText("parts"));
    if (first.m_GlowsGroup != nullptr)
        first.BuildGlows(scene, first.m_GlowsGroup->GetObjects());
    if (first.m_PartsGroup != nullptr)
        first.BuildTrays(first.m_PartsGroup->GetObjects());
    first.Relink();
    // Arguments are looked up by the object's full id, while the roller lists compare the number
    // at its start.
    for (Tray& tray : first.m_Trays)
    {
        const qe::LevelText id = tray.m_Object->GetId();
        tray.ParseConnections(GetArgument(Name((std::string("connections_") + id.c_str()).c_str())).c_str());
    }
    // Each roller is cloned from the one before it, which places its pictures directly behind that
    // roller's.
    for (size_t k = 1; k < m_Rollers.size(); ++k)
        m_Rollers[k].CloneFrom(m_Rollers[k - 1], scene);
    m_HasBoard = true;
    for (int32_t i = 1; i <= kRollerCount; ++i)
    {
        Roller& roller = m_Rollers[static_cast<size_t>(i - 1)];
        roller.KeepOnly(ReadTrayList(GetArgument(Name(Numbered("roller_", i).c_str())).c_str()));
        if (roller.m_Trays.empty())
        {
            LK_LOG("game", 3, "%s: roller %d keeps no tray (\"roller_%d\" names none of \"parts\"): the board is inert",
                   GetId().c_str(), i, i);
            m_HasBoard = false;
        }
    }

    for (int32_t j = 1; j <= kColumnCount; ++j)
    {
        m_TopMasks.m_Lights[static_cast<size_t>(j - 1)].push_back(MakeLook("top_glow.", j));
        m_TopMasks.m_MaskWidgets.push_back(MakeLook("top_masks.", j));
    }
    // The glow goes in ahead of the eyes because m_Fade is read from the front entry of the first
    // column.
    for (int32_t j = 1; j <= kColumnCount; ++j)
    {
        auto& column = m_BottomMasks.m_Lights[static_cast<size_t>(j - 1)];
        column.push_back(MakeLook("bottom_glow.", j));
        column.push_back(MakeLook("bottom_eyes.", j));
    }
    // A negative fade time would become a huge delay when cast to unsigned, so it is raised to 0
    // first.
    m_Fade = static_cast<uint32_t>(std::max(m_BottomMasks.m_Lights[0].front()->GetFadeIn(), 0));

    Once(MinigameStartedEvent().Get(GetId()), [this](const MinigamePtr&) { OnStarted(); });

    for (int32_t i = 1; i <= kRollerCount; ++i)
    {
        Roller& roller = m_Rollers[static_cast<size_t>(i - 1)];
        const qe::LevelText id(Numbered("", i).c_str());
        roller.m_SpinRight = spins[0] != nullptr ? spins[0]->FindVideo(id) : nullptr;
        roller.m_SpinLeft = spins[1] != nullptr ? spins[1]->FindVideo(id) : nullptr;
    }
    for (Roller& roller : m_Rollers)
    {
        for (const auto& [pair, glow] : roller.m_Glows)
            AddChild(glow);
    }
    if (m_HasBoard)
        LinkColumn(m_Rollers, m_TopMasks, m_BottomMasks);

    // Only the top masks get a callback; the eyes are of the same type, but light starting there
    // must not count as a win.
    m_TopMasks.m_OnLit = [this](int32_t column) { OnMaskLit(column); };
    m_GlowSound = scene->FindClip(qe::LevelText("mask_glow_sound"));
    m_RotateSound = scene->FindClip(qe::LevelText("rotate_sound"));
    for (int32_t i = 1; i <= kRollerCount; ++i)
    {
        auto& [left, right] = m_Buttons[static_cast<size_t>(i - 1)];
        const boost::intrusive_ptr<Button> made[2] = {new Button(scene), new Button(scene)};
        const char* stems[2] = {"left_buttons.", "right_buttons."};
        for (int side = 0; side < 2; ++side)
        {
            const std::string name = Numbered(stems[side], i);
            made[side]->SetId(Name(name.c_str()));
            made[side]->BindObject(Name(name.c_str()), true);
            // The closures capture a copy of the index, since the loop variable is gone by the
            // time a button is pressed.
            const int32_t roller = i - 1;
            made[side]->SetPressedCallback(side == 0 ? std::function<void()>([this, roller] { OnLeftPressed(roller); })
                                                     : std::function<void()>([this, roller] { OnRightPressed(roller); }));
        }
        left = made[0].get();
        right = made[1].get();
        AddChild(made[0]);
        AddChild(made[1]);
    }
}

// Works out the stage from the scene rather than from a stored number: masks are won left to
// right, so the count of visible ones is the index of the next. With two showing, play resumes at
// stage 2; with all three, SetStage completes the minigame at once.
void CMasks::OnStarted()
{
    m_Stage = static_cast<int32_t>(std::count_if(m_TopMasks.m_MaskWidgets.begin(), m_TopMasks.m_MaskWidgets.end(),
                                                 [](const Look* mask) {
                                                     const qe::CSceneObject* object = mask->GetFirstObject();
                                                     return object != nullptr && (object->GetFlags() & kHiddenFlag) == 0;
                                                 }));
    // Until now the clones stand where roller 1 stands, so each offset is its full distance from
    // roller 1: index 1 moves by 85, index 3 by 251.
    for (size_t k = 1; k < m_Rollers.size(); ++k)
        m_Rollers[k].Offset({0.0f, kRollerOffsets[k - 1]});
    SetStage(static_cast<uint32_t>(m_Stage));
}

// Clears m_Winning before sending light, because OnMaskLit ignores light while it is set. The
// completion check comes before the board check, so a scene with every mask showing completes even
// when the board is inert.
void CMasks::SetStage(uint32_t stage)
{
    m_Winning = false;
    if (stage >= static_cast<uint32_t>(kColumnCount))
    {
        Complete();
        return;
    }
    if (!m_HasBoard)
        return;
    m_Stage = static_cast<int32_t>(stage);
    for (Look* light : m_BottomMasks.m_Lights[stage])
        ShowLook(*light);
    // The eye of stage 1 sends light into point 1 + 3 = 4, the bottom point of column 1 on the
    // lowest tray.
    m_BottomMasks.Light(m_Stage + kColumnCount);
    // The light may have won the stage at once: its sequence keeps the buttons disabled.
    if (!m_Winning)
        SetButtonsDisabled(false);
}

// Called from inside the light walk, so it only starts the sequence and leaves the rest to delayed
// actions. Light reaching a mask other than the current stage's does nothing.
void CMasks::OnMaskLit(int32_t column)
{
    if (column != m_Stage || m_Winning || IsCompleted())
        return;
    m_Winning = true;
    SetButtonsDisabled(true);
    for (Look* glow : m_TopMasks.m_Lights[static_cast<size_t>(m_Stage)])
        ShowLook(*glow);
    const boost::intrusive_ptr<CLayoutWidget> host = m_Host;
    const uint32_t fade = m_Fade;
    // Two delays run in sequence: with a fade of 500 ms, the won mask starts to appear at 500 and
    // the next stage begins at 1000. The second is added from the first one's callback, and the
    // captured host reference keeps the widget alive until then.
    host->GetActions().Add(new Delay(fade, nullptr,
                                     [this, column, host, fade](Delay&) {
                                         OnGlowShown(column);
                                         host->GetActions().Add(
                                             new Delay(fade, nullptr,
                                                       [this, column](Delay&) {
                                                           SetStage(static_cast<uint32_t>(column + 1));
                                                       }),
                                             nullptr, nullptr, true);
                                     }),
                           nullptr, nullptr, true);
    PlayClipAction(*host, m_GlowSound);
}

// The eyes fade out while the trays and the top glow go dark at once, as the won mask appears.
void CMasks::OnGlowShown(int32_t column)
{
    m_BottomMasks.Unlight(true, false);
    if (column >= 0 && static_cast<size_t>(column) < m_TopMasks.m_MaskWidgets.size())
        ShowLook(*m_TopMasks.m_MaskWidgets[static_cast<size_t>(column)]);
}

void CMasks::OnLeftPressed(int32_t roller)
{
    Turn(roller, false);
}

void CMasks::OnRightPressed(int32_t roller)
{
    Turn(roller, true);
}

// Disables only this roller's two buttons, so the others can be turned while it spins. They are
// enabled again in OnSpinDone, or by SetStage if a stage is won meanwhile.
void CMasks::Turn(int32_t roller, bool forward)
{
    if (!m_HasBoard || IsCompleted())
        return;
    const auto [left, right] = m_Buttons[static_cast<size_t>(roller)];
    left->SetDisabled(true);
    right->SetDisabled(true);
    PlayClipAction(*m_Host, m_RotateSound);
    Roller& turned = m_Rollers[static_cast<size_t>(roller)];
    if (forward)
        turned.RotateForward();
    else
        turned.RotateBackward();
    m_Host->GetActions().Add(new Delay(kSpinMs, nullptr, [this, roller](Delay&) { OnSpinDone(roller); }), nullptr,
                             nullptr, true);
}

// Turning put out the light from this roller upward, so it is sent again from the current eye, and
// this may win the stage. The videos are stopped even during a win, or they would stay on screen.
void CMasks::OnSpinDone(int32_t roller)
{
    // A won stage holds every button and sends the next light itself.
    if (!m_Winning && !IsCompleted())
    {
        const auto [left, right] = m_Buttons[static_cast<size_t>(roller)];
        left->SetDisabled(false);
        right->SetDisabled(false);
        m_BottomMasks.Light(m_Stage + kColumnCount);
    }
    m_Rollers[static_cast<size_t>(roller)].StopSpins();
}

// Finds buttons by type among the direct children, so any other button added there is switched
// too.
void CMasks::SetButtonsDisabled(bool disabled)
{
    for (const auto& child : CLayoutWidget::GetChildren())
    {
        if (auto* button = dynamic_cast<lk::gui::CButtonWidget*>(child.get()))
            button->SetDisabled(disabled);
    }
}

void CMasks::Skip()
{
    if (IsCompleted())
        return;
    RunCommands();
    CMinigame::Skip();
}

// The same name serves as the widget's id and as the key for finding its parent state.
qe::CMinigameBase* CreateMasksMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CMasks(id, GetMinigameParentState(id));
}

void RegisterMasksMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CMasks::kName), &CreateMasksMinigame);
}
} // namespace game
