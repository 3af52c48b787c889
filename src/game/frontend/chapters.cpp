/*
 * Moves the story to a chapter and stores how far it got. The command reads the stored chapter,
 * then fires "changed", the passed "completed" events and "started"; the subscribed handler of
 * "changed" does the storing. Both reach the file through short-lived CState objects, which load
 * when made and save when destroyed, so two must not overlap: the one destroyed last would
 * overwrite the other's change.
 */
#include "game/frontend/chapters.h"

#include <algorithm>
#include <string_view>

#include "core/diag/log.h"
#include "core/io/xml_writer.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "core/settings/settings.h"
#include "game/frontend/frontend_events.h"
#include "game/profile/profile_manager.h"

namespace game
{
namespace chapter
{
namespace
{
bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// What the writer may put before an equals sign and read back as the same name.
bool IsPlainName(std::string_view name)
{
    if (name.empty() || !IsNameStart(name.front()))
        return false;
    // Digits may follow the first character: "ch1" passes, "1ch" and "a-b" do not.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return IsNameStart(c) || (c >= '0' && c <= '9');
    });
}
} // namespace

CEvents<unsigned int>& GetEventsRoot()
{
    return EventRegistry<unsigned int>();
}

CEvents<unsigned int>& ChangedEvent()
{
    return kChapterChangedPath.Get();
}

CEvents<unsigned int>& StartedEvent()
{
    return kChapterStartedPath.Get();
}

CEvents<unsigned int>& CompletedEvent()
{
    return kChapterCompletedPath.Get();
}

void ReadStateValues(const lk::core::CSettingsGroup& root, Values& values)
{
    const lk::core::CSettingsGroup* state = root.FindGroup(lk::core::SettingsName("State"), true);
    if (state == nullptr)
        return;
    for (const lk::core::CSettingsGroup::Value& value : state->GetValues())
    {
        uint32_t number = 0;
        // An empty text gets past this test without a log line, while "12x" is logged and set to
        // 0.
        if (!lk::misc::ParseDecimal(std::string_view(value.text.str()), number) && !value.text.str().empty())
        {
            LK_LOG("chapter", 3, "chapter value '%s' is no whole unsigned number ('%.64s'): it reads as 0",
                   value.name->c_str(), value.text.str().c_str());
            number = 0;
        }
        // Values already in the map stay unless the document names them again.
        values[value.name->c_str()] = number;
    }
}

void ReadStateText(const void* data, size_t size, Values& values)
{
    lk::core::CSettings settings;
    // A document cut short leaves what it read before its fault: none of it counts.
    if (settings.LoadXmlBuffer(data, size))
        ReadStateValues(settings, values);
}

void WriteStateText(lk::misc::CXmlWriter& writer, const Values& values)
{
    lk::misc::CXmlWriterElement state(&writer, "State");
    for (const auto& [name, value] : values)
    {
        // One unreadable name would spoil the whole document at the next load, so just that value
        // is dropped.
        if (!IsPlainName(name))
        {
            LK_LOG("chapter", 3, "chapter value '%.64s' has no plain name: it is not written", name.c_str());
            continue;
        }
        state.WriteAttribute(name.c_str(), std::to_string(value).c_str());
    }
}

CState::CState()
{
    const CProfileManager::ProfilePtr profile = CProfileManager::GetInstance().GetCurrentProfile();
    std::u16string base;
    if (!profile || !CProfileManager::GetInstance().SaveFilePath(profile.get(), false, base))
    {
        LK_LOG("chapter", 3, "the chapter state needs a current player: nothing is read or written");
        return;
    }
    // Set only after both checks have passed: a nonempty file name is what marks the state as
    // open.
    m_FileName = base + u".chp";
    lk::core::CSettings settings;
    // The first use by a player finds no file: the state starts empty.
    if (settings.LoadXmlFile(m_FileName))
        ReadStateValues(settings, m_Values);
}

// Saves even when nothing was assigned: merely reading "current" for a new player adds it and
// leaves a file with current="0".
CState::~CState()
{
    if (!IsOpen())
        return;
    lk::misc::CXmlWriter writer(true);
    WriteStateText(writer, m_Values);
    // The writer logs a file it could not write.
    static_cast<void>(writer.Save(m_FileName));
}

uint32_t& CState::Value(const std::string& name)
{
    // Map nodes do not move, so the reference stays good while the state lives, and what is
    // assigned through it is saved by the destructor.
    return m_Values[name];
}

void OnChapterChanged(unsigned int chapter)
{
    CState state;
    if (!state.IsOpen())
        return;
    uint32_t& current = state.Value("current");
    // The stored chapter never falls through this handler while it is within range: with 3 stored,
    // 5 gives 5, 2 leaves 3, and 9 gives 7.
    current = std::min(std::max(current, static_cast<uint32_t>(chapter)), kLastChapter);
}

void SubscribeChapterHandler()
{
    // For the whole process: the listener is never destroyed before the event root.
    static Listener* handler = [] {
        auto* listener = new Listener();
        listener->On(ChangedEvent(), [](unsigned int chapter) { OnChapterChanged(chapter); });
        return listener;
    }();
    static_cast<void>(handler);
}

CCommand::CCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const uint32_t target = static_cast<uint32_t>(lk::misc::ParseLeadingInt(GetArgument(0u).c_str()));
    if (!CProfileManager::GetInstance().GetCurrentProfile())
    {
        LK_LOG("chapter", 3, "to_chapter %u: there is no current player, the story does not move", target);
        SetComplete();
        return;
    }
    if (target > kLastChapter)
        LK_LOG("chapter", 2, "to_chapter %u: the story has %u chapters", target, kLastChapter);
    uint32_t current = 0;
    {
        // This scope saves and ends the state before any event fires. The handler of "changed"
        // opens its own, and a state still alive here would later write the old chapter over the
        // new one.
        CState state;
        current = state.Value("current");
    }
    if (target > current)
    {
        ChangedEvent().Fire(target);
        // Only chapters that exist are passed over: a negative target would otherwise count for ever.
        const uint32_t end = std::min(target, kLastChapter + 1);
        // Chapter 0 is no chapter to complete, hence the start at 1: from 0 to 3 completes 1 and
        // 2, from 2 to 5 completes 2, 3 and 4. A target of -1 becomes 4294967295, so from 2 it
        // completes 2 to 7.
        for (uint32_t i = std::max(current, 1u); i < end; ++i)
            CompletedEvent().Fire(i);
    }
    // Also fires when the target is not ahead of the stored chapter, so going back to a chapter
    // announces its start without "changed" or "completed".
    if (target <= kLastChapter)
        StartedEvent().Fire(target);
    SetComplete();
}
} // namespace chapter

void RegisterToChapterCommand()
{
    RegisterGameCommand<chapter::CCommand>("to_chapter");
    chapter::SubscribeChapterHandler();
}
} // namespace game
