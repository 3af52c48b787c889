#pragma once
// The game's own strings: one string table of the chosen language, read from a loose file beside the game, that
// the strings factory asks before its packages ("!langs/<language>/properties/strings.xml").
#include <cstdint>
#include <memory>

#include "core/io/string_table.h"
#include "res/strings_factory.h"

namespace game
{
class CStringsProxy : public lk::res::IExtStringsSource
{
public:
    // The texts of the document; a malformed one leaves the proxy without strings.
    [[nodiscard]] bool Parse(const void* data, size_t size);
    const char16_t* GetString(int32_t id) override;

private:
    lk::res::StringTable m_Table;
};

// The proxy of the language named by "language" of the description's "settings" group; null when that
// language has no strings file.
std::unique_ptr<CStringsProxy> CreateStringsProxy();
} // namespace game
