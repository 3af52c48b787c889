#pragma once
// The level compiler: turns a level's XML description (a level file and one file per scene, read as settings trees)
// into compiled level data and, from the scenes' "scripts" elements, into compiled script data. Records are staged in
// one reused buffer, flushed as pieces and joined once at the end. Input that would give data the readers refuse fails
// the compile with one log line naming the file, the element and the attribute: an element that is no object kind, a
// scene file, "scene" or "objects" element that is missing, a number attribute without a number, a text longer than its
// field, a scene id that is no file name; for scripts, a "scripts" element that is missing and a block element of no
// known kind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/misc/color.h"
#include "core/misc/fixed_string.h"
#include "core/settings/settings.h"

namespace qe
{
// Integer attributes: absent keeps value, empty gives 0, otherwise the leading decimal integer. False (value kept)
// when the text holds no number; the caller reports it.
[[nodiscard]] bool ReadIntAttribute(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name,
                                    int32_t& value);
// "%f %f": the numbers that can be read, zeros for the rest; absent or empty gives zeros. False when a text is
// there but starts with no number.
[[nodiscard]] bool ReadFloatPair(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name,
                                 float& first, float& second);

class CScriptBuilder;

class CLevelCompiler
{
    // Builds the script data's scene records with this compiler's staging, texts and log lines.
    friend class CScriptBuilder;

public:
    // The first size of the staging buffer; it grows for a larger record.
    static constexpr size_t kStagingSize = 0x20000;

    CLevelCompiler();
    CLevelCompiler(const CLevelCompiler&) = delete;
    CLevelCompiler& operator=(const CLevelCompiler&) = delete;

    // The parsed level file (a settings tree whose child "level" describes it) and the folder of its scene files
    // to the joined level data (a heap block of kind 4 whose offset word holds its size). 0, or 0x80000006 with
    // out left empty and the reason logged and kept in GetError.
    [[nodiscard]] uint32_t CompileLevel(const lk::core::CSettingsGroup& document, const lk::fs::CPath& folder,
                                        lk::fs::FileData& out);
    // Reads "level.xml" of the folder and compiles it; a file that cannot be read or parsed fails the same way.
    [[nodiscard]] uint32_t CompileLevelFolder(const lk::fs::CPath& folder, lk::fs::FileData& out);

    // The same description to its script data: the magic and one level record with one scene record per scene, in
    // a heap block of kind 4. 0, or 0x80000006 with out left empty and the reason logged and kept in GetError.
    [[nodiscard]] uint32_t CompileScript(const lk::core::CSettingsGroup& document, const lk::fs::CPath& folder,
                                         lk::fs::FileData& out);
    [[nodiscard]] uint32_t CompileScriptFolder(const lk::fs::CPath& folder, lk::fs::FileData& out);

    // The steps of a compile, each staging and flushing its records; false after logging the reason.
    [[nodiscard]] bool CompileScene(const lk::fs::CPath& folder, const std::string& sceneId);
    [[nodiscard]] bool CompileObjectRecord(const lk::core::CSettingsGroup& element);
    [[nodiscard]] bool CompileObject(const lk::core::CSettingsGroup& element);

    // Room for count more staged bytes, zero-filled; the buffer grows when they do not fit.
    uint8_t* Stage(size_t count);
    // Moves the staged bytes into a new piece at the end of the list, adds their size to the running total and
    // empties the staging buffer. Returns the piece's bytes, which stay in place until JoinPieces.
    uint8_t* FlushPiece();
    // Concatenates the pieces into one block, frees them and writes the total size at offset 4. False when the
    // total does not fit 32 bits or memory runs out.
    [[nodiscard]] bool JoinPieces(lk::fs::FileData& out);
    uint64_t GetRunningTotal() const { return m_Total; }
    // Drops staged bytes and pieces.
    void Reset();

    // The log line of the last failure.
    const std::string& GetError() const { return m_Error; }

private:
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Why the engine's XML reader refused the file, as ": <reason>" to append to a line, or "".
    static std::string ExplainXmlRefusal(const lk::fs::CPath& path, const char* nestingNote);
    bool FailAttribute(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name,
                       const char* problem);
    // A text attribute into its field; longer than the field holds is refused.
    template <uint16_t Capacity>
    bool ReadText(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name,
                  lk::String<char, Capacity>& field);
    bool ReadInt(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name, int32_t& value);
    bool ReadFloat(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name, float& value);
    bool ReadPair(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name, float& first,
                  float& second);
    bool ReadColor(const lk::core::CSettingsGroup& element, lk::misc::Color& color);
    template <class R>
    bool ReadAssetRecord(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name, R& record,
                         lk::String<char, 88>& id);
    bool CompileKindRecord(const lk::core::CSettingsGroup& element, uint32_t kind);
    bool CompileSceneNamed(const lk::fs::CPath& folder, const std::string& sceneId);
    bool LoadLevelFile(const lk::fs::CPath& folder, lk::core::CSettings& document);
    // The path of a scene's file; false after logging when the id names no file inside the folder.
    bool ScenePath(const lk::fs::CPath& folder, const std::string& sceneId, lk::fs::CPath& path);
    // The scene file of the id and its "scene" element; null after logging the reason. m_File names the file.
    const lk::core::CSettingsGroup* LoadScene(const lk::fs::CPath& folder, const std::string& sceneId,
                                              lk::core::CSettings& document);
    // Concatenates the pieces into out and frees them; false after logging when they cannot be.
    bool JoinAll(lk::fs::FileData& out, const char* what);
    // A staged byte: staged records are patched by offset, since the buffer may move as it grows.
    uint8_t* StagedAt(size_t offset) { return m_Staging.data() + offset; }

    std::vector<uint8_t> m_Staging;
    size_t m_Staged = 0;
    std::vector<std::vector<uint8_t>> m_Pieces;
    uint64_t m_Total = 0;
    // The file being compiled, for log lines.
    std::string m_File;
    std::string m_Error;
};

} // namespace qe
