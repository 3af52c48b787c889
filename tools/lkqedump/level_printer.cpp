/*
 * Walks compiled level data and turns it into text, record by record. The level line comes first,
 * then each scene with its objects, and groups recurse into their children with a deeper indent.
 * All functions append to one string passed by reference, and every number after an "@" is the
 * distance in bytes from the start of the level data. The views point straight into that data,
 * which therefore has to stay alive and unchanged until the text is complete.
 */
#include "level_printer.h"

#include <cinttypes>
#include <cstdio>

#include "print_text.h"

namespace qe::tools
{
namespace
{
void AddColor(std::string& out, const lk::misc::Color& c)
{
    Add(out, " color %u %u %u %u", c.r, c.g, c.b, c.a);
}

// Works for any record with x, y, width, height and angle members; areas, images, clips and videos
// share it so that their placement reads alike.
template <class R> void AddPlacement(std::string& out, const R& r)
{
    Add(out, " offset %g %g size %g %g angle %g", static_cast<double>(r.x), static_cast<double>(r.y),
        static_cast<double>(r.width), static_cast<double>(r.height), static_cast<double>(r.angle));
}

// Prints count siblings starting with object, which is meaningful only if count is not 0. base is
// the start of the whole level data and is handed down unchanged, so nested objects show offsets
// of the same origin.
void PrintObjects(std::string& out, const uint8_t* base, CObjectView object, uint32_t count, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    // The step runs once more after the last sibling; the view it gives is never read.
    for (uint32_t i = 0; i < count; ++i, object = object.GetNext())
    {
        Add(out, "%s@%td %s %s type %s flags %u guid 0x%016" PRIX64 " label %u \"%s\" properties %u\n",
            indent.c_str(), object.GetRecord() - base, ObjectKindName(object.GetKind()),
            Quoted(object.GetId()).c_str(), Quoted(object.GetCustomType()).c_str(), object.GetFlags(),
            object.GetGuid(), object.GetLabelLength(), object.GetLabel(), object.GetPropertyCount());
        for (uint32_t p = 0; p < object.GetPropertyCount(); ++p)
            Add(out, "%s    property %s = %s\n", indent.c_str(), Quoted(object.GetPropertyKey(p)).c_str(),
                Quoted(object.GetPropertyValue(p)).c_str());
        // Starts a second line with the offset of the part that depends on the kind. Each case
        // below has to finish this line with a newline.
        Add(out, "%s    @%td", indent.c_str(), object.GetKindRecord() - base);
        switch (object.GetKind())
        {
        case kObjectGroup:
            Add(out, " group size %u children %u\n", lk::misc::GetU32(object.GetKindRecord()), object.GetChildCount());
            // The children follow the line of their group one level deeper: a group at depth 1 has
            // two spaces, its children four.
            PrintObjects(out, base, object.GetFirstChild(), object.GetChildCount(), depth + 1);
            break;
        case kObjectArea: {
            const AreaRecord area = object.GetArea();
            Add(out, " area");
            AddPlacement(out, area);
            Add(out, " points %u:", area.pointCount);
            for (uint32_t p = 0; p < area.pointCount; ++p)
                Add(out, " (%g %g)", static_cast<double>(object.GetPointX(p)), static_cast<double>(object.GetPointY(p)));
            out += "\n";
            break;
        }
        case kObjectImage: {
            const ImageRecord image = object.GetImage();
            Add(out, " image \"%s\"", image.imageId.c_str());
            AddColor(out, image.color);
            AddPlacement(out, image);
            Add(out, " flip %u %u\n", image.flipH, image.flipV);
            break;
        }
        case kObjectClip: {
            const ClipRecord clip = object.GetClip();
            Add(out, " clip \"%s\"", clip.clipId.c_str());
            AddColor(out, clip.color);
            AddPlacement(out, clip);
            Add(out, " use_alpha %u plays %u flip %u %u\n", clip.useAlpha, clip.playsFromStart, clip.flipH,
                clip.flipV);
            break;
        }
        case kObjectVideo: {
            const VideoRecord video = object.GetVideo();
            Add(out, " video \"%s\"", video.videoId.c_str());
            AddColor(out, video.color);
            AddPlacement(out, video);
            Add(out, " plays %u loops %u flip %u %u\n", video.plays, video.loops, video.flipH, video.flipV);
            break;
        }
        // A kind without a case of its own shows just the offset, and the newline keeps the next
        // object on its own line.
        default:
            out += "\n";
            break;
        }
    }
}
} // namespace

std::string PrintLevelData(const CLevelView& level)
{
    std::string out;
    const uint8_t* base = level.GetData();
    // The version is the fourth byte of the data.
    Add(out, "QST version %u, level data %u bytes\n", base[3], level.GetDataSize());
    Add(out, "@%u level %s packages %s scenes %u size %u\n", kLevelHeaderOffset, Quoted(level.GetId()).c_str(),
        Quoted(level.GetPackages()).c_str(), level.GetSceneCount(), level.GetLevelSize());
    CSceneDataView scene = level.GetFirstScene();
    for (uint32_t i = 0; i < level.GetSceneCount(); ++i, scene = scene.GetNext())
    {
        const SceneHeader header = scene.GetHeader();
        Add(out,
            "@%td scene %s packages %s guid 0x%016" PRIX64 " flags %u size %d %d work_area %d %d %d %d objects %u "
            "record %u\n",
            scene.GetRecord() - base, Quoted(scene.GetId()).c_str(), Quoted(scene.GetPackages()).c_str(), header.guid,
            header.flags, header.width, header.height, header.workArea[0], header.workArea[1], header.workArea[2],
            header.workArea[3], header.objectCount, header.size);
        // Objects start at depth 1, so they stand two spaces to the right of their scene.
        PrintObjects(out, base, scene.GetFirstObject(), scene.GetObjectCount(), 1);
    }
    return out;
}
} // namespace qe::tools
