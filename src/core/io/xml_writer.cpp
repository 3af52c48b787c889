/*
 * Builds XML text in a list of equally sized blocks and writes it to a file or copies it into one
 * buffer. Elements append their tags straight to the shared writer as they are opened and closed,
 * so the order of calls is the order of the text. Attributes therefore come before the first
 * child, and a child is closed before its parent continues.
 */
#include "core/io/xml_writer.h"

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/io/safe_file.h"
#include "core/misc/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lk::misc
{

CXmlWriter::CXmlWriter(bool withHeader)
{
    m_Chunks.reserve(16);
    // Write appends to the last block without checking that there is one, so the first is made
    // here.
    m_Chunks.emplace_back(new char[kBlockSize]);
    if (withHeader)
        Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

CXmlWriter::~CXmlWriter() = default;

void CXmlWriter::Write(const char* text, int32_t length)
{
    if (text == nullptr)
        return;
    size_t remaining = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    // Fills the current block and carries the rest over: with 262140 bytes used, a text of 10 puts
    // 4 here and 6 in a new block. A text that fits exactly adds no block; the next non-empty
    // write then finds no room and starts one.
    while (kBlockSize - m_Used < remaining)
    {
        const size_t room = kBlockSize - m_Used;
        std::memcpy(m_Chunks.back().get() + m_Used, text, room);
        text += room;
        remaining -= room;
        m_Chunks.emplace_back(new char[kBlockSize]);
        m_Used = 0;
    }
    std::memcpy(m_Chunks.back().get() + m_Used, text, remaining);
    m_Used += static_cast<uint32_t>(remaining);
}

void CXmlWriter::WriteText(const std::u16string& text)
{
    const std::string escaped = lk::EscapeXmlW(text);
    Write(escaped.data(), static_cast<int32_t>(escaped.size()));
}

size_t CXmlWriter::GetSize() const
{
    // Three blocks with 10 bytes in the last make 2 * 262144 + 10 = 524298.
    return m_Chunks.empty() ? 0 : (m_Chunks.size() - 1) * size_t(kBlockSize) + m_Used;
}

bool CXmlWriter::SaveToFile(const std::string& pathUtf8) const
{
    if (m_Chunks.empty())
        return false;
    // As the file manager writes files: '\' becomes '/', and the folder is found whatever its letter case.
    std::string logPath = pathUtf8;
    std::replace(logPath.begin(), logPath.end(), '\\', '/');
    const std::string target = lk::fs::GetFileManager()->ResolveForCreation(logPath);
    CSafeFileWriter file;
    if (!file.Open(target))
    {
        LK_LOG("xmlwriter", 3, "Cannot open file to save (\"%s\")", logPath.c_str());
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < m_Chunks.size() && ok; ++i)
        ok = file.Write(m_Chunks[i].get(), ChunkSize(i));
    // The target is replaced only after each chunk was accepted; a failed write skips the commit.
    if (!ok || !file.Commit())
    {
        LK_LOG("xmlwriter", 3, "Cannot save file (\"%s\"): %s", logPath.c_str(), std::strerror(file.GetError()));
        return false;
    }
    return true;
}

bool CXmlWriter::Save(const std::u16string& path) const
{
    return SaveToFile(lk::WideToUtf8(path));
}

bool CXmlWriter::CopyToBuffer(void** data, uint32_t* size) const
{
    if (m_Chunks.empty() || data == nullptr || size == nullptr)
        return false;
    const size_t total = GetSize();
    // malloc may return null for zero bytes, which would look like a lack of memory, so an empty
    // text asks for one byte.
    char* out = static_cast<char*>(std::malloc(total > 0 ? total : 1));
    if (out == nullptr)
        return false;
    // Blocks before the last are full, so chunk i starts at i * kBlockSize in the copy.
    for (size_t i = 0; i < m_Chunks.size(); ++i)
        std::memcpy(out + i * size_t(kBlockSize), m_Chunks[i].get(), ChunkSize(i));
    *data = out;
    *size = static_cast<uint32_t>(total);
    return true;
}

CXmlWriterElement::CXmlWriterElement(CXmlWriter* writer, const char* name) : m_Name(name), m_Writer(writer)
{
    WriteStartTag();
}

CXmlWriterElement::CXmlWriterElement(CXmlWriterElement* parent, const char* name)
    : m_Name(name), m_Writer(parent->m_Writer)
{
    // The parent's start tag must end before the child's begins. Only the first child has this
    // effect.
    parent->EndStartTag();
    WriteStartTag();
}

CXmlWriterElement::~CXmlWriterElement()
{
    Close();
}

CXmlWriterElement CXmlWriterElement::BeginChild(CXmlWriterElement* parent, const char* name)
{
    // The deleted copy constructor is no obstacle: the result is built directly in the caller's
    // object, so the start tag is written once and no temporary closes it early.
    return CXmlWriterElement(parent, name);
}

void CXmlWriterElement::WriteAttribute(const char* name, const char* value)
{
    // Values are raw text (numbers, flags, names a player typed): escaped here, or a quote or an '&' in one
    // would leave a file that no longer loads. Through wide text, so that bytes that are not UTF-8 become
    // U+FFFD instead of swallowing the closing quote when the file is read as UTF-8.
    WriteAttributeW(name, lk::Utf8ToWide(value != nullptr ? value : ""));
}

void CXmlWriterElement::WriteAttributeW(const char* name, const std::u16string& value)
{
    // Must run while the start tag is still open; after EndStartTag the attribute would land in
    // the element's content.
    m_Writer->Write(name);
    m_Writer->Write("=\"", 2);
    m_Writer->WriteText(value);
    m_Writer->Write("\" ", 2);
}

void CXmlWriterElement::EndStartTag()
{
    // The flag also decides the ending: once set, Close writes a full end tag instead of "/>".
    if (!m_HasChildren)
    {
        m_Writer->Write(">\n", 2);
        m_HasChildren = true;
    }
}

void CXmlWriterElement::WriteStartTag()
{
    m_Writer->Write("<", 1);
    m_Writer->Write(m_Name);
    m_Writer->Write(" ", 1);
}

void CXmlWriterElement::Close()
{
    if (m_Closed)
        return;
    // Lets an explicit Close be followed by the destructor without a second end tag.
    m_Closed = true;
    if (m_HasChildren)
    {
        m_Writer->Write("</", 2);
        m_Writer->Write(m_Name);
        m_Writer->Write(">\n", 2);
    }
    else
        m_Writer->Write("/>\n", 3);
}

} // namespace lk::misc
