// Fifty auto-loaded pictures of one scene, each in a package of its own (one picture of 256 KiB, copied out of the
// package as a decoder would), shown and hidden as the game's show and hide commands do it (the hidden flag, then
// the object's asset load or release), beside the resource manager loading, completing and releasing the same
// packages directly; interleaved rounds, main-thread CPU per round of all fifty shown and hidden.
//
// Goal: the auto-loaded objects at most 1.1 times the direct loads.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "cpu_time.h"
#include "game/base/events.h"
#include "game/scene/auto_load_object.h"
#include "game/widgets/layout.h"
#include "game/widgets/widget_events.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "res/lkg_builder.h"
#include "res/package.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"
#include "res/xml_asset_desc.h"

namespace
{
constexpr int kPictures = 50;
// Both passes hold all fifty pictures at once before releasing any, so the factory's map peaks at
// 50 x 256 KiB = 12.5 MiB of copied pixels.
constexpr size_t kPictureBytes = 256 * 1024;
// Odd, so that Median has a true middle value: index 41 / 2 = 20, with twenty rounds on either
// side.
constexpr int kRounds = 41;
constexpr double kGoal = 1.1;

using Image = game::CAutoLoadObject<qe::CImageObject>;

// Keeps a copy of each picture's pixels while its package is loaded.
class CPictureFactory : public lk::res::CEmptyResourceFactory
{
public:
    // The name handed to the base is the same "Picture" that RegisterPackages gives AddDesc as the
    // type of each asset; the two must stay equal.
    CPictureFactory() : CEmptyResourceFactory(lk::String<char, 88>("Picture")) {}
    lk::res::Result OnNewResource(lk::res::CXmlAssetDesc* desc, std::unique_ptr<lk::res::AssetData> data) override
    {
        // A reference into data, good only until data is moved away below; the pixels are
        // therefore copied first.
        const lk::fs::FileData& file = data->files[0];
        // Keyed by the asset's id, which has to be read before the description is released on the
        // next line. A second load under the same id replaces the pixels and adds no entry.
        m_Pixels[desc->GetId().ToStdString()].assign(file.data, file.data + file.size);
        lk::res::ReleaseAssetDesc(desc);
        static_cast<void>(lk::res::CResourceManager::FreeAssetData(std::move(data), true));
        return lk::res::kOk;
    }
    bool IsLoaded(const lk::String<char, 88>& name) override { return m_Pixels.count(name.ToStdString()) != 0; }
    lk::res::Result ReleaseResource(const lk::String<char, 88>& name) override
    {
        // erase gives the number of entries removed, 0 or 1, so releasing a name that is not
        // loaded answers kInvalidAsset.
        return m_Pixels.erase(name.ToStdString()) != 0 ? lk::res::kOk : lk::res::kInvalidAsset;
    }
    void ReleaseAllResources() override { m_Pixels.clear(); }

    std::map<std::string, std::vector<uint8_t>> m_Pixels;
};

// The one source of package names: the builder, the label of each scene object and the direct load
// and release all call it, so both ways of loading reach the same packages.
std::string PackageName(int i)
{
    return "picture_" + std::to_string(i);
}

// Builds the packages in memory and registers them under names such as "picture_7", whose single
// asset is "picture_7_image" in "picture_7_image.bin". Stops at the first failure, with the
// earlier packages still registered.
bool RegisterPackages()
{
    const std::string pixels(kPictureBytes, '\x5a');
    for (int i = 0; i < kPictures; ++i)
    {
        lk::test::CLkgBuilder lkg(PackageName(i));
        const std::string id = PackageName(i) + "_image";
        lkg.AddTable("",
                     {{lkg.AddDesc(id, "Picture", id + ".bin"), lkg.AddBlock(pixels), lk::test::CLkgBuilder::kNoFile}});
        const std::vector<uint8_t> bytes = lkg.Build();
        lk::fs::FileData data;
        if (!lk::fs::AllocateFileData(data, static_cast<uint32_t>(bytes.size())))
            return false;
        std::memcpy(const_cast<uint8_t*>(data.data), bytes.data(), bytes.size());
        lk::String<char, 88> name;
        if (lk::res::CResourceManager::GetInstance()->RegisterPackage(data, name, false, nullptr) != lk::res::kOk)
            return false;
    }
    return true;
}

// One scene of the fifty pictures, hidden, each labelled with its package.
bool WriteLevel(const std::filesystem::path& dir)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    std::ofstream(dir / "level.xml") << decl << R"(<level id="l"><scenes><scene id="s"/></scenes></level>)";
    std::string objects;
    // Object 7 becomes id "p7", guid 8 and label "picture_7". Run looks the objects up by the same
    // "p" ids, and the guids start at 1.
    for (int i = 0; i < kPictures; ++i)
        objects += "<image id=\"p" + std::to_string(i) + "\" guid=\"" + std::to_string(i + 1) +
                   "\" ctype=\"auto_load_image\" label=\"" + PackageName(i) +
                   "\" offset=\"100 100\" size=\"64 64\" object_flags=\"2\"/>";
    std::ofstream scene(dir / "s.xml");
    scene << decl << R"(<scene id="s" guid="a" size="1366 768"><objects>)" << objects << "</objects><scripts/></scene>";
    return static_cast<bool>(scene);
}

