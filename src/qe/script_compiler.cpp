// The script half of the level compiler: each scene file's "scripts" element to one scene record of script data.
// Scene files are read with pugixml here, which keeps a command's child elements in document order among its
// attributes; pugixml also gives the line of an element for log lines.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/fs/file_access.h"
#include "core/misc/little_endian.h"
#include "core/misc/result_codes.h"
#include "core/misc/xml_reader.h"
#include "qe/level_compiler.h"
#include "qe/script_data.h"
#include "qe/xml_access.h"

namespace qe
{
using lk::core::CSettings;
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::PutU16;
using lk::misc::PutU32;

namespace
{
// pugixml also lists text and, if parsed, comments among a node's children, so loops that count or
// write children filter with this.
bool IsElement(const pugi::xml_node& node)
{
    return node.type() == pugi::node_element;
}

// The element's depth in its document, the root element being 1.
uint32_t ElementDepth(pugi::xml_node node)
{
    // The walk ends at the document node, which is no element. A command tree in a block directly
    // under "scripts" starts at depth 5: scene 1, scripts 2, block 3, its commands container 4.
    uint32_t depth = 0;
    for (; IsElement(node); node = node.parent())
        ++depth;
    return depth;
}

// Gives a null node when there is no child element. A null node has no children in pugixml, so the
// result of a failed child() lookup can be passed in directly.
pugi::xml_node FirstElement(const pugi::xml_node& node)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        if (IsElement(child))
            return child;
    }
    return {};
}
} // namespace

// Writes one scene's blocks into the compiler's output. A record is staged with its sizes and
// counts still open, its variable data is staged behind it, and the open fields are filled in
// afterwards. Positions are kept as offsets and turned into pointers by At only for the write, so
// they don't depend on where the staged bytes lie while more are added.
class CScriptBuilder
{
public:
    explicit CScriptBuilder(CLevelCompiler& compiler) : m_C(compiler) {}

