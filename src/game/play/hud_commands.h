#pragma once
// The game's HUD and screen commands. "dialogue" (exactly one argument, key "id") plays the story dialogue in the
// main window's "dialogue" widget and completes when the widget hides. "show_chapter_title" (exactly two, keys
// "upper_text" and "lower_text", string ids) shows the template "chapter_title" over the main window, fades it in
// and out again and completes when it has closed. "fade" (none) darkens the screen for 1500 ms, shows or hides the
// HUD in the dark and clears it again in 1500 ms; it completes at the start. "show_gui" (exactly three: "widget",
// "show", "instant") shows or hides a layout widget of the windows ("hud" for an empty id); "disable_gui"
// ("widget", "disable") disables or enables it. "activate_map" (none) marks the map activated, shows the game
// window's "map_button" and fires ("map", "activate"). "add_note" (one: the note id), "add_task" (two: "true" to add
// or anything else to remove, the task id), "say" (one: a string id) and "custom_command" (one: the text) feed the
// HUD. Every command but "dialogue" and "show_chapter_title" completes at once; a wrong argument count does nothing.
#include "game/base/events.h"
#include "game/play/game_command.h"

namespace game
{
class CDialogueCommand : public CGameCommand, public Listener
{
public:
    CDialogueCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CShowChapterTitle : public CGameCommand
{
public:
    CShowChapterTitle(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class FadeCommand : public CGameCommand
{
public:
    static constexpr float kFadeMs = 1500.0f;

    FadeCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CShowGuiCommand : public CGameCommand, public Listener
{
public:
    CShowGuiCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CDisableGuiCommand : public CGameCommand
{
public:
    CDisableGuiCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class ActivateMap : public CGameCommand
{
public:
    ActivateMap(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CAddNoteCommand : public CGameCommand
{
public:
    CAddNoteCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CTaskCommand : public CGameCommand
{
public:
    CTaskCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CSayCommand : public CGameCommand
{
public:
    CSayCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CCustomCommand : public CGameCommand
{
public:
    CCustomCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterDialogueCommand();
void RegisterShowChapterTitleCommand();
void RegisterFadeCommand();
void RegisterShowGuiCommand();
void RegisterDisableGuiCommand();
void RegisterActivateMapCommand();
void RegisterAddNoteCommand();
void RegisterTaskCommand();
void RegisterSayCommand();
void RegisterCustomCommand();
} // namespace game