// Takes a copy because sorting reorders it. The list must not be empty; for an even count this
// gives the upper of the two middle values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Run(const std::filesystem::path& dir)
{
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    // Must exist before any package is loaded and outlive the last release, as it receives the
    // pictures; main destroys the manager only after Run has let it go.
    CPictureFactory factory;
    if (!RegisterPackages() || !WriteLevel(dir))
    {
        std::fprintf(stderr, "auto_load: the packages or the level could not be made\n");
        return 1;
    }
    // Comes before the level is created, because the scene file asks for the "auto_load_image"
    // ctype and the casts below expect objects of that class.
    game::RegisterAutoLoadImageObjectType();
    const lk::gui::WidgetPtr widget(new game::CLayoutWidget());
    game::WidgetEvents::Shown().FireWithName(game::WidgetRef(widget.get()), lk::String<char, 88>("window"));
    qe::CLevelDescription description;
    // A description that fails to load leaves level null, then scene null, then images empty, so
    // the single count check below reports each of these failures.
    std::unique_ptr<qe::CLevel> level = description.LoadFromPath(lk::fs::CPath::FromNarrow(dir / "level.xml"))
                                            ? description.CreateLevel(nullptr, nullptr)
                                            : nullptr;
    qe::CScene* scene = level ? level->FindScene(qe::LevelText("s")) : nullptr;
    std::vector<Image*> images;
    for (int i = 0; scene && i < kPictures; ++i)
        if (auto* image = dynamic_cast<Image*>(scene->FindObject(qe::LevelText(("p" + std::to_string(i)).c_str()))))
            images.push_back(image);
    if (images.size() != static_cast<size_t>(kPictures))
    {
        std::fprintf(stderr, "auto_load: the level does not hold %d auto-loaded pictures\n", kPictures);
        return 1;
    }

    // One round through the scene objects. Showing and hiding are separate loops so that all fifty
    // are loaded together, as in the direct round; only the hidden bit is changed and the other
    // flags are kept.
    const auto objects = [&images] {
        for (Image* image : images)
        {
            image->SetFlags(image->GetFlags() & ~qe::CSceneObject::kHidden);
            image->LoadAssets();
        }
        for (Image* image : images)
        {
            image->SetFlags(image->GetFlags() | qe::CSceneObject::kHidden);
            image->ReleaseAssets();
        }
    };
    // The same round without scene objects. Each load is completed before the next is started, and
    // the releases begin once all fifty are in.
    const auto direct = [manager] {
        std::vector<lk::res::PackageList> lists;
        lists.reserve(kPictures);
        for (int i = 0; i < kPictures; ++i)
        {
            lists.push_back(std::make_shared<lk::res::CPackagePrefetchCtx>());
            static_cast<void>(manager->LoadPackage(lk::String<char, 88>(PackageName(i)), lists.back()));
            // LoadPackage fills the list with references that do not keep their package alive,
            // hence the lock and the test before each use.
            for (const auto& ref : *lists.back())
                if (const auto package = ref.lock())
                    package->FinishPendingOperation();
        }
        for (int i = 0; i < kPictures; ++i)
        {
            // The list lets go of its references before the package is released.
            lists[static_cast<size_t>(i)]->clear();
            static_cast<void>(manager->ReleasePackage(lk::String<char, 88>(PackageName(i)), false, false));
        }
    };
    // A round of each to warm up, then interleaved.
    objects();
    direct();
    // Both ways have loaded and released everything by now, so an entry left in the map means that
    // a release did not reach the factory and the timed rounds would not start from unloaded
    // pictures.
    if (factory.m_Pixels.size() != 0)
    {
        std::fprintf(stderr, "auto_load: a picture stayed loaded\n");
        return 1;
    }
    std::vector<double> objectUs;
    std::vector<double> directUs;
    // The two are timed back to back in every round, so a slow change in the machine's speed falls
    // on both medians alike.
    for (int round = 0; round < kRounds; ++round)
    {
        double start = lk::bench::ThreadCpuUs();
        objects();
        objectUs.push_back(lk::bench::ThreadCpuUs() - start);
        start = lk::bench::ThreadCpuUs();
        direct();
        directUs.push_back(lk::bench::ThreadCpuUs() - start);
    }
    const double objectMedian = Median(objectUs);
    const double directMedian = Median(directUs);
    const double ratio = objectMedian / directMedian;
    std::printf("%d pictures of %zu KiB, each in its own package, %d rounds, main-thread CPU per round of all "
                "shown and hidden:\n",
                kPictures, kPictureBytes / 1024, kRounds);
    std::printf("  resource manager, directly    %8.1f us\n", directMedian);
    std::printf("  auto-loaded pictures          %8.1f us  (%.2fx)\n", objectMedian, ratio);
    // The verdict uses the unrounded ratio: 1.104 prints as 1.10x and is still MISSED. A missed
    // goal changes only this word; the exit code 1 is kept for a failed setup or a picture that
    // stayed loaded.
    std::printf("auto-loaded pictures %.2fx the direct loads (goal: at most %.1fx): %s\n", ratio, kGoal,
                ratio <= kGoal ? "met" : "MISSED");
    return 0;
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(3);
    lk::res::CResourceManager::CreateInstance();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lk_bench_auto_load";
    std::filesystem::create_directories(dir);
    // Run hands its failures back as a code, so the manager and the folder are cleaned up after a
    // failed run too. Its level, widget and factory are gone before the manager is destroyed.
    const int result = Run(dir);
    lk::res::CResourceManager::DestroyInstance();
    std::filesystem::remove_all(dir);
    return result;
}
