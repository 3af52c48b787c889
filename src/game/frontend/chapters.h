#pragma once
// The story's chapters (1 to 7; 0 before the first): the current player's chapter file ("saves/<uid>.chp", one
// element "State" whose attributes are unsigned values in name order) keeps the chapter reached, and the script
// command "to_chapter" moves the story on, announcing it through the events ("chapter", "changed"), ("chapter",
// "completed") (once per chapter passed over) and ("chapter", "started"). A handler subscribed at start-up keeps
// the stored chapter in step with "changed".
#include <cstdint>
#include <map>
#include <string>

#include "game/base/events.h"
#include "game/play/game_command.h"

namespace lk::core
{
class CSettingsGroup;
}
namespace lk::misc
{
class CXmlWriter;
}

namespace game
{
namespace chapter
{
inline constexpr uint32_t kLastChapter = 7;

// The registry root of the chapter events and its three events.
CEvents<unsigned int>& GetEventsRoot();
CEvents<unsigned int>& ChangedEvent();
CEvents<unsigned int>& StartedEvent();
CEvents<unsigned int>& CompletedEvent();

using Values = std::map<std::string, uint32_t>;

// The attributes of the first "State" found depth-first under the root, each as an unsigned number; one that is
// not a whole unsigned number is logged and reads as 0, and so does an empty one.
void ReadStateValues(const lk::core::CSettingsGroup& root, Values& values);
// The parsed text of a chapter file; the values stay empty when it does not parse.
void ReadStateText(const void* data, size_t size, Values& values);
// The declaration line, then "State" with every value in name order. A name that is no plain XML name (it could
// not be read back) is logged and left out.
void WriteStateText(lk::misc::CXmlWriter& writer, const Values& values);

// The current player's chapter state for one access: read when made, written back whole when it goes. Without a
// current player (or a uid that names no file) it is not open: it reads nothing and writes nothing.
class CState
{
public:
    CState();
    ~CState();
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    // The value of the name; added as 0 when absent.
    uint32_t& Value(const std::string& name);
    const Values& GetValues() const { return m_Values; }
    bool IsOpen() const { return !m_FileName.empty(); }
    const std::u16string& GetFileName() const { return m_FileName; }

private:
    Values m_Values;
    std::u16string m_FileName;
};

// The start-up handler of "changed": the stored chapter rises to the chapter, never above the last one.
void OnChapterChanged(unsigned int chapter);
// Subscribes the handler for the life of the process; a second call adds nothing.
void SubscribeChapterHandler();

// "to_chapter" (one argument: the chapter, read as the C library's atoi reads, then taken as unsigned). Complete
// when made.
class CCommand : public CGameCommand, public Listener
{
public:
    CCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};
} // namespace chapter

// Registers "to_chapter" and subscribes the handler of "changed".
void RegisterToChapterCommand();
} // namespace game
