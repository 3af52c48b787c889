// The edit widget on the synthetic monospace font (letters and the space advance 10, lines 10 high with 2
// between): the key table, typing against the filter, the font and the maximum, pasting as typing, the undo
// history's limits, focus, the mouse, the template and cloning, and the scroll bar it embeds.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/fs/engine_folders_fixture.h"
#include "core/misc/virtual_keys.h"
#include "core/settings/settings.h"
#include "core/system/clipboard.h"
#include "graphics/font_fixture.h"
#include "gui/gui_test_widgets.h"
#include "gui/layout_box.h"
#include "gui/widget_types.h"
#include "gui/widgets/edit_widget.h"
#include "gui/widgets/scroll_widget.h"

using lk::gui::CEditWidget;
using lk::gui::CScrollWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;
using lk::test::Journal;
namespace keys = lk::core;

namespace
{
// Modifier values as the tests hand them to OnKeyDown and OnMouseDown.
constexpr uint32_t kShift = 1;
constexpr uint32_t kControl = 2;

// Gives each test a window that writes the events it gets into m_Journal, a font with known
// measures and pictures that have a size and nothing else. Positions in the tests can therefore be
// worked out by hand. The window and its widgets point into the other members, so it is declared
// last and let go first.
class EditWidgetTest : public lk::test::EngineFoldersTest
{
protected:
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        // The tests' numbers rest on this font, so nothing is worth running without it.
        ASSERT_TRUE(m_Font.LoadMonospace());
        m_Sizes.Add("edit_back", 200, 30);
        m_Sizes.Add("edit_caret", 2, 14);
        // The provider is a plain pointer to a member, so it has to be taken back before the
        // fixture ends.
        lk::graphics::CTexture::SetProvider(&m_Sizes);
        m_Window = new lk::test::CRecordingWindow(&m_Journal, "window");
    }
    void TearDown() override
    {
        // The window and the edit widgets in it go while the journal, the font and the picture
        // provider still stand. The clipboard switch and the global filter belong to the class,
        // not to a widget, and would otherwise carry over into the next test.
        m_Window.reset();
        CEditWidget::EnableClipboard(false);
        CEditWidget::SetGlobalFilter({});
        lk::graphics::CTexture::SetProvider(nullptr);
        EngineFoldersTest::TearDown();
    }

    // An edit widget in the window, 200 x 30 from its background, no insets.
    boost::intrusive_ptr<CEditWidget> Make(const std::u16string& text = u"", bool multiline = false)
    {
        const float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        boost::intrusive_ptr<CEditWidget> edit(
            new CEditWidget("edit_back", "edit_caret", u"", &m_Font.font, insets, "edit"));
        // The widget gets its parent before anything is loaded or set, so the events of the text
        // set below reach the window's journal.
        m_Window->AddChild(edit);
        if (multiline)
            LoadElement(*edit, R"(<edit_widget multiline="true"/>)",
                        R"(<GUITemplates><edit_template id="" back_image="edit_back" cursor_image="edit_caret"/>
                           </GUITemplates>)");
        // An empty text is not set at all. A widget made without text therefore starts with an
        // empty undo history, which the history tests count on. SetText leaves the caret at the
        // end of the text.
        if (!text.empty())
            edit->SetText(text);
        return edit;
    }

    // Loads an element with the shared templates, both given as settings documents.
    static bool LoadElement(CEditWidget& edit, const std::string& element, const std::string& templates)
    {
        // The two documents end with this call, so the widget has to take what it needs from them
        // while it loads.
        lk::core::CSettings elementDoc;
        lk::core::CSettings templatesDoc;
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        EXPECT_TRUE(elementDoc.LoadXmlString((header + element).c_str()));
        EXPECT_TRUE(templatesDoc.LoadXmlString((header + templates).c_str()));
        const lk::gui::TemplateLoadContext context{&templatesDoc.GetFirstGroup()};
        return edit.LoadFromTemplate(elementDoc.GetFirstGroup(), &context);
    }

    // Sends one OnChar for each UTF-16 unit and drops the answers. A refused character shows in
    // the text alone; tests that want the answer call OnChar themselves.
    static void Type(CEditWidget& edit, const std::u16string& text)
    {
        for (const char16_t ch : text)
            static_cast<void>(edit.OnChar(ch, 0, 0, 0));
    }
    // Returns whether the widget handled the key, which is not the same as whether the key changed
    // anything.
    static bool Key(CEditWidget& edit, int32_t key, uint32_t modifiers = 0)
    {
        return edit.OnKeyDown(key, modifiers, 0, 0);
    }
    // Counts the journal lines equal to the entry as a whole; a part of a line does not match.
    size_t Count(const std::string& entry) const
    {
        return static_cast<size_t>(std::count(m_Journal.begin(), m_Journal.end(), entry));
    }

    lk::test::FontFixture m_Font;
    lk::test::CImageSizes m_Sizes;
    Journal m_Journal;
    boost::intrusive_ptr<lk::test::CRecordingWindow> m_Window;
};

// The clipboard needs SDL's video part; the offscreen driver keeps its text in the process.
class EditClipboardTest : public EditWidgetTest
{
protected:
    // The base fixture comes first. The widget's clipboard is switched on only once SDL's video
    // part runs, and the base's TearDown switches it off again.
    void SetUp() override
    {
        EditWidgetTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        CEditWidget::EnableClipboard(true);
    }
    void TearDown() override
    {
        // SDL counts the starts of a subsystem, so this one quit answers the one start in SetUp.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EditWidgetTest::TearDown();
    }
    // A failed read is not reported here. It shows as a text that differs from the one the test
    // expects.
    static std::u16string Clipboard()
    {
        std::u16string text;
        static_cast<void>(lk::core::GetClipboardText(text));
        return text;
    }
    // An ASSERT leaves only the function it stands in, so a failure here is recorded but the
    // calling test runs on.
    static void SetClipboard(const std::u16string& text) { ASSERT_TRUE(lk::core::SetClipboardText(text)); }
};

// One row of the key table: a text with the caret in it, one key, and the state afterwards. An
// expected selection whose two ends are equal means none, and both then stand at the caret.
struct KeyCase
{
    const char* name;
    std::u16string text;
    bool multiline;
    int32_t caret;
    int32_t key;
    uint32_t modifiers;
    // Whether OnKeyDown claims the key. It can be true for a key that changes nothing.
    bool handled;
    std::u16string after;
    int32_t caretAfter;
    int32_t selectionStart;
    int32_t selectionEnd;
};
} // namespace

