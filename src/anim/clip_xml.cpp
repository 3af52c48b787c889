// Clip XML to clip data. The original format placed each list by its count inside a fixed work area, so any
// child out of its place overwrote its neighbours: here such documents are refused instead.
#include <string_view>

#include "anim/clip_data.h"
#include "core/diag/log.h"
#include "core/misc/xml_reader.h"

namespace lk::misc::anim
{
namespace
{

constexpr const char* kChannel = "res";

// The lists of a record, in the order their elements must come.
enum class ListKind : uint8_t
{
    PathPoints,
    Keys,
    Sounds,
    Markers,
};

// Everything the callbacks share during one parse; ParseXml hands it back to them as the user
// pointer. At most one record and one entry are open at a time, and the entry belongs to the open
// record.
struct ClipParse
{
    ClipData clip;
    bool inClip = false;
    bool clipSeen = false;
    bool failed = false;
    // Bytes the block has so far, end marker included.
    uint64_t blockSize = 0;
    // The open record (an index into clip.records) and the depth of its element; -1 when none.
    int64_t record = -1;
    uint32_t recordDepth = 0;
    // The list whose entry is open and that entry's depth; the last list of the record opened so far.
    bool entryOpen = false;
    ListKind entryList = ListKind::PathPoints;
    uint32_t entryDepth = 0;
    ListKind lastList = ListKind::PathPoints;

    // Needs record >= 0. An index stays right when records grows, where a pointer could dangle.
    ClipObjectRecord& Record() { return clip.records[static_cast<size_t>(record)]; }

    // Returns false so that a callback can log, mark the parse failed and refuse in one statement.
    bool Fail(const char* message)
    {
        LK_LOG(kChannel, 3, "ClipsXmlParser - %s", message);
        failed = true;
        return false;
    }

