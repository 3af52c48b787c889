/*
 * Ties the page and the language to the state under their ids, and joins the state file's name to
 * the user data folder.
 */
#include "showcase/showcase_state.h"

#include "core/fs/file_manager.h"

CShowcaseState::CShowcaseState(gamestate::ISavable* parent, const gamestate::Id& id)
    : CSavableGameState(parent, id), m_Page(this, gamestate::Id("page")), m_Language(this, gamestate::Id("language"))
{
}

std::u16string GetShowcaseStatePath()
{
    const lk::fs::CPath folder = lk::fs::GetFileManager()->GetUserDataFolder();
    if (folder.IsEmpty())
        return {};
    return lk::fs::CPath::Combine(folder, u"showcase_state.json").m_Text;
}