TEST_F(EditWidgetTest, KeyTable)
{
    // Control with backspace also takes the break it stops at, while control with delete stops
    // before it: from the end of "hello world" the space at 5 goes and "hello" stays, from the
    // start "hello" goes and the space stays. On an empty text home and end are not handled, but
    // page up, page down and control A are. A newline belongs to the line it ends, so end stops in
    // front of it and home stops behind the one before.
    const KeyCase cases[] = {
        {"control backspace takes the last word and its space", u"hello world", false, 11, keys::kKeyBackspace,
         kControl, true, u"hello", 5, 5, 5},
        {"control delete leaves the space and the second word", u"hello world", false, 0, keys::kKeyDelete, kControl,
         true, u" world", 0, 0, 0},
        {"control backspace stops at punctuation, which goes too", u"ab,cd", false, 5, keys::kKeyBackspace, kControl,
         true, u"ab", 2, 2, 2},
        {"control delete stops before punctuation", u"ab,cd", false, 0, keys::kKeyDelete, kControl, true, u",cd", 0, 0,
         0},
        {"control backspace without a break empties the text", u"word", false, 4, keys::kKeyBackspace, kControl, true,
         u"", 0, 0, 0},
        {"control delete without a break takes the rest", u"ab cd", false, 3, keys::kKeyDelete, kControl, true, u"ab ",
         3, 3, 3},
        {"backspace takes one character", u"abc", false, 2, keys::kKeyBackspace, 0, true, u"ac", 1, 1, 1},
        {"backspace at the start", u"abc", false, 0, keys::kKeyBackspace, 0, true, u"abc", 0, 0, 0},
        {"delete at the end", u"abc", false, 3, keys::kKeyDelete, 0, true, u"abc", 3, 3, 3},
        {"home on an empty text", u"", false, 0, keys::kKeyHome, 0, false, u"", 0, 0, 0},
        {"end on an empty text", u"", false, 0, keys::kKeyEnd, 0, false, u"", 0, 0, 0},
        {"page up on an empty text", u"", false, 0, keys::kKeyPageUp, 0, true, u"", 0, 0, 0},
        {"page down on an empty text", u"", false, 0, keys::kKeyPageDown, 0, true, u"", 0, 0, 0},
        {"home goes to the start of the line", u"ab\ncd", true, 4, keys::kKeyHome, 0, true, u"ab\ncd", 3, 3, 3},
        {"end goes to the line's newline", u"ab\ncd", true, 1, keys::kKeyEnd, 0, true, u"ab\ncd", 2, 2, 2},
        {"home with shift selects to the line start", u"ab\ncd", true, 5, keys::kKeyHome, kShift, true, u"ab\ncd", 3, 3,
         5},
        {"home after a leading newline", u"\nab", true, 3, keys::kKeyHome, 0, true, u"\nab", 1, 1, 1},
        {"page down with shift selects to the end", u"abc", false, 1, keys::kKeyPageDown, kShift, true, u"abc", 3, 1,
         3},
        {"shift left selects one character", u"abc", false, 3, keys::kKeyLeft, kShift, true, u"abc", 2, 2, 3},
        {"right stops at the end", u"abc", false, 3, keys::kKeyRight, 0, true, u"abc", 3, 3, 3},
        {"enter in a multi-line widget is a newline", u"ab", true, 1, keys::kKeyReturn, 0, true, u"a\nb", 2, 2, 2},
        {"enter in a single-line widget changes nothing", u"ab", false, 1, keys::kKeyReturn, 0, true, u"ab", 1, 1, 1},
        {"control A selects everything", u"abc", false, 1, 'A', kControl, true, u"abc", 3, 0, 3},
        {"control A on an empty text", u"", false, 0, 'A', kControl, true, u"", 0, 0, 0},
        {"a key the widget does not know", u"abc", false, 1, keys::kKeyF1, 0, false, u"abc", 1, 1, 1},
        {"a letter without control", u"abc", false, 1, 'A', 0, false, u"abc", 1, 1, 1},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const boost::intrusive_ptr<CEditWidget> edit = Make(c.text, c.multiline);
        // Make leaves the caret at the end of the text. The row's caret and an empty selection at
        // the same place replace that, so nothing is selected when the key comes.
        edit->SetCaretPos(c.caret, true);
        edit->SetSelection(c.caret, c.caret);
        EXPECT_EQ(Key(*edit, c.key, c.modifiers), c.handled);
        EXPECT_EQ(edit->GetText(), c.after);
        EXPECT_EQ(edit->GetCaretPos(), c.caretAfter);
        EXPECT_EQ(edit->GetSelectionStart(), c.selectionStart);
        EXPECT_EQ(edit->GetSelectionEnd(), c.selectionEnd);
        // Takes the widget out so that the next row's widget is alone in the window. Enter in a
        // single line asks the window for the focus, and a row should not inherit it.
        m_Window->RemoveChild(edit);
    }
}

TEST_F(EditWidgetTest, TypingPassesTheFilterTheFontTheLineRuleAndTheMaximum)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make();
    Type(*edit, u"ab c");
    EXPECT_EQ(edit->GetText(), u"ab c");
    // Every accepted character sends one event, and "ab c" has four.
    EXPECT_EQ(Count("event text_changed from edit"), 4u);
    // The three refusals have three causes. The exclamation mark fails the filter, the newline
    // passes the filter but not the single line, and the 7 passes both but has no glyph.
    EXPECT_FALSE(edit->OnChar(u'!', 0, 0, 0)) << "the default filter takes letters, digits, the space and newline";
    EXPECT_FALSE(edit->OnChar(u'\n', 0, 0, 0)) << "a single line refuses the newline";
    EXPECT_FALSE(edit->OnChar(u'7', 0, 0, 0)) << "the font has no digits";
    EXPECT_EQ(edit->GetText(), u"ab c");

    // A selection is replaced; the caret follows the new character.
    edit->SetSelection(1, 3);
    // The selection from 1 to 3 is "b " in "ab c". The X takes its place at 1 and the caret goes
    // to 2.
    EXPECT_TRUE(edit->OnChar(u'X', 0, 0, 0));
    EXPECT_EQ(edit->GetText(), u"aXc");
    EXPECT_EQ(edit->GetCaretPos(), 2);

    edit->SetText(u"abcde");
    edit->SetMaxChars(5);
    EXPECT_FALSE(edit->OnChar(u'f', 0, 0, 0)) << "no room";
    edit->SetSelection(0, 2);
    // The room is counted without the selected characters: 5 - 2 leaves 3, and one more makes 4 of
    // 5.
    EXPECT_TRUE(edit->OnChar(u'Z', 0, 0, 0)) << "a selection makes room";
    EXPECT_EQ(edit->GetText(), u"Zcde");

    // The widget's own filter, then the global one, then the default.
    CEditWidget::SetGlobalFilter([](char16_t ch) { return ch == u'q'; });
    EXPECT_FALSE(edit->OnChar(u'a', 0, 0, 0));
    edit->SetFilter([](char16_t ch) { return ch == u'a'; });
    // The widget's own filter replaces the global one and is not added to it: the global filter
    // still takes nothing but q, yet the a goes in.
    EXPECT_TRUE(edit->OnChar(u'a', 0, 0, 0));
    EXPECT_FALSE(edit->OnChar(u'q', 0, 0, 0));
    EXPECT_EQ(edit->GetText(), u"Zacde");
}

TEST_F(EditWidgetTest, DefaultFilterClassifiesLettersOfTheUsersLocale)
{
    // The accented and the Cyrillic letter show that letters are not limited to ASCII. The code is
    // printed as a number, since some of these characters cannot be shown.
    for (const char16_t ch : {u'a', u'Z', u'5', u'\u00e9', u'\u0416', u' ', u'\n'})
        EXPECT_TRUE(CEditWidget::DefaultFilter(ch)) << static_cast<int>(ch);
    // The tab and the carriage return are refused although the space and the newline pass. The
    // last one is the first half of a surrogate pair, which is no letter by itself.
    for (const char16_t ch : {u'-', u'/', u'.', u'\t', u'\r', u'\0', u'\xd83d'})
        EXPECT_FALSE(CEditWidget::DefaultFilter(ch)) << static_cast<int>(ch);
}