    // Adds first and compares after, so a block of exactly kClipWorkAreaSize bytes passes and one
    // byte more fails.
    bool Grow(uint32_t bytes)
    {
        blockSize += bytes;
        if (blockSize > kClipWorkAreaSize)
            return Fail("clip is larger than the 1048576-byte work area");
        return true;
    }
};

bool Is(const lk::misc::XmlLevel& level, std::string_view name)
{
    // The name is compared by length and by case: "Clip" is the asset's own element, "clip" a
    // nested clip object.
    return std::string_view(level.name, level.nameLength) == name;
}

// Gives 0 for an element that is not an object, which OnElement takes as a sign to try the list
// elements.
uint32_t ObjectKind(const lk::misc::XmlLevel* levels, uint32_t depth)
{
    const lk::misc::XmlLevel& level = levels[depth];
    if (Is(level, "image"))
        return kClipObjectImage;
    if (Is(level, "particle"))
        return kClipObjectParticle;
    if (Is(level, "clip"))
        return kClipObjectClip;
    if (Is(level, "text"))
        return kClipObjectText;
    // A path is an object only as a child of the document's root.
    if (depth == 1 && Is(level, "path"))
        return kClipObjectPath;
    return 0;
}

bool StartClip(ClipParse& parse)
{
    if (parse.inClip || parse.record >= 0)
        return parse.Fail("Clip element inside a Clip element");
    // A later Clip starts the block again.
    parse.clip = ClipData();
    parse.inClip = true;
    parse.clipSeen = true;
    // The header is counted here, the records and entries as they open, and the end marker when
    // the Clip closes.
    parse.blockSize = kClipHeaderSize;
    return true;
}

bool StartRecord(ClipParse& parse, uint32_t kind, uint32_t depth)
{
    if (!parse.inClip)
        return parse.Fail("object element outside a Clip element");
    if (parse.record >= 0)
        return parse.Fail("object element inside another object element");
    // The size is checked before the record is added, so a refused element leaves no half-made
    // record behind.
    if (!parse.Grow(GetClipBareRecordSize(kind)))
        return false;
    parse.clip.records.emplace_back();
    parse.clip.records.back().kind = kind;
    parse.record = static_cast<int64_t>(parse.clip.records.size() - 1);
    parse.recordDepth = depth;
    parse.lastList = ListKind::PathPoints;
    return true;
}

bool StartEntry(ClipParse& parse, ListKind list, uint32_t depth)
{
    if (parse.record < 0)
        return parse.Fail("list element outside an object element");
    if (parse.entryOpen)
        return parse.Fail("list element inside another list element");
    ClipObjectRecord& record = parse.Record();
    // The enum's order is the rule: after a kp (1), an sd (2) or another kp passes and a p (0) is
    // refused. A list may be left out, since the test just forbids going back.
    if (list < parse.lastList)
        return parse.Fail("children of an object out of order (path points, key points, sound points, key markers)");
    size_t count = 0;
    // Sound points and markers share this size; the other two lists replace it below.
    uint32_t bytes = kClipSoundPointSize;
    const char* limit = nullptr;
    switch (list)
    {
    case ListKind::PathPoints:
        if (record.kind != kClipObjectPath)
            return parse.Fail("path point outside a path");
        count = record.pathPoints.size();
        bytes = kClipPathPointSize;
        limit = "path can't have more than 255 points, aborting";
        break;
    case ListKind::Keys:
        count = record.keys.size();
        bytes = kClipKeyPointSize;
        limit = "clip can't have more than 255 keypoints, aborting";
        break;
    case ListKind::Sounds:
        count = record.sounds.size();
        limit = "clip can't have more than 255 soundpoints, aborting";
        break;
    case ListKind::Markers:
        count = record.markers.size();
        limit = "clip can't have more than 255 keymarkers, aborting";
        break;
    }
    // Tested before adding, so kClipMaxListEntries entries fit and the next one is refused.
    if (count >= kClipMaxListEntries)
        return parse.Fail(limit);
    if (!parse.Grow(bytes))
        return false;
    switch (list)
    {
    case ListKind::PathPoints:
        record.pathPoints.emplace_back();
        break;
    case ListKind::Keys:
        record.keys.emplace_back();
        break;
    case ListKind::Sounds:
        record.sounds.emplace_back();
        break;
    case ListKind::Markers:
        record.markers.emplace_back();
        break;
    }
    // From here attributes go to the entry just added, the last of its list, until OnElementEnd
    // closes it.
    parse.entryOpen = true;
    parse.entryList = list;
    parse.entryDepth = depth;
    parse.lastList = list;
    return true;
}

bool OnElement(void* user, lk::misc::XmlLevel* levels, uint32_t depth)
{
    auto& parse = *static_cast<ClipParse*>(user);
    const lk::misc::XmlLevel& level = levels[depth];
    if (Is(level, "Clip"))
        return StartClip(parse);
    // A path deeper than depth 1 yields 0 and is passed over as an unknown element; a p inside it
    // is then refused unless a path record is already open.
    if (const uint32_t kind = ObjectKind(levels, depth))
        return StartRecord(parse, kind, depth);
    if (Is(level, "p"))
        return StartEntry(parse, ListKind::PathPoints, depth);
    if (Is(level, "kp"))
        return StartEntry(parse, ListKind::Keys, depth);
    if (Is(level, "sd"))
        return StartEntry(parse, ListKind::Sounds, depth);
    if (Is(level, "kpid"))
        return StartEntry(parse, ListKind::Markers, depth);
    return true;
}

bool OnElementEnd(void* user, lk::misc::XmlLevel* levels, uint32_t depth)
{
    auto& parse = *static_cast<ClipParse*>(user);
    if (Is(levels[depth], "Clip") && parse.inClip)
    {
        // The end marker is the last part of the block, so its size can still push the clip over
        // the limit.
        parse.inClip = false;
        return parse.Grow(kClipEndMarkerSize);
    }
    // An unnamed end tag closes an element without a callback, so an end may come from above the open entry
    // or record: everything at or below its depth is closed with it.
    if (parse.entryOpen && depth <= parse.entryDepth)
        parse.entryOpen = false;
    // With a record at depth 1 and its entry at depth 2, an end at 2 closes the entry alone and an
    // end at 1 closes both.
    if (parse.record >= 0 && depth <= parse.recordDepth)
        parse.record = -1;
    return true;
}

template <class T>
bool Apply(ClipParse& parse, std::span<const StoredField<T>> fields, T& item, std::string_view name,
           std::string_view value)
{
    // Refused is the one result that fails the document.
    if (ApplyAttribute(fields, item, name, value, kChannel) == ApplyResult::Refused)
        return parse.Fail("attribute value does not fit its field");
    return true;
}

bool ApplyToHeader(ClipParse& parse, std::string_view name, std::string_view value)
{
    // "id" names the asset elsewhere and is not stored.
    if (name == "absolute_transform")
    {
        // Other values, "false" included, leave the bit as it is; StartClip has already put the
        // flags back to their defaults.
        if (value == "true")
            parse.clip.flags |= kClipAbsoluteTransform;
        return true;
    }
    return Apply(parse, GetClipHeaderFields(), parse.clip, name, value);
}

bool OnAttribute(void* user, lk::misc::XmlLevel* levels, uint32_t depth, const lk::misc::XmlSpan& nameSpan,
                 const lk::misc::XmlSpan& valueSpan, bool)
{
    auto& parse = *static_cast<ClipParse*>(user);
    const std::string_view name(nameSpan.text, nameSpan.length);
    const std::string_view value(valueSpan.text, valueSpan.length);
    if (Is(levels[depth], "Clip"))
        return ApplyToHeader(parse, name, value);
    // Attributes go to the innermost open item, whichever element carries them.
    if (parse.record < 0)
        return true;
    ClipObjectRecord& record = parse.Record();
    if (parse.entryOpen)
    {
        // back() is valid: StartEntry adds the entry before it sets entryOpen.
        switch (parse.entryList)
        {
        case ListKind::PathPoints:
            return Apply(parse, GetClipPathPointFields(), record.pathPoints.back(), name, value);
        case ListKind::Keys:
            return Apply(parse, GetClipKeyPointFields(), record.keys.back(), name, value);
        case ListKind::Sounds:
            return Apply(parse, GetClipSoundPointFields(), record.sounds.back(), name, value);
        case ListKind::Markers:
            // Markers are read with the sound point table; the two kinds of entry share their
            // fields.
            return Apply(parse, GetClipSoundPointFields(), record.markers.back(), name, value);
        }
    }
    // The attribute is offered to the fields common to objects and then to those of this kind; a
    // refusal by either fails the document.
    if (ApplyAttribute(GetClipCommonFields(), record, name, value, kChannel) == ApplyResult::Refused ||
        ApplyAttribute(GetClipKindFields(record.kind), record, name, value, kChannel) == ApplyResult::Refused)
        return parse.Fail("attribute value does not fit its field");
    return true;
}

} // namespace

bool ParseClipsXml(const char* text, size_t size, ClipData& out)
{
    // Cleared first, so a failed parse leaves empty data rather than the caller's old contents.
    out = ClipData();
    ClipParse parse;
    if (text == nullptr ||
        !lk::misc::ParseXml(text, size, &parse, OnElement, OnAttribute, nullptr, OnElementEnd, nullptr))
    {
        LK_LOG(kChannel, 3, "ClipsXmlParser - malformed document");
        return false;
    }
    // Checked apart from ParseXml's result, so a failure noted by a callback counts either way.
    if (parse.failed)
        return false;
    if (!parse.clipSeen)
    {
        LK_LOG(kChannel, 3, "ClipsXmlParser - no Clip element");
        return false;
    }
    out = std::move(parse.clip);
    return true;
}

bool ParseClipsXml(const char* text, size_t size, std::vector<uint8_t>& block)
{
    // Emptied before parsing, so XML that is refused leaves no bytes from an earlier call.
    block.clear();
    ClipData clip;
    return ParseClipsXml(text, size, clip) && WriteClipBlock(clip, block);
}

} // namespace lk::misc::anim
