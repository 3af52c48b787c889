// The resource manager's package registry in packed mode (search, duplicates, registration and its codes) and
// the packages holders it steps: release before the first frame, loading twice, waiting for packages a source
// provides later, and the step delay.
#include <gtest/gtest.h>

#include <cstring>

#include "core/time/time_system.h"
#include "lkg_builder.h"
#include "res/package.h"
#include "res/resource_factory.h"
#include "res_fixture.h"

namespace
{
using lk::res::CResourceManager;
using lk::test::CLkgBuilder;
using Strings = std::vector<std::string>;

std::string PackageBytes(const std::string& name, int assets = 1)
{
    CLkgBuilder lkg(name);
    std::vector<CLkgBuilder::Entry> entries;
    for (int i = 0; i < assets; ++i)
        entries.push_back({lkg.AddDesc(name + std::to_string(i), "Thing"), lkg.AddBlock("x"), CLkgBuilder::kNoFile});
    lkg.AddTable("", entries);
    const std::vector<uint8_t> bytes = lkg.Build();
    return std::string(bytes.begin(), bytes.end());
}

lk::fs::FileData Heap(const std::string& bytes)
{
    lk::fs::FileData data;
    EXPECT_TRUE(lk::fs::AllocateFileData(data, static_cast<uint32_t>(bytes.size())));
    std::memcpy(const_cast<uint8_t*>(data.data), bytes.data(), bytes.size());
    return data;
}

// Records the hooks that the manager and the holder's own flows call.
class CRecordingHolder : public lk::res::CPackagesHolder
{
public:
    void OnLoadPackages(bool stepByStep) override { Note(stepByStep ? "load(1)" : "load(0)"); }
    void OnReleasePackages() override { Note("release"); }
    void OnPackagesLoaded() override { ++m_LoadedCalls; }
    void OnNothingPending() override { Note("nothing pending"); }
    void OnRegistered() override { Note("registered"); }
    void OnUnregistered() override { Note("unregistered"); }

    void Note(const std::string& entry) { m_Journal.push_back(entry); }
    Strings Take() { return std::exchange(m_Journal, {}); }

    Strings m_Journal;
    int m_LoadedCalls = 0;
};

class CLaterSource : public lk::res::IPackageSource
{
public:
    void Request(const lk::String<char, 88>& name) override { m_Requested.push_back(name.ToStdString()); }
    bool IsExpected(const lk::String<char, 88>& name) override { return name == "later"; }
    Strings m_Requested;
};

class PackageRegistryTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        CResourceManager::CreateInstance();
        m_Manager = CResourceManager::GetInstance();
        m_Factory = std::make_unique<lk::res::CEmptyResourceFactory>(lk::String<char, 88>("Thing"));
    }
    void TearDown() override
    {
        m_Factory.reset();
        ResTest::TearDown();
    }
    void StartPacked() { ASSERT_EQ(m_Manager->InitForProfile("en", false), lk::res::kOk); }
    // Registers a package of that name from memory.
    void Register(const std::string& name, int assets = 1)
    {
        lk::fs::FileData data = Heap(PackageBytes(name, assets));
        lk::String<char, 88> registered;
        ASSERT_EQ(m_Manager->RegisterPackage(data, registered, false, nullptr), lk::res::kOk);
        EXPECT_EQ(registered.ToStdString(), name);
    }
    // One frame at the given time of the root clock.
    void Frame(int32_t ms)
    {
        lk::core::GetTimeSystem()->GetRoot()->m_Time = ms;
        m_Manager->Update();
    }

    CResourceManager* m_Manager = nullptr;
    std::unique_ptr<lk::res::CEmptyResourceFactory> m_Factory;
};
} // namespace

