/*
 * Compiles a level folder, level.xml and one XML file per scene, into a single block of binary
 * data. Records are written into a zeroed staging buffer, cut off as pieces in file order and
 * joined into one allocation at the end; sizes known only after the children are patched into
 * pieces already cut. CompileLevel drives this, going through the scenes to their objects, with
 * groups calling back into the object step for their children. The first problem stops the
 * compile: Fail records and logs it, false travels up, and CompileLevel returns kBadData.
 */
#include "qe/level_compiler.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/misc/color_text.h"
#include "core/misc/little_endian.h"
#include "core/misc/result_codes.h"
#include "core/misc/text.h"
#include "core/misc/value_text.h"
#include "core/misc/xml_reader.h"
#include "qe/level_data.h"
#include "qe/xml_access.h"

namespace qe
{
using lk::core::CSettings;
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using xml::CountChildren;
using xml::Describe;
using xml::FindText;
using xml::FirstChild;
using xml::NameOf;
using xml::TextOf;

namespace
{
constexpr size_t kTextLimit = LevelText::kMaxLength;

// Names are made once: each carries its computed hash, so lookups compare hashes first.
struct Names
{
    SettingsName level{"level"}, scenes{"scenes"}, scene{"scene"}, group{"group"}, objects{"objects"};
    SettingsName id{"id"}, packages{"packages"}, guid{"guid"}, flags{"flags"}, size{"size"}, workArea{"work_area"};
    SettingsName ctype{"ctype"}, objectFlags{"object_flags"}, label{"label"}, properties{"properties"};
    SettingsName property{"property"}, key{"key"}, value{"value"}, offset{"offset"}, angle{"angle"}, point{"point"};
    SettingsName imageId{"image_id"}, clipId{"clip_id"}, videoId{"video_id"}, color{"color"}, flipH{"flip_h"};
    SettingsName flipV{"flip_v"}, useAlpha{"use_alpha"}, animationFlags{"animation_flags"};

