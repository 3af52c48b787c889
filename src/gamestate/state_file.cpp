#include "gamestate/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include <json/reader.h>
#include <json/writer.h>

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
    // Not blocking: a pipe planted at the name never holds the open up.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        LK_LOG("gamestate", 3, "'%s' is no regular file: it is not read", name.c_str());
    else if (static_cast<uint64_t>(info.st_size) > kMaxSize)
        LK_LOG("gamestate", 3, "'%s' holds %lld bytes, more than a state file's %zu: it is not read", name.c_str(),
               static_cast<long long>(info.st_size), kMaxSize);
    else
    {
        // One byte more than the size shows a file that grew meanwhile; the bound holds for it too.
        std::basic_string<uint8_t> bytes(static_cast<size_t>(info.st_size) + 1, 0);
        size_t read = 0;
        bool failed = false;
        while (read <= kMaxSize)
        {
            if (read == bytes.size())
                bytes.resize(std::min(bytes.size() * 2, kMaxSize + 1));
            const ssize_t n = ::read(fd, bytes.data() + read, bytes.size() - read);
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
            bytes.resize(read);
            m_Bytes = std::move(bytes);
        }
    }
    ::close(fd);
}

bool FromData(Json::Value& document, const char* first, const char* end, const char* source)
{
    Json::Reader reader;
    try
    {
        if (reader.parse(first, end, document, false))
            return true;
        LK_LOG("gamestate", 3, "marshal::FromData '%s': %s", source, reader.getFormattedErrorMessages().c_str());
    }
    catch (const std::exception& error)
    {
        // The reader throws on nesting deeper than it allows.
        LK_LOG("gamestate", 3, "marshal::FromData '%s': %s", source, error.what());
    }
    return false;
}
} // namespace marshal

namespace gamestate
{
std::string StyledText(const Json::Value& value)
{
    return Json::StyledWriter().write(value);
}

uint32_t ChecksumOf(const Json::Value& document)
{
    const std::string text = StyledText(document);
    return lk::misc::Crc32(text.data(), static_cast<uint32_t>(text.size()));
}

bool WriteRootFile(const std::u16string& path, const ISavable& root)
{
    Json::Value document(Json::objectValue);
    root.Save(document[root.GetId().ToStdString()]);
    return WriteDocumentFile(path, document);
}

bool WriteDocumentFile(const std::u16string& path, const Json::Value& document)
{
    return WriteTextFile(path, StyledText(document));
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
    if (!lk::fs::PathExists(path))
        return kReadNoFile;
    const marshal::CDataBuffer buffer(path);
    return ReadRootText(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize(), path, root);
}

int32_t ReadRootText(const char* data, size_t size, const std::u16string& source, ISavable& root)
{
    const std::string name = lk::WideToUtf8(source);
    if (!data || size == 0)
    {
        LK_LOG("gamestate", 3, "'%s' is empty or cannot be read", name.c_str());
        return kReadBadData;
    }
    Json::Value document(Json::objectValue);
    if (!marshal::FromData(document, data, data + size, name.c_str()))
        return kReadBadData;
    const std::string member = root.GetId().ToStdString();
    if (!document.isObject() || !document.isMember(member))
    {
        LK_LOG("gamestate", 3, "'%s' holds no \"%s\"", name.c_str(), member.c_str());
        return kReadBadData;
    }
    // A root and its base state are objects: anything else is a foreign or edited file, not an empty state.
    const Json::Value& state = document[member];
    if (!state.isObject() || (state.isMember("base_state") && !state["base_state"].isObject()))
    {
        LK_LOG("gamestate", 3, "'%s': \"%s\" holds no saved state", name.c_str(), member.c_str());
        return kReadBadData;
    }
    static_cast<void>(root.Load(state));
    return kReadLoaded;
}

void LogCrcMismatch(const std::u16string& path)
{
    LK_LOG("gamestate", 3, "'%s': the checksum does not match its state", lk::WideToUtf8(path).c_str());
}
} // namespace gamestate
