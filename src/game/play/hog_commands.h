#pragma once
// The script commands that switch a scene object on and off by its flag word: "hog_clear_obj" (disabled and
// hidden), "hog_invert_obj" (both flipped), "hog_toggle" (enabled and shown), "restore" (shown and not taken), each
// with its object in the command's scene as the 1st of one or two arguments; "enable" and "disable" (one object
// path, a missing one reported). All are complete when made.
#include "game/play/game_command.h"

namespace game
{
class CHogClearCommand : public CGameCommand
{
public:
    CHogClearCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CHogInvertCommand : public CGameCommand
{
public:
    CHogInvertCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CHogToggleCommand : public CGameCommand
{
public:
    CHogToggleCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CHogRestoreCommand : public CGameCommand
{
public:
    CHogRestoreCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CEnableCommand : public CGameCommand
{
public:
    CEnableCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CDisableCommand : public CGameCommand
{
public:
    CDisableCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterHogClearCommand();
void RegisterHogInvertCommand();
void RegisterHogToggleCommand();
void RegisterHogRestoreCommand();
void RegisterEnableCommand();
void RegisterDisableCommand();
} // namespace game
