#pragma once
// Roots of saved trees and their files: {"<root id>": {"base_state": ..., "crc": ...}} as the JSON library's
// styled text (json_text.h). The gamestate root checks a CRC-32 of its base state's styled text when it reads;
// the game root (the running game's saves) carries the "crc" member without checking it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    const uint8_t* GetData() const { return m_Size == 0 ? nullptr : m_Bytes.get(); }
    size_t GetSize() const { return m_Size; }
    // No file of the path was there (a read that fails otherwise is no missing file).
    bool IsMissing() const { return m_Missing; }

private:
    // Not cleared before the read fills it.
    std::unique_ptr<uint8_t[]> m_Bytes;
    size_t m_Size = 0;
    bool m_Missing = false;
};
} // namespace marshal

namespace gamestate
{
enum ReadResult : int32_t
{
    kReadLoaded = 0,
    kReadNoFile = 1,
    kReadBadData = 2,
};

// The engine's CRC-32 of {"base_state": <the node's value>} as styled text: what a checked root's "crc" holds.
uint32_t ChecksumOfBaseState(const ISavable& baseState);

// The file's text of a root: {"<root id>": <root>}. With a checksum holder, the root's base state is checksummed
// on its text as written (the holder then takes the checksum, which is written after it).
std::string MakeRootText(const CSavableGameState& root, const ISavable* baseState = nullptr,
                         CSavable<int32_t>* checksum = nullptr, size_t sizeHint = 0);
// The text replaces the file whole, or the file stays as it was (logged). The sync says how much of it is on the
// disk when this returns.
bool WriteTextFile(const std::u16string& path, const std::string& text,
                   lk::misc::CSafeFileWriter::Sync sync = lk::misc::CSafeFileWriter::Sync::kFull);
// kReadNoFile, kReadBadData (logged; also for a root member or base state that is no object), or kReadLoaded
// with the root loaded from its member. The text is read as it is parsed: a text that breaks off, or whose base
// state turns out to be no object, may leave what came before in the root, so a live tree is checked first
// (CheckRootText) and other reads go to fresh trees.
int32_t ReadRootFile(const std::u16string& path, ISavable& root);
// The same for a file's bytes already in memory; the source names them in the log.
int32_t ReadRootText(const char* data, size_t size, const std::u16string& source, ISavable& root);
// What ReadRootText would answer for a root of the id, reading nothing into a tree; `hasBaseState` tells whether the
// root member has a "base_state".
int32_t CheckRootText(const char* data, size_t size, const std::u16string& source, const Id& rootId,
                      bool* hasBaseState = nullptr);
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
        if constexpr (kChecked)
        {
            std::string text = MakeRootText(*this, &m_BaseState, &m_Crc, m_TextSize.load(std::memory_order_relaxed));
            m_TextSize.store(text.size(), std::memory_order_relaxed);
            return text;
        }
        else
            return StateText();
    }
    // The file's text of an unchecked root, which making it does not change (the worker makes the game's from a
    // tree that changes only under the task lock).
    std::string StateText() const
    {
        static_assert(!kChecked, "a checked root takes its checksum as it writes");
        std::string text = MakeRootText(*this, nullptr, nullptr, m_TextSize.load(std::memory_order_relaxed));
        m_TextSize.store(text.size(), std::memory_order_relaxed);
        return text;
    }
    // The CRC-32 of the base state as the tree holds it now.
    uint32_t ComputeCrc() const { return ChecksumOfBaseState(m_BaseState); }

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
    // The last text's size: the next one is made in a buffer of about its size.
    mutable std::atomic<size_t> m_TextSize{0};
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
