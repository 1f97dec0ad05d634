// The edit field: key scripts (typing, limits, selection, word jumps, clipboard, undo), the
// listener's vetoes, mouse selection, scrolling, masking, focus and caret, and the drawing.
#include "TestFont.h"
#include "WidgetTestSupport.h"

#include "app/QuorAppBase.h"
#include "graphics/Graphics.h"
#include "widgets/EditListener.h"
#include "widgets/EditWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Quor;
using namespace widgettest;

namespace {

// A listener that logs Enter and can refuse one key code, any character in mRefuseChars and one
// exact text, depending on the case.
class EditLog : public EditListener {
public:
    explicit EditLog(Log* log) : mLog(log) {}
    void EditWidgetText(int id, const std::string& text) override
    {
        mLog->push_back("enter " + std::to_string(id) + " " + text);
    }
    bool AllowKey(int id, int key) override
    {
        (void)id;
        mKeysAsked.push_back(key);
        // The default of -1 refuses no real key code.
        return key != mRefuseKey;
    }
    bool AllowChar(int id, char c) override { (void)id; return mRefuseChars.find(c) == std::string::npos; }
    bool AllowText(int id, const std::string& text) override { (void)id; return text != mRefuseText; }

    Log* mLog;
    std::vector<int> mKeysAsked; // every key the field asked about
    int mRefuseKey = -1;
    std::string mRefuseChars;
    std::string mRefuseText = "\x01"; // no text is refused unless a case sets one
};

// A field with id 5 at (10, 10, 100, 20) on the manager, with the focus and the test font: six
// pixels a character, so the text area (92 pixels) shows 15 of them.
class EditFixture : public ::testing::Test {
protected:
    // Members are built in declaration order: app first, so the manager reference is valid, then
    // log before listener, then listener before edit, which keeps a pointer to it.
    EditFixture() : manager(*app.mWidgetManager), listener(&log), edit(5, &listener)
    {
        manager.SetMouseMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
        edit.SetFont(&font);
        // With the text starting 4 pixels in, the text spans x = 14 to 106 on the manager.
        edit.Resize(10, 10, 100, 20);
        manager.AddWidget(&edit);
        manager.SetFocus(&edit);
    }
    // The widgets are removed before the members are destroyed, so the manager keeps no pointer to
    // edit once edit is gone.
    ~EditFixture() override { manager.RemoveAllWidgets(); }

