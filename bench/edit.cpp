// The edit widget's cost per key: a multi-line box (both scroll bars, no maximum) holding 1,000 and then 100,000
// characters in lines of 60, typed into with the caret in the middle and at the end. Each key is a letter or a
// space followed by a backspace, so the text keeps its length; both keys are counted. The synthetic monospace
// font of the tests stands in for a game font. Prints CPU microseconds per key, the best of several rounds.
// Goal: a key at 100,000 characters costs less than twice a key at 1,000.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/misc/virtual_keys.h"
#include "core/settings/settings.h"
#include "cpu_time.h"
#include "graphics/font_fixture.h"
#include "gui/widgets/edit_widget.h"

namespace
{
constexpr int kKeys = 2000;
constexpr int kRounds = 7;

using lk::bench::ThreadCpuUs;

std::u16string Lines(size_t length)
{
    const std::u16string words[] = {u"lantern ", u"keep ", u"hidden ", u"objects ", u"gems ", u"quartz ", u"path "};
    std::u16string text;
    size_t column = 0;
    for (size_t i = 0; text.size() < length; ++i)
    {
        if (column >= 60)
        {
            text += u'\n';
            column = 0;
            continue;
        }
        const std::u16string& word = words[(i * 3) % std::size(words)];
        text += word;
        column += word.size();
    }
    text.resize(length);
    return text;
}

// CPU microseconds per key for kKeys keys at the caret position.
double KeyUs(lk::gui::CEditWidget& edit, int32_t caret)
{
    edit.SetCaretPos(caret, true);
    const double start = ThreadCpuUs();
    for (int i = 0; i < kKeys / 2; ++i)
    {
        static_cast<void>(edit.OnChar(i % 7 == 0 ? u' ' : static_cast<char16_t>(u'a' + i % 26), 0, 0, 0));
        static_cast<void>(edit.OnKeyDown(lk::core::kKeyBackspace, 0, 0, 0));
    }
    return (ThreadCpuUs() - start) / kKeys;
}
} // namespace

int main()
{
    lk::test::FontFixture font;
    if (!font.LoadMonospace())
    {
        std::fprintf(stderr, "edit: the font does not load\n");
        return 1;
    }
    const float insets[4] = {4.0f, 4.0f, 4.0f, 4.0f};
    boost::intrusive_ptr<lk::gui::CEditWidget> edit(new lk::gui::CEditWidget({}, {}, u"", &font.font, insets, "notes"));
    lk::core::CSettings element;
    lk::core::CSettings templates;
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!element.LoadXmlString((header + R"(<edit_widget multiline="true" max_chars="0" vert_scroll="true"
                                                 horz_scroll="true" width="400" height="300"/>)")
                                   .c_str()) ||
        !templates.LoadXmlString((header + R"(<GUITemplates><edit_template id="" vertical_scroll="sb"
                                                 horizontal_scroll="sb"/><scroll_template id="sb"/></GUITemplates>)")
                                     .c_str()))
        return 1;
    const lk::gui::TemplateLoadContext context{&templates.GetFirstGroup()};
    static_cast<void>(edit->LoadFromTemplate(element.GetFirstGroup(), &context));

    const size_t sizes[2] = {1000, 100000};
    double middle[2] = {1e30, 1e30};
    double end[2] = {1e30, 1e30};
    for (int round = 0; round < kRounds; ++round)
    {
        for (int s = 0; s < 2; ++s)
        {
            edit->SetText(Lines(sizes[s]));
            const auto length = static_cast<int32_t>(sizes[s]);
            middle[s] = std::min(middle[s], KeyUs(*edit, length / 2));
            end[s] = std::min(end[s], KeyUs(*edit, length));
        }
    }
    std::printf("edit: multi-line box, a letter or space and a backspace at a time, best of %d rounds of %d keys\n",
                kRounds, kKeys);
    for (int s = 0; s < 2; ++s)
        std::printf("  %6zu characters   caret in the middle %8.2f us/key   at the end %8.2f us/key\n", sizes[s],
                    middle[s], end[s]);
    const double ratio = std::max(middle[1] / middle[0], end[1] / end[0]);
    std::printf("  100,000 / 1,000: %.2fx (goal < 2x)\n", ratio);
    if (ratio >= 2.0)
    {
        std::printf("edit: a key's cost grows with the text's length: the goal is missed\n");
        return 2;
    }
    return 0;
}
