/*
 * Checks compiled script data once, then lets light views find their way through it. The validator
 * descends from levels to scenes, sections, blocks and command trees, handing down a position and
 * the end of the parent; the first failed check stops the walk, and ValidateScriptData logs and
 * returns the result. The view methods compute addresses from stored sizes, counts and offsets
 * without testing them, so validation must have succeeded first. Both sides take a block's shape
 * from GetBlockLayout, so a layout change has to suit both.
 */
#include "qe/script_reader.h"

#include <vector>

#include "core/diag/log.h"
#include "core/diag/message_box.h"
#include "core/misc/result_codes.h"
#include "qe/record_check.h"

namespace qe
{
using lk::misc::GetU16;
using lk::misc::GetU32;

namespace
{
// Reads the word that countAt names: a count for lists, but the word with the flag bit for a tree.
uint32_t GetCountField(const uint8_t* record, const BlockPart& part)
{
    return part.countBytes == 2 ? GetU16(record + part.countAt) : GetU32(record + part.countAt);
}

// One checked walk over the records, in the order the views read them.
class CScriptValidator : public CRecordCheck
{
public:
    using CRecordCheck::CRecordCheck;

    // Starts behind the four bytes of the magic, so data of exactly that size passes as a script
    // without levels. The loop ends because an accepted level advances the position by at least
    // its 108-byte header.
    bool Run()
    {
        uint64_t at = 4;
        while (at < m_Size)
        {
            if (!Level(at))
                return false;
        }
        return true;
    }

private:
    // One open group of the tree walk: how many of its commands are still unread, and where its
    // record ends, counted from the start of the data.
    struct Frame
    {
        uint32_t left;
        uint64_t end;
    };

    // A level record at pos; pos moves past it.
    bool Level(uint64_t& pos)
    {
        const uint64_t at = pos;
        if (m_Size - at < kScriptLevelHeaderSize)
            return Fail(at, "level record cut by the end of the data");
        if (!CheckText(at, 88, "level id"))
            return false;
        const uint32_t sceneCount = GetU32(m_Data + at + 96);
        const uint32_t blockCount = GetU32(m_Data + at + 100);
        const uint64_t size = GetU32(m_Data + at + 104);
        // A size below the header would make the unsigned end - p wrap around; one beyond the data
        // would let the scene checks read past the buffer.
        if (size < kScriptLevelHeaderSize || size > m_Size - at)
            return Fail(at + 104, "level record size %llu outside the data", Ull(size));
        const uint64_t end = at + size;
        uint64_t p = at + kScriptLevelHeaderSize;
        // Multiplied in 64 bits, so a huge count cannot wrap to a small one. A record of 372 bytes
        // leaves 264 after its header, room for at most 3 scene headers of 88.
        if (uint64_t{sceneCount} * kScriptSceneHeaderSize > end - p)
            return Fail(at + 96, "%u scene records do not fit the level record", sceneCount);
        uint64_t blocks = 0;
        for (uint32_t i = 0; i < sceneCount; ++i)
        {
            if (!Scene(p, end, blocks))
                return false;
        }
        if (p != end)
            return Fail(at + 104, "level record size %llu, its scene records end at %llu", Ull(size), Ull(p - at));
        if (blocks != blockCount)
            return Fail(at + 100, "level record counts %u blocks, its scenes hold %llu", blockCount, Ull(blocks));
        pos = end;
        return true;
    }