    // Keys in a script: <L> <R> <BS> <DEL> <HOME> <END> <ENTER>, <S+>/<S-> and <C+>/<C->
    // hold and release Shift and Control, ^C ^X ^V ^Z the control characters; anything else is
    // typed.
    void Run(const std::string& script)
    {
        static const std::pair<const char*, int> keys[] = {
            {"<L>", 37}, {"<R>", 39}, {"<BS>", 8}, {"<DEL>", 46}, {"<HOME>", 36},
            {"<END>", 35}, {"<ENTER>", 13},
        };
        size_t i = 0;
        while (i < script.size()) {
            bool matched = false;
            for (const auto& [name, code] : keys) {
                // A tag only partly present at the end of the script compares unequal and is typed
                // character by character.
                if (script.compare(i, strlen(name), name) == 0) {
                    manager.KeyDown(code);
                    manager.KeyUp(code);
                    i += strlen(name);
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            if (script.compare(i, 4, "<S+>") == 0 || script.compare(i, 4, "<C+>") == 0) {
                // The second character of the tag picks the key: 'S' for Shift (16), otherwise
                // Control (17).
                manager.KeyDown(script[i + 1] == 'S' ? 16 : 17);
                i += 4;
            } else if (script.compare(i, 4, "<S->") == 0 || script.compare(i, 4, "<C->") == 0) {
                manager.KeyUp(script[i + 1] == 'S' ? 16 : 17);
                i += 4;
            } else if (script[i] == '^' && i + 1 < script.size()) {
                // ^C gives 'C' - 'A' + 1 = 3, ^V 22, ^X 24 and ^Z 26. A '^' at the very end of the
                // script is typed as is.
                manager.KeyChar(static_cast<char>(script[i + 1] - 'A' + 1));
                i += 2;
            } else {
                manager.KeyChar(script[i]);
                i += 1;
            }
        }
    }

    QuorAppBase app;
    WidgetManager& manager;
    Log log;
    EditLog listener;
    TestFont font;
    EditWidget edit;
};

} // namespace

TEST_F(EditFixture, KeyScripts)
{
    // Cursor and anchor are character positions, and an anchor of -1 means no selection. For
    // example, "hello<S+><L><L>" leaves the cursor at 3 with the anchor at 5 where the selection
    // began.
    struct Case {
        const char* what;
        std::function<void(EditWidget&, EditLog&)> setup;
        const char* script;
        const char* text;
        int cursor, anchor;
    } cases[] = {
        {"typing", nullptr, "abc", "abc", 3, -1},
        {"three typed characters undo in one step", nullptr, "abc^Z", "", 0, -1},
        {"a second undo brings them back", nullptr, "abc^Z^Z", "abc", 3, -1},
        {"typing elsewhere starts a new undo step", nullptr, "ab<L>c^Z", "ab", 1, -1},
        {"Backspace at the start changes nothing, not even the undo step", nullptr, "abc<HOME><BS>^Z", "", 0, -1},
        {"Delete at the end changes nothing, not even the undo step", nullptr, "abc<DEL>^Z", "", 0, -1},
        {"Backspace and Delete", nullptr, "abcd<L><L><BS><DEL>", "ad", 1, -1},
        {"Home, End", nullptr, "abc<HOME>x<END>y", "xabcy", 5, -1},
        {"Shift+Left selects", nullptr, "hello<S+><L><L>", "hello", 3, 5},
        {"Left without Shift goes to the selection's start", nullptr, "hello<HOME><S+><R><R><R><S-><L>", "hello", 0, -1},
        {"Right without Shift goes to the selection's end", nullptr, "hello<S+><L><L><L><S-><R>", "hello", 5, -1},
        {"typing replaces the selection", nullptr, "hello<S+><L><L><S->X", "helX", 4, -1},
        {"Backspace deletes the selection", nullptr, "hello<S+><HOME><S-><BS>", "", 0, -1},
        {"Control+Left jumps over words", nullptr, "foo bar_1 baz<C+><L><L><C->", "foo bar_1 baz", 4, -1},
        {"Control+Right jumps to the next word", nullptr, "foo bar_1 baz<HOME><C+><R><C->", "foo bar_1 baz", 4, -1},
        {"Control+Shift+Left selects a word", nullptr, "foo bar<S+><C+><L><C-><S->", "foo bar", 4, 7},
        {"the 16th character of a 15-character field is cut", [](EditWidget& e, EditLog&) { e.mMaxChars = 15; }, "abcdefghijklmnop", "abcdefghijklmno", 15, -1},
        {"a limit below -1 is no limit", [](EditWidget& e, EditLog&) { e.mMaxChars = -2; }, "abc<L>d", "abdc", 3, -1},
        {"a limit of 0 takes nothing", [](EditWidget& e, EditLog&) { e.mMaxChars = 0; }, "abc", "", 0, -1},
        {"the pixel limit cuts from the end", [](EditWidget& e, EditLog&) { e.mMaxPixels = 30; }, "abcdefg", "abcde", 5, -1},
        {"a limit font measures instead", [](EditWidget& e, EditLog&) { e.mMaxPixels = 30; TestFont f; e.AddLimitFont(&f, 20); }, "WWWWW", "WW", 2, -1},
        {"a refused character keeps the selection", [](EditWidget&, EditLog& l) { l.mRefuseChars = "1"; }, "ab<S+><L><S->1", "ab", 1, 2},
        {"control characters are not typed", nullptr, "a\tb", "ab", 2, -1},
        {"characters the font does not draw are not typed", nullptr, "a~b", "ab", 2, -1},
        {"high characters by default", nullptr, "caf\xE9", "caf\xE9", 4, -1},
        {"a refused text undoes the whole step", [](EditWidget&, EditLog& l) { l.mRefuseText = "Xb"; }, "ab<L><S+><L><S->X", "ab", 0, 1},
        {"a refused key is not handled", [](EditWidget&, EditLog& l) { l.mRefuseKey = 8; }, "ab<BS>", "ab", 2, -1},
    };
    for (const Case& tc : cases) {
        // Modifiers are released first because some scripts end with Shift still held, which would
        // otherwise carry into the next case.
        manager.KeyUp(16);
        manager.KeyUp(17);
        edit.SetText("", true);
        edit.mHilitePos = -1;
        edit.mMaxChars = -1;
        edit.mMaxPixels = -1;
        edit.ClearLimitFonts();
        // The undo state is cleared so that a ^Z in one case cannot bring back a text from the
        // case before it.
        edit.mUndoString.clear();
        edit.mUndoCursor = edit.mUndoHilitePos = 0;
        edit.mLastModifyIdx = 0;
        // Assigning a fresh EditLog keeps listener at the same address, which edit still holds,
        // and resets every refusal.
        listener = EditLog(&log);
        if (tc.setup)
            tc.setup(edit, listener);
        Run(tc.script);
        EXPECT_EQ(edit.mString, tc.text) << tc.what;
        EXPECT_EQ(edit.mCursorPos, tc.cursor) << tc.what;
        EXPECT_EQ(edit.mHilitePos, tc.anchor) << tc.what;
    }
}

// Every edit is judged once on the whole text it would leave, typed, pasted, cut or undone, while
// the field still holds the text before it, and told once after with the text it left; a key that
// changes nothing asks and tells nothing. A refused edit (here an undo) leaves the field, its
// cursor and its undo step as they were, and is not told.
TEST_F(EditFixture, AnEditIsJudgedOnTheTextItLeavesWhileTheFieldHoldsTheOld)
{
    struct Asker : EditListener {
        bool AllowText(int id, const std::string& text) override
        {
            (void)id;
            // Each entry records the field's text at the moment of asking, then ">" and the
            // proposed text.
            asked.push_back(field->mString + ">" + text);
            return text != refused;
        }
        void ActOnEdit(int id, const std::string& text) override
        {
            EXPECT_EQ(id, 5);
            EXPECT_EQ(field->mString, text);
            told.push_back(text);
        }
        EditWidget* field = nullptr;
        std::vector<std::string> asked;
        std::vector<std::string> told;
        std::string refused = "\x01";
    } asker;
    asker.field = &edit;
    edit.mEditListener = &asker;
    app.CopyToClipboard("xy");
    // Tracing the script: a and b are asked as ">a" and "a>ab", Left and Right change nothing and
    // ask nothing, the paste asks "ab>abxy", and cutting the selected y asks "abxy>abx".
    Run("ab<L><R>^V<S+><L><S->^X");
    EXPECT_EQ(asker.asked, (std::vector<std::string>{">a", "a>ab", "ab>abxy", "abxy>abx"}));
    EXPECT_EQ(edit.mString, "abx");
    EXPECT_EQ(asker.told, (std::vector<std::string>{"a", "ab", "abxy", "abx"}));
    // The undo would restore "abxy", so refusing that text refuses the undo.
    asker.refused = "abxy";
    Run("^Z");
    EXPECT_EQ(edit.mString, "abx");
    EXPECT_EQ(edit.mCursorPos, 3);
    EXPECT_EQ(asker.told.size(), 4u);
    asker.refused = "\x01";
    Run("^Z");
    EXPECT_EQ(edit.mString, "abxy");
    // A second undo swaps back to "abx", then Backspace leaves "ab", which is why told gains
    // "abxy", "abx" and "ab".
    Run("^Z<BS>");
    EXPECT_EQ(edit.mString, "ab");
    EXPECT_EQ(asker.told, (std::vector<std::string>{"a", "ab", "abxy", "abx", "abxy", "abx", "ab"}));
    // asker is destroyed at the end of this test, so the field is pointed back at the fixture's
    // listener before the fixture's teardown.
    edit.mEditListener = &listener;
}

// The owner is told of an edit once the field has taken it and holds its text, and of a key once
// the field has handled it; a refused edit or key, and a key that changed nothing, tell nothing of
// an edit.
TEST_F(EditFixture, TheOwnerIsToldOfWhatTheFieldTookAfterItTookIt)
{
    struct Teller : EditListener {
        void EditWidgetText(int id, const std::string& text) override { (void)id; told.push_back("enter " + text); }
        bool AllowKey(int id, int key) override { (void)id; return key != 46; }
        bool AllowText(int id, const std::string& text) override { (void)id; return text != "abz"; }
        void ActOnEdit(int id, const std::string& text) override
        {
            told.push_back("edit " + std::to_string(id) + " " + text + (field->mString == text ? "" : " (not held)"));
        }
        void ActOnKey(int id, int key) override { told.push_back("key " + std::to_string(id) + " " + std::to_string(key)); }
        EditWidget* field = nullptr;
        std::vector<std::string> told;
    } teller;
    teller.field = &edit;
    edit.mEditListener = &teller;
    // Tracing the script: a and b are taken, z is refused because it would leave "abz", Left is
    // told as key 37, Delete (46) is refused and tells nothing, End is key 35, Backspace leaves
    // "a" and then reports key 8, and Enter reports the text before key 13.
    Run("abz<L><DEL><END><BS><ENTER>");
    EXPECT_EQ(teller.told, (std::vector<std::string>{"edit 5 a", "edit 5 ab", "key 5 37", "key 5 35", "edit 5 a",
                                                     "key 5 8", "enter a", "key 5 13"}));
    // This goes back to the fixture's listener for the same reason as in the test above: teller
    // does not outlive this test.
    edit.mEditListener = &listener;
}

TEST_F(EditFixture, LetterKeysArriveAsCharactersOnly)
{
    // A letter key is neither handled nor offered to the listener: its character does the work.
    // Keys around the letters are, as every other key.
    Run("ab<L>");
    listener.mKeysAsked.clear();
    // 'A' to 'Z' are key codes 65 to 90.
    for (int key : {'A', 'M', 'Z'}) {
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    EXPECT_TRUE(listener.mKeysAsked.empty());
    // 64 and 91 lie just outside the letter range, so they are asked about like any other key.
    for (int key : {'A' - 1, 'Z' + 1}) {
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    EXPECT_EQ(listener.mKeysAsked, (std::vector<int>{'A' - 1, 'Z' + 1}));
    EXPECT_EQ(edit.mString, "ab");
    EXPECT_EQ(edit.mCursorPos, 1);
}

TEST_F(EditFixture, HighCharactersOnlyWhenTheApplicationAllowsThem)
{
    app.mAllowHighCharacters = false;
    // Neither \xE9 nor \x7F is typed: the first because high characters are off, the second as a
    // control character.
    Run("caf\xE9\x7F");
    EXPECT_EQ(edit.mString, "caf");
}

TEST_F(EditFixture, EnterReportsTheText)
{
    Run("hi<ENTER>");
    EXPECT_EQ(Join(log), "enter 5 hi");
}

TEST_F(EditFixture, Clipboard)
{
    struct Case {
        const char* what;
        const char* start;    // typed first
        const char* clipboard; // before the script
        const char* script;
        const char* text;
        int cursor, anchor;
        const char* clipboardAfter;
    } cases[] = {
        {"copy keeps the selection", "abcdefg", "", "<HOME><R><R><S+><R><R><R><S->^C", "abcdefg", 5, 2, "cde"},
        {"cut removes it", "abcdefg", "", "<HOME><R><R><S+><R><R><R><S->^X", "abfg", 2, -1, "cde"},
        {"copy without a selection does nothing", "abc", "old", "^C", "abc", 3, -1, "old"},
        {"paste is taken without the white space around it", "ab", " \txy\r\n", "<L>^V", "axyb", 3, -1, " \txy\r\n"},
        {"white space alone pastes nothing", "ab", " \r\n", "<L>^V", "ab", 1, -1, " \r\n"},
        {"paste replaces the selection", "abcd", "XY", "<L><S+><L><L><S->^V", "aXYd", 3, -1, "XY"},

        {"pasted text is one undo step", "ab", "XY", "^V^Z", "ab", 2, -1, "XY"},
        {"Windows-1252 text round trip", "caf\xE9", "", "<S+><HOME><S->^C<END>^V", "caf\xE9" "caf\xE9", 8, -1, "caf\xE9"},
    };
    for (const Case& tc : cases) {
        edit.SetText("", true);
        edit.mHilitePos = -1;
        // The start text is typed before the clipboard is set, so typing cannot disturb the
        // clipboard under test.
        Run(tc.start);
        app.CopyToClipboard(tc.clipboard);
        Run(tc.script);
        EXPECT_EQ(edit.mString, tc.text) << tc.what;
        EXPECT_EQ(edit.mCursorPos, tc.cursor) << tc.what;
        EXPECT_EQ(edit.mHilitePos, tc.anchor) << tc.what;
        EXPECT_EQ(app.GetClipboard(), tc.clipboardAfter) << tc.what;
    }
}

// A paste is taken whole or not at all: a character the field would not take (one the font does
// not draw, one the listener refuses, a line break inside it), the limits or the listener's text
// rule refuse all of it, never leaving the part that got through (a pasted "2.5" is no 25). The
// field stays as it was, selection and undo step included, and the owner is told why, after.
TEST_F(EditFixture, APasteIsTakenWholeOrRefusedWhole)
{
    // Deriving from EditLog reuses its refusal settings, mRefuseChars and mRefuseText.
    struct Teller : EditLog {
        using EditLog::EditLog;
        void CharRefused(int id, char c) override { (void)id; told.push_back(std::string("char ") + c); }
        void TextRefused(int id, const std::string& text) override { (void)id; told.push_back("text " + text); }
        void PasteRefused(int id, const std::string& pasted, const std::string& text) override
        {
            (void)id;
            // The "(field changed)" marker shows up if the refusal is told after the field has
            // already moved away from "abcdef".
            told.push_back("paste " + pasted + " > " + text + (field->mString == "abcdef" ? "" : " (field changed)"));
        }
        void ActOnEdit(int id, const std::string& text) override { (void)id; told.push_back("edit " + text); }
        EditWidget* field = nullptr;
        std::vector<std::string> told;
    };
    // With 6 pixels per character, "abXYZWcdef" is 10 characters and 60 pixels, so it breaks a
    // limit of 8 characters or 48 pixels. "abXcdef" has 7 characters against 6. Replacing "cd"
    // with "XY" keeps 6 characters and fits.
    struct Case {
        const char* what;
        int maxChars, maxPixels;
        const char* refuseChars;
        const char* refuseText;
        bool selection; // "cd" selected, else the cursor after "ab"
        const char* clipboard;
        const char* text;
        int cursor, anchor;
        std::vector<std::string> told;
    } cases[] = {
        {"a paste that fits", 10, -1, "", "", false, "XYZW", "abXYZWcdef", 6, -1, {"edit abXYZWcdef"}},
        {"a paste over the character limit", 8, -1, "", "", false, "XYZW", "abcdef", 2, -1,
         {"text abXYZWcdef", "paste XYZW > abXYZWcdef"}},
        {"a paste over the pixel limit", -1, 48, "", "", false, "XYZW", "abcdef", 2, -1,
         {"text abXYZWcdef", "paste XYZW > abXYZWcdef"}},
        {"a paste into a full field", 6, -1, "", "", false, "X", "abcdef", 2, -1, {"text abXcdef", "paste X > abXcdef"}},
        {"a paste that fits in place of the selection", 6, -1, "", "", true, "XY", "abXYef", 4, -1, {"edit abXYef"}},
        {"a character the listener refuses", -1, -1, ".", "", false, "2.5", "abcdef", 2, -1,
         {"char .", "paste 2.5 > ab2.5cdef"}},
        {"a character the font does not draw", -1, -1, "", "", true, "a~b", "abcdef", 4, 2,
         {"char ~", "paste a~b > aba~bef"}},
        {"a line break inside", -1, -1, "", "", false, "12\n34", "abcdef", 2, -1, {"char \n", "paste 12\n34 > ab12\n34cdef"}},
        {"the listener's text rule", -1, -1, "", "abXYcdef", false, "XY", "abcdef", 2, -1,
         {"text abXYcdef", "paste XY > abXYcdef"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        Teller teller(&log);
        teller.field = &edit;
        edit.mEditListener = &teller;
        // The limits are lifted before SetText so that the previous case's limit cannot cut
        // "abcdef", which the ASSERT then checks.
        edit.mMaxChars = -1;
        edit.mMaxPixels = -1;
        edit.SetText("abcdef", true);
        // A cursor of 4 with an anchor of 2 selects "cd".
        edit.mCursorPos = tc.selection ? 4 : 2;
        edit.mHilitePos = tc.selection ? 2 : -1;
        // The undo step is seeded so the check below can tell it apart: a refused paste leaves
        // "undo", while a taken one replaces it with the text before the edit.
        edit.mUndoString = "undo";
        ASSERT_EQ(edit.mString, "abcdef");
        edit.mMaxChars = tc.maxChars;
        edit.mMaxPixels = tc.maxPixels;
        teller.mRefuseChars = tc.refuseChars;
        // An empty refuseText maps to "\x01", so that no real text is refused.
        teller.mRefuseText = *tc.refuseText != 0 ? tc.refuseText : "\x01";
        app.CopyToClipboard(tc.clipboard);
        Run("^V");
        EXPECT_EQ(edit.mString, tc.text);
        EXPECT_EQ(edit.mCursorPos, tc.cursor);
        EXPECT_EQ(edit.mHilitePos, tc.anchor);
        EXPECT_EQ(edit.mUndoString, tc.text == std::string("abcdef") ? "undo" : "abcdef");
        EXPECT_EQ(teller.told, tc.told);
    }
    edit.mEditListener = &listener;
}

TEST_F(EditFixture, MaskedFieldShowsAndCopiesMaskCharacters)
{
    edit.mPasswordChar = '*';
    // Shift+Home selects the whole field, and ^C copies it.
    Run("pw1<S+><HOME><S->^C");
    EXPECT_EQ(edit.mString, "pw1");
    EXPECT_EQ(edit.GetDisplayText(), "***");
    EXPECT_EQ(app.GetClipboard(), "***");
}

TEST_F(EditFixture, MouseSelection)
{
    // The text starts 4 pixels inside the field at x = 10, so manager x = 30 is 16 pixels into the
    // text, giving position 3. x = 54 gives position 7. x = 43 falls inside "bar_1", which covers
    // positions 4 to 9.
    edit.SetText("foo bar_1 baz", true);
    // Characters are 6 wide from x = 0 of the text; a point counts for the next position from
    // the middle of a character plus 5 pixels.
    struct Case {
        const char* what;
        std::function<void(WidgetManager&)> script;
        int cursor, anchor;
    } cases[] = {
        {"click", [](WidgetManager& m) { m.MouseDown(30, 15, 1); m.MouseUp(30, 15, 1); }, 3, -1},
        {"click at the far left", [](WidgetManager& m) { m.MouseDown(12, 15, 1); m.MouseUp(12, 15, 1); }, 0, -1},
        {"drag selects", [](WidgetManager& m) { m.MouseDown(30, 15, 1); m.MouseMove(54, 15); m.MouseUp(54, 15, 1); }, 7, 3},
        {"double click selects the word with '_' and digits", [](WidgetManager& m) {
             m.MouseDown(43, 15, 1); m.MouseUp(43, 15, 1); m.MouseDown(43, 15, 2); m.MouseUp(43, 15, 2); }, 9, 4},
        {"a right click places the cursor too", [](WidgetManager& m) { m.MouseDown(30, 15, -1); m.MouseUp(30, 15, -1); }, 3, -1},
    };
    for (const Case& tc : cases) {
        // The cases run in order, with no reset between them, each starting where the last one
        // left off.
        tc.script(manager);
        EXPECT_EQ(edit.mCursorPos, tc.cursor) << tc.what;
        EXPECT_EQ(edit.mHilitePos, tc.anchor) << tc.what;
    }
    edit.mClearOnClick = true;
    manager.MouseDown(30, 15, 1);
    manager.MouseUp(30, 15, 1);
    EXPECT_EQ(edit.mString, "");
    EXPECT_EQ(edit.mCursorPos, 0);
    EXPECT_EQ(edit.mHilitePos, -1);
}

TEST_F(EditFixture, ScrollingFollowsTheCursor)
{
    const std::string text(30, 'a'); // 180 pixels in a 92-pixel text area
    // 30 characters take 180 pixels. At a left position of 10, the remaining 20 characters take
    // 120 pixels and still overflow. At 20, the remaining 10 take 60 pixels and fit in the
    // 92-pixel area.
    edit.SetText(text, false);
    EXPECT_EQ(edit.mLeftPos, 20); // steps of 10 until the cursor fits
    // A click left of the first shown character goes to position 0 and scrolls back.
    manager.MouseDown(12, 15, 1);
    manager.MouseUp(12, 15, 1);
    EXPECT_EQ(edit.mCursorPos, 0);
    EXPECT_EQ(edit.mLeftPos, 0);
    Run("<END>");
    EXPECT_EQ(edit.mLeftPos, 20);
    Run("<HOME>");
    EXPECT_EQ(edit.mLeftPos, 0);
}

TEST_F(EditFixture, AFieldNarrowerThanACharacterStillEndsScrolling)
{
    // The text area is 14 - 8 = 6 pixels, room for one character of this font.
    edit.Resize(10, 10, 14, 20); // 6 pixels of text area
    Run("WWW");
    EXPECT_EQ(edit.mString, "WWW");
    EXPECT_LE(edit.mLeftPos, edit.mCursorPos);
    EXPECT_EQ(edit.mLeftPos, 2);
    edit.Resize(10, 10, 9, 20); // no text area at all
    // Home and typing must still work when no text area is left.
    Run("<HOME>W");
    EXPECT_EQ(edit.mString, "WWWW");
}

TEST_F(EditFixture, FocusCaretBlinkAndCursorShape)
{
    EXPECT_TRUE(edit.mShowingCursor);
    // The caret stays on through 40 updates and turns off on the next.
    for (int update = 0; update < 40; ++update)
        manager.UpdateFrame();
    EXPECT_TRUE(edit.mShowingCursor);
    manager.UpdateFrame(); // the 41st
    EXPECT_FALSE(edit.mShowingCursor);
    Run("<HOME>a"); // a key that moves the cursor restarts the blink on
    EXPECT_TRUE(edit.mShowingCursor);
    EXPECT_EQ(edit.mBlinkAcc, 0);
    // Once the focus is lost, the caret is hidden and stays hidden however many updates follow.
    manager.SetFocus(nullptr);
    EXPECT_FALSE(edit.mShowingCursor);
    for (int update = 0; update < 100; ++update)
        manager.UpdateFrame();
    EXPECT_FALSE(edit.mShowingCursor);

    // (20, 15) lies inside the field, which spans x 10 to 110 and y 10 to 30, and (200, 200) lies
    // outside it.
    manager.MouseMove(20, 15);
    EXPECT_EQ(app.mCursorNum, 3);
    manager.MouseMove(200, 200);
    EXPECT_EQ(app.mCursorNum, 0);
}

TEST_F(EditFixture, TranslucentBackgroundRedrawsWhatLiesBehind)
{
    // The field is removed and added back so that it comes after below and lies on top of it.
    manager.RemoveWidget(&edit);
    LogWidget below(&log, "below", 0, 0, 200, 100);
    manager.AddWidget(&below);
    manager.AddWidget(&edit);
    manager.SetFocus(&edit);
    for (bool translucent : {false, true}) {
        edit.SetColor(0, Color(255, 255, 255, translucent ? 128 : 255));
        // All dirty flags are cleared so that only the redraw caused by typing "x" is seen.
        below.mDirty = edit.mDirty = false;
        manager.mDirty = false;
        Run("x");
        EXPECT_TRUE(edit.mDirty) << translucent;
        EXPECT_EQ(below.mDirty, translucent) << translucent;
    }
    // below is a local, so it is removed here, before it is destroyed and before the fixture's
    // teardown.
    manager.RemoveWidget(&below);
}

TEST(EditWidget, Drawing)
{
    struct Case {
        const char* what;
        bool focus, caretOn, selection;
        // Each string lists the recorded calls: the background fill, the text in black clipped to
        // the 92-pixel area, then the emphasis, then the four 1-pixel frame edges. The caret after
        // "abc" sits at 4 + 3 * 6 = 22, 2 pixels wide. With the caret off, that second pass is 0
        // wide at 24. A selection from 1 to 3 spans x = 10, 12 pixels wide. The emphasis redraws
        // the text in white, clipped to its own rectangle.
        const char* calls;
    } cases[] = {
        {"caret with the focus", true, true, false,
         "fill 0,0,100,20 255,255,255,255; text 'abc' 4,13 0,0,0,255 clip 4,0,92,20; "
         "fill 22,4,2,12 0,0,0,255; text 'abc' 4,13 255,255,255,255 clip 22,4,2,12; "
         "fill 0,0,100,1 0,0,0,255; fill 0,19,100,1 0,0,0,255; fill 0,1,1,18 0,0,0,255; fill 99,1,1,18 0,0,0,255"},
        {"caret off: the second pass has no width", true, false, false,
         "fill 0,0,100,20 255,255,255,255; text 'abc' 4,13 0,0,0,255 clip 4,0,92,20; "
         "fill 24,4,0,12 0,0,0,255; text 'abc' 4,13 255,255,255,255 clip 24,4,0,12; "
         "fill 0,0,100,1 0,0,0,255; fill 0,19,100,1 0,0,0,255; fill 0,1,1,18 0,0,0,255; fill 99,1,1,18 0,0,0,255"},
        {"selection", true, true, true,
         "fill 0,0,100,20 255,255,255,255; text 'abc' 4,13 0,0,0,255 clip 4,0,92,20; "
         "fill 10,4,12,12 0,0,0,255; text 'abc' 4,13 255,255,255,255 clip 10,4,12,12; "
         "fill 0,0,100,1 0,0,0,255; fill 0,19,100,1 0,0,0,255; fill 0,1,1,18 0,0,0,255; fill 99,1,1,18 0,0,0,255"},
        {"no emphasis without the focus", false, true, true,
         "fill 0,0,100,20 255,255,255,255; text 'abc' 4,13 0,0,0,255 clip 4,0,92,20; "
         "text 'abc' 4,13 0,0,0,255 clip 10,4,12,12; "
         "fill 0,0,100,1 0,0,0,255; fill 0,19,100,1 0,0,0,255; fill 0,1,1,18 0,0,0,255; fill 99,1,1,18 0,0,0,255"},
    };
    for (const Case& tc : cases) {
        RecordingImage screen(400, 300);
        TestFont font(&screen.mCalls);
        EditWidget edit(1, nullptr);
        edit.SetFont(&font);
        edit.Resize(0, 0, 100, 20);
        edit.mDrawFrame = true;
        edit.SetText("abc", true);
        edit.mHilitePos = tc.selection ? 1 : -1;
        edit.mHasFocus = tc.focus;
        edit.mShowingCursor = tc.caretOn;
        Graphics g(&screen);
        edit.Draw(&g);
        // RecordingImage collects the drawing calls, and the test font passed to it adds its own
        // text calls to the same list.
        EXPECT_EQ(Join(screen.mCalls), tc.calls) << tc.what;
    }
}

TEST(EditWidget, AKeyBeforeTheFirstDrawMakesTheDefaultFont)
{
    QuorAppBase app;
    EditWidget edit(1, nullptr);
    edit.Resize(0, 0, 100, 20);
    app.mWidgetManager->AddWidget(&edit);
    app.mWidgetManager->SetFocus(&edit);
    // No font was set before this key, so typing itself has to provide one.
    app.mWidgetManager->KeyChar('a');
    ASSERT_NE(edit.mFont, nullptr);
    EXPECT_GT(edit.mFont->StringWidth("a"), 0);
    EXPECT_EQ(edit.mString, "a");
    app.mWidgetManager->RemoveWidget(&edit);
}
