#pragma once
// Append-only XML text built in memory and saved in one go: one element per line, no indentation, every tag
// ending with a blank before its ">" or "/>".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lk::misc
{

class CXmlWriter
{
public:
    static constexpr uint32_t kBlockSize = 262144;

    // With header, starts with the UTF-8 declaration line.
    explicit CXmlWriter(bool withHeader);
    ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Appends bytes unchanged, for markup and for text its caller has escaped already; a negative length means
    // up to the terminator.
    void Write(const char* text, int32_t length = -1);
    // Appends raw text as UTF-8, escaped for XML (element text, attribute values).
    void WriteText(const std::u16string& text);

    // Writes everything to the file, replacing it only once all of it is on disk. False (and a log line on
    // "xmlwriter") when the file can't be created or written; the previous file is then untouched.
    [[nodiscard]] bool SaveToFile(const std::string& pathUtf8) const;
    [[nodiscard]] bool Save(const std::u16string& path) const;
    // One malloc'ed copy of the whole text (the caller frees it); false when there is no block.
    [[nodiscard]] bool CopyToBuffer(void** data, uint32_t* size) const;

    // Total bytes written.
    size_t GetSize() const;

private:
    // Bytes held by chunk i: every chunk but the last is full.
    size_t ChunkSize(size_t i) const { return i + 1 < m_Chunks.size() ? kBlockSize : m_Used; }

    std::vector<std::unique_ptr<char[]>> m_Chunks;
    uint32_t m_Used = 0;
};

// One element; its start tag is written on construction and its end on Close or destruction.
// The name must stay valid while the element is open; children must be closed before their parent.
class CXmlWriterElement
{
public:
    CXmlWriterElement(CXmlWriter* writer, const char* name);
    CXmlWriterElement(CXmlWriterElement* parent, const char* name);
    ~CXmlWriterElement();
    CXmlWriterElement(const CXmlWriterElement&) = delete;
    CXmlWriterElement& operator=(const CXmlWriterElement&) = delete;

    static CXmlWriterElement BeginChild(CXmlWriterElement* parent, const char* name);

    // Values are raw text, escaped once on their way in, so that every value reads back as it was given: a
    // narrow value is UTF-8 (bytes that are not become U+FFFD), a wide one is written as UTF-8. Names are the
    // caller's own XML names and are written unchanged.
    void WriteAttribute(const char* name, const char* value);
    void WriteAttributeW(const char* name, const std::u16string& value);
    void EndStartTag();
    void WriteStartTag();
    void Close();

private:
    const char* m_Name;
    bool m_HasChildren = false;
    bool m_Closed = false;
    CXmlWriter* m_Writer;
};

} // namespace lk::misc