    // Checks the scene record at pos, moves pos past it and adds its blocks to the level's total.
    // Stored section offsets count from the scene record, whereas p counts from the start of the
    // data.
    bool Scene(uint64_t& pos, uint64_t levelEnd, uint64_t& blocks)
    {
        const uint64_t at = pos;
        if (levelEnd - at < kScriptSceneHeaderSize)
            return Fail(at, "scene record cut by the end of its level record");
        const uint64_t size = GetU32(m_Data + at + kSceneRecordSizeAt);
        if (size < kScriptSceneHeaderSize || size > levelEnd - at)
            return Fail(at + kSceneRecordSizeAt, "scene record size %llu outside its level record", Ull(size));
        // Each section ends where the next one starts; the last one at the end of the record.
        uint64_t start = kScriptSceneHeaderSize;
        // With one action block of 300 bytes and nothing else, the action section spans 88..388,
        // and the offsets of the other nine kinds and the record size are all 388.
        for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
        {
            const uint64_t end = kind + 1 < kBlockKindCount ? GetU32(m_Data + at + SectionOffsetAt(kind + 1)) : size;
            // Offsets may repeat but not go back, so sections cannot overlap. For the last kind
            // end is the record size, which start never exceeds, so the message cannot name a
            // field past the last offset.
            if (end < start || end > size)
                return Fail(at + SectionOffsetAt(kind + 1), "%s section ends at %llu, outside %llu..%llu",
                            GetBlockLayout(kind).name, Ull(end), Ull(start), Ull(size));
            const uint32_t count = GetU32(m_Data + at + BlockCountAt(kind));
            if (uint64_t{count} * GetBlockLayout(kind).fixedSize > end - start)
                return Fail(at + BlockCountAt(kind), "%u %s blocks do not fit their section", count,
                            GetBlockLayout(kind).name);
            uint64_t p = at + start;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!Block(p, at + end, kind))
                    return false;
            }
            // GetFirstBlock enters a section by its stored offset, so the blocks before it must
            // end exactly there; spare bytes are refused.
            if (p != at + end)
                return Fail(at + BlockCountAt(kind), "%u %s blocks end at %llu, their section at %llu", count,
                            GetBlockLayout(kind).name, Ull(p - at), Ull(end));
            blocks += count;
            start = end;
        }
        pos = at + size;
        return true;
    }

    // One block record at pos, inside end; pos moves past it.
    bool Block(uint64_t& pos, uint64_t end, uint32_t kind)
    {
        const BlockLayout& layout = GetBlockLayout(kind);
        const uint64_t at = pos;
        if (end - at < layout.fixedSize)
            return Fail(at, "%s block cut by the end of its section", layout.name);
        const uint64_t size = GetU32(m_Data + at);
        if (size < layout.fixedSize || size > end - at)
            return Fail(at, "%s block size %llu outside its section", layout.name, Ull(size));
        const uint64_t blockEnd = at + size;
        if (!CheckText(at + 12, 88, "block id"))
            return false;
        for (uint32_t i = 0; i < layout.textCount; ++i)
        {
            if (!CheckText(at + layout.texts[i].at, 88, "block text"))
                return false;
        }
        uint64_t p = at + layout.fixedSize;
        for (uint32_t i = 0; i < layout.partCount; ++i)
        {
            const BlockPart& part = layout.parts[i];
            const uint32_t count = GetCountField(m_Data + at, part);
            switch (part.type)
            {
            case PartType::kGuids:
            case PartType::kMembers:
                if (uint64_t{count} * kGuidSize > blockEnd - p)
                    return Fail(at + part.countAt, "%u guids of \"%s\" do not fit their block", count, part.element);
                p += uint64_t{count} * kGuidSize;
                break;
            case PartType::kArguments:
                if (uint64_t{count} * kArgumentSize > blockEnd - p)
                    return Fail(at + part.countAt, "%u arguments do not fit their block", count);
                for (uint32_t a = 0; a < count; ++a, p += kArgumentSize)
                {
                    if (!CheckText(p, 88, "argument key") || !CheckText(p + 96, 88, "argument value"))
                        return false;
                }
                break;
            case PartType::kTree:
                // A stored offset lies inside its block even without its tree: the views may point there.
                if (part.offsetAt != 0)
                {
                    const uint64_t offset = GetU32(m_Data + at + part.offsetAt);
                    // An offset equal to the size is accepted while the tree is absent. With the
                    // flag set, Tree refuses it, since no bytes remain for a command.
                    if (offset < layout.fixedSize || offset > size)
                        return Fail(at + part.offsetAt, "tree offset %llu outside its block", Ull(offset));
                    if ((count & part.flag) != 0)
                        p = at + offset;
                }
                if ((count & part.flag) != 0 && !Tree(p, blockEnd))
                    return false;
                break;
            case PartType::kItemLists:
                // The count needs no bound beforehand: a list takes at least 104 bytes, so an
                // excessive count runs into the header check.
                for (uint32_t l = 0; l < count; ++l)
                {
                    const uint64_t list = p;
                    if (blockEnd - list < kItemListHeaderSize)
                        return Fail(list, "item command list cut by the end of its block");
                    if (!CheckText(list, 88, "held item"))
                        return false;
                    const uint64_t listSize = GetU32(m_Data + list + 96);
                    if (listSize < kItemListHeaderSize || listSize > blockEnd - list)
                        return Fail(list + 96, "item command list size %llu outside its block", Ull(listSize));
                    if (GetU32(m_Data + list + 100) != 0)
                    {
                        uint64_t tree = list + kItemListHeaderSize;
                        if (!Tree(tree, list + listSize))
                            return false;
                    }
                    p = list + listSize;
                }
                break;
            }
        }
        // Bytes left after the last part are accepted, because GetNext also steps by the stored
        // size.
        pos = blockEnd;
        return true;
    }