TEST_F(EditWidgetTest, HistoryKeepsFortyOneEntriesAndANewEditEndsRedo)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make();
    // Entry i holds i + 1 characters, so the length of a text tells which entry it is. The 42nd
    // pushes out the first, and lengths 2 to 42 are left.
    for (int i = 0; i < 42; ++i)
        edit->SetText(std::u16string(static_cast<size_t>(i + 1), u'a'));
    EXPECT_EQ(edit->GetHistorySize(), 41u);
    // Undo goes back to the oldest entry kept, the text of two characters; the first is gone.
    while (edit->GetHistoryPosition() > 1)
        ASSERT_TRUE(Key(*edit, 'Z', kControl));
    // The position is 1 at the oldest entry. From 41 that takes 40 undos, and each of them has to
    // be handled.
    EXPECT_EQ(edit->GetText(), std::u16string(2, u'a'));
    EXPECT_TRUE(Key(*edit, 'Z', kControl)) << "handled with nothing left to undo";
    EXPECT_EQ(edit->GetText(), std::u16string(2, u'a'));

    ASSERT_TRUE(Key(*edit, 'Y', kControl));
    EXPECT_EQ(edit->GetText(), std::u16string(3, u'a'));
    EXPECT_EQ(edit->GetHistorySize(), 41u) << "undo and redo add nothing";

    // An edit after an undo drops what could have been redone.
    edit->SetCaretPos(3, true);
    Type(*edit, u"b");
    // The position was 2 after the redo. Typing drops the 39 entries behind it and adds one, which
    // leaves the texts of two and three characters and "aaab".
    EXPECT_EQ(edit->GetHistorySize(), 3u);
    // With nothing left to redo the key is still handled and the text stays.
    EXPECT_TRUE(Key(*edit, 'Y', kControl));
    EXPECT_EQ(edit->GetText(), u"aaab");
    ASSERT_TRUE(Key(*edit, 'Z', kControl));
    EXPECT_EQ(edit->GetText(), u"aaa");
    // The caret stood at 4, behind the b. The text it returns to has three characters, so the
    // caret is cut to 3.
    EXPECT_EQ(edit->GetCaretPos(), 3) << "the caret stays inside the shorter text";

    // The same text again adds no entry.
    edit->SetText(u"aaa");
    // The entry for "aaab" is still there to redo, so setting the same text does not drop the redo
    // part either.
    EXPECT_EQ(edit->GetHistorySize(), 3u);
}

TEST_F(EditWidgetTest, EnterInASingleLineAsksForTheFocusWhichShowsTheCaret)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"ab");
    EXPECT_TRUE(edit->GetCaretImage()->IsHidden());
    // The key leaves the text alone and asks the window for the focus. The window's answer is what
    // shows the caret, so both sides have to agree afterwards.
    EXPECT_TRUE(Key(*edit, keys::kKeyReturn));
    EXPECT_EQ(m_Window->GetFocusedWidget(), edit.get());
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_FALSE(edit->GetCaretImage()->IsHidden());
    EXPECT_EQ(Count("event got_focus from edit"), 1u);

    // Losing the focus hides the caret and collapses the selection where the caret is.
    edit->SetSelection(0, 2);
    m_Window->SetFocus(nullptr);
    EXPECT_TRUE(edit->GetCaretImage()->IsHidden());
    // Selecting 0 to 2 puts the caret at 2, and the selection closes there and not at its start.
    EXPECT_EQ(edit->GetSelectionStart(), 2);
    EXPECT_EQ(edit->GetSelectionEnd(), 2);
    EXPECT_EQ(Count("event lost_focus from edit"), 1u);
}

TEST_F(EditWidgetTest, CaretStandsAtTheCharactersEdgeCentredOnTheLine)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"abc");
    EXPECT_EQ(edit->GetSize().x, 200.0f);
    EXPECT_EQ(edit->GetSize().y, 30.0f);
    // The position is that of the image's top left corner. After three characters the edge is at
    // 30 and the image, 2 wide, stands at 29; after one it stands at 9.
    const FloatVector atEnd = edit->GetCaretImage()->GetPosition();
    edit->SetCaretPos(1, true);
    const FloatVector afterA = edit->GetCaretImage()->GetPosition();
    EXPECT_EQ(atEnd.x - afterA.x, 20.0f) << "two characters of 10";
    EXPECT_EQ(afterA.x, 10.0f - 1.0f) << "the caret image is centred on the edge";
    edit->SetCaretPos(0, true);
    EXPECT_EQ(edit->GetCaretImage()->GetPosition().x, -1.0f);
    EXPECT_EQ(edit->GetCaretImage()->GetPosition().y, afterA.y);

    // An empty text measures a space; a caret after a final newline stands on the next line.
    const boost::intrusive_ptr<CEditWidget> empty = Make();
    // With no character to measure the caret still gets a place, the same one it has at the start
    // of a text.
    EXPECT_EQ(empty->GetCaretImage()->GetPosition().x, -1.0f);
    const boost::intrusive_ptr<CEditWidget> lines = Make(u"ab\n", true);
    EXPECT_EQ(lines->GetCaretPos(), 3);
    EXPECT_EQ(lines->GetCaretImage()->GetPosition().x, -1.0f);
    // The second line starts at 10 + 2 = 12, its middle is 5 lower, and half of the caret's 14
    // goes off: y is 10.
    EXPECT_EQ(lines->GetCaretImage()->GetPosition().y, 12.0f + 5.0f - 7.0f);
}

TEST_F(EditWidgetTest, UpAndDownKeepTheColumnAndEndOnTheLastLine)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"abcd\nef\nghij", true);
    // The lines start at 0, 5 and 8 and the whole is 12 long. Caret 3 stands at x 30, and the
    // second line is 20 wide, so down ends in front of its newline, at 7.
    edit->SetCaretPos(3, true);
    ASSERT_TRUE(Key(*edit, keys::kKeyDown));
    EXPECT_EQ(edit->GetCaretPos(), 7) << "the second line is shorter: its end";
    ASSERT_TRUE(Key(*edit, keys::kKeyDown, kShift));
    // The column is taken from where the caret stands now, x 20, and not from the 30 it started
    // with: 8 + 2 = 10. The selection starts where the caret was before the key.
    EXPECT_EQ(edit->GetCaretPos(), 10);
    EXPECT_EQ(edit->GetSelectionStart(), 7);
    EXPECT_EQ(edit->GetSelectionEnd(), 10);
    ASSERT_TRUE(Key(*edit, keys::kKeyDown));
    EXPECT_EQ(edit->GetCaretPos(), 12) << "down on the last line goes to the end";
    EXPECT_EQ(edit->GetText(), u"abcd\nef\nghij");
    ASSERT_TRUE(Key(*edit, keys::kKeyUp));
    // From the end of the last line, x 40, up again meets the shorter line and stops at its end.
    EXPECT_EQ(edit->GetCaretPos(), 7);
    edit->SetCaretPos(2, true);
    ASSERT_TRUE(Key(*edit, keys::kKeyUp));
    EXPECT_EQ(edit->GetCaretPos(), 0) << "up on the first line finds no line above";
}

