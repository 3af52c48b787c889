// libFuzzer target: any bytes read as a player profile file. The harness writes documents that have a base state
// again with the right checksum, so that the reader's checks past the checksum (the uid, the name's field, the
// values) are reached. Nothing breaks; a profile that loads has a valid uid and a name that fits, and saves into a text
// that loads back to the same profile.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/quiet_fuzz_target.h"
#include "game/profile/profile.h"
#include "game/profile/save_paths.h"

namespace
{
// The text with the checksum its base state asks for, written again by the profile's tree; the text unchanged when
// it holds no profile's state.
std::string WithChecksum(const std::string& text, std::string& uid)
{
    game::ProfileRoot root(nullptr, gamestate::Id("state"));
    bool hasBaseState = false;
    if (gamestate::CheckRootText(text.data(), text.size(), u"fuzz.prf", root.GetIdRef(), &hasBaseState) !=
            gamestate::kReadLoaded ||
        !hasBaseState || gamestate::ReadRootText(text.data(), text.size(), u"fuzz.prf", root) != gamestate::kReadLoaded)
        return text;
    const gamestate::Id& loaded = root.GetBaseState().m_Uid.Get();
    if (!loaded.empty())
        uid.assign(loaded.c_str(), loaded.size());
    return root.MakeStateText();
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
