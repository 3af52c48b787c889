#pragma once
// The registry of script commands by name. It is made on first use already holding the quest engine's built-ins;
// a later registration of a name replaces the earlier one, so the game's commands take the built-ins' places.
#include <functional>
#include <map>

#include "qe/scripts/command_base.h"

namespace qe::scripts
{
// Makes a command from its record for the scene, with the script context; none when it cannot.
using CommandCreator = std::function<CommandPtr(const CCommandView& record, CScene* scene, void* scriptContext)>;

class CCommandFactory
{
public:
    CCommandFactory();

    void Register(const LevelText& name, CommandCreator creator);
    // Groups make parallel and sequence commands; a named command its creator's command. A name that is not
    // registered shows "Command is not registered: '%s'" and gives none.
    CommandPtr Create(const CCommandView& record, CScene* scene, void* scriptContext) const;
    bool IsRegistered(const LevelText& name) const { return m_Creators.count(name) != 0; }

private:
    std::map<LevelText, CommandCreator> m_Creators;
};

CCommandFactory* GetCommandFactory();
// A fresh registry holding only the built-ins (tests).
void ResetCommandFactory();

// The six built-ins ("hide", "show", "sleep", "play_sound", "play_animation", "stop_video").
void RegisterBuiltinCommands(CCommandFactory& factory);
} // namespace qe::scripts