TEST_F(EditWidgetTest, PressMovesTheCaretAndDragSelects)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"hello world");
    // Through the window's routing: the press asks for the focus.
    EXPECT_TRUE(m_Window->OnMouseDown({24, 15}, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_TRUE(edit->IsFocused());
    // The third character covers x 20 to 30, and 24 is nearer to its left edge, so the caret goes
    // in front of it.
    EXPECT_EQ(edit->GetCaretPos(), 2) << "left half of the third character";
    // x 56 lies in the right half of the sixth character, 50 to 60, so the selection reaches 6.
    // The move is not claimed although it changed the selection.
    EXPECT_FALSE(edit->OnMouseMove({56, 15}, 0, lk::gui::CBaseWidget::kBroadcastPass));
    EXPECT_EQ(edit->GetSelectionStart(), 2);
    EXPECT_EQ(edit->GetSelectionEnd(), 6);
    // The place of the press stays fixed at 2 while the other end follows the pointer past it. The
    // two ends are given in order, so the start is now 0.
    static_cast<void>(edit->OnMouseMove({3, 15}, 0, lk::gui::CBaseWidget::kBroadcastPass));
    EXPECT_EQ(edit->GetSelectionStart(), 0);
    EXPECT_EQ(edit->GetSelectionEnd(), 2);
    // The release ends the selecting, after which moves leave the caret alone.
    static_cast<void>(edit->OnMouseUp({3, 15}, 0, 0, lk::gui::CBaseWidget::kBroadcastPass));
    static_cast<void>(edit->OnMouseMove({100, 15}, 0, lk::gui::CBaseWidget::kBroadcastPass));
    EXPECT_EQ(edit->GetCaretPos(), 0) << "no drag after the release";

    // Shift extends; a press past the text puts the caret at its end.
    EXPECT_TRUE(edit->OnMouseDown({150, 15}, 0, kShift, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_EQ(edit->GetSelectionStart(), 2) << "from the end the caret was not at";
    EXPECT_EQ(edit->GetSelectionEnd(), 11);
}

TEST_F(EditClipboardTest, PasteIsFilteredAndLimitedLikeTyping)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"abc");
    // Each character of the clipboard is judged alone and the good ones close up. The filter drops
    // the slash, the carriage return and the tab, the single line drops the newline, and the font
    // drops the 7.
    SetClipboard(u"de/\nf\r\t7g");
    EXPECT_TRUE(Key(*edit, 'V', kControl));
    EXPECT_EQ(edit->GetText(), u"abcdefg") << "separators, line breaks and characters without glyph stay out";
    EXPECT_EQ(edit->GetCaretPos(), 7);

    // A maximum of 5: three characters and a paste of five keep the first five.
    edit->SetText(u"abc");
    edit->SetMaxChars(5);
    SetClipboard(u"vwxyz");
    EXPECT_TRUE(Key(*edit, 'V', kControl));
    // Three characters leave room for two, so v and w go in and the rest of the clipboard is lost.
    EXPECT_EQ(edit->GetText(), u"abcvw");
    EXPECT_TRUE(Key(*edit, 'V', kControl));
    EXPECT_EQ(edit->GetText(), u"abcvw") << "a full text takes no paste";
    // In the middle, only what fits goes in and the rest of the text stays.
    edit->SetSelection(1, 3);
    // The selected "bc" goes first, which leaves "avw" and room for two. They go in at 1, and the
    // caret stands behind them, at 3.
    EXPECT_TRUE(Key(*edit, 'V', kControl));
    EXPECT_EQ(edit->GetText(), u"avwvw");
    EXPECT_EQ(edit->GetCaretPos(), 3);

    // A multi-line widget keeps the newline, still not the carriage return.
    const boost::intrusive_ptr<CEditWidget> lines = Make(u"", true);
    SetClipboard(u"ab\r\ncd");
    EXPECT_TRUE(Key(*lines, 'V', kControl));
    // A Windows line end comes in as a single newline, since the default filter refuses the
    // carriage return in front of it.
    EXPECT_EQ(lines->GetText(), u"ab\ncd");

    // The widget's own filter decides for pasted text too.
    edit->SetMaxChars(0);
    edit->SetText(u"");
    edit->SetFilter([](char16_t ch) { return ch == u'x'; });
    SetClipboard(u"axbx");
    EXPECT_TRUE(Key(*edit, 'V', kControl));
    EXPECT_EQ(edit->GetText(), u"xx");
}

TEST_F(EditClipboardTest, CopyCutAndDeleteUseTheClipboardOnlyWhenSwitchedOn)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"hello world");
    EXPECT_TRUE(Key(*edit, 'C', kControl));
    // Copy falls back on the whole text when nothing is selected.
    EXPECT_EQ(Clipboard(), u"hello world") << "an empty selection copies everything";
    edit->SetSelection(0, 5);
    EXPECT_TRUE(Key(*edit, 'X', kControl));
    EXPECT_EQ(Clipboard(), u"hello");
    EXPECT_EQ(edit->GetText(), u" world");
    // The caret stood at 5, in text that is gone now, and goes to where the cut began.
    EXPECT_EQ(edit->GetCaretPos(), 0);
    edit->SetSelection(1, 6);
    // Delete takes the selection and not the character behind the caret, and with the clipboard
    // switched on it acts as a cut.
    EXPECT_TRUE(Key(*edit, keys::kKeyDelete));
    EXPECT_EQ(Clipboard(), u"world") << "deleting a selection copies it";
    EXPECT_EQ(edit->GetText(), u" ");
    edit->SetText(u"abc");
    EXPECT_TRUE(Key(*edit, 'X', kControl));
    EXPECT_EQ(Clipboard(), u"abc");
    EXPECT_EQ(edit->GetText(), u"") << "cut without a selection empties the text";

    CEditWidget::EnableClipboard(false);
    // This goes straight to the system clipboard, past the widget's switch. The text put there
    // shows whether the widget writes to it while switched off.
    SetClipboard(u"kept");
    edit->SetText(u"abc");
    edit->SetSelection(0, 2);
    // Switched off, the three keys are left unhandled, and cut leaves the text as it is instead of
    // deleting without a copy.
    EXPECT_FALSE(Key(*edit, 'C', kControl));
    EXPECT_FALSE(Key(*edit, 'V', kControl));
    EXPECT_FALSE(Key(*edit, 'X', kControl));
    EXPECT_EQ(edit->GetText(), u"abc");
    // Delete works without the clipboard and takes "ab", but copies nothing.
    EXPECT_TRUE(Key(*edit, keys::kKeyDelete));
    EXPECT_EQ(edit->GetText(), u"c");
    EXPECT_EQ(Clipboard(), u"kept");
}

