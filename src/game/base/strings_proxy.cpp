/*
 * Finds the strings file of the configured language and parses it into a proxy. A null result
 * means that the language name was refused or the file does not exist; a file that cannot be
 * mapped or parsed still gives a proxy, which then has no texts.
 */
#include "game/base/strings_proxy.h"

#include <string>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/misc/text.h"
#include "core/system/game_description.h"

namespace game
{
bool CStringsProxy::Parse(const void* data, size_t size)
{
    return lk::res::ParseStringTable(m_Table, data, size, false);
}

const char16_t* CStringsProxy::GetString(int32_t id)
{
    return m_Table.FindText(id);
}

std::unique_ptr<CStringsProxy> CreateStringsProxy()
{
    const lk::core::CSettingsGroup* settings =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("settings"), false);
    // Without a "settings" group the language is empty, which skips the name check below.
    const std::u16string language =
        settings ? lk::Utf8ToWide(settings->GetValue(lk::core::SettingsName("language"))) : std::u16string();
    // The language becomes a folder name: it must stay one.
    if (!language.empty() && !lk::fs::CheckSafeRelativeName(language, "game"))
        return nullptr;
    const lk::fs::CPath path =
        lk::fs::CPath::Combine(lk::fs::CPath::Combine(lk::fs::CPath(u"!langs"), language), u"properties/strings.xml");
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    if (!files->Exists(path))
        return nullptr;
    auto proxy = std::make_unique<CStringsProxy>();
    lk::fs::FileData text;
    if (files->MapFile(path, text))
    {
        if (!proxy->Parse(text.data, text.size))
            LK_LOG("game", 3, "Strings file '%s' is malformed.", path.GetNarrow().c_str());
        // Reached after a failed parse as well, so each successful mapping is released.
        files->UnmapFile(text);
    }
    return proxy;
}
} // namespace game