// Binary packages come from "packages" of every file source; a duplicate name is dropped and the search goes on.
// A second init changes the profile of the registered packages instead of searching again.
TEST_F(PackageRegistryTest, PackedSearchKeepsTheFirstOfANameAndGoesOn)
{
    Write("packages/a.pkg", PackageBytes("alpha"));
    Write("packages/b.pkg", PackageBytes("alpha"));
    Write("packages/c.pkg", PackageBytes("gamma"));
    Write("packages/d.pkg", "garbage");
    Write("packages/folder.pkg/x", "");
    Write("packages/skipped.xml", lk::test::Xml(R"(<package id="xml"><res id="a" collection="c"/></package>)"));
    StartPacked();
    EXPECT_EQ(lk::test::ToStd(lk::res::GetPackageNames()), (Strings{"alpha", "gamma"}));
    std::string log = LogText();
    EXPECT_NE(log.find("Package 'alpha' has non unique id"), std::string::npos);
    EXPECT_NE(log.find("Can not load package from './packages/d.pkg'"), std::string::npos);
    EXPECT_NE(log.find("SearchForPackages returned: 0x00000000"), std::string::npos);
    EXPECT_EQ(m_Manager->LoadAsset("alpha0"), lk::res::kNotAvailable);

    ASSERT_EQ(m_Manager->InitForProfile("de", false), lk::res::kOk);
    log = LogText();
    EXPECT_EQ(lk::test::CountOf(log, "CResourceManager::SearchForBinPackages()"), 1u);
    EXPECT_EQ(m_Manager->GetPackages().front()->GetCurrentProfile().ToStdString(), "de");

    ASSERT_EQ(m_Manager->ChangeProfile("en", false, true), lk::res::kOk);
    EXPECT_EQ(lk::test::CountOf(LogText(), "CResourceManager::SearchForBinPackages()"), 2u) << "forgotten: searched";
    ASSERT_EQ(m_Manager->Reset(), lk::res::kOk);
    EXPECT_TRUE(lk::res::GetPackageNames().empty());
}

TEST_F(PackageRegistryTest, LoadAssetCodes)
{
    Write("assets/main.col/collection.xml", lk::test::Xml(R"(<collection id="main"><res id="a"/></collection>)"));
    Write("assets/main.col/a.xml", lk::test::Xml(R"(<Thing id="a"><profile id="en" file="a.bin"/></Thing>)"));
    Write("assets/main.col/a.bin", "A");
    StartManager("en");
    EXPECT_EQ(m_Manager->LoadAsset(""), lk::res::kEmptyId);
    EXPECT_EQ(m_Manager->LoadAsset("unknown"), lk::res::kInvalidAsset);
    EXPECT_NE(LogText().find("Can not find asset 'unknown'"), std::string::npos);
    std::unique_ptr<lk::res::AssetData> data = m_Manager->LoadAssetData("a");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->files[0].data), data->files[0].size), "A");
    EXPECT_EQ(CResourceManager::FreeAssetData(std::move(data), true), lk::res::kOk);
    EXPECT_EQ(m_Manager->LoadAssetData(""), nullptr);
    std::vector<lk::String<char, 88>> deps;
    EXPECT_EQ(m_Manager->CollectAssetDependencies(deps, "a"), lk::res::kOk);
    EXPECT_EQ(m_Manager->CollectAssetDependencies(deps, "unknown"), lk::res::kInvalidAsset);
}