TEST_F(EditWidgetTest, TemplateKeysAndScrollBars)
{
    const float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Starts with no pictures and no id, so that what is checked below has come from the element
    // and its template.
    boost::intrusive_ptr<CEditWidget> edit(new CEditWidget({}, {}, u"", &m_Font.font, insets));
    m_Window->AddChild(edit);
    m_Sizes.Add("bar_back", 12, 12);
    // The element switches the bars on and the template names the template they are built from.
    // The text is longer than its maximum on purpose.
    ASSERT_TRUE(LoadElement(*edit,
                            R"(<edit_widget id="name" edit_template="et" text="abcdefgh" max_chars="6" multiline="true"
                                            vert_scroll="true" horz_scroll="true" width="100" height="40"/>)",
                            R"(<GUITemplates>
                                 <edit_template id="et" justification="right" color_selection="#255 1 2 3"
                                                back_image="edit_back" cursor_image="edit_caret"
                                                vertical_scroll="sb" horizontal_scroll="sb">
                                   <insets left="4" top="3"/>
                                 </edit_template>
                                 <scroll_template id="sb" back_image="bar_back"/>
                               </GUITemplates>)"));
    EXPECT_STREQ(edit->GetId().c_str(), "name");
    EXPECT_EQ(edit->GetText(), u"abcdef") << "cut to the maximum";
    EXPECT_EQ(edit->GetMaxChars(), 6);
    EXPECT_TRUE(edit->IsMultiline());
    EXPECT_EQ(edit->GetHistorySize(), 0u) << "a loaded text is not recorded";
    // The caret goes to the end of the text as it was cut, not to the 8 of the text in the
    // element.
    EXPECT_EQ(edit->GetCaretPos(), 6);
    EXPECT_EQ(edit->GetColour(0), lk::misc::Color(0, 0, 0, 0)) << "a missing colour is (0, 0, 0, 0)";
    // The colour text has alpha first, then red, green and blue, while Color takes alpha last.
    EXPECT_EQ(edit->GetColour(2), lk::misc::Color(1, 2, 3, 255));
    // Each side takes the larger of background and element: 200 against 100 in width, 40 against
    // 30 in height.
    EXPECT_EQ(edit->GetSize().x, 200.0f) << "the background is wider than the element";
    EXPECT_EQ(edit->GetSize().y, 40.0f);
    EXPECT_TRUE(edit->FindChild("__lk_edit_widget_back", false));
    EXPECT_TRUE(edit->FindChild("__lk_edit_widget_cursor", false));

    const boost::intrusive_ptr<CScrollWidget> h = edit->GetHorizontalScroll();
    const boost::intrusive_ptr<CScrollWidget> v = edit->GetVerticalScroll();
    ASSERT_TRUE(h && v);
    EXPECT_STREQ(h->GetId().c_str(), "__lk_edit_widget_horiz_scroll");
    EXPECT_STREQ(v->GetId().c_str(), "__lk_edit_widget_vert_scroll");
    EXPECT_FALSE(h->IsVertical());
    EXPECT_TRUE(v->IsVertical());
    // The bars run along the bottom and the right side and leave the corner where they meet free:
    // 40 - 12 = 28 and 200 - 12 = 188.
    EXPECT_EQ(h->GetPosition(), (FloatVector{0.0f, 28.0f}));
    EXPECT_EQ(h->GetSize(), (FloatVector{188.0f, 12.0f}));
    EXPECT_EQ(v->GetPosition(), (FloatVector{188.0f, 0.0f}));
    EXPECT_EQ(v->GetSize(), (FloatVector{12.0f, 28.0f}));
    EXPECT_EQ(h->m_Anchors, 11u);
    EXPECT_EQ(v->m_Anchors, 14u);
    // Six characters of 10. The page would be wider than that, and a page cannot be larger than
    // the maximum.
    EXPECT_EQ(h->GetMaxValue(), 60.0f) << "the text's width";
    EXPECT_EQ(h->GetPageSize(), 60.0f) << "cut to the maximum";

    // Right-aligned: the caret at the end stands at the text area's right edge (200 - 12 bar, less 2 / 2).
    EXPECT_EQ(edit->GetCaretImage()->GetPosition().x, 188.0f - 1.0f);

    // The engine creates edit widgets by type name.
    lk::gui::RegisterEngineWidgetTypes();
    // The created widget lives until the end of this statement, which is long enough for the cast
    // to look at it.
    EXPECT_TRUE(dynamic_cast<CEditWidget*>(lk::gui::CreateWidget("edit_widget").get()));
}

TEST_F(EditWidgetTest, TheScrollBarsTakeTheirRoomBesideTheTextThatSizesTheBox)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"", true);
    m_Sizes.Add("bar_back", 12, 12);
    // The newline is written as a character reference, because an XML reader turns a bare line
    // break in an attribute into a space.
    ASSERT_TRUE(LoadElement(*edit,
                            R"(<edit_widget multiline="true" vert_scroll="true" horz_scroll="true"
                                            text="aaaaaaaaaaaaaaaaaaaaaaaaa&#10;b"/>)",
                            R"(<GUITemplates><edit_template id="" back_image="edit_back" cursor_image="edit_caret"
                                 vertical_scroll="sb" horizontal_scroll="sb"/>
                                 <scroll_template id="sb" back_image="bar_back"/></GUITemplates>)"));
    // The widest line (250) and the vertical bar (12) side by side, wider than the background (200).
    EXPECT_EQ(edit->GetSize().x, 262.0f);
    const boost::intrusive_ptr<CScrollWidget> h = edit->GetHorizontalScroll();
    const boost::intrusive_ptr<CScrollWidget> v = edit->GetVerticalScroll();
    ASSERT_TRUE(h && v);
    EXPECT_EQ(v->GetPosition().x, 250.0f);
    EXPECT_EQ(h->GetSize().x, 250.0f);
    EXPECT_EQ(h->GetPageSize(), h->GetMaxValue()) << "the text that sized the box is seen whole";
}

TEST_F(EditWidgetTest, InsetsThatAreNoNumbersAreRefused)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"abc");
    for (const char* inset : {"x", "nan", "inf"})
    {
        SCOPED_TRACE(inset);
        // Common number parsers accept "nan" and "inf", so these two have to be refused by value,
        // while "x" is no number at all.
        EXPECT_FALSE(LoadElement(*edit, R"(<edit_widget edit_template="et"/>)",
                                 std::string(R"(<GUITemplates><edit_template id="et" back_image="edit_back"
                                                cursor_image="edit_caret"><insets left=")") +
                                     inset + R"("/></edit_template></GUITemplates>)"));
        edit->SetText(u"abc");
        // The refused load leaves a widget that still works: three characters of 10 less half the
        // caret's width give 29.
        EXPECT_EQ(edit->GetCaretImage()->GetPosition().x, 29.0f) << "the caret after the text, left inset 0";
    }
}

TEST_F(EditWidgetTest, LinesBeyondTheBoxScrollTheCaretIntoView)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"", true);
    m_Sizes.Add("bar_back", 12, 12);
    ASSERT_TRUE(LoadElement(*edit, R"(<edit_widget multiline="true" vert_scroll="true"/>)",
                            R"(<GUITemplates><edit_template id="" back_image="edit_back" cursor_image="edit_caret"
                                 vertical_scroll="sb"/><scroll_template id="sb" back_image="bar_back"/></GUITemplates>)"));
    const boost::intrusive_ptr<CScrollWidget> bar = edit->GetVerticalScroll();
    ASSERT_TRUE(bar);
    edit->SetText(u"a\nb\nc\nd");
    // Four lines 12 apart are 46 high in a box of 30: the last line's bottom is brought to the box's bottom.
    EXPECT_EQ(bar->GetMaxValue(), 46.0f);
    EXPECT_EQ(bar->GetPageSize(), 30.0f);
    // The last line ends at 3 * 12 + 10 = 46, so a view of 30 has to start at 16 to show it. The
    // caret's position is taken off by the same 16.
    EXPECT_EQ(bar->GetValue(), 16.0f);
    EXPECT_EQ(edit->GetCaretImage()->GetPosition().y, 36.0f + 5.0f - 7.0f - 16.0f);
    ASSERT_TRUE(Key(*edit, keys::kKeyPageUp));
    EXPECT_EQ(bar->GetValue(), 0.0f) << "the caret at 0 scrolls back to the top";
    // A scroll bar moved by its user moves the caret with the text.
    bar->SetValue(10.0f);
    // The caret is at 0 and goes out of view with the text, at -12. The widget does not scroll
    // back to it when the bar was moved.
    EXPECT_EQ(edit->GetCaretImage()->GetPosition().y, 5.0f - 7.0f - 10.0f);
}