    // Appends the scene's header and blocks, and adds the number of blocks to blockCount rather
    // than setting it, so the caller gets a sum over its scenes. False means the failure has been
    // passed to the compiler's Fail or a helper refused the scene; the caller then drops what was
    // written.
    bool Scene(const lk::fs::CPath& folder, const std::string& sceneId, uint32_t& blockCount)
    {
        lk::fs::CPath path;
        if (!m_C.ScenePath(folder, sceneId, path))
            return false;
        m_C.m_File = path.GetNarrow();
        lk::fs::FileData file;
        if (!lk::fs::GetFileAccess()->ReadFile(lk::fs::CPath(path.GetSlashed()), file))
            return m_C.Fail("%s: the scene file of \"%s\" cannot be read or parsed", m_C.m_File.c_str(),
                            sceneId.c_str());
        // Copied before the file data is released, because LineOf still counts in this text after
        // parsing.
        m_Text.assign(reinterpret_cast<const char*>(file.data), file.size);
        lk::fs::ReleaseFileData(&file);
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(m_Text.data(), m_Text.size());
        if (!parsed)
            return m_C.Fail("%s:%u: the scene file of \"%s\" cannot be parsed: %s", m_C.m_File.c_str(),
                            LineOf(parsed.offset), sceneId.c_str(), parsed.description());
        pugi::xml_node scene = document.find_child_by_attribute("scene", "id", sceneId.c_str());
        if (!scene)
            return m_C.Fail("%s: no element <scene id=\"%s\">", m_C.m_File.c_str(), sceneId.c_str());
        const pugi::xml_node scripts = scene.child("scripts");
        if (!scripts)
            return Fail(scene, "has no element \"scripts\"");
        // Checked before anything is staged. The loops below pick blocks by name and would pass
        // over an unknown element without a word.
        if (!CheckBlockNames(scripts))
            return false;

        uint8_t* header = m_C.Stage(kScriptSceneHeaderSize);
        PutU64(header, ParseGuid(scene.attribute("guid").value()));
        // The header becomes a piece of its own, and its counts, offsets and size are written
        // through this pointer once the blocks are out.
        uint8_t* kept = m_C.FlushPiece();
        const uint64_t start = m_C.GetRunningTotal();
        // The record groups blocks by kind while the file may mix them, so the children are walked
        // once per kind.
        for (uint32_t kind = 0; kind < kBlockKindCount; ++kind)
        {
            const char* name = GetBlockLayout(kind).element;
            // Offsets count from the start of the scene record. The running total was taken after
            // the header, so its size is added back: with 1000 bytes of blocks already flushed,
            // the offset is 1000 plus kScriptSceneHeaderSize. No offset is stored for the action
            // kind.
            if (kind != kActionBlock)
                PutU32(kept + SectionOffsetAt(kind),
                       static_cast<uint32_t>(m_C.GetRunningTotal() - start + kScriptSceneHeaderSize));
            uint32_t count = 0;
            // The blocks of the kind among the children, each followed by those in its columns.
            for (const pugi::xml_node& child : scripts.children())
            {
                if (std::strcmp(child.name(), name) == 0)
                {
                    if (!Block(child, kind))
                        return false;
                    ++count;
                }
                // One level of columns is searched, the same depth that CheckBlockNames covers.
                for (const pugi::xml_node& column : child.children("column"))
                {
                    for (const pugi::xml_node& member : column.children(name))
                    {
                        if (!Block(member, kind))
                            return false;
                        ++count;
                    }
                }
            }
            PutU32(kept + BlockCountAt(kind), count);
            blockCount += count;
        }
        const uint64_t size = m_C.GetRunningTotal() - start + kScriptSceneHeaderSize;
        // This also covers the section offsets cast to 32 bits above: none is larger than the
        // final size, so if the size fits, they did too.
        if (size > UINT32_MAX)
            return Fail(scene, "is beyond the format's size");
        PutU32(kept + kSceneRecordSizeAt, static_cast<uint32_t>(size));
        return true;
    }

private:
    unsigned LineOf(ptrdiff_t offset) const
    {
        unsigned line = 1;
        const size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), m_Text.size());
        for (size_t i = 0; i < end; ++i)
            line += m_Text[i] == '\n' ? 1u : 0u;
        return line;
    }

    // "file:line: <name id="..."> problem".
    bool Fail(const pugi::xml_node& node, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        // A longer problem text is cut to 319 characters and still terminated.
        char problem[320];
        va_list args;
        va_start(args, format);
        std::vsnprintf(problem, sizeof(problem), format, args);
        va_end(args);
        std::string element = std::string("<") + node.name();
        if (const pugi::xml_attribute id = node.attribute("id"))
            element += std::string(" id=\"") + id.value() + "\"";
        // The problem goes in as an argument, not as the format, so percent signs from the scene
        // file are printed as they are.
        return m_C.Fail("%s:%u: %s> %s", m_C.m_File.c_str(), LineOf(node.offset_debug()), element.c_str(), problem);
    }

    // Blocks stand among the children of "scripts" and in the columns of those children; any other element there
    // would be lost silently.
    bool CheckBlockNames(const pugi::xml_node& scripts)
    {
        for (const pugi::xml_node& child : scripts.children())
        {
            if (!IsElement(child))
                continue;
            // kBlockKindCount is the lookup's answer for an unknown name.
            if (BlockKindFromElement(child.name(), std::strlen(child.name())) == kBlockKindCount)
                return Fail(child, "is no block element");
            for (const pugi::xml_node& column : child.children("column"))
            {
                for (const pugi::xml_node& member : column.children())
                {
                    if (IsElement(member) &&
                        BlockKindFromElement(member.name(), std::strlen(member.name())) == kBlockKindCount)
                        return Fail(member, "is no block element");
                }
            }
        }
        return true;
    }

    // A text into its 88-character field; a longer one is refused.
    bool Text(const pugi::xml_node& node, const char* name, const char* text, uint8_t* field)
    {
        // The length is in bytes, so a UTF-8 character outside ASCII uses up more than one. The
        // name serves only the message, which quotes at most 40 bytes of the text.
        const size_t length = std::strlen(text);
        if (length > LevelText::kMaxLength)
            return Fail(node, "%s \"%.40s\" is longer than %zu characters", name, text, LevelText::kMaxLength);
        LevelText value;
        value.AssignCount(text, length);
        WriteTextField(field, value);
        return true;
    }

    bool Attribute(const pugi::xml_node& node, const char* name, size_t at)
    {
        // A missing attribute reads as an empty string in pugixml, so it yields an empty text and
        // no failure.
        return Text(node, name, node.attribute(name).value(), At(at));
    }

    uint8_t* At(size_t offset) { return m_C.StagedAt(offset); }
    size_t Staged() const { return m_C.m_Staged; }

    bool PutCount(const pugi::xml_node& node, const BlockPart& part, size_t base, uint32_t count)
    {
        // Parts with two-byte counters stop at 65535: a count of 70000 would otherwise be stored
        // as 4464.
        if (part.countBytes == 2)
        {
            if (count > UINT16_MAX)
                return Fail(node, "has %u %s, more than the format holds", count, part.element);
            PutU16(At(base + part.countAt), static_cast<uint16_t>(count));
        }
        else
            PutU32(At(base + part.countAt), count);
        return true;
    }

    // Writes one block as the table in script_data.cpp describes it: the fixed part first, then
    // each part's data in table order. The fixed part begins with the record's size at 0, the guid
    // at 4 and the id at 12. The id's field takes 96 bytes, which is why the fields of the single
    // kinds start at 108.
    bool Block(const pugi::xml_node& element, uint32_t kind)
    {
        const BlockLayout& layout = GetBlockLayout(kind);
        const size_t base = Staged();
        m_C.Stage(layout.fixedSize);
        PutU64(At(base + 4), ParseGuid(element.attribute("guid").value()));
        if (!Attribute(element, "id", base + 12))
            return false;
        for (uint32_t i = 0; i < layout.textCount; ++i)
        {
            const BlockText& text = layout.texts[i];
            // A text without an attribute name has no source in the file and is written empty.
            if (text.attribute == nullptr)
                LevelText().WriteTo(At(base + text.at));
            else if (!Attribute(element, text.attribute, base + text.at))
                return false;
        }
        uint32_t flags = 0;
        for (uint32_t i = 0; i < layout.flagCount; ++i)
        {
            const BlockFlag& flag = layout.flags[i];
            const char* value = element.attribute(flag.attribute).value();
            // Without a value of its own a flag needs exactly "true"; the scene event's flag needs
            // event="open". A missing attribute compares as empty and leaves the flag clear.
            if (std::strcmp(value, flag.value != nullptr ? flag.value : "true") == 0)
                flags |= flag.flag;
        }
        // The order of the parts is the order of their bytes behind the fixed part, so it belongs
        // to the format.
        for (uint32_t i = 0; i < layout.partCount; ++i)
        {
            const BlockPart& part = layout.parts[i];
            uint32_t count = 0;
            switch (part.type)
            {
            case PartType::kGuids:
                // Only the first container of this name is read, and a missing one gives a count
                // of 0. Columns, below, are all read into one count.
                for (const pugi::xml_node& input : element.child(part.element).children())
                    count += IsElement(input) ? Guid(input) : 0;
                break;
            case PartType::kMembers:
                for (const pugi::xml_node& column : element.children(part.element))
                {
                    for (const pugi::xml_node& member : column.children())
                        count += IsElement(member) ? Guid(member) : 0;
                }
                break;
            case PartType::kTree: {
                // The offset counts from the block's start. It is written even when no tree
                // follows, so only the flag tells whether a tree stands there.
                if (part.offsetAt != 0)
                    PutU32(At(base + part.offsetAt), static_cast<uint32_t>(Staged() - base));
                // A container without a child element holds no tree.
                const pugi::xml_node tree = FirstElement(element.child(part.element));
                if (tree)
                {
                    flags |= part.flag;
                    if (!Command(tree, ElementDepth(tree)))
                        return false;
                }
                // Goes on to the next part, past PutCount: a tree is announced by its flag bit and
                // has no count.
                continue;
            }
            case PartType::kItemLists:
                for (const pugi::xml_node& list : element.children(part.element))
                {
                    if (!ItemList(list))
                        return false;
                    ++count;
                }
                break;
            case PartType::kArguments:
                for (const pugi::xml_node& argument : element.child(part.element).children())
                {
                    if (!IsElement(argument))
                        continue;
                    if (!Argument(argument, argument.attribute("key").value(), argument.attribute("value").value()))
                        return false;
                    ++count;
                }
                break;
            }
            if (!PutCount(element, part, base, count))
                return false;
        }
        // Written after the parts because trees add their bits on the way. An offset of 0 marks a
        // kind without a flags field.
        if (layout.flagsAt != 0)
            PutU32(At(base + layout.flagsAt), flags);
        const size_t size = Staged() - base;
        if (size > UINT32_MAX)
            return Fail(element, "is beyond the format's size");
        PutU32(At(base), static_cast<uint32_t>(size));
        // The size has to be written before this, since At reaches only staged bytes. Flushing
        // after each block also keeps the running total right for the next section's offset.
        m_C.FlushPiece();
        return true;
    }

    // Returns 1 so that callers can add it straight to their count.
    uint32_t Guid(const pugi::xml_node& node)
    {
        PutU64(m_C.Stage(kGuidSize), ParseGuid(node.attribute("guid").value()));
        return 1;
    }

    bool Argument(const pugi::xml_node& node, const char* key, const char* value)
    {
        const size_t at = Staged();
        m_C.Stage(kArgumentSize);
        // The key's field takes the first 96 bytes and the value's starts right behind it.
        return Text(node, "argument key", key, At(at)) && Text(node, "argument value", value, At(at + 96));
    }

    // The header holds the active object's text at 0, the list's whole size at 96 and a mark at
    // 100 that a command tree follows. Only the first child element is taken as the tree.
    bool ItemList(const pugi::xml_node& list)
    {
        const size_t at = Staged();
        m_C.Stage(kItemListHeaderSize);
        if (!Attribute(list, "active_object", at))
            return false;
        if (const pugi::xml_node tree = FirstElement(list))
        {
            PutU32(At(at + 100), 1);
            if (!Command(tree, ElementDepth(tree)))
                return false;
        }
        // Known only now: the size covers the header and the whole tree.
        PutU32(At(at + 96), static_cast<uint32_t>(Staged() - at));
        return true;
    }

    // depth: the element's depth in the scene file. The engine's XML reader, which reads the same file for the
    // scene's objects, refuses deeper documents; deeper trees are refused here too rather than recursed into.
    bool Command(const pugi::xml_node& element, uint32_t depth)
    {
        if (depth > lk::misc::kXmlLevelCount)
            return Fail(element,
                        "nests commands %u elements deep, past the %u levels of the XML reader (the scene, scripts, "
                        "block and commands elements count among them)",
                        depth, lk::misc::kXmlLevelCount);
        // Both forms begin with the record's size at 0 and its type at 4. A group has its count at
        // 8 and its child commands behind the header; a named command has its name at 8, its count
        // at 104 and its arguments behind that.
        const size_t at = Staged();
        uint32_t count = 0;
        // These two element names are reserved for groups; any other name is taken as a command's
        // name.
        const bool parallel = std::strcmp(element.name(), "parallel") == 0;
        const bool group = parallel || std::strcmp(element.name(), "sequence") == 0;
        if (group)
        {
            m_C.Stage(kCommandGroupSize);
            PutU32(At(at + 4), parallel ? kCommandParallel : kCommandSequence);
            for (const pugi::xml_node& child : element.children())
            {
                if (!IsElement(child))
                    continue;
                if (!Command(child, depth + 1))
                    return false;
                // Counts direct children only, while the group's size also takes in everything
                // nested below them.
                ++count;
            }
        }
        else
        {
            m_C.Stage(kNamedCommandHeaderSize);
            PutU32(At(at + 4), kCommandNamed);
            if (!Text(element, "command name", element.name(), At(at + 8)))
                return false;
            // Positional arguments: the attributes in ascending byte order of their names (the order of a settings
            // group's values), then one per child element from its attribute that sorts first.
            std::vector<pugi::xml_attribute> attributes(element.attributes_begin(), element.attributes_end());
            // For time="3" object="key" the order is object, then time, whatever the file says.
            // Capitals sort before small letters, and equal names keep their file order.
            std::stable_sort(attributes.begin(), attributes.end(),
                             [](const pugi::xml_attribute& a, const pugi::xml_attribute& b) {
                                 return std::strcmp(a.name(), b.name()) < 0;
                             });
            for (const pugi::xml_attribute& attribute : attributes)
            {
                if (!Argument(element, attribute.name(), attribute.value()))
                    return false;
                ++count;
            }
            for (const pugi::xml_node& child : element.children())
            {
                if (!IsElement(child))
                    continue;
                // The child's attribute whose name sorts first.
                pugi::xml_attribute first = child.first_attribute();
                // A child such as count="2" object="key" gives one argument, count with the value
                // 2; its other attributes are not written.
                for (const pugi::xml_attribute& attribute : child.attributes())
                {
                    if (std::strcmp(attribute.name(), first.name()) < 0)
                        first = attribute;
                }
                // A child without attributes gives an empty key and value but is still counted, so
                // the arguments after it keep their positions.
                if (!Argument(child, first.name(), first.value()))
                    return false;
                ++count;
            }
            // The count stays 0 although a slot follows, so the arguments' bytes can't be worked
            // out from the count alone.
            if (count == 0)
            {
                // The one empty slot: two empty texts, hashed like every text the compiler writes.
                uint8_t* slot = m_C.Stage(kArgumentSize);
                WriteTextField(slot, LevelText());
                WriteTextField(slot + 96, LevelText());
            }
        }
        const size_t size = Staged() - at;
        if (size > UINT32_MAX)
            return Fail(element, "is beyond the format's size");
        PutU32(At(at), static_cast<uint32_t>(size));
        // 104 is the name's start at 8 plus its 96-byte field.
        PutU32(At(at + (group ? 8 : 104)), count);
        return true;
    }

    CLevelCompiler& m_C;
    // The scene file's text, for the lines of log lines.
    std::string m_Text;
};

