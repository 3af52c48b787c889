#include "gamestate/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/user_files.h"
#include "core/io/safe_file.h"
#include "core/misc/crc32.h"
#include "core/misc/text.h"

namespace marshal
{
CDataBuffer::CDataBuffer(const std::u16string& path)
{
    const std::string name = lk::WideToUtf8(path);
    // Not blocking: a pipe planted at the name never holds the open up. The open tells a missing file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        m_Missing = errno == ENOENT || errno == ENOTDIR;
        return;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        LK_LOG("gamestate", 3, "'%s' is no regular file: it is not read", name.c_str());
    else if (static_cast<uint64_t>(info.st_size) > kMaxSize)
        LK_LOG("gamestate", 3, "'%s' holds %lld bytes, more than a state file's %zu: it is not read", name.c_str(),
               static_cast<long long>(info.st_size), kMaxSize);
    else
    {
        // One byte more than the size shows a file that grew meanwhile; the bound holds for it too. The buffer is
        // not cleared before the read fills it.
        size_t capacity = static_cast<size_t>(info.st_size) + 1;
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[capacity]);
        size_t read = 0;
        bool failed = false;
        while (read <= kMaxSize)
        {
            if (read == capacity)
            {
                const size_t larger = std::min(capacity * 2, kMaxSize + 1);
                std::unique_ptr<uint8_t[]> grown(new uint8_t[larger]);
                std::memcpy(grown.get(), bytes.get(), read);
                bytes.swap(grown);
                capacity = larger;
            }
            const ssize_t n = ::read(fd, bytes.get() + read, capacity - read);
            if (n < 0 && errno == EINTR)
                continue;
            failed = n < 0;
            if (n <= 0)
                break;
            read += static_cast<size_t>(n);
        }
        if (read > kMaxSize)
            LK_LOG("gamestate", 3, "'%s' grew past a state file's %zu bytes: it is not read", name.c_str(), kMaxSize);
        else if (!failed)
        {
            m_Bytes.swap(bytes);
            m_Size = read;
        }
    }
    ::close(fd);
}
} // namespace marshal

namespace gamestate
{
namespace
{
constexpr std::string_view kBaseState = "base_state";

std::string_view ViewOf(const Id& id)
{
    return std::string_view(id.c_str(), id.size());
}

// The checksum's text is {"base_state": <base>} at the top of its own text; a root file holds the base state two
// levels down, its lines three spaces further in.
constexpr std::string_view kChecksumHead = "{\n   \"base_state\" : ";
constexpr std::string_view kChecksumTail = "\n}\n";

// The checksum of the base state's text as a root file holds it, each of its lines moved out by one indent: the
// text from `start` to the end, the marks where its lines' indents start (each at least two indents). It is copied
// without the first indent of each line in pieces that are checksummed as they fill.
uint32_t ChecksumOfWrittenBaseState(std::string_view text, size_t start, const std::vector<uint32_t>& marks)
{
    uint32_t crc = lk::misc::Crc32Continue(0, kChecksumHead.data(), kChecksumHead.size());
    constexpr size_t kPiece = 1 << 15;
    std::string piece(kPiece, '\0');
    size_t used = 0;
    const auto copy = [&](size_t from, size_t to) {
        while (from < to)
        {
            const size_t count = std::min(to - from, kPiece - used);
            std::memcpy(piece.data() + used, text.data() + from, count);
            used += count;
            from += count;
            if (used == kPiece)
            {
                crc = lk::misc::Crc32Continue(crc, piece.data(), used);
                used = 0;
            }
        }
    };
    size_t at = start;
    for (const uint32_t mark : marks)
    {
        copy(at, mark);
        at = mark + 3;
    }
    copy(at, text.size());
    crc = lk::misc::Crc32Continue(crc, piece.data(), used);
    return lk::misc::Crc32Continue(crc, kChecksumTail.data(), kChecksumTail.size());
}

// The document around a root: its member of the root's id, whose value must be an object with a "base_state" object
// if any. With no root it only checks.
class CDocumentTarget final : public ILoadTarget
{
public:
    CDocumentTarget(ISavable* root, std::string_view rootId) : m_Root(root), m_RootId(rootId) {}

    LoadStep Begin(const JsonValue& value) override
    {
        return value.m_Kind == JsonValue::kObject ? LoadStep::kContents : LoadStep::kWrongType;
    }
    ILoadTarget* Member(std::string_view name) override
    {
        if (name != m_RootId)
            return nullptr;
        m_Found = true;
        return &m_Member;
    }
    ILoadTarget* Item() override { return nullptr; }
    void End() override {}

    bool m_Found = false;
    bool m_NoState = false;
    bool m_HasBaseState = false;

private:
    // The root member: an object, loaded into the root.
    class CRootMember final : public ILoadTarget
    {
    public:
        explicit CRootMember(CDocumentTarget& document) : m_Document(document), m_Base(document) {}
        LoadStep Begin(const JsonValue& value) override
        {
            if (value.m_Kind != JsonValue::kObject)
            {
                m_Document.m_NoState = true;
                return LoadStep::kWrongType;
            }
            return m_Document.m_Root ? m_Document.m_Root->Begin(value) : LoadStep::kContents;
        }
        ILoadTarget* Member(std::string_view name) override
        {
            if (name == kBaseState)
            {
                m_Document.m_HasBaseState = true;
                return &m_Base;
            }
            return m_Document.m_Root ? m_Document.m_Root->Member(name) : nullptr;
        }
        ILoadTarget* Item() override { return nullptr; }
        void End() override
        {
            if (m_Document.m_Root)
                m_Document.m_Root->End();
        }