    // A command tree at pos, inside end; pos moves past its root. Nested groups go on a stack, not into recursion.
    bool Tree(uint64_t& pos, uint64_t end)
    {
        if (end - pos < kCommandGroupSize)
            return Fail(pos, "command tree cut by the end of its block");
        // Read before the root is checked, but handed to the caller only after Command has
        // accepted that size.
        const uint64_t rootEnd = pos + GetU32(m_Data + pos);
        m_Stack.clear();
        // The bottom frame stands for the enclosing range with one command due, the root. For a
        // sequence of two named commands, the root leaves it at 0 and pushes {2, group end}; after
        // both children the two frames are popped and the loop ends.
        m_Stack.push_back({1, end});
        uint64_t p = pos;
        while (!m_Stack.empty())
        {
            Frame& top = m_Stack.back();
            if (top.left == 0)
            {
                // Going to the group's stated end passes over spare bytes behind its last child,
                // so the parent's next command is read from the right place.
                p = top.end;
                m_Stack.pop_back();
                continue;
            }
            // Counted down before the call: Command pushes a frame for a group, which may move the
            // vector's storage and leave top dangling.
            --top.left;
            if (!Command(p, top.end))
                return false;
        }
        pos = rootEnd;
        return true;
    }

    // One command record at pos, inside end; pos moves past it, or into it for a group.
    bool Command(uint64_t& pos, uint64_t end)
    {
        const uint64_t at = pos;
        if (end - at < kCommandGroupSize)
            return Fail(at, "command record cut by the end of its parent");
        const uint64_t size = GetU32(m_Data + at);
        const uint32_t kind = GetU32(m_Data + at + 4);
        if (size < kCommandGroupSize || size > end - at)
            return Fail(at, "command size %llu outside its parent", Ull(size));
        if (kind == kCommandParallel || kind == kCommandSequence)
        {
            const uint32_t children = GetU32(m_Data + at + 8);
            // A command record takes at least 12 bytes, so a group of 36 bytes can hold at most 2
            // children.
            if (uint64_t{children} * kCommandGroupSize > size - kCommandGroupSize)
                return Fail(at + 8, "%u commands do not fit their group", children);
            m_Stack.push_back({children, at + size});
            // Stops behind the group's header, where its first child starts; Tree pops a group
            // without children at once.
            pos = at + kCommandGroupSize;
            return true;
        }
        if (kind != kCommandNamed)
            return Fail(at + 4, "command kind %u", kind);
        if (size < kNamedCommandHeaderSize)
            return Fail(at, "named command of %llu bytes", Ull(size));
        if (!CheckText(at + 8, 88, "command name"))
            return false;
        const uint32_t arguments = GetU32(m_Data + at + 104);
        // The size may exceed what the count needs: a command without arguments that keeps its
        // empty slot has 108 + 192 = 300 bytes and the count 0. This is why pos moves by the size.
        if (uint64_t{arguments} * kArgumentSize > size - kNamedCommandHeaderSize)
            return Fail(at + 104, "%u arguments do not fit their command", arguments);
        uint64_t p = at + kNamedCommandHeaderSize;
        for (uint32_t a = 0; a < arguments; ++a, p += kArgumentSize)
        {
            if (!CheckText(p, 88, "argument key") || !CheckText(p + 96, 88, "argument value"))
                return false;
        }
        pos = at + size;
        return true;
    }

    std::vector<Frame> m_Stack;
};
} // namespace