// Clears the output first, so a level file that fails to load leaves it empty.
uint32_t CLevelCompiler::CompileScriptFolder(const lk::fs::CPath& folder, lk::fs::FileData& out)
{
    out = lk::fs::FileData();
    CSettings document;
    if (!LoadLevelFile(folder, document))
        return lk::res::kBadData;
    return CompileScript(document, folder, out);
}

uint32_t CLevelCompiler::CompileScript(const CSettingsGroup& document, const lk::fs::CPath& folder,
                                       lk::fs::FileData& out)
{
    static const SettingsName levelName("level");
    static const SettingsName idName("id");
    out = lk::fs::FileData();
    Reset();
    m_Error.clear();
    const std::string levelFile = lk::fs::CPath::Combine(folder, u"level.xml").GetNarrow();
    m_File = levelFile;

    PutU32(Stage(4), kScriptMagic);
    FlushPiece();
    const CSettingsGroup* level = xml::FirstChild(document, levelName);
    // A document without a level element is read as an empty group, which avoids a null check at
    // each use below.
    const CSettingsGroup& element = level != nullptr ? *level : CSettingsGroup::GetEmptyGroup();
    LevelText id;
    if (!ReadText(element, idName, id))
    {
        Reset();
        return lk::res::kBadData;
    }
    // Taken after the magic was flushed but before the level header is, so the level's size
    // includes the header and leaves out the 4 magic bytes.
    const uint64_t start = m_Total;
    WriteTextField(Stage(kScriptLevelHeaderSize), id);
    // Written through after the last scene, so this flushed piece has to stay where it is while
    // further pieces are added.
    uint8_t* kept = FlushPiece();
    uint32_t scenes = 0;
    uint32_t blocks = 0;
    CScriptBuilder builder(*this);
    for (const std::string& sceneId : xml::SceneIds(element))
    {
        // Scene points m_File at its own file, so it is set back before each scene; a failure to
        // find the next scene's path is then not logged under the previous scene's name.
        m_File = levelFile;
        if (!builder.Scene(folder, sceneId, blocks))
        {
            Reset();
            return lk::res::kBadData;
        }
        ++scenes;
    }
    m_File = levelFile;
    const uint64_t size = m_Total - start;
    if (size > UINT32_MAX)
    {
        Reset();
        Fail("%s: the level's script data is beyond the format's size", m_File.c_str());
        return lk::res::kBadData;
    }
    // These follow the id's 96-byte field: scenes at 96, blocks at 100, size at 104.
    PutU32(kept + 96, scenes);
    PutU32(kept + 100, blocks);
    PutU32(kept + 104, static_cast<uint32_t>(size));
    return JoinAll(out, "script data") ? 0 : lk::res::kBadData;
}
} // namespace qe
