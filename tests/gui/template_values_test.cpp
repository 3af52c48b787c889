/*
 * Reads good, empty, absent and malformed attributes of one element through the template number
 * readers, checking both the returned values and what reaches a log file in a temporary directory.
 */
#include <gtest/gtest.h>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "gui/template_values.h"

namespace
{
// Template numbers are whole decimal numbers; anything else reads as 0 and says so in the log.
TEST(TemplateValues, NumbersAreWholeDecimalsAndBadOnesAreLogged)
{
    lk::test::TempDir dir;
    lk::test::EnvOverride env;
    // Any existing log is dropped first, so the one opened below is obtained after the environment
    // change.
    lk::diag::DestroyLog();
    env.Set("XDG_RUNTIME_DIR", dir.Path());
    ASSERT_TRUE(lk::diag::GetLog()->Open(dir / "log.lklog"));

    lk::core::CSettings s;
    ASSERT_TRUE(
        s.LoadXmlString(R"(<?xml version="1.0" encoding="UTF-8"?>)"
                        R"(<t i="12" f="-2.5" e="" ipx="12px" fnan="nan" finf="inf" fbig="1e39" fblank=" 3"/>)"));
    const lk::core::CSettingsGroup& g = s.GetGroup("t");
    EXPECT_EQ(lk::gui::ReadInt(g, "i"), 12);
    EXPECT_FLOAT_EQ(lk::gui::ReadDecimal(g, "f"), -2.5f);
    EXPECT_EQ(lk::gui::ReadInt(g, "e"), 0);
    EXPECT_EQ(lk::gui::ReadInt(g, "missing"), 0);
    // This snapshot must precede the malformed reads, whose messages would break the check for
    // absence.
    const std::string clean = lk::test::ReadWholeFile(dir / "log.lklog");
    EXPECT_EQ(clean.find("[gui]"), std::string::npos) << "good, empty and absent values log nothing";

    EXPECT_EQ(lk::gui::ReadInt(g, "ipx"), 0);
    // 1e39 is well-formed but exceeds the largest float, about 3.4e38.
    for (const char* key : {"fnan", "finf", "fbig", "fblank"})
        EXPECT_EQ(lk::gui::ReadDecimal(g, key), 0.0f) << key;
    const std::string log = lk::test::ReadWholeFile(dir / "log.lklog");
    for (const char* text : {"'12px'", "'nan'", "'inf'", "'1e39'", "' 3'"})
        EXPECT_NE(log.find(std::string("Template value ") + text), std::string::npos) << text;
    lk::diag::DestroyLog();
}
} // namespace