TEST_F(EditWidgetTest, CloneKeepsTheSettingsButNotTheHistoryOrFilter)
{
    boost::intrusive_ptr<CEditWidget> edit = Make(u"abc");
    // Only widgets with a layout box bring their children along.
    ASSERT_TRUE(LoadElement(*edit, R"(<edit_widget/>)", "<GUITemplates/>"));
    edit->SetMaxChars(4);
    edit->SetColour(1, lk::misc::Color(9, 9, 9, 9));
    // This filter refuses everything, so a copy that had taken it over could not accept a single
    // character.
    edit->SetFilter([](char16_t) { return false; });
    edit->SetText(u"abc");
    // Clone returns a counted pointer that ends with this statement. The copy takes its own count
    // before that.
    boost::intrusive_ptr<CEditWidget> copy(static_cast<CEditWidget*>(edit->Clone().get()));
    // Clone makes the widget alone, the layout box then brings copies of its children, and
    // OnCloned runs last, when the caret image it needs is among them.
    copy->SetLayoutBox(edit->GetLayoutBox()->CloneTree(copy.get(), copy.get()));
    copy->OnCloned(*edit);
    EXPECT_EQ(copy->GetText(), u"abc");
    EXPECT_EQ(copy->GetMaxChars(), 4);
    EXPECT_EQ(copy->GetColour(1), lk::misc::Color(9, 9, 9, 9));
    EXPECT_EQ(copy->GetHistorySize(), 0u);
    // The original's caret is at 3, but the copy starts at the front.
    EXPECT_EQ(copy->GetCaretPos(), 0);
    ASSERT_TRUE(copy->GetCaretImage());
    EXPECT_NE(copy->GetCaretImage(), edit->GetCaretImage());
    EXPECT_EQ(copy->GetCaretImage()->GetParent(), copy.get());
    // Three of four characters are used, so the maximum leaves room and the filter alone could
    // refuse the d.
    EXPECT_TRUE(copy->OnChar(u'd', 0, 0, 0)) << "no filter in the copy";
}

TEST_F(EditWidgetTest, WithoutAFontTheWidgetTakesNoTextAndTheCaretStaysAtTheOrigin)
{
    const float insets[4] = {5.0f, 5.0f, 5.0f, 5.0f};
    boost::intrusive_ptr<CEditWidget> edit(new CEditWidget("edit_back", "edit_caret", u"abc", nullptr, insets));
    m_Window->AddChild(edit);
    edit->SetCaretPos(2, true);
    // Without a font no line can be measured, so the caret stays at 0, 0 and not at the insets of
    // 5.
    EXPECT_EQ(edit->GetCaretImage()->GetPosition(), (FloatVector{0.0f, 0.0f}));
    EXPECT_FALSE(edit->OnChar(u'a', 0, 0, 0));
    EXPECT_EQ(edit->PosFromPoint({30, 10}), 0);
    // Editing needs no measures: backspace at 2 takes the b although the widget cannot lay the
    // text out.
    EXPECT_TRUE(Key(*edit, keys::kKeyBackspace));
    EXPECT_EQ(edit->GetText(), u"ac");
}

TEST(ScrollWidgetTest, NumbersFollowTheirRules)
{
    Journal journal;
    boost::intrusive_ptr<lk::test::CRecordingWindow> parent(new lk::test::CRecordingWindow(&journal, "parent"));
    boost::intrusive_ptr<CScrollWidget> bar(new CScrollWidget({}, {}, {}, {}, true, "bar"));
    parent->AddChild(bar);
    // A maximum of 0 is raised to 1, so there is something to divide by.
    bar->SetMaxValue(0.0f);
    EXPECT_EQ(bar->GetMaxValue(), 1.0f);
    bar->SetMaxValue(10.0f);
    bar->SetPageSize(2.0f);
    bar->SetValue(4.0f);
    EXPECT_EQ(journal, (Journal{"event value_changed from bar"}));
    bar->SetMaxValue(20.0f);
    // The place is taken relative to the maximum, 4 / 10 * 20 = 8, and not relative to the range
    // that is left after the page, which would give 9.
    EXPECT_EQ(bar->GetValue(), 8.0f) << "the value keeps its relative place";
    EXPECT_EQ(journal.size(), 1u) << "a new maximum tells nobody";
    bar->SetValue(50.0f);
    // The largest value is the maximum less the page: 20 - 2 = 18.
    EXPECT_EQ(bar->GetValue(), 18.0f);
    bar->SetPageSize(30.0f);
    EXPECT_EQ(bar->GetPageSize(), 20.0f) << "cut to the maximum";
    bar->SetValue(3.0f);
    // The page now fills the whole range, 20 - 20 = 0, so 0 is the one value left.
    EXPECT_EQ(bar->GetValue(), 0.0f);
}