// Null data counts as empty and is refused before the magic is read. Faulty records are logged and
// described in error, but open no message box.
uint32_t ValidateScriptData(const uint8_t* data, size_t size, const char* source, std::string* error)
{
    const char* name = source != nullptr ? source : "";
    if (data == nullptr)
        size = 0;
    // The version is the highest byte of the magic, which little-endian order puts at data[3], so
    // one comparison tests both.
    if (size < 4 || GetU32(data) != kScriptMagic)
    {
        lk::diag::ShowMessage(1, "Error",
                              "quest level script bindump is corrupted or has incompatible version. Supported version "
                              "%i, version in bindump %i.\n",
                              kScriptVersion, size >= 4 ? data[3] : 0);
        const std::string text = "script data '" + std::string(name) + "' refused: no script data of version 2";
        LK_LOG("qe", 3, "%s", text.c_str());
        if (error != nullptr)
            *error = text;
        return lk::res::kBadData;
    }
    CScriptValidator validator(data, size);
    if (validator.Run())
        return 0;
    const std::string text = "script data '" + std::string(name) + "' refused: " + validator.GetError();
    LK_LOG("qe", 3, "%s", text.c_str());
    if (error != nullptr)
        *error = text;
    return lk::res::kBadData;
}

uint64_t CBlockView::GetGuid() const
{
    return GetU64(m_Record + 4);
}

uint32_t CBlockView::GetFlags() const
{
    const uint16_t at = GetLayout().flagsAt;
    // Offset 0 can stand for "no flags word" because the block's size lies there. The result 0
    // also makes HasTree false for such kinds.
    return at != 0 ? GetU32(m_Record + at) : 0;
}

uint32_t CBlockView::GetCount(uint32_t part) const
{
    return GetCountField(m_Record, GetLayout().parts[part]);
}

// Lets GetPart step over a part. p must be the part's real start, because tree and item list sizes
// are read from there; guid and argument sizes follow from the count alone. An absent tree takes
// no bytes.
size_t CBlockView::PartSize(uint32_t part, const uint8_t* p) const
{
    const BlockPart& layout = GetLayout().parts[part];
    switch (layout.type)
    {
    case PartType::kGuids:
    case PartType::kMembers:
        return size_t{kGuidSize} * GetCount(part);
    case PartType::kArguments:
        return size_t{kArgumentSize} * GetCount(part);
    case PartType::kTree:
        return HasTree(part) ? GetU32(p) : 0;
    case PartType::kItemLists: {
        CItemListView list(p);
        for (uint32_t i = 0; i < GetCount(part); ++i)
            list = list.GetNext();
        return static_cast<size_t>(list.GetRecord() - p);
    }
    }
    return 0;
}

// Nothing is cached, so each call repeats the walk. With a fixed size of 120, three guids in part
// 0 and two in part 1, part 2 starts at 120 + 24 + 16 = 160.
const uint8_t* CBlockView::GetPart(uint32_t part) const
{
    const BlockLayout& layout = GetLayout();
    if (layout.parts[part].offsetAt != 0)
        return m_Record + GetU32(m_Record + layout.parts[part].offsetAt);
    const uint8_t* p = m_Record + layout.fixedSize;
    for (uint32_t i = 0; i < part; ++i)
        p += PartSize(i, p);
    return p;
}

// The index is not checked and must be below GetCount(part).
uint64_t CBlockView::GetGuid(uint32_t part, uint32_t index) const
{
    return GetU64(GetPart(part) + size_t{kGuidSize} * index);
}

CTextField CBlockView::GetArgumentKey(uint32_t part, uint32_t index) const
{
    return CTextField(GetPart(part) + size_t{kArgumentSize} * index);
}

CTextField CBlockView::GetArgumentValue(uint32_t part, uint32_t index) const
{
    return CTextField(GetPart(part) + size_t{kArgumentSize} * index + kTextFieldSize);
}

uint64_t CSceneScriptView::GetGuid() const
{
    return GetU64(m_Record);
}

// For a kind without blocks the view points at the next section or the record's end, so check
// GetBlockCount before reading it.
CBlockView CSceneScriptView::GetFirstBlock(uint32_t kind) const
{
    const uint32_t offset = kind == kActionBlock ? kScriptSceneHeaderSize : GetU32(m_Record + SectionOffsetAt(kind));
    return CBlockView(m_Record + offset, kind);
}

// The result points into the caller's buffer and is valid no longer than that buffer.
const uint8_t* CScriptDataView::FindLevel(std::string_view id) const
{
    for (const uint8_t* level = GetFirstLevel(); IsLevel(level); level = GetNextLevel(level))
    {
        if (CScriptLevelView(level).GetId().GetText() == id)
            return level;
    }
    return nullptr;
}
} // namespace qe
