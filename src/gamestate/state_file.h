#pragma once
// Roots of saved trees and their files: {"<root id>": {"base_state": ..., "crc": ...}} as the JSON library's
// styled text. The gamestate root checks a CRC-32 of its re-serialised base state when it reads; the game root
// (the running game's saves) carries the "crc" member without checking it.
#include <cstdint>
#include <memory>
#include <string>

#include <json/value.h>

#include "core/io/safe_file.h"
#include "gamestate/savable.h"

namespace marshal
{
// The bytes of one file read whole; no data when it cannot be read. A state file is small: what is no regular file,
// or holds more than kMaxSize bytes, is refused (logged) before anything of it is read.
class CDataBuffer
{
public:
    static constexpr size_t kMaxSize = size_t{64} << 20;

    explicit CDataBuffer(const std::u16string& path);
    const uint8_t* GetData() const { return m_Bytes.empty() ? nullptr : m_Bytes.data(); }
    size_t GetSize() const { return m_Bytes.size(); }

private:
    std::basic_string<uint8_t> m_Bytes;
};

// Parses the text [first, end) into the document; false (logged with the source, a file name, and the reader's
// messages) when it is no JSON.
bool FromData(Json::Value& document, const char* first, const char* end, const char* source = "");
} // namespace marshal

namespace gamestate
{
enum ReadResult : int32_t
{
    kReadLoaded = 0,
    kReadNoFile = 1,
    kReadBadData = 2,
};

// The JSON library's indented text of a value.
std::string StyledText(const Json::Value& value);
// The engine's CRC-32 of a document's styled text.
uint32_t ChecksumOf(const Json::Value& document);

// The shared file steps of both roots: the document written whole, never half (the old file stays when a write
// fails), and read back into the root when the file holds the root's member.
bool WriteRootFile(const std::u16string& path, const ISavable& root);
bool WriteDocumentFile(const std::u16string& path, const Json::Value& document);
// The text replaces the file whole, or the file stays as it was (logged). The sync says how much of it is on the
// disk when this returns.
bool WriteTextFile(const std::u16string& path, const std::string& text,
                   lk::misc::CSafeFileWriter::Sync sync = lk::misc::CSafeFileWriter::Sync::kFull);
// kReadNoFile, kReadBadData (logged; also for a root member or base state that is no object), or kReadLoaded
// with the root loaded from its member.
int32_t ReadRootFile(const std::u16string& path, ISavable& root);
// The same for a file's bytes already in memory; the source names them in the log.
int32_t ReadRootText(const char* data, size_t size, const std::u16string& source, ISavable& root);
void LogCrcMismatch(const std::u16string& path);

template <class T, bool kChecked> class CProtectedState : public CSavableGameState
{
public:
    explicit CProtectedState(ISavable* parent = nullptr, const Id& id = Id())
        : CSavableGameState(parent, id), m_BaseState(this, Id("base_state")), m_Crc(this, Id("crc"))
    {
    }

    // 0 loaded, 1 no file, 2 bad data (a checked root whose CRC does not match keeps the loaded values).
    int32_t ReadStateFile(const std::u16string& path) { return CheckRead(ReadRootFile(path, *this), path); }
    // The same for the bytes of a file (kReadBadData or kReadLoaded).
    int32_t ReadStateText(const char* data, size_t size, const std::u16string& source)
    {
        return CheckRead(ReadRootText(data, size, source, *this), source);
    }
    bool WriteStateFile(const std::u16string& path) { return WriteTextFile(path, MakeStateText()); }
    // The file's text as a write makes it now; a checked root takes the new CRC.
    std::string MakeStateText()
    {
        Json::Value document(Json::objectValue);
        Json::Value& root = document[GetId().ToStdString()];
        Save(root);
        if constexpr (kChecked)
        {
            // The tree is saved once: its base state is checksummed where it lies in the document.
            m_Scratch = Json::Value(Json::objectValue);
            m_Scratch["base_state"].swap(root["base_state"]);
            const auto crc = static_cast<int32_t>(ChecksumOf(m_Scratch));
            root["base_state"].swap(m_Scratch["base_state"]);
            m_Crc = crc;
            root["crc"] = Json::Value(crc);
        }
        return StyledText(document);
    }
    // The CRC-32 of the base state as the tree holds it now.
    uint32_t ComputeCrc()
    {
        m_Scratch = Json::Value(Json::objectValue);
        m_BaseState.Save(m_Scratch["base_state"]);
        return ChecksumOf(m_Scratch);
    }

    T& GetBaseState() { return m_BaseState; }
    const T& GetBaseState() const { return m_BaseState; }
    int32_t GetCrc() const { return m_Crc.Get(); }

private:
    int32_t CheckRead(int32_t result, const std::u16string& source)
    {
        if (result != kReadLoaded || !kChecked)
            return result;
        if (static_cast<int32_t>(ComputeCrc()) == m_Crc.Get())
            return kReadLoaded;
        LogCrcMismatch(source);
        return kReadBadData;
    }

    T m_BaseState;
    CSavable<int32_t> m_Crc;
    Json::Value m_Scratch{Json::objectValue};
};

// The checked root: profiles and the sample's own state.
template <class T> class CCrcProtectedState : public CProtectedState<T, true>
{
public:
    using CProtectedState<T, true>::CProtectedState;
};
} // namespace gamestate

namespace game
{
// The running game's roots: "crc" is written as it is held and never checked.
template <class T> class CCrcProtectedState : public gamestate::CProtectedState<T, false>
{
public:
    using gamestate::CProtectedState<T, false>::CProtectedState;
};
} // namespace game
