#pragma once
// The quest engine's level tests: a level folder of their own, written scene by scene, compiled by the engine's
// compiler; the log is captured in the same folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/fs/temp_tree.h"
#include "core/misc/little_endian.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"

namespace qe::test
{
inline constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A reviewed golden file of tests/data/qe.
inline std::vector<uint8_t> GoldenBytes(const std::string& name)
{
    const std::string text = lk::test::ReadWholeFile(std::string(LK_TEST_DATA_DIR) + "/qe/" + name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A corrupted field: one row of the tests' tables, a value of 1, 2 or 4 bytes written at an offset; the refusal
// must name the error.
struct CorruptField
{
    size_t offset;
    uint32_t value;
    int bytes;
    std::string error;

    std::vector<uint8_t> Apply(std::vector<uint8_t> data) const
    {
        if (bytes == 1)
            data[offset] = static_cast<uint8_t>(value);
        else if (bytes == 2)
            lk::misc::PutU16(data.data() + offset, static_cast<uint16_t>(value));
        else
            lk::misc::PutU32(data.data() + offset, value);
        return data;
    }
};

// Runs a validation pass (data, size, source, error) on a heap copy of exactly the data's size; the error text when
// refused, "" when accepted.
template <class Validate> std::string CheckExactCopy(const std::vector<uint8_t>& data, Validate validate)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[data.size() + 1]);
    if (!data.empty())
        std::memcpy(copy.get(), data.data(), data.size());
    // The validation reads nothing past the size it is given: one byte more would show up as an accepted record.
    copy[data.size()] = 0xEE;
    std::string error;
    if (validate(copy.get(), data.size(), "test", &error) == 0)
        return "";
    return error.empty() ? "?" : error;
}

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