    Names()
    {
        for (const SettingsName* name :
             {&level, &scenes, &scene,    &group,    &objects,       &id,      &packages,   &guid,
              &flags, &size,   &workArea, &ctype,    &objectFlags,   &label,   &properties, &property,
              &key,   &value,  &offset,   &angle,    &point,         &imageId, &clipId,     &videoId,
              &color, &flipH,  &flipV,    &useAlpha, &animationFlags})
            name->GetHash();
    }
};

const Names& N()
{
    static const Names names;
    return names;
}

// A group's child objects: every child but "properties".
uint32_t CountChildObjects(const CSettingsGroup& element)
{
    // A group with one "properties" element and three objects gives 4 - 1 = 3. The group loop in
    // CompileKindRecord skips by the same name, which keeps this count equal to the child records
    // it writes.
    return static_cast<uint32_t>(element.GetChildren().size()) - CountChildren(element, N().properties);
}
} // namespace

// An absent attribute succeeds and leaves value alone, so the caller's starting value acts as the
// default; an empty one gives 0. Text that is no number fails, again with value unchanged.
bool ReadIntAttribute(const CSettingsGroup& element, const SettingsName& name, int32_t& value)
{
    const std::string* text = FindText(element, name);
    if (text == nullptr)
        return true;
    if (text->empty())
    {
        value = 0;
        return true;
    }
    int32_t parsed = 0;
    if (lk::misc::ParseIntList(*text, &parsed, 1) != 1)
        return false;
    value = parsed;
    return true;
}

// The number reader gives ±FLT_MAX for what lies beyond a float's range, where a float would be infinite: scene
// geometry refuses both, as the level data's validation refuses infinities and NaN.
namespace
{
bool IsFiniteGeometry(float value)
{
    return std::isfinite(value) && std::fabs(value) < FLT_MAX;
}
} // namespace

// An absent or empty attribute gives 0 and 0. Text with a single number is accepted too, as the
// parse counts as failed only when it finds none. Both results are written even on failure, and
// checking their range is left to the caller.
bool ReadFloatPair(const CSettingsGroup& element, const SettingsName& name, float& first, float& second)
{
    float values[2] = {0.0f, 0.0f};
    const std::string& text = TextOf(element, name);
    const bool ok = text.empty() || lk::misc::ParseFloatList(text, values, 2) != 0;
    first = values[0];
    second = values[1];
    return ok;
}

CLevelCompiler::CLevelCompiler() : m_Staging(kStagingSize, 0) {}

void CLevelCompiler::Reset()
{
    std::memset(m_Staging.data(), 0, m_Staged);
    m_Staged = 0;
    m_Pieces.clear();
    m_Total = 0;
}

// Hands out count zeroed bytes at the end of the staged part. The pointer is good until the next
// Stage, which may move the buffer, or the next FlushPiece, which clears it, so callers fill it at
// once. Growth at least doubles: with 100 bytes, 90 of them used and 20 wanted, the buffer goes to
// max(200, 110) = 200.
uint8_t* CLevelCompiler::Stage(size_t count)
{
    if (m_Staging.size() - m_Staged < count)
        m_Staging.resize(std::max(m_Staging.size() * 2, m_Staged + count), 0);
    uint8_t* room = m_Staging.data() + m_Staged;
    m_Staged += count;
    return room;
}

// Copies the staged bytes into a piece of their own and returns its data. That pointer stays good
// while more pieces are added, since each piece keeps its own heap block; callers rely on this to
// patch a size into a header after its children are compiled. It ends when JoinAll or Reset clears
// the pieces.
uint8_t* CLevelCompiler::FlushPiece()
{
    m_Pieces.emplace_back(m_Staging.begin(), m_Staging.begin() + static_cast<ptrdiff_t>(m_Staged));
    m_Total += m_Staged;
    // Staged bytes are written field by field over zeros: clear what was used.
    std::memset(m_Staging.data(), 0, m_Staged);
    m_Staged = 0;
    return m_Pieces.back().data();
}

bool CLevelCompiler::JoinPieces(lk::fs::FileData& out)
{
    if (m_Total < kFileHeaderSize)
    {
        Reset();
        return Fail("level data of %llu bytes has no file header", static_cast<unsigned long long>(m_Total));
    }
    if (!JoinAll(out, "level data"))
        return false;
    lk::misc::PutU32(const_cast<uint8_t*>(out.data) + 4, out.size);
    return true;
}

// The pieces are gone afterwards, whether the join succeeds or fails. Sizes in the format have 32
// bits, which sets the upper limit.
bool CLevelCompiler::JoinAll(lk::fs::FileData& out, const char* what)
{
    if (m_Total > UINT32_MAX)
    {
        Reset();
        return Fail("%s of %llu bytes is beyond the format", what, static_cast<unsigned long long>(m_Total));
    }
    if (!lk::fs::AllocateFileData(out, static_cast<uint32_t>(m_Total), lk::fs::kFileDataHeapArray))
    {
        Reset();
        return Fail("no memory for %llu bytes of %s", static_cast<unsigned long long>(m_Total), what);
    }
    uint8_t* dst = const_cast<uint8_t*>(out.data);
    for (const std::vector<uint8_t>& piece : m_Pieces)
    {
        // An area without points leaves an empty piece; its data pointer may be null, which memcpy
        // does not allow even for zero bytes.
        if (!piece.empty())
            std::memcpy(dst, piece.data(), piece.size());
        dst += piece.size();
    }
    m_Pieces.clear();
    m_Total = 0;
    return true;
}

// Returns false in every case, so that a caller can report and leave in one statement. The message
// is cut to 511 characters and replaces the one before it in m_Error.
bool CLevelCompiler::Fail(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_Error = text;
    // The finished text is passed as an argument, since names and values from the XML may contain
    // percent signs.
    LK_LOG("qe", 3, "%s", text);
    return false;
}

bool CLevelCompiler::FailAttribute(const CSettingsGroup& element, const SettingsName& name, const char* problem)
{
    const std::string& text = TextOf(element, name);
    return Fail("%s: %s attribute \"%s\" (\"%.40s\") %s", m_File.c_str(), Describe(element).c_str(), name.c_str(),
                text.c_str(), problem);
}

template <uint16_t Capacity>
bool CLevelCompiler::ReadText(const CSettingsGroup& element, const SettingsName& name,
                              lk::String<char, Capacity>& field)
{
    constexpr size_t limit = lk::String<char, Capacity>::kMaxLength;
    const std::string& text = TextOf(element, name);
    if (text.size() <= limit)
    {
        field.AssignCount(text.data(), text.size());
        return true;
    }
    char problem[48];
    std::snprintf(problem, sizeof(problem), "is longer than %zu characters", limit);
    return FailAttribute(element, name, problem);
}

template bool CLevelCompiler::ReadText<LevelText::kCapacity>(const CSettingsGroup&, const SettingsName&, LevelText&);

bool CLevelCompiler::ReadInt(const CSettingsGroup& element, const SettingsName& name, int32_t& value)
{
    return ReadIntAttribute(element, name, value) || FailAttribute(element, name, "is no number");
}

// Empty or absent text gives 0. The range test comes after the parse because a number too large
// for a float parses without an error.
bool CLevelCompiler::ReadFloat(const CSettingsGroup& element, const SettingsName& name, float& value)
{
    value = 0.0f;
    const std::string& text = TextOf(element, name);
    if (!text.empty() && lk::misc::ParseFloatList(text, &value, 1) != 1)
        return FailAttribute(element, name, "is no number");
    return IsFiniteGeometry(value) || FailAttribute(element, name, "is not a finite number");
}

bool CLevelCompiler::ReadPair(const CSettingsGroup& element, const SettingsName& name, float& first, float& second)
{
    if (!ReadFloatPair(element, name, first, second))
        return FailAttribute(element, name, "is no number");
    return (IsFiniteGeometry(first) && IsFiniteGeometry(second)) ||
           FailAttribute(element, name, "is not a finite number");
}

bool CLevelCompiler::ReadColor(const CSettingsGroup& element, lk::misc::Color& color)
{
    // Empty or absent: all channels 0.
    return lk::misc::ParseColor(TextOf(element, N().color), color) ||
           FailAttribute(element, N().color, "is no colour");
}

namespace
{
unsigned LineAt(const std::string& text, ptrdiff_t offset)
{
    const size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), text.size());
    return 1u + static_cast<unsigned>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n'));
}

