/*
 * Wires the game into the engine at start-up by calling the registration functions of its widget
 * types, commands, minigames and save kinds, and by installing two callbacks: one plays a game
 * sound by id, the other makes the game window. The details of each registration stay with the
 * unit named in the matching include, so this code only decides what takes part. UnregisterGame
 * takes back just the two callbacks, so the pair is not symmetric: whatever the other calls set up
 * stays in place.
 */
#include "game/app/registration.h"

#include "game/app/game_save.h"
#include "game/app/game_sounds.h"
#include "game/app/game_window.h"
#include "game/frontend/chapter_save_kinds.h"
#include "game/frontend/chapters.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/cut_scene.h"
#include "game/frontend/map_widgets.h"
#include "game/frontend/options_window.h"
#include "game/frontend/play_button.h"
#include "game/frontend/profiles_window.h"
#include "game/frontend/service_buttons.h"
#include "game/frontend/start_video_command.h"
#include "game/frontend/window_buttons.h"
#include "game/hud/dialogue_widget.h"
#include "game/hud/hint_button.h"
#include "game/hud/hint_widget.h"
#include "game/hud/hog_lists.h"
#include "game/hud/hud.h"
#include "game/hud/inventory.h"
#include "game/hud/inventory_action_hog.h"
#include "game/hud/inventory_text_hog.h"
#include "game/hud/notepad_button.h"
#include "game/hud/say_widget.h"
#include "game/hud/skip_button.h"
#include "game/hud/task_widget.h"
#include "game/minigames/cash_register.h"
#include "game/minigames/chest_puzzle.h"
#include "game/minigames/clock.h"
#include "game/minigames/drawer_with_roller.h"
#include "game/minigames/fire_doll.h"
#include "game/minigames/globe.h"
#include "game/minigames/gun.h"
#include "game/minigames/hermits_game.h"
#include "game/minigames/hydra.h"
#include "game/minigames/king_coat_of_arms.h"
#include "game/minigames/lens_minigame.h"
#include "game/minigames/lenses.h"
#include "game/minigames/masks.h"
#include "game/minigames/planets.h"
#include "game/minigames/sliding_puzzle.h"
#include "game/minigames/tomb_puzzle.h"
#include "game/minigames/weapon.h"
#include "game/play/display_commands.h"
#include "game/play/dolls.h"
#include "game/play/hint_skin_command.h"
#include "game/play/hog_commands.h"
#include "game/play/hud_commands.h"
#include "game/play/inventory_commands.h"
#include "game/play/item_commands.h"
#include "game/play/scene_commands.h"
#include "game/profile/profile_widget.h"
#include "game/scene/active_object.h"
#include "game/scene/auto_load_object.h"
#include "game/scene/hog.h"
#include "game/scene/hog_widget.h"
#include "game/scene/minigame.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_arrow.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/effect_presets.h"
#include "game/widgets/layout.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/scale_widget.h"
#include "game/widgets/skin_widget.h"
#include "game/widgets/slide_widget.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/universal_button_widget.h"
#include "game/widgets/version_widget.h"
#include "game/widgets/video_widget.h"
#include "game/widgets/zoom_in_clip_widget.h"

