/*
 * A table describes the binary form of each block kind, and two lookups read it: one from a kind
 * number to its row, one from an XML element name to its kind number. The script compiler takes
 * its offsets, counter widths and part order from the rows, so changing a row changes the bytes
 * written for that kind.
 */
#include "qe/script_data.h"

#include <cstring>

namespace qe
{
namespace
{
using P = PartType;

// Rows are indexed by kind number, so their order matters. The number after each list is its
// length and must match it, since loops run by that number. Offsets count from the block's start.
// In the minigame row the arguments are written first although their counter, at 216, lies behind
// those of the guid lists at 204 and 208.
const BlockLayout kLayouts[kBlockKindCount] = {
    {"action_block",
     "action",
     316,
     308,
     {{108, "object"}, {204, "active_object"}},
     2,
     {{"ignored_by_hint", nullptr, kActionIgnoredByHint}},
     1,
     {{P::kGuids, 300, 4, 0, 0, "condition_inputs"},
      {P::kGuids, 304, 4, 0, 0, "unblock_inputs"},
      {P::kTree, 308, 4, kActionCorrect, 0, "correct_commands"},
      {P::kTree, 308, 4, kActionIncorrect, 0, "incorrect_commands"},
      {P::kItemLists, 312, 4, 0, 0, "commands"}},
     5},
    {"environment_block",
     "environment",
     216,
     0,
     {{108, "object"}, {0, nullptr}},
     1,
     {},
     0,
     {{P::kGuids, 204, 4, 0, 0, "unblock_inputs"},
      {P::kGuids, 208, 4, 0, 0, "block_inputs"},
      {P::kItemLists, 212, 4, 0, 0, "commands"}},
     3},
    {"auto_action_block",
     "auto action",
     116,
     112,
     {},
     0,
     {},
     0,
     {{P::kTree, 112, 4, kAutoActionTree, 0, "commands"}, {P::kGuids, 108, 4, 0, 0, "unblock_inputs"}},
     2},
    {"scene_block",
     "scene",
     316,
     304,
     {{108, "object"}, {204, "scene"}},
     2,
     {},
     0,
     {{P::kGuids, 300, 4, 0, 0, "unblock_inputs"},
      {P::kGuids, 308, 4, 0, 0, "block_inputs"},
      {P::kTree, 304, 4, kScenePreopen, 0, "preopen_commands"},
      {P::kTree, 304, 4, kScenePostopen, 312, "postopen_commands"}},
     4},
    {"minigame_block",
     "minigame",
     224,
     220,
     {{108, "minigame"}, {0, nullptr}},
     1,
     {{"ignored_by_hint", nullptr, kMinigameIgnoredByHint}},
     1,
     {{P::kArguments, 216, 4, 0, 0, "arguments"},
      {P::kGuids, 204, 4, 0, 0, "condition_inputs"},
      {P::kGuids, 208, 4, 0, 0, "unblock_inputs"},
      {P::kTree, 220, 4, kMinigameTree, 212, "commands"}},
     4},
    {"scene_event_block",
     "scene event",
     212,
     208,
     {{108, nullptr}, {0, nullptr}},
     1,
     {{"event", "open", kSceneEventOnOpen}},
     1,
     {{P::kGuids, 204, 4, 0, 0, "unblock_inputs"}, {P::kTree, 208, 4, kSceneEventTree, 0, "commands"}},
     2},
    {"group",
     "group",
     120,
     0,
     {},
     0,
     {},
     0,
     {{P::kGuids, 108, 4, 0, 0, "unblock_inputs"},
      {P::kGuids, 112, 4, 0, 0, "block_inputs"},
      {P::kMembers, 116, 4, 0, 0, "column"}},
     3},
    {"cycle",
     "cycle",
     124,
     0,
     {},
     0,
     {},
     0,
     {{P::kGuids, 108, 4, 0, 0, "unblock_inputs"},
      {P::kGuids, 112, 4, 0, 0, "block_inputs"},
      {P::kGuids, 116, 4, 0, 0, "loop_blocks"},
      {P::kMembers, 120, 4, 0, 0, "column"}},
     4},
    {"or_block", "or", 112, 0, {}, 0, {}, 0, {{P::kGuids, 108, 4, 0, 0, "inputs"}}, 1},
    {"external_event_block",
     "external event",
     112,
     0,
     {},
     0,
     {},
     0,
     {{P::kArguments, 110, 2, 0, 0, "arguments"}, {P::kGuids, 108, 2, 0, 0, "unblock_inputs"}},
     2},
};
} // namespace

const BlockLayout& GetBlockLayout(uint32_t kind)
{
    // A kind out of range gets the first row, the action block's, so a caller must check for
    // kBlockKindCount itself.
    return kLayouts[kind < kBlockKindCount ? kind : 0];
}

uint32_t BlockKindFromElement(const char* name, size_t length)
{
    for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
    {
        // The name needs no terminator. Lengths are compared first, so "or" does not match
        // "or_block" and memcmp stays inside both strings.
        if (std::strlen(kLayouts[kind].element) == length && std::memcmp(kLayouts[kind].element, name, length) == 0)
            return kind;
    }
    return kBlockKindCount;
}
} // namespace qe
