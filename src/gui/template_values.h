#pragma once
// Reading the keys of widget templates: the named template an element refers to, and values that fall back to
// 0 or an empty name when absent, empty or malformed (templates are hand-written and forgiving).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/misc/fixed_string.h"
#include "core/settings/settings.h"
#include "gui/base_widget.h"

namespace lk::fonts
{
class CFont;
}

namespace lk::gui
{
// The group named `kind` of the load context whose "id" equals the element's value of `kind`; an empty group
// when there is none.
const lk::core::CSettingsGroup& FindWidgetTemplate(const lk::core::CSettingsGroup& node, const char* kind,
                                                   const TemplateLoadContext* context);
lk::String<char, 88> ReadName(const lk::core::CSettingsGroup& group, const char* key);
// The value as a whole decimal integer; 0 when absent or empty, and 0 with a logged warning when malformed.
int32_t ReadInt(const lk::core::CSettingsGroup& group, const char* key);
// The value as a whole decimal number; 0 when absent or empty, and 0 with a logged warning when malformed.
float ReadDecimal(const lk::core::CSettingsGroup& group, const char* key);
// When the key is present, `value` becomes its number (an empty value is 0) and true is returned; a value that is
// no number is logged with the owner's id and leaves `value` as it was. False when the key is absent or bad.
bool ReadNumberKey(const lk::core::CSettingsGroup& group, const char* key, float& value, const char* owner);
bool ReadNumberKey(const lk::core::CSettingsGroup& group, const char* key, uint32_t& value, const char* owner);
bool ReadNumberKey(const lk::core::CSettingsGroup& group, const char* key, int32_t& value, const char* owner);
// When the key is present, up to `count` numbers separated by blanks into `values`, the missing ones 0; a value
// that begins with no number is logged and leaves `values` as they were. False when absent or bad.
bool ReadNumbersKey(const lk::core::CSettingsGroup& group, const char* key, float* values, size_t count,
                    const char* owner);
// The template's named group "insets" (or the one named) with keys "left", "right", "top", "bottom" (absent or
// empty keys 0) in the widget order left, right, top, bottom; all 0 without the group.
void ReadTemplateInsets(const lk::core::CSettingsGroup& templateGroup, float insets[4],
                        const char* groupName = "insets");
// When the key is present, `flag` becomes whether its value is "true"; false (flag untouched) when absent.
bool ReadFlag(const lk::core::CSettingsGroup& group, const char* key, bool& flag);
// The font the key names, from the fonts factory; null when absent, unknown or without a factory.
lk::fonts::CFont* ReadFont(const lk::core::CSettingsGroup& group, const char* key);
} // namespace lk::gui
