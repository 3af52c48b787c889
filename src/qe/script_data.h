#pragma once
// Compiled script data: the magic, then level records of scene records, each holding its blocks by kind in
// sections. Every block record starts with its size, guid and id; its kind's fixed part follows, then the variable
// parts (guid lists, command trees, item command lists, arguments) in the kind's order. The table below describes
// each kind's layout once; the compiler writes by it, the validation pass and the views walk by it.
#include <cstdint>

#include "qe/level_data.h"

namespace qe
{
// 'Q', 'S', 'C' and the version byte.
constexpr uint32_t kScriptMagic = 0x02435351;
constexpr uint8_t kScriptVersion = 2;

constexpr uint32_t kScriptLevelHeaderSize = 108;
constexpr uint32_t kScriptSceneHeaderSize = 88;
constexpr uint32_t kBlockHeaderSize = 108;
constexpr uint32_t kGuidSize = 8;
constexpr uint32_t kArgumentSize = 192;
constexpr uint32_t kItemListHeaderSize = 104;
constexpr uint32_t kCommandGroupSize = 12;
constexpr uint32_t kNamedCommandHeaderSize = 108;
// A named command without arguments keeps one empty argument slot.
constexpr uint32_t kMinNamedCommandSize = kNamedCommandHeaderSize + kArgumentSize;

enum BlockKind : uint32_t
{
    kActionBlock = 0,
    kEnvironmentBlock,
    kAutoActionBlock,
    kSceneBlock,
    kMinigameBlock,
    kSceneEventBlock,
    kGroupBlock,
    kCycleBlock,
    kOrBlock,
    kExternalEventBlock,
    kBlockKindCount
};

enum CommandKind : uint32_t
{
    kCommandParallel = 0,
    kCommandSequence = 1,
    kCommandNamed = 2,
};

// Flags of the blocks that have them.
constexpr uint32_t kActionCorrect = 1, kActionIncorrect = 2, kActionIgnoredByHint = 4;
constexpr uint32_t kAutoActionTree = 1;
constexpr uint32_t kScenePreopen = 1, kScenePostopen = 2;
constexpr uint32_t kMinigameTree = 1, kMinigameIgnoredByHint = 2;
constexpr uint32_t kSceneEventTree = 1, kSceneEventOnOpen = 2;

enum class PartType : uint8_t
{
    kGuids,     // a guid list, its count at countAt
    kTree,      // a command tree, present when flag is set in the word at countAt
    kItemLists, // item command lists, their count at countAt
    kArguments, // key and value pairs, their count at countAt
    kMembers,   // a guid list from the members placed in the element's columns
};

struct BlockPart
{
    PartType type;
    uint16_t countAt;
    // 4, or 2 for the external event block's counts.
    uint8_t countBytes = 4;
    uint32_t flag = 0;
    // Trees whose offset from the record start is stored: that field's offset, 0 for none.
    uint16_t offsetAt = 0;
    // The element the part is compiled from.
    const char* element = "";
};

// A text field of the fixed part read from an attribute; the scene event block's field has no attribute and stays
// empty with the hash 0.
struct BlockText
{
    uint16_t at;
    const char* attribute;
};

// A flag set by an attribute: equal to value, or "true" when value is null.
struct BlockFlag
{
    const char* attribute;
    const char* value;
    uint32_t flag;
};

struct BlockLayout
{
    const char* element;
    const char* name;
    uint32_t fixedSize;
    // The flags word, 0 for none.
    uint16_t flagsAt;
    BlockText texts[2];
    uint32_t textCount;
    BlockFlag flags[1];
    uint32_t flagCount;
    BlockPart parts[5];
    uint32_t partCount;
};

const BlockLayout& GetBlockLayout(uint32_t kind);
// The kind whose element has that name; kBlockKindCount for another name.
uint32_t BlockKindFromElement(const char* name, size_t length);
// The scene record header's fields of a kind: its count and the offset of its section (the action section starts
// right after the header and has no offset field).
inline uint32_t BlockCountAt(uint32_t kind)
{
    return kind == kActionBlock ? 8 : 4 + 8 * kind;
}
inline uint32_t SectionOffsetAt(uint32_t kind)
{
    return kind == kActionBlock ? 0 : 8 + 8 * kind;
}
constexpr uint32_t kSceneRecordSizeAt = 84;

// Stored size of a named command with that many arguments.
inline uint32_t NamedCommandSize(uint32_t arguments)
{
    return kNamedCommandHeaderSize + kArgumentSize * (arguments == 0 ? 1 : arguments);
}
} // namespace qe
