// Game sounds: the "GameSounds" table (a later id wins, an unknown id plays nothing) and the sounds of the HUD's
// events, with the "ready" sounds armed around minigames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "game/app/game_sounds.h"
#include "game/hud/hud_events.h"
#include "game/scene/minigame.h"
#include "sound/recording_audio_manager.h"

namespace
{
using Id = game::CGameSounds::Id;

// The flag given at construction is the answer of UsesMinigameHud, so one class serves as both
// kinds of minigame in the steps below, where only the kind with true lets the "skip ready" sound
// play.
class CTestMinigame : public game::CMinigame
{
public:
    explicit CTestMinigame(bool skip) : CMinigame(Name("test"), nullptr), m_Skip(skip) {}
    bool UsesMinigameHud() const override { return m_Skip; }

private:
    bool m_Skip;
};

class GameSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Audio = lk::test::CRecordingAudioManager::Install();
        // "object_taken" stands here twice, the second time in an element not named "sound", so
        // one lookup shows both that the later entry wins and that the element's name does not
        // count. "inventory_open" is left out on purpose of the table: TableAndPlay uses it as the
        // unknown id.
        ASSERT_TRUE(m_Settings.LoadXmlString(R"(<?xml version="1.0"?><properties><GameSounds>
            <sound id="hint_ready" sound="snd_hint_ready"/><sound id="hint_apply" sound="snd_hint_apply"/>
            <sound id="skip_ready" sound="snd_skip_ready"/><sound id="skip_apply" sound="snd_skip_apply"/>
            <sound id="notepad_add_note" sound="snd_note"/>
            <sound id="object_taken" sound="snd_first"/><other id="object_taken" sound="snd_later"/>
            </GameSounds></properties>)"));
    }
    void TearDown() override { lk::sound::DestroyAudioManager(); }

    // The assets played since the last call.
    std::vector<std::string> Played()
    {
        std::vector<std::string> played;
        for (const std::string& call : m_Audio->m_Calls)
        {
            // A call is recorded as "play <asset> ->" and more. For "play snd_first -> 1" the
            // arrow is found at 14, so 14 - 5 = 9 characters from index 5 give "snd_first". Calls
            // of other kinds are passed over.
            if (call.rfind("play ", 0) == 0)
                played.push_back(call.substr(5, call.find(" ->") - 5));
        }
        // Emptying the list ties each result to the step just made, and lets a test check m_Calls
        // itself for silence afterwards.
        m_Audio->m_Calls.clear();
        return played;
    }

    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    lk::core::CSettings m_Settings;
};

using Names = std::vector<std::string>;

TEST_F(GameSoundsTest, TableAndPlay)
{
    game::CGameSounds sounds(m_Settings);
    EXPECT_EQ(sounds.GetSounds().at(Id("object_taken")), Id("snd_later")) << "a later id wins, whatever its name";
    EXPECT_NE(sounds.Play(Id("object_taken")), 0u);
    EXPECT_EQ(Played(), (Names{"snd_later"}));
    EXPECT_EQ(sounds.Play(Id("inventory_open")), 0u);
    EXPECT_EQ(sounds.Play(Id()), 0u);
    // Played() emptied the list above, so this covers recorded calls of every kind, not just
    // "play" ones.
    EXPECT_TRUE(m_Audio->m_Calls.empty()) << "an id not in the table plays nothing";

    lk::core::CSettings none;
    game::CGameSounds empty(none);
    EXPECT_TRUE(empty.GetSounds().empty());
    EXPECT_EQ(empty.Play(Id("object_taken")), 0u);
}

TEST_F(GameSoundsTest, EventSoundsAndReadyArming)
{
    // Nothing calls this object below, but it must live while the events fire, since it is what
    // turns them into sounds.
    game::CGameSounds sounds(m_Settings);
    const game::MinigamePtr skipping(new CTestMinigame(true));
    const game::MinigamePtr plain(new CTestMinigame(false));
    struct Step
    {
        const char* what;
        std::function<void()> fire;
        Names played;
    };
    // The steps are one sequence, not separate cases: each relies on the minigame state the
    // earlier ones left. Between the start and the close of the skipping minigame the two "ready"
    // sounds swap, while the "apply" sounds play in either state.
    const Step steps[] = {
        {"hint ready outside a minigame", [] { game::HintReadyEvent().Fire(); }, {"snd_hint_ready"}},
        {"skip ready outside a minigame", [] { game::SkipReadyEvent().Fire(); }, {}},
        {"skip applied outside a minigame", [] { game::SkipApplyEvent().Fire(); }, {"snd_skip_apply"}},
        {"hint applied", [] { game::HintApplyEvent().Fire(); }, {"snd_hint_apply"}},
        {"note added", [] { game::NoteAddEvent().Fire(lk::String<char, 88>("note_1")); }, {"snd_note"}},
        {"a minigame with the skip starts", [&] { game::MinigameStartedEvent().Fire(skipping); }, {}},
        {"hint ready in it", [] { game::HintReadyEvent().Fire(); }, {}},
        {"skip ready in it", [] { game::SkipReadyEvent().Fire(); }, {"snd_skip_ready"}},
        {"hint applied in it", [] { game::HintApplyEvent().Fire(); }, {"snd_hint_apply"}},
        {"it closes", [&] { game::MinigameClosedEvent().Fire(skipping); }, {}},
        {"hint ready after it", [] { game::HintReadyEvent().Fire(); }, {"snd_hint_ready"}},
        {"skip ready after it", [] { game::SkipReadyEvent().Fire(); }, {}},
        {"a minigame without the skip starts", [&] { game::MinigameStartedEvent().Fire(plain); }, {}},
        {"skip ready in that one", [] { game::SkipReadyEvent().Fire(); }, {}},
        {"hint ready in that one", [] { game::HintReadyEvent().Fire(); }, {"snd_hint_ready"}},
    };
    for (const Step& step : steps)
    {
        step.fire();
        EXPECT_EQ(Played(), step.played) << step.what;
    }
    // The last steps leave this minigame started, so its close is fired while the sounds object
    // still listens.
    game::MinigameClosedEvent().Fire(plain);
}

TEST_F(GameSoundsTest, AccessorsUseTheirOwnPairs)
{
    // "note" / "add" lies under "note" then "add"; the reversed path is another event.
    game::CGameSounds sounds(m_Settings);
    game::EventPath<lk::String<char, 88>>{"add", "note"}.Get().Fire(lk::String<char, 88>("x"));
    game::EventPath<>{"apply", "hint"}.Get().Fire();
    EXPECT_TRUE(Played().empty());
    // Walks the registry by hand, "note" then "add", and compares addresses: an equal event at
    // another place would not do, because its listeners would be different ones.
    game::NoteEvents& path =
        game::EventRegistry<lk::String<char, 88>>().Get(game::EventName("note")).Get(game::EventName("add"));
    EXPECT_EQ(&game::NoteAddEvent(), &path);
}
} // namespace
