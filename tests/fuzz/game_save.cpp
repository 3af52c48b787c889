// libFuzzer target: any bytes read as a game save (".save", into the game root through the fresh tree a load
// uses) and as a minigame save (".mg", into a minigames root under which the sample's chest puzzle and a node of
// the same shape as a minigame's live; members naming neither are logged and skipped). Nothing breaks; a
// file that does not load leaves the root as it was, and one that loads saves into a text that loads again. Texts
// of bytes that are no UTF-8 come back with replacement characters, which can make an id too long for its field:
// from the second save on, a text loads back to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/quiet_fuzz_target.h"
#include "game/app/game_save.h"
#include "game/minigames/chest_puzzle.h"

namespace
{
using gamestate::Id;

class CFuzzMinigame : public gamestate::CSavableGameState
{
public:
    CFuzzMinigame(gamestate::ISavable* parent, const char* id)
        : CSavableGameState(parent, Id(id)), m_Step(this, Id("step")), m_Pieces(this, Id("pieces"))
    {
    }
    gamestate::CSavable<float> m_Step;
    gamestate::CSavableContainer<int32_t> m_Pieces;
};

// Loads the text into a fresh root twice over: each text loads, and the second save gives the text it loaded.
// `reload` reads a text into a fresh root and answers that root's text, or nothing when it did not load.
template <class Reload> void CheckSettles(std::string saved, Reload reload)
{
    for (int round = 0; round < 2; ++round)
    {
        std::string next;
        lk::test::FuzzCheck(reload(saved, next));
        lk::test::FuzzCheck(round == 0 || next == saved);
        saved = next;
    }
}

void FuzzGameState(const std::string& text)
{
    game::GameStateRoot root(nullptr, Id("state"));
    root.GetBaseState().m_Hud.m_State = 9;
    const std::string before = root.MakeStateText();
    if (game::ReadGameStateText(root, text.data(), text.size(), u"fuzz.save") != gamestate::kReadLoaded)
    {
        lk::test::FuzzCheck(root.MakeStateText() == before);
        return;
    }
    CheckSettles(root.MakeStateText(), [](const std::string& saved, std::string& next) {
        game::GameStateRoot again(nullptr, Id("state"));
        if (game::ReadGameStateText(again, saved.data(), saved.size(), u"again.save") != gamestate::kReadLoaded)
            return false;
        next = again.MakeStateText();
        return true;
    });
}

void FuzzMinigames(const std::string& text)
{
    game::MinigamesRoot root(nullptr, Id("minigames"));
    // Held by count, as every minigame is; it leaves the root before the root goes.
    const game::MinigamePtr chest(new game::CChestPuzzle(&root.GetBaseState()));
    CFuzzMinigame clock(&root.GetBaseState(), "clock");
    if (root.ReadStateText(text.data(), text.size(), u"fuzz.mg") != gamestate::kReadLoaded)
        return;
    CheckSettles(root.MakeStateText(), [](const std::string& saved, std::string& next) {
        game::MinigamesRoot again(nullptr, Id("minigames"));
        const game::MinigamePtr chestAgain(new game::CChestPuzzle(&again.GetBaseState()));
        CFuzzMinigame clockAgain(&again.GetBaseState(), "clock");
        if (again.ReadStateText(saved.data(), saved.size(), u"again.mg") != gamestate::kReadLoaded)
            return false;
        next = again.MakeStateText();
        return true;
    });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of the exact size, so that reading past the end is caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzGameState(text);
    FuzzMinigames(text);
    return 0;
}