TEST(ScrollWidgetTest, NumbersOfTheElementThatAreNoDecimalsKeepTheirDefaults)
{
    lk::core::CSettings elementDoc;
    lk::core::CSettings templatesDoc;
    // The words stand for floating-point values that many parsers accept. None of them may get
    // into the bar's arithmetic, where a NaN would spread through every later result.
    ASSERT_TRUE(elementDoc.LoadXmlString(
        R"(<?xml version="1.0" encoding="UTF-8"?>
           <scroll_widget scroll_template="sb" max_value="inf" page_size="nan" value="nan" button_value="-inf"/>)"));
    ASSERT_TRUE(templatesDoc.LoadXmlString(
        R"(<?xml version="1.0" encoding="UTF-8"?><GUITemplates><scroll_template id="sb"/></GUITemplates>)"));
    const lk::gui::TemplateLoadContext context{&templatesDoc.GetFirstGroup()};
    boost::intrusive_ptr<CScrollWidget> bar(new CScrollWidget({}, {}, {}, {}, true, "bar"));
    static_cast<void>(bar->LoadFromTemplate(elementDoc.GetFirstGroup(), &context));
    EXPECT_EQ(bar->GetMaxValue(), 1.0f);
    EXPECT_EQ(bar->GetPageSize(), 1.0f);
    EXPECT_EQ(bar->GetValue(), 0.0f);
    // An unreadable step counts as 0, whereas the wheel factor, which the element does not name,
    // keeps 1.
    EXPECT_EQ(bar->m_Step, 0.0f) << "present but unreadable, as present but empty";
    EXPECT_EQ(bar->m_WheelFactor, 1.0f) << "absent";
}

TEST_F(EditWidgetTest, SizedToTheWidestLineAndListingFontAndPictures)
{
    const float insets[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    boost::intrusive_ptr<CEditWidget> edit(new CEditWidget({}, {}, u"abcd\nab", &m_Font.font, insets));
    // The width is the longer line, 4 * 10, and the first two insets, 1 + 2. The height is one
    // line of 10 and the other two, 3 + 4.
    EXPECT_EQ(edit->GetSize(), (FloatVector{43.0f, 17.0f})) << "the lines stand one below the other";

    boost::intrusive_ptr<CEditWidget> pictured(
        new CEditWidget("edit_back", "edit_caret", u"", &m_Font.font, insets, "pictured"));
    std::vector<lk::String<char, 88>> ids;
    ASSERT_EQ(pictured->CollectDependencies(ids, {}), lk::res::kOk);
    std::vector<std::string> names;
    for (const lk::String<char, 88>& id : ids)
        names.push_back(id.c_str());
    // Ends the test before the two direct accesses below if the list is too short. The font and
    // its texture have fixed places at the front, while the pictures may stand anywhere.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "test_font");
    EXPECT_EQ(names[1], "font_tex");
    EXPECT_NE(std::find(names.begin(), names.end(), "edit_back"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "edit_caret"), names.end());
}

namespace
{
// The whole text laid out in one go, as the widget laid it out before it kept its lines: the oracle for the
// line-by-line layout.
struct WholeLayout
{
    lk::graphics::CTextRender layout;
    // Not owned: it points to the fixture's font, so a change of scale there reaches the oracle
    // too.
    lk::fonts::CFont* font = nullptr;
    std::u16string text;
    // The text area. Its corner is minus the scroll values, so the text is laid out where the
    // widget shows it.
    lk::graphics::TextRect box;
    uint32_t flags = 0;

    lk::graphics::TextRect CharRect(uint32_t index)
    {
        lk::graphics::TextRect rect;
        // An index at the very end has no character to measure, so a newline is added for it.
        // After a final newline, as in "ab\n" at 3, this gives the start of the next line.
        const std::u16string laid = index < text.size() ? text : text + u'\n';
        EXPECT_TRUE(layout.GetCharPos(font, laid.c_str(), box, flags, static_cast<uint32_t>(laid.size()), index, rect));
        return rect;
    }
    // Where the widget puts the caret image's corner for a caret at position (the image 2 x 14).
    FloatVector Caret(int32_t position)
    {
        // The caret normally stands at the right edge of the character before it. At the start of
        // the text or behind a newline it takes the left edge of the next one, since the right
        // edge of the newline is on the line above.
        const bool right = position > 0 && text[static_cast<size_t>(position - 1)] != u'\n';
        const lk::graphics::TextRect r = CharRect(static_cast<uint32_t>(right ? position - 1 : position));
        const float edge = static_cast<float>(right ? r.x + r.width : r.x);
        return {edge - 1.0f, static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f - 7.0f};
    }
    IntVector Size()
    {
        IntVector size;
        EXPECT_TRUE(layout.CalcTextSize(font, text.c_str(), box, flags, static_cast<uint32_t>(text.size()), size));
        return size;
    }
    int32_t PosFromPoint(IntVector local, bool multiline)
    {
        int32_t index = -1;
        bool left = false;
        bool upper = false;
        // The point comes with the scroll values already added, so the box starts at 0, 0 here.
        // Using its scrolled corner would count the scrolling twice.
        if (!layout.HitTest(font, text.c_str(), {0, 0, box.width, box.height}, flags,
                            static_cast<uint32_t>(text.size()), local, false, index, left, upper) ||
            index < 0)
            return 0;
        // A hit on a newline puts the caret in front of it, whichever half was hit. Behind it
        // would be the next line.
        if (multiline && text[static_cast<size_t>(index)] == u'\n')
            return index;
        return left ? index : index + 1;
    }
};
} // namespace

// A multi-line widget lays out only the lines a change touches and the point or view needs; caret, scroll ranges
// and hit tests must come out as the whole text's layout gives them, through every kind of change, scrolled,
// aligned and with a scaled font.
TEST_F(EditWidgetTest, LineByLineLayoutMatchesTheWholeText)
{
    m_Sizes.Add("bar_back", 12, 12);
    // The three rows cover the three alignments. The last one also scales the font by different
    // factors in width and height, so a mix-up of the two would show.
    struct Config
    {
        const char* name;
        int32_t justification;
        float scaleX;
        float scaleY;
    };
    for (const Config& config :
         {Config{"left", -1, 1.0f, 1.0f}, Config{"centre", 0, 1.0f, 1.0f}, Config{"right, scaled", 1, 1.5f, 2.0f}})
    {
        SCOPED_TRACE(config.name);
        // Set before the widget is made, so that its first layout is measured at this scale.
        m_Font.font.SetScale(config.scaleX, config.scaleY);
        const boost::intrusive_ptr<CEditWidget> edit = Make();
        ASSERT_TRUE(LoadElement(*edit, R"(<edit_widget multiline="true" vert_scroll="true" horz_scroll="true"/>)",
                                R"(<GUITemplates><edit_template id="" back_image="edit_back" cursor_image="edit_caret"
                                     vertical_scroll="sb" horizontal_scroll="sb"/>
                                   <scroll_template id="sb" back_image="bar_back"/></GUITemplates>)"));
        edit->SetJustification(config.justification);
        const boost::intrusive_ptr<CScrollWidget> h = edit->GetHorizontalScroll();
        const boost::intrusive_ptr<CScrollWidget> v = edit->GetVerticalScroll();
        ASSERT_TRUE(h && v);
        WholeLayout whole;
        whole.font = &m_Font.font;
        // The widget's -1, 0 and 1 as flags of the text renderer. The oracle has to align the text
        // the same way or each comparison of x would fail.
        whole.flags = lk::graphics::kTextTop | (config.justification < 0    ? lk::graphics::kTextLeft
                                                : config.justification == 0 ? lk::graphics::kTextCenter
                                                                            : lk::graphics::kTextRight);
        // Compares the widget with the oracle after a step. The ASSERTs inside leave only this
        // lambda, so the callers ask HasFatalFailure afterwards.
        auto check = [&](const std::string& step) {
            SCOPED_TRACE(step);
            whole.text = edit->GetText();
            // 200 x 30 less the two bars of 12 is 188 x 18. The scroll values are cut to whole
            // pixels, as the layout works with integers.
            whole.box = {-static_cast<int32_t>(h->GetValue()), -static_cast<int32_t>(v->GetValue()), 188, 18};
            // The widget measures a space for an empty text, which the oracle does not imitate.
            if (whole.text.empty())
                return;
            const IntVector size = whole.Size();
            ASSERT_EQ(h->GetMaxValue(), static_cast<float>(size.x));
            ASSERT_EQ(v->GetMaxValue(), static_cast<float>(size.y));
            ASSERT_EQ(edit->GetCaretImage()->GetPosition(), whole.Caret(edit->GetCaretPos()));
            // The points form a grid of eight rows and seven columns that reaches past the box on
            // each side, so that misses are compared as well as hits.
            for (int32_t y = -4; y < 40; y += 6)
                for (const int32_t x : {-5, 3, 17, 44, 91, 150, 199})
                {
                    // The widget gets the point as it is on screen, while the oracle wants it
                    // within the text, with the scrolling added.
                    const IntVector local{x + static_cast<int32_t>(h->GetValue()),
                                          y + static_cast<int32_t>(v->GetValue())};
                    ASSERT_EQ(edit->PosFromPoint({x, y}), whole.PosFromPoint(local, true)) << x << ", " << y;
                }
        };

        // The seed is fixed and set anew for each configuration, so a failing step comes up again
        // on the next run of the same build.
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after a short cycle, so the upper 16 are
            // used. The result lies between 0 and n - 1.
            return (seed >> 16) % n;
        };
        // Has an empty line and the pair AV, whose letters may be kerned, so that a line's width
        // need not be its number of letters times the advance.
        edit->SetText(u"first line\nsecond\n\nAVAV kerned\nlast");
        check("set");
        for (int step = 0; step < 200; ++step)
        {
            // Drawn before the length is looked at, so a refill uses up one number as well. Typing
            // has four chances in twelve, the other actions one each, except that a short text is
            // refilled instead.
            const uint32_t what = next(12);
            std::string name;
            if (edit->GetText().size() < 30)
            {
                // Deletions wear the text down: long lines, short ones and empty ones again.
                edit->SetText(edit->GetText() + u"\nAVery long line of text here\n\nshort\nand one more line");
                name = "refill";
            }
            else if (what < 4)
            {
                // The newline splits a line in two, and A and V can meet to form a kerned pair.
                const char16_t typed[] = {u'a', u'V', u' ', u'\n', u'A', u'z'};
                Type(*edit, std::u16string(1, typed[next(6)]));
                name = "type";
            }
            else if (what == 4)
            {
                ASSERT_TRUE(Key(*edit, keys::kKeyBackspace, next(3) == 0 ? kControl : 0));
                name = "backspace";
            }
            else if (what == 5)
            {
                ASSERT_TRUE(Key(*edit, keys::kKeyDelete, next(3) == 0 ? kControl : 0));
                name = "delete";
            }
            else if (what == 6)
            {
                const auto length = static_cast<uint32_t>(edit->GetText().size());
                // Either number may be the larger and they may be equal, so turned-round and empty
                // selections occur too. The extra 1 lets an end stand behind the last character.
                edit->SetSelection(static_cast<int32_t>(next(length + 1)), static_cast<int32_t>(next(length + 1)));
                Type(*edit, u"x");
                name = "replace selection";
            }
            else if (what == 7)
            {
                ASSERT_TRUE(Key(*edit, next(2) ? keys::kKeyUp : keys::kKeyDown, next(2) ? kShift : 0));
                name = "up or down";
            }
            else if (what == 8)
            {
                // Can be asserted at any point, as both keys are handled even when there is
                // nothing to undo or redo.
                ASSERT_TRUE(Key(*edit, next(2) ? 'Z' : 'Y', kControl));
                name = "undo or redo";
            }
            else if (what == 9)
            {
                static_cast<void>(Key(*edit, next(2) ? keys::kKeyHome : keys::kKeyEnd));
                name = "home or end";
            }
            else if (what == 10)
            {
                edit->SetCaretPos(static_cast<int32_t>(next(static_cast<uint32_t>(edit->GetText().size()) + 1)), true);
                name = "caret";
            }
            else
            {
                // Goes up to the full maximum, and the bar cuts what is beyond its last page.
                v->SetValue(static_cast<float>(next(static_cast<uint32_t>(v->GetMaxValue()) + 1)));
                name = "scroll";
            }
            check(std::to_string(step) + " " + name);
            // Stops at the first difference. The steps after it would only repeat the failure from
            // a state that is already wrong.
            if (HasFatalFailure())
                return;
        }
        // The font's scale changed under the widget: its lines are measured again (the change is typed into the
        // shortest line, the widest keeps its old measure unless measured again).
        edit->SetText(u"a\nwidest line of all\nmiddle one");
        check("before rescaling");
        // Halves the width and keeps the height. In the first configuration the widest line, 18
        // characters, goes from 180 to 90, so a measure kept from before would show as a
        // horizontal maximum twice too large.
        m_Font.font.SetScale(config.scaleX * 0.5f, config.scaleY);
        edit->SetCaretPos(1, true);
        Type(*edit, u"a");
        check("rescaled");
        if (HasFatalFailure())
            return;
    }
    // Back to the plain scale that the font had at the start.
    m_Font.font.SetScale(1.0f, 1.0f);
}

// Undo and redo walk the same texts as before though each entry keeps only its change; the history holds at most
// its byte limit of changed text, dropping the oldest entries, never the current one.
TEST_F(EditWidgetTest, HistoryIsBoundedInBytesAsWellAsEntries)
{
    const boost::intrusive_ptr<CEditWidget> edit = Make(u"", true);
    // A multi-line widget loaded without a maximum has the default one, which the texts of 100,000
    // characters below would exceed.
    edit->SetMaxChars(0);
    std::vector<std::u16string> texts;
    edit->SetText(u"start");
    texts.push_back(edit->GetText());
    for (const char16_t* typed : {u"ab", u"\ncd", u"e"})
    {
        Type(*edit, typed);
        // The characters were typed at the end, so the text after each of them is a beginning of
        // the final one, one character longer than the last: "start", "starta", "startab".
        for (size_t i = 1; i <= std::char_traits<char16_t>::length(typed); ++i)
            texts.push_back(edit->GetText().substr(0, texts.back().size() + 1));
    }
    ASSERT_TRUE(Key(*edit, keys::kKeyBackspace, kControl));
    texts.push_back(edit->GetText());
    // Every typed character is an entry of its own and is not joined into words: the first text,
    // six characters and the deletion make 8.
    ASSERT_EQ(edit->GetHistorySize(), texts.size());
    // The index drops within the condition, so the body runs for 7 down to 1 and compares with the
    // text before, ending at "start".
    for (size_t i = texts.size(); i-- > 1;)
    {
        ASSERT_TRUE(Key(*edit, 'Z', kControl));
        EXPECT_EQ(edit->GetText(), texts[i - 1]);
    }
    for (size_t i = 1; i < texts.size(); ++i)
    {
        ASSERT_TRUE(Key(*edit, 'Y', kControl));
        EXPECT_EQ(edit->GetText(), texts[i]);
    }

    // Big changes: each replaces the whole text, so each entry holds two texts of 100,000 characters.
    const size_t big = 100000;
    // Each entry holds the old and the new text, 200,000 characters or 400,000 bytes. The letter
    // differs from one to the next, so no part of a text is shared and it tells which entry it is.
    for (int i = 0; i < 8; ++i)
        edit->SetText(std::u16string(big, static_cast<char16_t>(u'a' + i)));
    EXPECT_LE(edit->GetHistoryBytes(), CEditWidget::kHistoryByteLimit);
    EXPECT_GE(edit->GetHistorySize(), 2u);
    EXPECT_LT(edit->GetHistorySize(), 8u) << "the oldest entries went for bytes, not for their number";
    // Walks back to the oldest entry that was kept. That text has to come out whole, though the
    // entries before it are gone.
    while (edit->GetHistoryPosition() > 1)
        ASSERT_TRUE(Key(*edit, 'Z', kControl));
    const char16_t oldest = edit->GetText()[0];
    EXPECT_EQ(edit->GetText(), std::u16string(big, oldest));
    EXPECT_GT(oldest, u'a');

    // A change larger than the limit leaves only itself: nothing to undo, and no bytes kept.
    edit->SetText(std::u16string(CEditWidget::kHistoryByteLimit, u'z'));
    EXPECT_EQ(edit->GetHistorySize(), 1u);
    // The remaining entry stands for the current text. With no earlier text to return to it has no
    // change to hold, so undo is handled and does nothing.
    EXPECT_EQ(edit->GetHistoryBytes(), 0u);
    ASSERT_TRUE(Key(*edit, 'Z', kControl));
    EXPECT_EQ(edit->GetText().size(), CEditWidget::kHistoryByteLimit);
}

// A multi-line widget whose element gives no maximum holds the default one; a paste is cut to it. A single-line
// widget and an explicit maximum (0 included: no limit) keep theirs.
TEST_F(EditClipboardTest, MultiLineWidgetsWithoutAMaximumHaveTheDefaultOne)
{
    const std::string templates =
        R"(<GUITemplates><edit_template id="" back_image="edit_back" cursor_image="edit_caret"/></GUITemplates>)";
    // Made as a single line and turned into a multi-line widget by the load, which is the point
    // where the default maximum is given.
    const boost::intrusive_ptr<CEditWidget> notes = Make();
    ASSERT_TRUE(LoadElement(*notes, R"(<edit_widget multiline="true"/>)", templates));
    EXPECT_EQ(notes->GetMaxChars(), CEditWidget::kDefaultMultilineMaxChars);
    std::u16string many;
    // 4000 lines of 10 characters are 40,000, so the paste reaches the maximum.
    for (int i = 0; i < 4000; ++i)
        many += u"abcdefghi\n";
    SetClipboard(many);
    EXPECT_TRUE(Key(*notes, 'V', kControl));
    EXPECT_EQ(notes->GetText().size(), static_cast<size_t>(CEditWidget::kDefaultMultilineMaxChars));
    // The paste is cut at its end, and what is kept is its beginning with the newlines in it.
    EXPECT_EQ(notes->GetText(), many.substr(0, static_cast<size_t>(CEditWidget::kDefaultMultilineMaxChars)));

    const boost::intrusive_ptr<CEditWidget> unlimited = Make();
    ASSERT_TRUE(LoadElement(*unlimited, R"(<edit_widget multiline="true" max_chars="0"/>)", templates));
    // A 0 in the element is told apart from a key that is absent: it is kept as no limit and not
    // replaced by the default.
    EXPECT_EQ(unlimited->GetMaxChars(), 0);
    const boost::intrusive_ptr<CEditWidget> line = Make();
    ASSERT_TRUE(LoadElement(*line, R"(<edit_widget/>)", templates));
    EXPECT_EQ(line->GetMaxChars(), 0);
}
