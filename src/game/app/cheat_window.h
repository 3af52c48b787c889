#pragma once
// The developer's cheat window: one coloured button per action and scene block of the scene shown (the miniscene's
// when one is open); a press runs that block at once, whatever its inputs, and closes the window. The template
// "cheat_window" gives the list "cheats" and may add the buttons "complete_level", "map" (which only closes) and
// "hog". The game window opens it modally from its cheat area while the description's "debug" is on.
#include <cstdint>
#include <map>

#include "core/misc/color.h"
#include "game/widgets/base_game_window.h"
#include "qe/level_data.h"

namespace qe
{
class CScene;
namespace scripts
{
class CBlockBase;
}
} // namespace qe

namespace game
{
class CGameWindow;
class CListBoxWidget;

class CCheatWindow : public CBaseGameWindow
{
public:
    CCheatWindow(qe::CScene* scene, CGameWindow* gameWindow);
    ~CCheatWindow() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    // Fresh children from the template, the window at the render size, then a button per block.
    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;
    // Each listed item framed and tinted in its colour under the window's own drawing.
    void Draw(lk::graphics::CRenderer& renderer) override;

    const std::map<lk::gui::CBaseWidget*, qe::scripts::CBlockBase*>& GetButtonBlocks() const { return m_ButtonBlocks; }
    CListBoxWidget* GetList() const { return m_List; }

    // The colour of a block's button: the first rule its name matches.
    static lk::misc::Color GetBlockColor(const qe::LevelText& name);

private:
    void AddBlockButton(qe::scripts::CBlockBase& block, float width);

    std::map<lk::gui::CBaseWidget*, qe::scripts::CBlockBase*> m_ButtonBlocks;
    CGameWindow* m_GameWindow = nullptr;
    CListBoxWidget* m_List = nullptr;
    qe::CScene* m_Scene = nullptr;
};
} // namespace game
