#pragma once
// Reading the level's XML description as settings trees: the lookups the level and script compilers share.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings.h"

namespace qe::xml
{
// The attribute's text, null when absent.
const std::string* FindText(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name);
// The attribute's text, "" when absent.
const std::string& TextOf(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name);
std::string_view NameOf(const lk::core::CSettingsGroup& element);
// How a log line names an element: its tag and, when it has one, its id.
std::string Describe(const lk::core::CSettingsGroup& element);
// The first child of that name, null for none.
const lk::core::CSettingsGroup* FirstChild(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name);
uint32_t CountChildren(const lk::core::CSettingsGroup& element, const lk::core::SettingsName& name);
// The scene ids of a "level" element in order: under "scenes", a "scene" child names one scene, a "group" child
// one scene per child of any name; other children are ignored.
std::vector<std::string> SceneIds(const lk::core::CSettingsGroup& level);
} // namespace qe::xml
