// libFuzzer target: the bytes read as a player's chapter file. Nothing breaks; what is read is written and reads
// back the same, and writing that again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/io/xml_writer.h"
#include "fuzz/quiet_fuzz_target.h"
#include "game/frontend/chapters.h"

namespace
{
std::string Written(const game::chapter::Values& values)
{
    lk::misc::CXmlWriter writer(true);
    game::chapter::WriteStateText(writer, values);
    void* data = nullptr;
    uint32_t size = 0;
    lk::test::FuzzCheck(writer.CopyToBuffer(&data, &size));
    std::string text(static_cast<const char*>(data), size);
    std::free(data);
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    game::chapter::Values values;
    game::chapter::ReadStateText(data, size, values);
    const std::string text = Written(values);
    game::chapter::Values again;
    game::chapter::ReadStateText(text.data(), text.size(), again);
    // Names the writer leaves out are the only difference.
    for (const auto& [name, value] : again)
        lk::test::FuzzCheck(values.count(name) == 1 && values.at(name) == value);
    lk::test::FuzzCheck(Written(again) == text);
    return 0;
}