// The depth of the deepest element (the root being 1), walked without recursion: the document is untrusted.
uint32_t DeepestElement(const pugi::xml_document& document)
{
    // Walks in document order: down to the first child, else on to the next sibling, else up until
    // some ancestor has one. A root with a child that holds a grandchild gives 3.
    uint32_t deepest = 0;
    uint32_t depth = 1;
    pugi::xml_node node = document.first_child();
    while (node)
    {
        if (node.type() == pugi::node_element)
            deepest = std::max(deepest, depth);
        if (node.first_child())
        {
            node = node.first_child();
            ++depth;
            continue;
        }
        // After the last node the climb goes past the document node and node becomes null. Depth
        // has then wrapped below 0, which does not matter as the outer loop ends too.
        while (node && !node.next_sibling())
        {
            node = node.parent();
            --depth;
        }
        if (node)
            node = node.next_sibling();
    }
    return deepest;
}
} // namespace

// The engine's XML reader says only that it refused a file. Read again with pugixml, the file tells why: elements
// nested past the reader's level table, or a fault with its line. "" when the file cannot be read or neither
// explains it (a form of the reader's own dialect).
std::string CLevelCompiler::ExplainXmlRefusal(const lk::fs::CPath& path, const char* nestingNote)
{
    lk::fs::FileData file;
    if (!lk::fs::GetFileAccess()->ReadFile(lk::fs::CPath(path.GetSlashed()), file))
        return "";
    const std::string text(reinterpret_cast<const char*>(file.data), file.size);
    lk::fs::ReleaseFileData(&file);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    char reason[256];
    if (!parsed)
        std::snprintf(reason, sizeof(reason), ": line %u: %s", LineAt(text, parsed.offset), parsed.description());
    else if (const uint32_t depth = DeepestElement(document); depth > lk::misc::kXmlLevelCount)
        std::snprintf(reason, sizeof(reason), ": it nests elements %u deep, past the %u levels of the XML reader%s",
                      depth, lk::misc::kXmlLevelCount, nestingNote);
    else
        return "";
    return reason;
}