TEST_F(PackageRegistryTest, RegistrationCodesAndLogLines)
{
    StartPacked();
    Write("one.pkg", PackageBytes("one", 2));
    Write("again.pkg", PackageBytes("one"));
    Write("bad.pkg", "bad");
    lk::String<char, 88> name;
    EXPECT_EQ(m_Manager->RegisterPackageFile(lk::fs::CPath(u"missing.pkg"), name, false, nullptr),
              lk::res::kFileNotFound);
    EXPECT_EQ(m_Manager->RegisterPackageFile(lk::fs::CPath(u"bad.pkg"), name, false, nullptr), lk::res::kBadData);
    EXPECT_TRUE(name.IsEmpty());
    ASSERT_EQ(m_Manager->RegisterPackageFile(lk::fs::CPath(u"one.pkg"), name, true, nullptr), lk::res::kOk);
    EXPECT_EQ(name.ToStdString(), "one");
    EXPECT_GE(m_Manager->FindPackage("one", true), 0) << "without a list the load completes at once";
    EXPECT_EQ(m_Manager->RegisterPackageFile(lk::fs::CPath(u"again.pkg"), name, false, nullptr),
              lk::res::kAlreadyPresent);

    // A refused registration leaves the data with the caller.
    lk::fs::FileData twice = Heap(PackageBytes("one"));
    EXPECT_EQ(m_Manager->RegisterPackage(twice, name, false, nullptr), lk::res::kAlreadyPresent);
    EXPECT_EQ(lk::fs::ReleaseFileData(&twice), 0u);
    lk::fs::FileData bad = Heap("bad");
    EXPECT_EQ(m_Manager->RegisterPackage(bad, name, false, nullptr), lk::res::kBadData);
    EXPECT_EQ(lk::fs::ReleaseFileData(&bad), 0u);

    auto list = std::make_shared<lk::res::CPackagePrefetchCtx>();
    lk::fs::FileData two = Heap(PackageBytes("two", 2));
    ASSERT_EQ(m_Manager->RegisterPackage(two, name, true, list), lk::res::kOk);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().lock()->GetState(), lk::res::CPackage::State::LoadingStepByStep);
    std::string log = LogText();
    EXPECT_NE(log.find("Package from 'again.pkg' has non unique id"), std::string::npos);
    EXPECT_NE(log.find("Package 'one' has non unique id"), std::string::npos);
    EXPECT_NE(log.find("Can not load package from 'bad.pkg'"), std::string::npos);
    EXPECT_NE(log.find("Can not register package"), std::string::npos);

    const size_t before = lk::test::CountOf(LogText(), "[res]");
    EXPECT_EQ(m_Manager->UnregisterPackage("", false), lk::res::kNotRegistered);
    EXPECT_EQ(lk::test::CountOf(LogText(), "[res]"), before) << "an empty name is not logged";
    EXPECT_EQ(m_Manager->UnregisterPackage("nothing", false), lk::res::kNotRegistered);
    EXPECT_EQ(m_Manager->ReleasePackage("nothing", false, false), lk::res::kNotRegistered);
    EXPECT_EQ(m_Manager->ReloadPackage("one"), lk::res::kNotAvailable) << "packed mode";
    // A step-by-step load completes when its package leaves the registry.
    EXPECT_EQ(m_Manager->UnregisterPackage("two", false), lk::res::kOk);
    EXPECT_TRUE(list->front().expired());
    // Whole paths only.
    EXPECT_EQ(m_Manager->UnregisterPackageByPath(lk::fs::CPath(u"one"), false), lk::res::kNotRegistered);
    EXPECT_EQ(m_Manager->UnregisterPackageByPath(lk::fs::CPath(), false), lk::res::kNotRegistered);
    EXPECT_EQ(m_Manager->UnregisterPackageByPath(lk::fs::CPath(u"one.pkg"), false), lk::res::kOk);
    EXPECT_TRUE(lk::res::GetPackageNames().empty());
    log = LogText();
    EXPECT_NE(log.find("Package 'nothing' is not registered"), std::string::npos);
    EXPECT_NE(log.find("Package for path 'one' is not registered"), std::string::npos);
}

// Without force a package that another list still holds stays registered; an unloaded package leaves by its path.
TEST_F(PackageRegistryTest, UnregisterWithAndWithoutForce)
{
    StartPacked();
    Register("shared", 2);
    auto first = std::make_shared<lk::res::CPackagePrefetchCtx>();
    auto second = std::make_shared<lk::res::CPackagePrefetchCtx>();
    ASSERT_EQ(lk::res::LoadPackagesFromText(" shared  shared", first), lk::res::kOk);
    EXPECT_EQ(lk::res::LoadPackagesFromText("shared", nullptr), lk::res::kNotAvailable);
    m_Manager->GetPackages().front()->FinishPendingOperation();
    EXPECT_EQ(m_Manager->UnregisterPackage("shared", false), lk::res::kStillReferenced);
    EXPECT_NE(LogText().find("Can not unregister package 'shared'"), std::string::npos);
    EXPECT_EQ(m_Manager->UnregisterPackage("shared", true), lk::res::kOk);
    EXPECT_TRUE(first->front().expired());

    Write("idle.pkg", PackageBytes("idle"));
    lk::String<char, 88> name;
    ASSERT_EQ(m_Manager->RegisterPackageFile(lk::fs::CPath(u"idle.pkg"), name, false, nullptr), lk::res::kOk);
    EXPECT_EQ(m_Manager->UnregisterPackageByPath(lk::fs::CPath(u"idle.pkg"), false), lk::res::kOk);
    EXPECT_TRUE(lk::res::GetPackageNames().empty());
}

// A holder that loads step by step and dies before the next frame never reaches the registered set; holders
// waiting in the pending sets survive a release of all resources.
TEST_F(PackageRegistryTest, HolderReleasedBeforeTheFirstFrame)
{
    StartPacked();
    Register("p", 3);
    {
        CRecordingHolder holder;
        EXPECT_TRUE(holder.AddPackages({"p"}));
        holder.LoadPackages(true);
        EXPECT_EQ(holder.Take(), (Strings{"load(1)"}));
    }
    Frame(0);
    const auto package = m_Manager->GetPackages().front();
    EXPECT_EQ(package->GetLoadCount(), 0u);

    CRecordingHolder waiting;
    EXPECT_TRUE(waiting.AddPackages({"p"}));
    waiting.LoadPackages(true);
    ASSERT_EQ(m_Manager->ReleaseAllResources(), lk::res::kOk);
    Frame(0);
    EXPECT_EQ(waiting.Take(), (Strings{"load(1)", "registered"}));
    EXPECT_TRUE(m_Manager->IsHolderRegistered(&waiting));
}

