/*
 * Keys the two remembered values as "page" and "language" under one parent state, and gives an
 * empty path when no user data folder exists.
 */
#include "sample/sample_state.h"

#include "core/fs/file_manager.h"

CSampleState::CSampleState(gamestate::ISavable* parent, const gamestate::Id& id)
    : CSavableGameState(parent, id), m_Page(this, gamestate::Id("page")), m_Language(this, gamestate::Id("language"))
{
}

std::u16string GetSampleStatePath()
{
    const lk::fs::CPath folder = lk::fs::GetFileManager()->GetUserDataFolder();
    if (folder.IsEmpty())
        return {};
    return lk::fs::CPath::Combine(folder, u"sample_state.json").m_Text;
}