bool CLevelCompiler::LoadLevelFile(const lk::fs::CPath& folder, CSettings& document)
{
    const lk::fs::CPath path = lk::fs::CPath::Combine(folder, u"level.xml");
    if (document.LoadXml(path.GetSlashed()))
        return true;
    return Fail("%s: the level file cannot be read or parsed%s", path.GetNarrow().c_str(),
                ExplainXmlRefusal(path, "").c_str());
}

uint32_t CLevelCompiler::CompileLevelFolder(const lk::fs::CPath& folder, lk::fs::FileData& out)
{
    out = lk::fs::FileData();
    CSettings document;
    if (!LoadLevelFile(folder, document))
        return lk::res::kBadData;
    return CompileLevel(document, folder, out);
}

// Writes the file header, the level header and then the scenes in the order SceneIds gives them. A
// failure in any of these steps resets the staging and the pieces before it returns, so the next
// compile starts from nothing.
uint32_t CLevelCompiler::CompileLevel(const CSettingsGroup& document, const lk::fs::CPath& folder,
                                      lk::fs::FileData& out)
{
    out = lk::fs::FileData();
    Reset();
    m_Error.clear();
    m_File = lk::fs::CPath::Combine(folder, u"level.xml").GetNarrow();

    uint8_t* fileHeader = Stage(kFileHeaderSize);
    lk::misc::PutU32(fileHeader, kLevelMagic);
    FlushPiece();

    const CSettingsGroup* level = FirstChild(document, N().level);
    // A document without a level element is read as an empty one: id and packages come out empty
    // and are not refused here.
    const CSettingsGroup& element = level != nullptr ? *level : CSettingsGroup::GetEmptyGroup();
    LevelHeader header;
    if (!ReadText(element, N().id, header.id) || !ReadText(element, N().packages, header.packages))
    {
        Reset();
        return lk::res::kBadData;
    }
    // Taken after the file header was cut off, so the level's size covers its own header and its
    // scenes but not the file header.
    const uint64_t start = m_Total;
    header.WriteTo(Stage(kLevelHeaderSize));
    uint8_t* kept = FlushPiece();

    for (const std::string& sceneId : xml::SceneIds(element))
    {
        if (!CompileSceneNamed(folder, sceneId))
        {
            Reset();
            return lk::res::kBadData;
        }
        ++header.sceneCount;
    }
    header.size = static_cast<uint32_t>(m_Total - start);
    // The offsets 352 and 356 are those of the scene count and the size in the written header, so
    // they have to change together with its layout. A size cut short by the cast above cannot get
    // out, because JoinAll refuses a total beyond 32 bits.
    lk::misc::PutU32(kept + 352, header.sceneCount);
    lk::misc::PutU32(kept + 356, header.size);
    return JoinPieces(out) ? 0 : lk::res::kBadData;
}

bool CLevelCompiler::CompileSceneNamed(const lk::fs::CPath& folder, const std::string& sceneId)
{
    // LoadScene points m_File at the scene's file for its messages. Putting the name back lets a
    // complaint about the next scene id name the level file again.
    const std::string levelFile = m_File;
    const bool ok = CompileScene(folder, sceneId);
    m_File = levelFile;
    return ok;
}

