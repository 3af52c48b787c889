// Resource profiles: the profiles file, fallback chains (a cycle included) and the manager's default profile.
#include <gtest/gtest.h>

#include "res/project_profiles.h"
#include "res_fixture.h"

namespace
{
using lk::res::CProjectProfiles;
using lk::test::Names;
using lk::test::ToStd;
using lk::test::Xml;
using Strings = std::vector<std::string>;

// The profiles are read when the instance is first used, and SetUp destroys the old instance. A
// test must therefore write its file before it calls Instance or starts the manager.
class ProfilesTest : public lk::test::ResTest
{
protected:
    void WriteProfiles(const std::string& body) { Write("project/assetprofiles.xml", Xml(body)); }
    // The chain starts with the profile itself, listed or not, followed by one reference after
    // another.
    Strings Chain(const char* profile)
    {
        Names chain;
        CProjectProfiles::Instance().GetProfileChain(chain, profile);
        return ToStd(chain);
    }
};
} // namespace

TEST_F(ProfilesTest, ChainsFollowReferences)
{
    // "hidden" is not a direct child of the root and must not be listed. The second "en" refers
    // back to "de" and would close a cycle if the lookup used it.
    WriteProfiles(R"(<Profiles current_profile="de"><profile name="en"/><profile name="de" reference="en"/>)"
                  R"(<notes><profile name="hidden"/></notes><profile name="ch" reference="de" extra="1"/>)"
                  R"(<profile name="en" reference="de"/><profile name="x" reference="unlisted"/></Profiles>)");
    CProjectProfiles& profiles = CProjectProfiles::Instance();
    EXPECT_TRUE(profiles.IsLoaded());
    EXPECT_EQ(profiles.GetCurrentProfile().ToStdString(), "de");
    Names names;
    profiles.GetProfileNames(names);
    // Names keep the order of the file, and a repeated name is listed twice.
    EXPECT_EQ(ToStd(names), (Strings{"en", "de", "ch", "en", "x"}));

    // The first "en" (no reference) is the one looked up.
    EXPECT_EQ(Chain("ch"), (Strings{"ch", "de", "en"}));
    // A reference to a name that is not listed still joins the chain, which ends there.
    EXPECT_EQ(Chain("x"), (Strings{"x", "unlisted"}));
    EXPECT_EQ(Chain("fr"), (Strings{"fr"}));
    // Filled beforehand to show that a failed lookup clears the result instead of leaving the old
    // text in it.
    lk::String<char, 88> reference("stale");
    EXPECT_FALSE(profiles.GetReference("en", reference));
    EXPECT_TRUE(reference.IsEmpty());
    EXPECT_FALSE(profiles.GetReference("fr", reference));
}

TEST_F(ProfilesTest, ACycleEndsAtTheFirstRepeatedName)
{
    WriteProfiles(R"(<Profiles><profile name="a" reference="b"/><profile name="b" reference="c"/>)"
                  R"(<profile name="c" reference="a"/><profile name="self" reference="self"/></Profiles>)");
    // From "a" the references lead to "b", "c" and back to "a", which is already present, so the
    // chain ends with three names. Starting from "b" gives the same ring in another order.
    EXPECT_EQ(Chain("a"), (Strings{"a", "b", "c"}));
    EXPECT_EQ(Chain("b"), (Strings{"b", "c", "a"}));
    EXPECT_EQ(Chain("self"), (Strings{"self"}));
    // The message names the profile whose reference closes the ring, the repeated name and the
    // start of the chain.
    EXPECT_NE(LogText().find("[res][3]: Profile 'c' falls back on 'a', which is already in the chain of 'a'"),
              std::string::npos);
}

TEST_F(ProfilesTest, DefaultProfileOfTheManager)
{
    // No profiles file: not loaded, the description's default profile alone.
    Write("game.xml", Xml(R"(<settings company="C" product="P"><resources_profiles default="en"/></settings>)"));
    StartManager("__default_profile");
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    EXPECT_FALSE(CProjectProfiles::Instance().IsLoaded());
    EXPECT_EQ(manager->GetProfile().ToStdString(), "en");
    EXPECT_EQ(ToStd(manager->GetProfileChain()), (Strings{"en"}));

    // A file without "current_profile" is loaded: the default profile is then empty.
    lk::res::CResourceManager::DestroyInstance();
    // The old instance has already settled on "not loaded" and would not notice the file written
    // next.
    CProjectProfiles::DestroyInstance();
    WriteProfiles(R"(<Profiles><profile name="en"/></Profiles>)");
    StartManager("");
    // The earlier pointer became invalid when the manager was destroyed.
    manager = lk::res::CResourceManager::GetInstance();
    EXPECT_TRUE(CProjectProfiles::Instance().IsLoaded());
    EXPECT_EQ(manager->GetProfile().ToStdString(), "");

    // A named profile is kept with its chain.
    ASSERT_EQ(manager->InitForProfile("de", true), lk::res::kOk);
    // "de" is not in the file, so it stands alone in its chain.
    EXPECT_EQ(ToStd(manager->GetProfileChain()), (Strings{"de"}));
}

TEST_F(ProfilesTest, MalformedFileKeepsWhatWasRead)
{
    // The text breaks off inside a third tag; the two complete profiles before it must survive.
    WriteProfiles(R"(<Profiles current_profile="en"><profile name="en"/><profile name="de" reference="en"/><prof)");
    CProjectProfiles& profiles = CProjectProfiles::Instance();
    EXPECT_TRUE(profiles.IsLoaded());
    EXPECT_EQ(Chain("de"), (Strings{"de", "en"}));
}

TEST_F(ProfilesTest, AvailableProfilesInLiveMode)
{
    WriteProfiles(R"(<Profiles><profile name="en"/><profile name="de"/></Profiles>)");
    StartManager("en");
    Names names;
    lk::res::GetAvailableProfiles(names);
    EXPECT_EQ(ToStd(names), (Strings{"en", "de"}));
}
