#pragma once
// The quest engine's level tests: a level folder of their own, written scene by scene, compiled by the engine's
// compiler; the log is captured in the same folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/fs/temp_tree.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"

namespace qe::test
{
inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class LevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::diag::DestroyLog();
        m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
        ASSERT_TRUE(lk::diag::GetLog()->Open(m_Dir / "log.lklog"));
    }
    void TearDown() override
    {
        lk::fs::ReleaseFileData(&m_Data);
        lk::diag::DestroyLog();
    }

    // The engine's XML reader wants the declaration first.
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_Dir / name, std::ios::binary) << kXmlDeclaration << text;
    }

    // A level of one scene "s" whose "objects" hold the given elements.
    void WriteSceneLevel(const std::string& objects, const std::string& sceneAttributes = "")
    {
        Write("level.xml", "<level id=\"l\"><scenes><scene id=\"s\"/></scenes></level>");
        Write("s.xml", "<scene id=\"s\"" + sceneAttributes + "><objects>" + objects + "</objects></scene>");
    }

    // Compiles the folder; the data must then pass the readers' validation.
    uint32_t Compile()
    {
        lk::fs::ReleaseFileData(&m_Data);
        const uint32_t result = m_Compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(m_Dir.Path()), m_Data);
        if (result == 0)
        {
            EXPECT_EQ(ValidateLevelData(m_Data.data, m_Data.size, "compiled"), 0u);
        }
        return result;
    }

    CLevelView Level() const { return CLevelView(m_Data.data); }
    CObjectView FirstObject() const { return Level().GetFirstScene().GetFirstObject(); }

    std::string LogText()
    {
        lk::diag::GetLog()->Flush();
        return lk::test::ReadWholeFile(m_Dir / "log.lklog");
    }

    lk::test::TempDir m_Dir;
    lk::test::EnvOverride m_Env;
    CLevelCompiler m_Compiler;
    lk::fs::FileData m_Data;
};
} // namespace qe::test