bool CLevelCompiler::ScenePath(const lk::fs::CPath& folder, const std::string& sceneId, lk::fs::CPath& path)
{
    // The id becomes a file name: it must name a file inside the level folder.
    const std::u16string wideId = lk::Utf8ToWide(sceneId);
    if (sceneId.size() > kTextLimit || !lk::fs::CheckSingleFolderName(wideId, "qe"))
        return Fail("%s: the scene id \"%.100s\" is no file name of the level folder", m_File.c_str(), sceneId.c_str());
    path = lk::fs::CPath::Combine(folder, wideId + u".xml");
    return true;
}

// The result points into document, so the caller has to keep document alive while it reads the
// scene. Null means that Fail has already told why.
const CSettingsGroup* CLevelCompiler::LoadScene(const lk::fs::CPath& folder, const std::string& sceneId,
                                                CSettings& document)
{
    lk::fs::CPath path;
    if (!ScenePath(folder, sceneId, path))
        return nullptr;
    m_File = path.GetNarrow();
    if (!document.LoadXml(path.GetSlashed()))
    {
        Fail("%s: the scene file of \"%s\" cannot be read or parsed%s", m_File.c_str(), sceneId.c_str(),
             ExplainXmlRefusal(path, " (the scene, scripts, block and commands elements count among them)").c_str());
        return nullptr;
    }
    const CSettingsGroup* scene = document.FindGroupWithValue(N().scene, N().id, sceneId, false);
    if (scene == nullptr)
    {
        Fail("%s: no element <scene id=\"%s\">", m_File.c_str(), sceneId.c_str());
        return nullptr;
    }
    return scene;
}

// Reads the scene's attributes before staging anything, then writes its header, its objects and
// last the size in the header. An "objects" element is required but may be empty.
bool CLevelCompiler::CompileScene(const lk::fs::CPath& folder, const std::string& sceneId)
{
    CSettings document;
    const CSettingsGroup* scene = LoadScene(folder, sceneId, document);
    if (scene == nullptr)
        return false;
    const CSettingsGroup* objects = FirstChild(*scene, N().objects);
    if (objects == nullptr)
        return Fail("%s: %s has no element \"objects\"", m_File.c_str(), Describe(*scene).c_str());

    SceneHeader header;
    int32_t flags = 0;
    int32_t size[2] = {0, 0};
    if (!ReadText(*scene, N().packages, header.packages) || !ReadInt(*scene, N().flags, flags))
        return false;
    const std::string& sizeText = TextOf(*scene, N().size);
    if (!sizeText.empty() && lk::misc::ParseIntList(sizeText, size, 2) == 0)
        return FailAttribute(*scene, N().size, "is no number");
    const std::string& areaText = TextOf(*scene, N().workArea);
    if (!areaText.empty() && lk::misc::ParseIntList(areaText, header.workArea, 4) == 0)
        return FailAttribute(*scene, N().workArea, "is no number");
    header.id.AssignCount(sceneId.data(), sceneId.size());
    header.guid = ParseGuid(TextOf(*scene, N().guid));
    header.flags = static_cast<uint32_t>(flags);
    header.width = size[0];
    header.height = size[1];
    header.objectCount = static_cast<uint32_t>(objects->GetChildren().size());

    const uint64_t start = m_Total;
    header.WriteTo(Stage(kSceneHeaderSize));
    uint8_t* kept = FlushPiece();
    for (const lk::core::SettingsGroupPtr& child : objects->GetChildren())
    {
        if (!CompileObjectRecord(*child))
            return false;
    }
    const uint64_t recordSize = m_Total - start;
    if (recordSize > UINT32_MAX)
        return Fail("%s: scene \"%s\" is beyond the format's size", m_File.c_str(), sceneId.c_str());
    // The size was unknown when the header was written, so it is patched into the kept piece at
    // offset 392. It covers the scene header and its objects: a total that grew from 1000 to 1600
    // bytes gives 600.
    lk::misc::PutU32(kept + 392, static_cast<uint32_t>(recordSize));
    return true;
}