// Loading twice keeps the package loaded once; released and loaded again it comes back.
TEST_F(PackageRegistryTest, HolderLoadsTwiceAndReleases)
{
    StartPacked();
    Register("p", 3);
    CRecordingHolder holder;
    EXPECT_TRUE(holder.AddPackages({"p", "", "p"}));
    EXPECT_FALSE(holder.AddPackages({"p", ""})) << "nothing new";
    holder.LoadPackages(false);
    holder.LoadPackages(false);
    const auto package = m_Manager->GetPackages().front();
    EXPECT_TRUE(package->IsLoaded());
    EXPECT_EQ(package->GetLoadCount(), 1u);
    EXPECT_TRUE(holder.IsLoaded());
    EXPECT_EQ(holder.m_LoadedCalls, 2);

    holder.ReleasePackages();
    Frame(0);
    Frame(0);
    Frame(0);
    EXPECT_EQ(package->GetState(), lk::res::CPackage::State::Unloaded);
    EXPECT_EQ(holder.Take(), (Strings{"load(0)", "load(0)", "release"}));

    holder.LoadPackages(true);
    EXPECT_FALSE(holder.IsLoaded());
    Frame(0); // registered; the package creates its first asset
    Frame(0);
    Frame(0); // the last asset: the holder's step finds everything loaded and leaves
    Frame(0);
    EXPECT_TRUE(holder.IsLoaded());
    EXPECT_EQ(holder.Take(), (Strings{"load(1)", "registered", "unregistered"}));
}

// Without a package source an unregistered name is missing; with one, the holder waits for it, loads it once it
// is registered and then leaves the manager.
TEST_F(PackageRegistryTest, HolderWaitsForPackagesOfTheSource)
{
    StartPacked();
    {
        CRecordingHolder holder;
        EXPECT_TRUE(holder.ParsePackageList("  gone  "));
        EXPECT_EQ(lk::test::ToStd(holder.GetMissing()), (Strings{"gone"}));
        holder.RequestPending();
        EXPECT_EQ(holder.Take(), (Strings{"nothing pending"}));
        EXPECT_NE(LogText().find("Can not find package 'gone'"), std::string::npos);
    }

    auto source = std::make_shared<CLaterSource>();
    m_Manager->SetPackageSource(source);
    CRecordingHolder holder;
    EXPECT_TRUE(holder.SetPackagesFromText("later"));
    EXPECT_EQ(lk::test::ToStd(holder.GetPending()), (Strings{"later"}));
    holder.LoadPackages(true);
    holder.RequestPending();
    EXPECT_EQ(source->m_Requested, (Strings{"later"}));
    Frame(0);
    Frame(10);
    EXPECT_EQ(holder.Take(), (Strings{"load(1)", "registered"}));
    EXPECT_TRUE(m_Manager->IsHolderRegistered(&holder));

    Register("later", 1);
    Frame(20); // the step loads it
    EXPECT_EQ(holder.Take(), (Strings{"nothing pending"}));
    Frame(30); // the package creates its asset, the step sees it loaded
    Frame(40);
    EXPECT_TRUE(holder.IsLoaded());
    EXPECT_EQ(holder.Take(), (Strings{"unregistered"}));
    EXPECT_EQ(m_Manager->GetPackages().front()->GetLoadCount(), 1u);
}

// The holder steps at most once per step delay: 2 seconds of 100 ms frames give 20 steps without a delay and
// four with a delay of 500 ms.
TEST_F(PackageRegistryTest, StepDelay)
{
    StartPacked();
    m_Manager->SetPackageSource(std::make_shared<CLaterSource>());
    for (const auto& [delay, steps] : {std::pair<uint32_t, int>{0, 20}, {500, 4}})
    {
        SCOPED_TRACE(delay);
        CRecordingHolder holder;
        holder.SetStepDelay(delay);
        EXPECT_TRUE(holder.AddPackages({"later"}));
        holder.LoadPackages(true);
        holder.m_LoadedCalls = 0;
        Frame(0);
        holder.m_LoadedCalls = 0;
        for (int32_t t = 100; t <= 2000; t += 100)
            Frame(t);
        // Nothing is in its loaded list, so every step finds it loaded.
        EXPECT_EQ(holder.m_LoadedCalls, steps);
    }
}
