#pragma once
// Reading compiled script data. The data is validated once, when it is loaded (ValidateScriptData): every level,
// scene and block record, section, guid list, item command list, argument and command tree is checked against its
// parent record and the buffer. The views below walk data that passed, in place and without further checks; the
// runtime's blocks keep pointers into it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/misc/little_endian.h"
#include "qe/level_reader.h"
#include "qe/script_data.h"

namespace qe
{
// 0 when the views can walk the data; 0x80000006 otherwise, logged on "qe" with the source's name and what is wrong
// at which offset. Wrong magic or version also shows the message of an incompatible script bindump. When error is
// given it receives the logged text.
[[nodiscard]] uint32_t ValidateScriptData(const uint8_t* data, size_t size, const char* source,
                                          std::string* error = nullptr);

class CCommandView
{
public:
    explicit CCommandView(const uint8_t* record) : m_Record(record) {}
    const uint8_t* GetRecord() const { return m_Record; }

    uint32_t GetSize() const { return lk::misc::GetU32(m_Record); }
    uint32_t GetKind() const { return lk::misc::GetU32(m_Record + 4); }
    bool IsGroup() const { return GetKind() != kCommandNamed; }
    // The record after this one inside the same group.
    CCommandView GetNext() const { return CCommandView(m_Record + GetSize()); }

    // Parallel and sequence groups.
    uint32_t GetChildCount() const { return lk::misc::GetU32(m_Record + 8); }
    CCommandView GetFirstChild() const { return CCommandView(m_Record + kCommandGroupSize); }

    // Named commands.
    CTextField GetName() const { return CTextField(m_Record + 8); }
    uint32_t GetArgumentCount() const { return lk::misc::GetU32(m_Record + 104); }
    CTextField GetArgumentKey(uint32_t index) const
    {
        return CTextField(m_Record + kNamedCommandHeaderSize + size_t{kArgumentSize} * index);
    }
    CTextField GetArgumentValue(uint32_t index) const
    {
        return CTextField(m_Record + kNamedCommandHeaderSize + size_t{kArgumentSize} * index + kTextFieldSize);
    }

private:
    const uint8_t* m_Record;
};

class CItemListView
{
public:
    explicit CItemListView(const uint8_t* record) : m_Record(record) {}
    const uint8_t* GetRecord() const { return m_Record; }

    // Empty: the list runs when nothing is held.
    CTextField GetHeldItem() const { return CTextField(m_Record); }
    uint32_t GetSize() const { return lk::misc::GetU32(m_Record + 96); }
    bool HasTree() const { return lk::misc::GetU32(m_Record + 100) != 0; }
    CCommandView GetTree() const { return CCommandView(m_Record + kItemListHeaderSize); }
    CItemListView GetNext() const { return CItemListView(m_Record + GetSize()); }

private:
    const uint8_t* m_Record;
};

// A block record of a known kind. Its parts are addressed by their index in the kind's layout (GetBlockLayout).
class CBlockView
{
public:
    CBlockView(const uint8_t* record, uint32_t kind) : m_Record(record), m_Kind(kind) {}
    const uint8_t* GetRecord() const { return m_Record; }
    uint32_t GetKind() const { return m_Kind; }
    const BlockLayout& GetLayout() const { return GetBlockLayout(m_Kind); }

    uint32_t GetSize() const { return lk::misc::GetU32(m_Record); }
    uint64_t GetGuid() const;
    CTextField GetId() const { return CTextField(m_Record + 12); }
    // The kind's text fields in layout order: object, required item, target scene, minigame name.
    CTextField GetText(uint32_t index) const { return CTextField(m_Record + GetLayout().texts[index].at); }
    // 0 for kinds without a flags word.
    uint32_t GetFlags() const;
    // The block after this one in its section.
    CBlockView GetNext() const { return CBlockView(m_Record + GetSize(), m_Kind); }

    // The count of a guid list, member list, argument list or item command list part.
    uint32_t GetCount(uint32_t part) const;
    bool HasTree(uint32_t part) const { return (GetFlags() & GetLayout().parts[part].flag) != 0; }
    // Where a part starts: found by walking the parts before it; a tree with a stored offset is found by it.
    const uint8_t* GetPart(uint32_t part) const;
    uint64_t GetGuid(uint32_t part, uint32_t index) const;
    CCommandView GetTree(uint32_t part) const { return CCommandView(GetPart(part)); }
    CItemListView GetFirstItemList(uint32_t part) const { return CItemListView(GetPart(part)); }
    CTextField GetArgumentKey(uint32_t part, uint32_t index) const;
    CTextField GetArgumentValue(uint32_t part, uint32_t index) const;

private:
    // Bytes of a part at p.
    size_t PartSize(uint32_t part, const uint8_t* p) const;

    const uint8_t* m_Record;
    uint32_t m_Kind;
};

// One scene's script record.
class CSceneScriptView
{
public:
    explicit CSceneScriptView(const uint8_t* record) : m_Record(record) {}
    const uint8_t* GetRecord() const { return m_Record; }

    uint64_t GetGuid() const;
    uint32_t GetBlockCount(uint32_t kind) const { return lk::misc::GetU32(m_Record + BlockCountAt(kind)); }
    uint32_t GetSize() const { return lk::misc::GetU32(m_Record + kSceneRecordSizeAt); }
    CBlockView GetFirstBlock(uint32_t kind) const;
    CSceneScriptView GetNext() const { return CSceneScriptView(m_Record + GetSize()); }

private:
    const uint8_t* m_Record;
};

class CScriptLevelView
{
public:
    explicit CScriptLevelView(const uint8_t* record) : m_Record(record) {}
    const uint8_t* GetRecord() const { return m_Record; }

    CTextField GetId() const { return CTextField(m_Record); }
    uint32_t GetSceneCount() const { return lk::misc::GetU32(m_Record + 96); }
    uint32_t GetBlockCount() const { return lk::misc::GetU32(m_Record + 100); }
    uint32_t GetSize() const { return lk::misc::GetU32(m_Record + 104); }
    CSceneScriptView GetFirstScene() const { return CSceneScriptView(m_Record + kScriptLevelHeaderSize); }

private:
    const uint8_t* m_Record;
};

// The whole script data, from its magic on.
class CScriptDataView
{
public:
    // data must have passed ValidateScriptData with that size.
    CScriptDataView(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    const uint8_t* GetData() const { return m_Data; }

    // The level records in order: from GetFirstLevel while IsLevel, by GetNextLevel.
    const uint8_t* GetFirstLevel() const { return m_Data + 4; }
    bool IsLevel(const uint8_t* record) const { return record < m_Data + m_Size; }
    const uint8_t* GetNextLevel(const uint8_t* record) const { return record + CScriptLevelView(record).GetSize(); }
    // The first level record with that id, null for none.
    const uint8_t* FindLevel(std::string_view id) const;

private:
    const uint8_t* m_Data;
    size_t m_Size;
};
} // namespace qe