// Writes what all kinds share, as one piece: header, properties, label. The kind's own record has
// to follow, which CompileObjectRecord sees to. A failure can leave staged bytes behind until
// Reset, which CompileLevel calls.
bool CLevelCompiler::CompileObject(const CSettingsGroup& element)
{
    ObjectHeader header;
    header.kind = ObjectKindFromName(NameOf(element));
    if (header.kind == kObjectOther)
        return Fail("%s: element %s is no object (group, area, image, clip or video)", m_File.c_str(),
                    Describe(element).c_str());
    int32_t flags = 0;
    if (!ReadText(element, N().id, header.id) || !ReadText(element, N().ctype, header.customType) ||
        !ReadInt(element, N().objectFlags, flags))
        return false;
    header.flags = static_cast<uint32_t>(flags);
    header.guid = ParseGuid(TextOf(element, N().guid));

    const CSettingsGroup* properties = FirstChild(element, N().properties);
    // The count is taken the way the loop below selects, by the name "property", so that it
    // matches the entries written.
    header.propertyCount = properties != nullptr ? CountChildren(*properties, N().property) : 0;
    const std::string& labelText = TextOf(element, N().label);
    const std::string label = labelText.empty() ? std::string() : lk::Utf8ToAnsi(labelText);
    header.labelLength = PaddedLabelLength(label.size());
    header.WriteTo(Stage(kObjectHeaderSize));

    if (properties != nullptr)
    {
        LevelText key;
        LevelText value;
        for (const lk::core::SettingsGroupPtr& property : properties->GetChildren())
        {
            if (!property->GetName().Equals(N().property))
                continue;
            if (!ReadText(*property, N().key, key) || !ReadText(*property, N().value, value))
                return false;
            uint8_t* entry = Stage(kPropertySize);
            WriteTextField(entry, key);
            WriteTextField(entry + kTextFieldSize, value);
        }
    }
    // The padded length may exceed the text; the bytes left over are zeros from Stage.
    if (header.labelLength != 0)
        std::memcpy(Stage(header.labelLength), label.data(), label.size());
    FlushPiece();
    return true;
}

bool CLevelCompiler::CompileObjectRecord(const CSettingsGroup& element)
{
    if (!CompileObject(element))
        return false;
    return CompileKindRecord(element, ObjectKindFromName(NameOf(element)));
}

// R is an image, clip or video record. The id comes in separately because its field has a
// different name in each, while the colour and geometry fields are named alike.
template <class R>
bool CLevelCompiler::ReadAssetRecord(const CSettingsGroup& element, const SettingsName& name, R& record,
                                     lk::String<char, 88>& id)
{
    if (!ReadText(element, name, id) || !ReadColor(element, record.color) ||
        !ReadPair(element, N().offset, record.x, record.y) ||
        !ReadPair(element, N().size, record.width, record.height) || !ReadFloat(element, N().angle, record.angle))
        return false;
    return true;
}

