// The showcase remembers the page it showed and the language chosen when it ends, and starts there again; a
// damaged state file leaves the defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/misc/text.h"
#include "platform/pin_modules.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase/showcase_state.h"
#include "showcase_folder_fixture.h"

namespace
{
using ShowcaseStateTest = lk::test::ShowcaseFolderTest;

// Starts the showcase and answers its page and the strings' language; `change` runs before it ends.
std::pair<size_t, std::string> RunShowcase(const std::function<void(CShowcaseApplication&)>& change = {})
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    std::pair<size_t, std::string> seen{SIZE_MAX, ""};
    {
        CShowcaseApplication app;
        EXPECT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        seen = {app.GetPageIndex(), lk::res::CStringsFactory::GetInstance()->GetLanguage().c_str()};
        if (change)
            change(app);
        app.Shutdown();
    }
    lk::res::CStringsFactory::DestroyInstance();
    lk::res::CResourceManager::DestroyInstance();
    return seen;
}
} // namespace

TEST_F(ShowcaseStateTest, PageAndLanguageAreKeptAcrossARestart)
{
    m_Env.Unset("LK_SAMPLE_PAGE");
    const auto first = RunShowcase([](CShowcaseApplication& app) {
        app.ShowPage(3);
        ASSERT_TRUE(lk::res::CStringsFactory::GetInstance()->SetLanguage(lk::String<char, 88>("de")));
    });
    EXPECT_EQ(first.first, 0u);
    EXPECT_NE(first.second, "de");
    const auto second = RunShowcase();
    EXPECT_EQ(second.first, 3u);
    EXPECT_EQ(second.second, "de");

    // A file changed by hand fails its checksum: the showcase starts on its defaults.
    const std::string path = lk::WideToUtf8(GetShowcaseStatePath());
    std::string text = lk::test::ReadWholeFile(path);
    text.replace(text.find("\"page\" : 3"), 10, "\"page\" : 5");
    lk::test::WriteWholeFile(path, text);
    const auto third = RunShowcase();
    EXPECT_EQ(third.first, 0u);
    EXPECT_EQ(third.second, first.second);
    EXPECT_NE(LogText().find("the checksum does not match"), std::string::npos);
}