    private:
        CDocumentTarget& m_Document;
        // The base state: an object, or the file is no saved state.
        class CBaseState final : public ILoadTarget
        {
        public:
            explicit CBaseState(CDocumentTarget& document) : m_Document(document) {}
            LoadStep Begin(const JsonValue& value) override
            {
                m_Target = nullptr;
                if (value.m_Kind != JsonValue::kObject)
                {
                    m_Document.m_NoState = true;
                    return LoadStep::kWrongType;
                }
                if (!m_Document.m_Root)
                    return LoadStep::kDone;
                m_Target = m_Document.m_Root->Member(kBaseState);
                return m_Target ? m_Target->Begin(value) : LoadStep::kDone;
            }
            ILoadTarget* Member(std::string_view name) override { return m_Target->Member(name); }
            ILoadTarget* Item() override { return m_Target->Item(); }
            void End() override { m_Target->End(); }

        private:
            CDocumentTarget& m_Document;
            ILoadTarget* m_Target = nullptr;
        };
        CBaseState m_Base;
    };

    ISavable* m_Root;
    std::string_view m_RootId;
    CRootMember m_Member{*this};
};

int32_t ReadDocument(const char* data, size_t size, const std::u16string& source, const Id& rootId, ISavable* root,
                     bool* hasBaseState)
{
    // The source's name is made only for the log: most reads log nothing.
    const auto name = [&source] { return lk::WideToUtf8(source); };
    if (!data || size == 0)
    {
        LK_LOG("gamestate", 3, "'%s' is empty or cannot be read", name().c_str());
        return kReadBadData;
    }
    CDocumentTarget document(root, ViewOf(rootId));
    CLoadDriver driver(document);
    std::string error;
    if (!ParseJson(std::string_view(data, size), driver, &error))
    {
        LK_LOG("gamestate", 3, "marshal::FromData '%s': %s", name().c_str(), error.c_str());
        return kReadBadData;
    }
    if (!document.m_Found)
    {
        LK_LOG("gamestate", 3, "'%s' holds no \"%s\"", name().c_str(), rootId.c_str());
        return kReadBadData;
    }
    // A root and its base state are objects: anything else is a foreign or edited file, not an empty state.
    if (document.m_NoState)
    {
        LK_LOG("gamestate", 3, "'%s': \"%s\" holds no saved state", name().c_str(), rootId.c_str());
        return kReadBadData;
    }
    if (hasBaseState)
        *hasBaseState = document.m_HasBaseState;
    return kReadLoaded;
}
} // namespace

uint32_t ChecksumOfBaseState(const ISavable& baseState)
{
    // Checksummed as it is made: the text is never held whole.
    uint32_t crc = 0;
    CStyledWriter writer;
    writer.SetDrain(
        [](void* context, const char* text, size_t size) {
            auto* sum = static_cast<uint32_t*>(context);
            *sum = lk::misc::Crc32Continue(*sum, text, size);
        },
        &crc);
    writer.StartObject();
    writer.Key(kBaseState);
    baseState.Save(writer);
    writer.EndObject();
    static_cast<void>(writer.Finish());
    return crc;
}

std::string MakeRootText(const CSavableGameState& root, const ISavable* baseState, CSavable<int32_t>* checksum,
                         size_t sizeHint)
{
    CStyledWriter writer(sizeHint);
    writer.StartObject();
    writer.Key(ViewOf(root.GetIdRef()));
    writer.StartObject();
    std::vector<uint32_t> marks;
    for (const CSavableGameState::SavedChild& entry : root.GetSavedChildren())
    {
        const ISavable* child = entry.m_Child;
        writer.Key(ViewOf(*entry.m_Id));
        const bool checked = checksum && child == baseState;
        const size_t start = writer.Size();
        if (checked)
            writer.KeepLineMarks(&marks);
        child->Save(writer);
        writer.KeepLineMarks(nullptr);
        // The checksum comes from the text just written; "crc" sorts after "base_state", so it is written after.
        if (checked)
            checksum->Set(static_cast<int32_t>(ChecksumOfWrittenBaseState(writer.View(), start, marks)));
    }
    writer.EndObject();
    writer.EndObject();
    return writer.Finish();
}

bool WriteTextFile(const std::u16string& path, const std::string& text, lk::misc::CSafeFileWriter::Sync sync)
{
    const std::string target = lk::WideToUtf8(path);
    lk::misc::CSafeFileWriter writer;
    if (path.empty() || !writer.Open(target) || !writer.Write(text.data(), text.size()) || !writer.Commit(sync))
    {
        LK_LOG("gamestate", 3, "'%s' could not be written (error %d); the file stays as it was", target.c_str(),
               writer.GetError());
        return false;
    }
    return true;
}

int32_t ReadRootFile(const std::u16string& path, ISavable& root)
{
    // The open tells a missing file: no look before it.
    const marshal::CDataBuffer buffer(path);
    if (buffer.IsMissing())
        return kReadNoFile;
    return ReadRootText(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize(), path, root);
}

int32_t ReadRootText(const char* data, size_t size, const std::u16string& source, ISavable& root)
{
    return ReadDocument(data, size, source, root.GetIdRef(), &root, nullptr);
}

int32_t CheckRootText(const char* data, size_t size, const std::u16string& source, const Id& rootId, bool* hasBaseState)
{
    return ReadDocument(data, size, source, rootId, nullptr, hasBaseState);
}

void LogCrcMismatch(const std::u16string& path)
{
    LK_LOG("gamestate", 3, "'%s': the checksum does not match its state", lk::WideToUtf8(path).c_str());
}
} // namespace gamestate
