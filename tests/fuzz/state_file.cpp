// libFuzzer target: any bytes read as a state file into a quest-state tree under a checksummed root, as a read
// does. Nothing breaks; for every text that reads, the styled writer's text of the loaded tree, its checksum and the
// writer's text of the input's own document (where the JSON library reads it too) are the JSON library's byte for
// byte, and the tree's text reads back into a second tree, settling by the second text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/misc/crc32.h"
#include "fuzz/quiet_fuzz_target.h"
#include "gamestate/jsoncpp_reference.h"
#include "gamestate/state_file.h"
#include "qe/quest_state.h"

namespace
{
using Root = gamestate::CCrcProtectedState<qe::CLevelState>;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of the exact size, so that reading past the end is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value document;
    if (lk::test::ReferenceParse(text, document))
        lk::test::FuzzCheck(lk::test::OurStyled(document) == lk::test::ReferenceStyled(document));

    const gamestate::Id id("quest");
    if (gamestate::CheckRootText(text.data(), text.size(), u"fuzz.json", id) != gamestate::kReadLoaded)
        return 0;
    Root root(nullptr, id);
    // Read whole; a checksum that does not match keeps what was loaded.
    static_cast<void>(root.ReadStateText(text.data(), text.size(), u"fuzz.json"));
    const std::string saved = root.MakeStateText();
    lk::test::CJsonCppBuilder builder;
    builder.StartObject();
    builder.Key("quest");
    root.Save(builder);
    builder.EndObject();
    lk::test::FuzzCheck(saved == lk::test::ReferenceStyled(builder.GetDocument()));
    lk::test::CJsonCppBuilder base;
    base.StartObject();
    base.Key("base_state");
    root.GetBaseState().Save(base);
    base.EndObject();
    const std::string baseText = lk::test::ReferenceStyled(base.GetDocument());
    lk::test::FuzzCheck(static_cast<uint32_t>(root.GetCrc()) ==
                        lk::misc::Crc32(baseText.data(), static_cast<uint32_t>(baseText.size())));

    // Bytes that are no UTF-8 come back as replacement characters, which can make an id too long for its field (and
    // the first text's checksum then no longer matches): from the second text on, a text reads back to itself.
    std::string previous = saved;
    for (int round = 0; round < 2; ++round)
    {
        Root again(nullptr, id);
        const int32_t read = again.ReadStateText(previous.data(), previous.size(), u"again.json");
        lk::test::FuzzCheck(read == gamestate::kReadLoaded || (round == 0 && read == gamestate::kReadBadData));
        const std::string next = again.MakeStateText();
        lk::test::FuzzCheck(round == 0 || next == previous);
        previous = next;
    }
    return 0;
}
