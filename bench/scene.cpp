// A scene of 2,000 objects (areas and images, with 20 mask pairs) built by a level from compiled data: one frame's
// ApplyObjectChanges with 100 queued insertions (copies of prototypes, each placed behind or in front of a live
// object) and 100 removals, and a click at a point that every object covers, refused by all of them but the back
// one. Microseconds of thread CPU time, the mean and the worst of many frames, beside the 16.7 ms of a 60 fps
// frame, in one run.
//
// Goal: each under 1% of the frame.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "cpu_time.h"
#include "qe/area_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"
#include "qe/scene.h"
#include "res/resource_manager.h"

namespace
{
constexpr int kObjects = 2000;
// Must leave a run of more than 40 objects per pair: SceneText opens a mask at remainder 10 and
// closes it at 40. With 2000 / 20 = 100 that holds; at 49 pairs the run is 40 and no mask_end
// would be written.
constexpr int kMaskPairs = 20;
constexpr int kChanges = 100;
constexpr int kFrames = 300;
// One frame is about 16,667 us, so the 1% goal is about 167 us.
constexpr double kFrameUs = 1e6 / 60.0;

// The back object: it takes the click that everything in front of it refused.
class CTarget : public qe::CAreaObject
{
public:
    using CAreaObject::CAreaObject;
    // Copies as a CTarget, so that a clone keeps the HandleClick below.
    std::unique_ptr<qe::CSceneObject> Clone() const override { return std::make_unique<CTarget>(*this); }
    bool HandleClick(const lk::misc::IntVector&) override { return true; }
};

// Builds ids o0 to o1999 in document order. With runs of 100, o110 opens a mask and o140 closes
// it; of the rest, even numbers become areas and odd ones images. The last, o1999, is odd but is
// forced to be an area, with the ctype that main registers for CTarget.
std::string SceneText()
{
    std::string objects;
    for (int i = 0; i < kObjects; ++i)
    {
        const std::string id = "o" + std::to_string(i);
        // Mask pairs spread through the scene, each bracketing a run of objects.
        const int run = kObjects / kMaskPairs;
        if (i % run == 10)
            objects += "<image id=\"" + id +
                       "\" ctype=\"mask_begin\" image_id=\"none\" offset=\"683 384\" "
                       "size=\"64 64\"/>";
        else if (i % run == 40)
            objects += "<image id=\"" + id +
                       "\" ctype=\"mask_end\" image_id=\"none\" offset=\"683 384\" "
                       "size=\"64 64\"/>";
        else if (i % 2 == 0 || i == kObjects - 1)
            objects += "<area id=\"" + id + "\"" + (i == kObjects - 1 ? " ctype=\"bench_target\"" : "") +
                       "><point offset=\"100 100\"/><point offset=\"1200 120\"/><point offset=\"1250 700\"/>"
                       "<point offset=\"80 650\"/></area>";
        else
            objects += "<image id=\"" + id + "\" image_id=\"none\" offset=\"" + std::to_string(i % 1366) + " " +
                       std::to_string(i % 768) + "\" size=\"64 64\"/>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scene id=\"s\" flags=\"1\" size=\"1366 768\" "
           "work_area=\"0 0 1366 768\"><objects>" +
           objects + "</objects></scene>";
}

struct Figures
{
    double mean = 0;
    double worst = 0;
};

// The mean alone decides the verdict: 100 us gives 0.60% and "met", however high the worst frame
// is. A missed goal does not change the exit code.
void Print(const char* what, const Figures& f)
{
    const double share = f.mean / kFrameUs * 100.0;
    std::printf("%-60s mean %8.1f us, worst %8.1f us = %5.2f%% of a 16.7 ms frame (goal < 1%%): %s\n", what, f.mean,
                f.worst, share, share < 1.0 ? "met" : "MISSED");
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(4);
    // mkdtemp replaces the six X characters in place, so this has to be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "lk-bench-scene-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::filesystem::path folder = pattern;
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the compiler reads them.
    std::ofstream(folder / "level.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><level id=\"bench\"><scenes>"
                                           "<scene id=\"s\"/></scenes></level>";
    std::ofstream(folder / "s.xml") << SceneText();
    qe::CLevelCompiler compiler;
    lk::fs::FileData data;
    // Both calls report success as 0, and validation runs only on data that compiled.
    if (compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), data) != 0 ||
        qe::ValidateLevelData(data.data, data.size, "bench") != 0)
    {
        std::fprintf(stderr, "the bench level does not compile: %s\n", compiler.GetError().c_str());
        return 1;
    }
    std::filesystem::remove_all(folder);

    // The types are registered before the level loads, because the scene's objects name them by
    // ctype.
    qe::RegisterMaskObjectTypes(false);
    qe::RegisterSceneObjectType(qe::LevelText("bench_target"),
                                [](qe::CScene* scene) { return std::make_unique<CTarget>(scene); });
    // Declared outside the block so that a failed click still goes through the cleanup. The block
    // destroys the level before the bytes under its CLevelView are released.
    int result = 0;
    {
        qe::CLevel level;
        if (!level.Load(qe::CLevelView(data.data), nullptr, nullptr, nullptr))
            return 1;
        qe::CScene& scene = *level.GetScenes().front();
        scene.Load();

        Figures changes;
        std::vector<qe::CSceneObject*> inserted;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Queues the removal of the previous frame's copies. Frame 0 has none, so its timing
            // covers insertions only.
            for (qe::CSceneObject* object : inserted)
                scene.RemoveObject(object);
            inserted.clear();
            for (int i = 0; i < kChanges; ++i)
            {
                const auto& live = scene.GetObjects();
                // The remainder keeps the index below 1900, inside the 2000 objects of the scene,
                // while the place varies: frame 10, i 10 gives 3280 % 1900 = 1380.
                const qe::CSceneObject* reference = live[static_cast<size_t>((frame * 131 + i * 197) % 1900)].get();
                std::unique_ptr<qe::CSceneObject> copy =
                    scene.CreateObjectCopy(qe::LevelText(("o" + std::to_string((i * 37) % kObjects)).c_str()));
                // The raw pointer is taken before the move hands the copy to the scene; the next
                // frame needs it for the removal.
                inserted.push_back(copy.get());
                if (i % 2 == 0)
                    scene.InsertObjectBehind(std::move(copy), reference);
                else
                    scene.InsertObjectInFront(std::move(copy), reference);
            }
            // Only applying the queue is timed; making the copies and queueing them stay outside.
            const double start = lk::bench::ThreadCpuUs();
            scene.ApplyObjectChanges();
            const double us = lk::bench::ThreadCpuUs() - start;
            changes.mean += us / kFrames;
            changes.worst = std::max(changes.worst, us);
        }
        // Takes out the last frame's copies, so that the clicks run on the scene as it was built.
        for (qe::CSceneObject* object : inserted)
            scene.RemoveObject(object);
        scene.ApplyObjectChanges();

        Figures click;
        bool taken = true;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const double start = lk::bench::ThreadCpuUs();
            // OnClick stands on the left of && so that it still runs, and is timed, after an
            // earlier click was refused.
            taken = scene.OnClick({683, 384}, qe::LevelText()) && taken;
            const double us = lk::bench::ThreadCpuUs() - start;
            click.mean += us / kFrames;
            click.worst = std::max(click.worst, us);
        }
        std::printf("scene of %zu live objects, %d mask pairs\n", scene.GetObjects().size(), kMaskPairs);
        Print("ApplyObjectChanges, 100 insertions and 100 removals queued", changes);
        Print("a click falling through every object to the back one", click);
        if (!taken)
        {
            std::fprintf(stderr, "the back object did not take the click\n");
            result = 1;
        }
        scene.Unload(true);
    }
    lk::fs::ReleaseFileData(&data);
    lk::res::CResourceManager::DestroyInstance();
    return result;
}
