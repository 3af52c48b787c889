/*
 * Each command here does its whole job in its constructor: it passes a small function from the old
 * flag word to the new one to a shared helper, then completes. ChangeFlags serves the four
 * commands that ignore a missing object, ChangeFlagsOrReport the two that show a message for it.
 * The helpers write the whole word back, so a change function must keep the bits it does not mean
 * to touch.
 */
#include "game/play/hog_commands.h"

#include "game/base/game_functions.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
constexpr uint32_t kOff = qe::CSceneObject::kDisabled | qe::CSceneObject::kHidden;

// The 1st of one or two arguments, an object of the command's scene, gets the flags the change gives.
template <class Change> void ChangeFlags(CGameCommand& command, Change change)
{
    if (!command.HasArgumentCount(1, 2))
        return;
    // The u suffix is needed: a plain 0 would fit both the index and the const char* overload of
    // GetArgument, and the call would be ambiguous.
    if (qe::CSceneObject* object = command.FindObject(command.GetArgument(0u).c_str()))
        object->SetFlags(change(object->GetFlags()));
}

// "enable" and "disable": one object path, a missing one reported.
template <class Change> void ChangeFlagsOrReport(CGameCommand& command, CGameCommand::Missing missing, Change change)
{
    // A wrong count returns without a message; only a path that finds no object is reported.
    if (!command.HasArgumentCount(1, 1))
        return;
    const CGameCommand::Name path = command.GetArgument(0u);
    if (qe::CSceneObject* object = FindSceneObject(command.GetScene(), path))
        object->SetFlags(change(object->GetFlags()));
    else
        CGameCommand::ReportMissing(missing, path);
}
} // namespace

CHogClearCommand::CHogClearCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Sets both bits whatever they were, so a second run changes nothing.
    ChangeFlags(*this, [](uint32_t flags) { return flags | kOff; });
    SetComplete();
}

CHogInvertCommand::CHogInvertCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Each bit flips on its own: an object that is disabled but shown becomes enabled but hidden.
    // Running the command twice brings back the first state.
    ChangeFlags(*this, [](uint32_t flags) { return flags ^ kOff; });
    SetComplete();
}

CHogToggleCommand::CHogToggleCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Clears both bits whatever they were, so a repeated run does not switch the object off again.
    ChangeFlags(*this, [](uint32_t flags) { return flags & ~kOff; });
    SetComplete();
}

CHogRestoreCommand::CHogRestoreCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // kDisabled is left alone, so an object that was disabled as well becomes visible but stays
    // disabled.
    ChangeFlags(*this,
                [](uint32_t flags) { return flags & ~(qe::CSceneObject::kHidden | qe::CSceneObject::kHiddenByGame); });
    SetComplete();
}

CEnableCommand::CEnableCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Only the disabled bit goes; a hidden object stays hidden.
    ChangeFlagsOrReport(*this, Missing::kEnable, [](uint32_t flags) { return flags & ~qe::CSceneObject::kDisabled; });
    SetComplete();
}

CDisableCommand::CDisableCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    ChangeFlagsOrReport(*this, Missing::kDisable, [](uint32_t flags) { return flags | qe::CSceneObject::kDisabled; });
    SetComplete();
}

void RegisterHogClearCommand()
{
    RegisterGameCommand<CHogClearCommand>("hog_clear_obj");
}

void RegisterHogInvertCommand()
{
    RegisterGameCommand<CHogInvertCommand>("hog_invert_obj");
}

void RegisterHogToggleCommand()
{
    RegisterGameCommand<CHogToggleCommand>("hog_toggle");
}

void RegisterHogRestoreCommand()
{
    RegisterGameCommand<CHogRestoreCommand>("restore");
}

void RegisterEnableCommand()
{
    RegisterGameCommand<CEnableCommand>("enable");
}

void RegisterDisableCommand()
{
    RegisterGameCommand<CDisableCommand>("disable");
}
} // namespace game
