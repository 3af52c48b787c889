// libFuzzer target: any bytes read as a player profile file. The harness puts the right checksum into documents
// that have a base state, so that the reader's checks past the checksum (the uid, the name's field, the values)
// are reached. Nothing breaks; a profile that loads has a valid uid and a name that fits, and saves into a text
// that loads back to the same profile.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/quiet_fuzz_target.h"
#include "game/profile/profile.h"
#include "game/profile/save_paths.h"

namespace
{
// The text with the checksum its base state asks for; the text unchanged when it has none.
std::string WithChecksum(const std::string& text, std::string& uid)
{
    Json::Value document(Json::objectValue);
    if (!marshal::FromData(document, text.data(), text.data() + text.size()) || !document.isObject() ||
        !document["state"].isObject() || !document["state"].isMember("base_state"))
        return text;
    const Json::Value& base = document["state"]["base_state"];
    if (base.isObject() && base["uid"].isString())
        uid = base["uid"].asString();
    game::ProfileRoot root(nullptr, gamestate::Id("state"));
    static_cast<void>(root.Load(document["state"]));
    document["state"]["crc"] = Json::Value(static_cast<int32_t>(root.ComputeCrc()));
    return gamestate::StyledText(document);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string uid = "a1b2c3d4";
    const std::string text = WithChecksum(std::string(reinterpret_cast<const char*>(data), size), uid);
    game::ProfileRoot root(nullptr, gamestate::Id("state"));
    if (game::ReadProfileText(root, text.data(), text.size(), u"fuzz.prf", uid) != gamestate::kReadLoaded)
        return 0;
    game::CProfile profile;
    profile.LoadFromState(root.GetBaseState());
    lk::test::FuzzCheck(game::IsValidUid(profile.GetUid()));
    lk::test::FuzzCheck(profile.GetName().size() <= game::CProfile::NameText::kMaxLength);

    const game::ProfileSaveJob job = profile.PrepareSave(u"fuzz.prf");
    game::ProfileRoot again(nullptr, gamestate::Id("state"));
    lk::test::FuzzCheck(game::ReadProfileText(again, job.m_Text.data(), job.m_Text.size(), u"fuzz.prf", uid) ==
                        gamestate::kReadLoaded);
    game::CProfile reloaded;
    reloaded.LoadFromState(again.GetBaseState());
    lk::test::FuzzCheck(reloaded.GetName() == profile.GetName() && reloaded.GetOptions() == profile.GetOptions() &&
                        reloaded.GetSaveTime() == profile.GetSaveTime() &&
                        reloaded.GetCurrentChapter() == profile.GetCurrentChapter() &&
                        reloaded.GetPlayerId() == profile.GetPlayerId() &&
                        reloaded.GetInstallationUid() == profile.GetInstallationUid() &&
                        std::string(reloaded.GetUid()) == profile.GetUid());
    return 0;
}