namespace game
{
// A new widget type, command or minigame needs its own call in this list and the include that
// declares it; adding its source to the build does not register it here. Its name must be unused
// by the other units, because with two units under one name the order of these calls would begin
// to matter.
void RegisterGame()
{
    // No two units register one name, so their order carries no meaning.
    RegisterLayoutWidgetType();
    RegisterLayoutButtonWidgetType();
    RegisterLayoutImageWidgetType();
    RegisterLayoutClipWidgetType();
    RegisterGameWindowTypes();
    RegisterListboxWidgetType();
    RegisterUniversalButtonType();
    RegisterSwitchWidgetType();
    RegisterTimedClipWidgetType();
    RegisterRiseAreaType();
    RegisterRiseButtonType();
    RegisterSlideLockType();
    RegisterProfileWidgetType();
    RegisterScaleWidgetType();
    RegisterSkinWidgetType();
    RegisterVersionWidgetType();
    RegisterZoomInClipWidgetType();
    RegisterQuestViewWidgetType();
    RegisterHogWidgetType();
    RegisterMinisceneWidgetType();
    RegisterActiveObjectWidget();
    // The commands start here, but the list is only loosely grouped: object types, save kinds, HUD
    // widgets and further commands are mixed in below. Search the whole function for a call before
    // adding one, rather than judging by its neighbours.
    RegisterOpenSceneCommand();
    RegisterCompleteLevelCommand();
    RegisterTakeToCommand();
    RegisterRemoveFromCommand();
    RegisterTakeCommand();
    RegisterTakeToCursorCommand();
    RegisterClearCursorCommand();
    RegisterTakeCompositeCommand();
    RegisterTakeInteractiveCommand();
    RegisterTakeTextHogItemCommand();
    RegisterRemoveCommand();
    RegisterEndActionHogCommand();
    RegisterActionHogObjectStateCommand();
    RegisterSetInventoryModeCommand();
    RegisterHideInventoryCommand();
    RegisterTextHogDecrementCommand();
    RegisterHogClearCommand();
    RegisterHogInvertCommand();
    RegisterHogToggleCommand();
    RegisterHogRestoreCommand();
    RegisterEnableCommand();
    RegisterDisableCommand();
    RegisterDisableScalerCommand();
    RegisterStopAnimationCommand();
    RegisterCloseMinisceneCommand();
    RegisterSceneEffectCommand();
    RegisterCompleteMinigameCommand();
    RegisterMainMenuReturnCommand();
    RegisterDialogueCommand();
    RegisterShowChapterTitleCommand();
    RegisterFadeCommand();
    RegisterShowGuiCommand();
    RegisterDisableGuiCommand();
    RegisterActivateMapCommand();
    RegisterAddNoteCommand();
    RegisterTaskCommand();
    RegisterSayCommand();
    RegisterCustomCommand();
    // These two object types stand between commands by placement only; moving them up to the other
    // widget types would change nothing, as long as no name is shared.
    RegisterAutoLoadImageObjectType();
    RegisterAutoLoadVideoObjectType();
    RegisterHideCommand();
    RegisterShowCommand();
    RegisterPlayAnimationCommand();
    RegisterStopVideoCommand();
    RegisterSyncAnimationCommand();
    RegisterClipSoundCommand();
    RegisterPlaySoundExCommand();
    RegisterStopSoundCommand();
    RegisterStopMusicCommand();
    RegisterNavigationArrowObjectType();
    // The save kinds go in during the same pass as the widgets and commands, so code that depends
    // on them has to run after RegisterGame, just like code that creates a game widget.
    RegisterDamagedSaveKinds();
    RegisterChapterSaveKinds();
    RegisterHudType();
    RegisterInventoryWidgetType();
    RegisterInventoryActionHogWidgetType();
    RegisterInventoryTextHogWidgetType();
    RegisterHogListWidgetTypes();
    RegisterHintButtonType();
    RegisterHintWidgetType();
    RegisterSetHintStateCommand();
    // "set_doll_state" comes with the first dolls under a hint button.
    RegisterDollsWidget();
    RegisterSayWidgetType();
    RegisterDialogueWidget();
    RegisterMinigameDescriptionWidgetType();
    RegisterSkipButtonType();
    RegisterNotepadButtonWidgetType();
    RegisterTaskWidgetType();
    // The minigames follow, one call for each unit, with a few helpers such as the hint object
    // type and the lens reminder among them. Leaving out one call affects that minigame alone,
    // since no call here takes anything from another.
    RegisterChestPuzzle();
    RegisterHogMinigame();
    RegisterHogHintObjectType();
    RegisterHydraMinigame();
    RegisterClockMinigame();
    RegisterPlanetsMinigame();
    RegisterSlidingPuzzleMinigame();
    RegisterTombPuzzleMinigame();
    RegisterGlobeMinigame();
    RegisterHermitsGameMinigame();
    RegisterFireDollMinigame();
    RegisterLensesMinigame();
    RegisterWeaponMinigame();
    RegisterCashRegisterMinigame();
    RegisterGunMinigame();
    RegisterMasksMinigame();
    RegisterDrawerWithRollerMinigame();
    RegisterLensMinigameMinigame();
    RegisterKingCoatOfArmsMinigame();
    RegisterEmptyMinigame();
    RegisterLensReminder();
    // Buttons of the menu and service windows. Several come in pairs, a clip button and a plain
    // one, and each of the two needs its own call: registering one does not bring in the other.
    RegisterDifficultyButtonType();
    RegisterClipCloseButtonType();
    RegisterCloseButtonType();
    RegisterPlayButtonType();
    RegisterNewgameButtonType();
    RegisterOptionsButtonType();
    RegisterOptionsClipButtonType();
    RegisterProfileWindowButtonType();
    RegisterClipEmailButtonType();
    RegisterEmailButtonType();
    RegisterClipUrlButtonType();
    RegisterUrlButtonType();
    // The lambda captures nothing and asks for the CGameSounds instance at every call, so this
    // line itself does not touch the sounds; that waits until something is played through the
    // hook. The id goes through unchanged and the result of Play goes back to the caller.
    SetGameSoundPlayer([](const lk::String<char, 88>& id) { return CGameSounds::GetInstance().Play(id); });
    // The calls from here on do not rely on the sound hook having been set just above. They may be
    // moved around it like the rest of the list, but a sound requested through the hook before it
    // is set would not reach CGameSounds.
    RegisterVideoWidgetType();
    RegisterCutSceneCommand();
    RegisterStartVideoCommand();
    RegisterToChapterCommand();
    RegisterMapButtonType();
    RegisterMapWidgetType();
    RegisterMapPreviewWidgetType();
    // The main menu's Play makes the game window through the maker.
    SetGameWindowMaker([]() -> lk::gui::CBaseWindow* { return new CGameWindow(); });
    // Those that read the property files wait for the first window shown.
    RegisterEffectPresets();
}

// From here on neither hook leads into game code, so anything that still needs a new game window
// or a game sound has to run before this call. Calling RegisterGame again would restore both
// hooks, but it would also repeat every type and command registration.
void UnregisterGame()
{
    // The widget types hold no resources: templates loaded later still find them.
    SetGameWindowMaker(nullptr);
    // The hook holds no object, only a way to reach the CGameSounds singleton, so clearing it
    // frees nothing; it just ends that route for later callers.
    SetGameSoundPlayer(nullptr);
}
} // namespace game
