// libFuzzer target: any bytes read as a state file into a quest-state tree under a checksummed root: the text is
// parsed, the root's member loaded and the checksum recomputed, as a read does after taking the file's bytes;
// nothing breaks and a second save of the loaded tree reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/quiet_fuzz_target.h"
#include "gamestate/state_file.h"
#include "qe/quest_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of the exact size, so that reading past the end is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value document(Json::objectValue);
    if (!marshal::FromData(document, text.data(), text.data() + text.size()) || !document.isObject() ||
        !document.isMember("quest"))
        return 0;
    gamestate::CCrcProtectedState<qe::CLevelState> root(nullptr, gamestate::Id("quest"));
    static_cast<void>(root.Load(document["quest"]));
    const uint32_t crc = root.ComputeCrc();

    // What the tree holds now saves and loads into a second tree unchanged.
    Json::Value saved;
    root.Save(saved);
    gamestate::CCrcProtectedState<qe::CLevelState> again(nullptr, gamestate::Id("quest"));
    static_cast<void>(again.Load(saved));
    lk::test::FuzzCheck(again.ComputeCrc() == crc);
    return 0;
}
