#pragma once
// Reading compiled level data. The data is validated once, when it is loaded (ValidateLevelData): every record,
// count, size, text and label is checked against its parent record and the buffer. The views below walk data that
// passed and read it without further checks, pointing into the buffer instead of copying it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/misc/little_endian.h"
#include "qe/level_data.h"

namespace qe
{
// 0 when the data can be walked by the views; 0x80000006 (logged on "qe" with the source's name and what is wrong
// at which offset) otherwise. size is the whole file: in a bindump the script data follows the level data. When
// error is given it receives the logged text.
[[nodiscard]] uint32_t ValidateLevelData(const uint8_t* data, size_t size, const char* source,
                                         std::string* error = nullptr);

// A text field inside validated data.
class CTextField
{
public:
    explicit CTextField(const uint8_t* field) : m_Field(field) {}
    std::string_view GetText() const { return {c_str(), lk::misc::GetU16(m_Field)}; }
    const char* c_str() const { return reinterpret_cast<const char*>(m_Field + 8); }
    // 0 when not computed (package lists).
    uint16_t GetStoredHash() const { return lk::misc::GetU16(m_Field + 4); }

private:
    const uint8_t* m_Field;
};

class CObjectView
{
public:
    explicit CObjectView(const uint8_t* record) : m_Record(record) {}
    const uint8_t* GetRecord() const { return m_Record; }

    CTextField GetId() const { return CTextField(m_Record); }
    CTextField GetCustomType() const { return CTextField(m_Record + 96); }
    uint32_t GetFlags() const { return lk::misc::GetU32(m_Record + 192); }
    uint64_t GetGuid() const;
    uint32_t GetLabelLength() const { return lk::misc::GetU32(m_Record + 204); }
    uint32_t GetKind() const { return lk::misc::GetU32(m_Record + 208); }
    uint32_t GetPropertyCount() const { return lk::misc::GetU32(m_Record + 212); }
    CTextField GetPropertyKey(uint32_t index) const;
    CTextField GetPropertyValue(uint32_t index) const;
    // The label in the ANSI code page, "" without one.
    const char* GetLabel() const;
    // The record of its kind.
    const uint8_t* GetKindRecord() const;
    // The object record that follows this one and everything it holds.
    CObjectView GetNext() const;

    // Groups: the children follow the group record.
    uint32_t GetChildCount() const { return lk::misc::GetU32(GetKindRecord() + 4); }
    CObjectView GetFirstChild() const { return CObjectView(GetKindRecord() + kGroupRecordSize); }
    // Areas: the points follow the area record.
    AreaRecord GetArea() const;
    float GetPointX(uint32_t index) const;
    float GetPointY(uint32_t index) const;
    ImageRecord GetImage() const;
    ClipRecord GetClip() const;
    VideoRecord GetVideo() const;

private:
    const uint8_t* m_Record;
};

class CSceneDataView
{
public:
    explicit CSceneDataView(const uint8_t* record) : m_Record(record) {}
    const uint8_t* GetRecord() const { return m_Record; }

    CTextField GetId() const { return CTextField(m_Record); }
    CTextField GetPackages() const { return CTextField(m_Record + 96); }
    SceneHeader GetHeader() const;
    uint32_t GetFlags() const { return lk::misc::GetU32(m_Record + 360); }
    uint32_t GetObjectCount() const { return lk::misc::GetU32(m_Record + 388); }
    uint32_t GetSize() const { return lk::misc::GetU32(m_Record + 392); }
    CObjectView GetFirstObject() const { return CObjectView(m_Record + kSceneHeaderSize); }
    CSceneDataView GetNext() const { return CSceneDataView(m_Record + GetSize()); }

private:
    const uint8_t* m_Record;
};

// The whole level data, from its file header on.
class CLevelView
{
public:
    // data must have passed ValidateLevelData.
    explicit CLevelView(const uint8_t* data) : m_Data(data) {}
    const uint8_t* GetData() const { return m_Data; }

    // The level data's size: in a bindump, the offset of the script data.
    uint32_t GetDataSize() const { return lk::misc::GetU32(m_Data + 4); }
    CTextField GetId() const { return CTextField(m_Data + kLevelHeaderOffset); }
    CTextField GetPackages() const { return CTextField(m_Data + kLevelHeaderOffset + 96); }
    uint32_t GetSceneCount() const { return lk::misc::GetU32(m_Data + kLevelHeaderOffset + 352); }
    uint32_t GetLevelSize() const { return lk::misc::GetU32(m_Data + kLevelHeaderOffset + 356); }
    CSceneDataView GetFirstScene() const { return CSceneDataView(m_Data + kLevelHeaderOffset + kLevelHeaderSize); }

private:
    const uint8_t* m_Data;
};

} // namespace qe