bool CLevelCompiler::CompileKindRecord(const CSettingsGroup& element, uint32_t kind)
{
    switch (kind)
    {
    case kObjectGroup: {
        // The object's common part is already cut, so the group's size starts at its own record
        // and takes in its children, nested groups included.
        const uint64_t start = m_Total;
        GroupRecord group;
        group.childCount = CountChildObjects(element);
        group.WriteTo(Stage(kGroupRecordSize));
        uint8_t* kept = FlushPiece();
        for (const lk::core::SettingsGroupPtr& child : element.GetChildren())
        {
            // CompileObject has written the properties already; any other child has to be an
            // object, or the compile fails.
            if (!child->GetName().Equals(N().properties) && !CompileObjectRecord(*child))
                return false;
        }
        const uint64_t size = m_Total - start;
        if (size > UINT32_MAX)
            return Fail("%s: group %s is beyond the format's size", m_File.c_str(), Describe(element).c_str());
        lk::misc::PutU32(kept, static_cast<uint32_t>(size));
        return true;
    }
    case kObjectArea: {
        AreaRecord area;
        if (!ReadPair(element, N().offset, area.x, area.y) || !ReadPair(element, N().size, area.width, area.height) ||
            !ReadFloat(element, N().angle, area.angle))
            return false;
        // Points follow the area record as pairs of floats, y 4 bytes after x. The count is taken
        // by the same element name that the loop tests.
        area.pointCount = CountChildren(element, N().point);
        area.WriteTo(Stage(kAreaRecordSize));
        FlushPiece();
        for (const lk::core::SettingsGroupPtr& point : element.GetChildren())
        {
            if (!point->GetName().Equals(N().point))
                continue;
            float xy[2];
            if (!ReadPair(*point, N().offset, xy[0], xy[1]))
                return false;
            uint8_t* room = Stage(kPointSize);
            lk::misc::PutF32(room, xy[0]);
            lk::misc::PutF32(room + 4, xy[1]);
        }
        FlushPiece();
        return true;
    }
    case kObjectImage: {
        ImageRecord image;
        if (!ReadAssetRecord(element, N().imageId, image, image.imageId))
            return false;
        image.flipH = lk::misc::IsTrueText(TextOf(element, N().flipH)) ? 1 : 0;
        image.flipV = lk::misc::IsTrueText(TextOf(element, N().flipV)) ? 1 : 0;
        image.WriteTo(Stage(kImageRecordSize));
        FlushPiece();
        return true;
    }
    case kObjectClip: {
        ClipRecord clip;
        // Without the attribute a clip plays from the start.
        int32_t animationFlags = 1;
        if (!ReadAssetRecord(element, N().clipId, clip, clip.clipId) ||
            !ReadInt(element, N().animationFlags, animationFlags))
            return false;
        clip.useAlpha = lk::misc::IsTrueText(TextOf(element, N().useAlpha)) ? 1 : 0;
        // Bit 0 alone matters: an absent attribute keeps the 1 from above, while an empty one
        // gives 0, "2" gives 0 and "3" gives 1.
        clip.playsFromStart = static_cast<uint32_t>(animationFlags) & 1u;
        clip.flipH = lk::misc::IsTrueText(TextOf(element, N().flipH)) ? 1 : 0;
        clip.flipV = lk::misc::IsTrueText(TextOf(element, N().flipV)) ? 1 : 0;
        clip.WriteTo(Stage(kClipRecordSize));
        FlushPiece();
        return true;
    }
    case kObjectVideo: {
        VideoRecord video;
        // Unlike a clip, a video without the attribute does not play.
        int32_t animationFlags = 0;
        if (!ReadAssetRecord(element, N().videoId, video, video.videoId) ||
            !ReadInt(element, N().animationFlags, animationFlags))
            return false;
        // Bit 0 is playing and bit 1 looping: "3" sets both, "2" gives plays 0 and loops 1. The
        // value is made unsigned before the shift, so a negative number shifts by its plain bits.
        video.plays = static_cast<uint32_t>(animationFlags) & 1u;
        video.loops = (static_cast<uint32_t>(animationFlags) >> 1) & 1u;
        video.flipH = lk::misc::IsTrueText(TextOf(element, N().flipH)) ? 1 : 0;
        video.flipV = lk::misc::IsTrueText(TextOf(element, N().flipV)) ? 1 : 0;
        video.WriteTo(Stage(kVideoRecordSize));
        FlushPiece();
        return true;
    }
    default:
        // CompileObjectRecord does not get here with an unknown element, as CompileObject has
        // refused it with a message; this case adds none.
        return false;
    }
}

} // namespace qe
