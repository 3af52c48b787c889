/*
 * Describes things that happen in the game and counts how often they meet a condition. The same
 * class serves both sides: a record read from settings is the condition, and Match compares it
 * with a record of what happened. A combination has sub-events in place of a comparison of its own
 * and counts when all of them are satisfied. Counts are saved and loaded as a tree of the same
 * shape as the sub-events.
 */
#include "game/scene/game_event.h"

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "core/diag/log.h"
#include "core/misc/value_text.h"
#include "core/settings/settings.h"
#include "game/base/signal_hub.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
// Indexed by kind; kind 0 has no name of its own.
constexpr std::array<std::string_view, 20> kKindNames = {
    "",     "combination", "open_scene",    "close_scene",    "take_item", "remove_item",    "select_item",
    "hint", "inventory",   "map",           "custom_command", "hog_item",  "take_to_cursor", "take_candy",
    "hog",  "minigame",    "game_finished", "notepad",        "tasks",     "extras",
};

std::string_view ViewOf(const CGameEvent::Name& text)
{
    return std::string_view(text.c_str(), text.size());
}

const CGameEvent::Name& IdAttribute()
{
    static const CGameEvent::Name id("id");
    return id;
}
} // namespace

// The index in kKindNames is the kind, so the table must keep the order of the enum: "hint" at
// index 7 gives kind 7. The search starts at 1 so that an empty name does not match the blank
// entry.
GameEventKind GetGameEventKind(std::string_view elementName)
{
    for (size_t kind = 1; kind < kKindNames.size(); ++kind)
    {
        if (kKindNames[kind] == elementName)
            return static_cast<GameEventKind>(kind);
    }
    return kGameEventOther;
}

CGameEventState::CGameEventState(gamestate::ISavable* parent, const gamestate::Id& id)
    : CSavableGameState(parent, id), m_RealQuantity(this, gamestate::Id("real_quantity")),
      m_Events(this, gamestate::Id("events"))
{
}

CGameEvent::CGameEvent(GameEventKind kind) : m_Kind(kind) {}

CGameEvent::CGameEvent(const Name& id, GameEventKind kind) : m_Kind(kind)
{
    m_Attributes[IdAttribute()] = id;
}

// A null scene leaves the record without an "id"; used as a condition, it then fits an event of
// its kind from any scene.
CGameEvent::CGameEvent(const qe::CScene* scene, GameEventKind kind) : m_Kind(kind)
{
    if (scene)
        m_Attributes[IdAttribute()] = scene->GetId();
}

CGameEvent::CGameEvent(const qe::CSceneObject* object, GameEventKind kind) : m_Kind(kind)
{
    if (object)
        m_Attributes[IdAttribute()] = object->GetId();
}

// A constructor cannot return a failure, so ok carries it. "persistent" and "required_quantity"
// become fields; every other value becomes an attribute that Match compares.
CGameEvent::CGameEvent(const lk::core::CSettingsGroup& element, bool& ok)
{
    ok = true;
    const std::string_view elementName = ViewOf(element.GetName());
    for (const lk::core::CSettingsGroup::Value& value : element.GetValues())
    {
        const std::string_view name = ViewOf(*value.name);
        const std::string& text = value.text.str();
        if (name == "persistent")
            m_Persistent = lk::misc::IsTrueText(text);
        else if (name == "required_quantity")
        {
            // An empty text counts as 0, anything but a whole number refuses the record.
            int32_t quantity = 0;
            if (lk::core::ParseSettingsValue(text, quantity))
                m_RequiredQuantity = quantity;
            else
            {
                LK_LOG("game", 3, "game event '%.*s': required_quantity '%s' is no whole number; the record is refused",
                       static_cast<int>(elementName.size()), elementName.data(), text.c_str());
                ok = false;
            }
        }
        else
            m_Attributes[*value.name] = Name(value.text.c_str());
    }
    m_Kind = GetGameEventKind(elementName);
    // Children of any other kind of element are ignored.
    if (m_Kind != kGameEventCombination)
        return;
    m_SubEvents.clear();
    // Every child is read, so that each refusal among them is logged; one of them refuses the whole combination,
    // which would otherwise hold on fewer conditions than its data gives.
    for (const lk::core::SettingsGroupPtr& child : element.GetChildren())
    {
        bool childOk = false;
        m_SubEvents.push_back(std::make_shared<CGameEvent>(*child, childOk));
        ok = ok && childOk;
    }
}

// The record is built even when its data is refused, and dropped here, so callers get either a
// whole record or null.
CGameEvent::Ptr CGameEvent::Read(const lk::core::CSettingsGroup& element)
{
    bool ok = false;
    auto record = std::make_shared<CGameEvent>(element, ok);
    return ok ? record : nullptr;
}

// Removes the connections made under this object's address, so that the hub does not call a
// destroyed record.
CGameEvent::~CGameEvent()
{
    CSignalHub::GetInstance().DisconnectAll(this);
}

void CGameEvent::Count()
{
    // A count loaded at the top of the range stays there rather than wrapping.
    if (m_RealQuantity < std::numeric_limits<int32_t>::max())
        ++m_RealQuantity;
}

void CGameEvent::Match(const CGameEvent& happened)
{
    // Once satisfied, a persistent record is frozen, and its sub-events are no longer matched
    // either.
    if (m_Persistent && IsSatisfied())
        return;
    if (m_Kind == kGameEventCombination)
    {
        bool all = true;
        for (const Ptr& sub : m_SubEvents)
        {
            // Each sub-event must see the event, even after an earlier one proved unsatisfied;
            // stopping early would lose counts. With two conditions, an event that meets the
            // second is counted there while the first still waits.
            sub->Match(happened);
            all = all && sub->IsSatisfied();
        }
        if (all)
            Count();
        return;
    }
    if (m_Kind != happened.m_Kind)
        return;
    for (const auto& [name, value] : m_Attributes)
    {
        // Only the condition's own attributes are compared: a condition with id "key" fits an
        // event with id "key" and further attributes. One the event lacks reads as empty, so it
        // fits only an empty value.
        if (!(happened.GetAttribute(name) == value))
            return;
    }
    Count();
}

CGameEvent::Name CGameEvent::GetAttribute(const Name& name) const
{
    const auto found = m_Attributes.find(name);
    return found != m_Attributes.end() ? found->second : Name();
}

void CGameEvent::SetAttribute(const Name& name, const Name& value)
{
    m_Attributes[name] = value;
}

void CGameEvent::SaveState(CGameEventState& state) const
{
    state.m_RealQuantity = m_RealQuantity;
    // Cleared first, so that saving again into the same state does not append a second set of
    // sub-events.
    state.m_Events.Clear();
    for (const Ptr& sub : m_SubEvents)
        sub->SaveState(state.m_Events.Append());
}

bool CGameEvent::LoadState(const CGameEventState& state)
{
    // A record that is not persistent starts again from 0, whatever was saved.
    m_RealQuantity = m_Persistent ? state.m_RealQuantity.Get() : 0;
    // Saved sub-events are paired by position, so a different number cannot be assigned. The
    // record's own count is already taken by then, while the sub-events keep theirs.
    if (state.m_Events.Size() != m_SubEvents.size())
        return false;
    for (size_t i = 0; i < m_SubEvents.size(); ++i)
        m_SubEvents[i]->LoadState(state.m_Events[i]);
    return true;
}
} // namespace game
