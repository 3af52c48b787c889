/*
 * Moves text between the engine's UTF-16 strings and the platform layer's UTF-8 clipboard calls,
 * converting on the way and passing the platform's failures on as false.
 */
#include "core/system/clipboard.h"

#include "core/misc/text.h"
#include "platform/window/input.h"

namespace lk::core
{
bool GetClipboardText(std::u16string& text)
{
    text.clear();
    if (!lk::plat::HasClipboardText())
        return false;
    std::string utf8;
    if (!lk::plat::GetClipboardTextUtf8(utf8))
        return false;
    text = lk::Utf8ToWide(utf8);
    return true;
}

bool SetClipboardText(const std::u16string& text)
{
    return lk::plat::SetClipboardTextUtf8(lk::WideToUtf8(text));
}
} // namespace lk::core
