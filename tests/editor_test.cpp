// The line editor's key table, drawing and scrolling, and the one-character
// prompts. Each edit runs on the headless platform; a script that runs out
// leaves the edit in the middle, with the field as last drawn on screen.
#include <gtest/gtest.h>

#include "harness/scenario.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr int Row = 10, Col = 20;
constexpr std::uint8_t TextAttr = 0x1E;
// Feeds BlockCursor below: 4Bh mod 8 is 3, so 80h + 30h + 0Eh from TextAttr gives BEh. TextAttr
// and FillAttr must stay different from the three cursor attributes, because Edit::CursorColumn
// knows the cursor by its attribute alone.
constexpr std::uint8_t FillAttr = 0x4B;
// Default colours: InverseAttr is 71h.
constexpr std::uint8_t InsertCursor = 0x71, OverwriteCursor = 0xF1;
// 80h + (FillAttr mod 8) * 16 + TextAttr mod 16.
constexpr std::uint8_t BlockCursor = 0xBE;

// Used as the index into the Entries table in Edit::Run, so the order here and there must agree.
enum Entry { Line, Form, Digits };
enum Mode { Ovr = 0, Ins = 1 };

// Sixteen characters are two Tab steps of eight, so Home Tab Tab lands exactly after the end. S30
// is longer than the ten-column fields it is used in, which forces scrolling.
const std::string A16 = "ABCDEFGHIJKLMNOP";
const std::string S30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

// A fresh screen and key script for one edit.
struct Edit {
    test::Scenario scenario;
    Edit() {
        ui::ScreenStartup();
        ui::KeyStartup();
        ui::SetBackground(1);
    }
    // True when the edit ended; false when the script ran out in the middle.
    bool Run(Entry entry, Mode mode, const std::string& start, int width, int maxLength, const std::string& keys) {
        static constexpr void (*Entries[])(int, int, const std::string&, int, int, std::uint8_t, std::uint8_t) = {
            ui::EditLine, ui::EditFormLine, ui::EditDigits};
        // The mode is a global that outlives an edit, so it is set for each run; otherwise an Ins
        // key in one case would change the next.
        ui::InsertMode = mode == Ins;
        scenario.Keys(keys);
        try {
            Entries[entry](Row, Col, start, width, maxLength, TextAttr, FillAttr);
            return true;
        } catch (const platform::ScriptEnded&) {
            return false;
        }
    }
    // The field column of the one cell drawn as the cursor; 0 when there is
    // not exactly one.
    int CursorColumn(int width) const {
        int found = 0;
        for (int c = 1; c <= width; ++c) {
            std::uint8_t a = scenario.Attr(Row, Col + c - 1);
            if (a == InsertCursor || a == OverwriteCursor || a == BlockCursor) {
                // A second match means the cursor was not wiped from its former cell. 0 is no
                // valid column, so the comparison in the test then fails.
                if (found) return 0;
                found = c;
            }
        }
        return found;
    }
    // The position indicator on the status line.
    int Position() const { return store::TextToInt(scenario.Text(25, 52, 3)); }
    std::string Field(int width) const { return scenario.Text(Row, Col, width); }
    int Beeps() const { return scenario.CountSounds(platform::SoundKind::EditBeep); }
};

// Exit codes as the table expects them: 0 cancelled, 1 PgUp, 2 PgDn, 3 Up, 4 Down, 5 Enter. In
// rows where the edit ends, cursorCol and first are 0 and are not compared.
struct Case {
    const char* name;
    Entry entry;
    Mode mode;
    std::string start;
    int width, maxLength;
    std::string keys;
    std::string text;  // EditResult afterwards
    int exitCode;      // 255: still editing when the script ran out
    int cursorCol, first;  // while editing only
    std::string shown;  // the field's cells: as drawn while editing, or the final display
    int beeps;
};

// In a ten-column field with the cursor at position 31 in column 10, nine of these reach column 1
// and the tenth scrolls one place, to position 21.
const std::string L10 = "Left Left Left Left Left Left Left Left Left Left";
const std::string R4 = "Home Right Right Right Right";

// Worked row: 30 characters in insert mode put the cursor at position 31, so a field of 10 starts
// at 31 - 10 + 1 = 22, the letter V, and the block DBh takes the last cell. Tab adds 8 while at
// least eight characters remain: 1, 9, 17 in A16. From 2 it reaches 10, where seven remain, and
// then goes to the end with a beep.
const Case Cases[] = {
    // Starting position and scrolling.
    {"insert starts after a long text", Line, Ins, S30, 10, 40, "", S30, 255, 10, 22, "VWXYZ0123\xDB", 0},
    {"overwrite starts on the first", Line, Ovr, S30, 10, 40, "", S30, 255, 1, 1, "ABCDEFGHIJ", 0},
    {"typing at the right edge scrolls", Line, Ins, "abcd", 5, 10, "e f", "abcdef", 255, 5, 3, "cdef\xDB", 0},
    {"Left in the first column scrolls back", Line, Ins, S30, 10, 40, L10, S30, 255, 1, 21, "UVWXYZ0123", 0},
    {"Left at the start and Right after the end beep", Line, Ins, "abc", 10, 10, "Right Home Left", "abc", 255, 1, 1,
     "abc_______", 2},
    // Full length: the cursor may stand in the extra column after the text.
    {"insert at full length beeps", Line, Ins, A16, 17, 16, "x", A16, 255, 17, 1, "ABCDEFGHIJKLMNOP\xDB", 1},
    {"overwrite at full length replaces, after the end beeps", Line, Ovr, A16, 17, 16, "x End y",
     "xBCDEFGHIJKLMNOP", 255, 17, 1, "xBCDEFGHIJKLMNOP\xDB", 1},
    {"insert in the middle", Line, Ins, "abc", 10, 10, "Home Right X", "aXbc", 255, 3, 1, "aXbc______", 0},
    {"Ins switches to overwrite", Line, Ins, "abc", 10, 10, "Home Ins x", "xbc", 255, 2, 1, "xbc_______", 0},
    // Tab and Shift-Tab near the ends.
    {"Tab with eight characters left moves", Line, Ins, A16, 20, 20, "Home Tab Tab", A16, 255, 17, 1,
     "ABCDEFGHIJKLMNOP\xDB___", 0},
    {"Tab with seven characters left ends and beeps", Line, Ins, A16, 20, 20, "Home Right Tab Tab", A16, 255, 17, 1,
     "ABCDEFGHIJKLMNOP\xDB___", 1},
    {"Tab scrolls", Line, Ins, S30, 10, 40, "Home Tab Tab Tab", S30, 255, 10, 16, "PQRSTUVWXY", 0},
    {"Shift-Tab from the ninth goes to the first", Line, Ins, A16, 20, 20, "ShiftTab ShiftTab", A16, 255, 1, 1,
     "ABCDEFGHIJKLMNOP____", 0},
    {"Shift-Tab from the eighth goes home and beeps", Line, Ins, A16, 20, 20, "ShiftTab Left ShiftTab", A16, 255, 1, 1,
     "ABCDEFGHIJKLMNOP____", 1},
    // Deleting.
    {"Backspace while scrolled keeps the cursor column", Line, Ins, S30, 10, 40, "Bksp", S30.substr(0, 29), 255, 10,
     21, "UVWXYZ012\xDB", 0},
    {"Backspace in the middle while scrolled", Line, Ins, S30, 10, 40, "Left Left Bksp",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ023", 255, 8, 21, "UVWXYZ023_", 0},
    {"Backspace unscrolled", Line, Ins, "abc", 10, 10, "Bksp", "ab", 255, 3, 1, "ab\xDB_______", 0},
    {"Backspace on the first character beeps", Line, Ins, "abc", 10, 10, "Home Bksp", "abc", 255, 1, 1,
     "abc_______", 1},
    {"Ctrl-Home on the fifth of ten", Line, Ins, "ABCDEFGHIJ", 20, 20, R4 + " CtrlHome", "FGHIJ", 255, 1, 1,
     "FGHIJ_______________", 0},
    {"Ctrl-End on the fifth of ten", Line, Ins, "ABCDEFGHIJ", 20, 20, R4 + " CtrlEnd", "ABCD", 255, 5, 1,
     "ABCD\xDB_______________", 0},
    {"Ctrl-End after the end beeps, Ctrl-Home there clears", Line, Ins, S30, 10, 40, "CtrlEnd CtrlHome", "", 255,
     1, 1, "\xDB_________", 1},
    {"Del under the cursor, after the end beeps", Line, Ins, "abc", 10, 10, "Del Home Del", "bc", 255, 1, 1,
     "bc________", 1},
    {"Esc on a text empties it and goes on", Line, Ins, "abc", 10, 10, "Esc", "", 255, 1, 1, "\xDB_________", 0},
    // What can be typed.
    {"the field separator is refused", Line, Ins, "ab", 10, 10, "#246", "ab", 255, 3, 1, "ab\xDB_______", 1},
    {"the field separator is refused over a character", Line, Ovr, "ab", 10, 10, "#246", "ab", 255, 1, 1,
     "ab________", 1},
    {"high codes and blanks typed, control codes and unlisted keys beep", Line, Ins, "", 10, 10,
     "#130 Space #1 F5 #245 #247", "\x82 \xF5\xF7", 255, 5, 1, "\x82 \xF5\xF7\xDB_____", 2},
    // How edits end; the final display has blanks, not PadChar.
    {"Esc twice brings back the whole starting text", Line, Ins, S30, 10, 20, "Esc Esc", S30, 0, 0, 0, "ABCDEFGHIJ",
     0},
    {"Ctrl-C ends at once with the starting text", Line, Ins, "abc", 10, 10, "x CtrlC", "abc", 0, 0, 0,
     "abc       ", 0},
    {"Enter after Esc keeps the new text", Line, Ins, "abc", 10, 10, "Esc x Enter", "x", 5, 0, 0, "x         ", 0},
    {"Enter, blanks beyond max length", Line, Ins, "abc", 10, 8, "Enter", "abc", 5, 0, 0, "abc       ", 0},
    {"form keys beep outside a form", Line, Ins, "abc", 10, 10, "Up PgUp Down PgDn Enter", "abc", 5, 0, 0,
     "abc       ", 4},
    {"Up leaves a form field", Form, Ins, "abc", 10, 10, "x Up", "abcx", 3, 0, 0, "abcx      ", 0},
    {"PgUp leaves a form field", Form, Ins, "abc", 10, 10, "PgUp", "abc", 1, 0, 0, "abc       ", 0},
    {"Down leaves a form field", Form, Ins, "abc", 10, 10, "Down", "abc", 4, 0, 0, "abc       ", 0},
    {"PgDn leaves a form field", Form, Ins, "abc", 10, 10, "PgDn", "abc", 2, 0, 0, "abc       ", 0},
    {"digits only", Digits, Ins, "12", 5, 5, "- Space a 3 Enter", "123", 5, 0, 0, "123  ", 3},
};

// Runs each row on a fresh Edit and then looks at one of two things: the restored screen if a key
// ended the edit, or the live cursor and status line if the script ran out.
TEST(EditorTest, KeyTable) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        bool ended = e.Run(c.entry, c.mode, c.start, c.width, c.maxLength, c.keys);
        EXPECT_EQ(ended, c.exitCode != 255);
        EXPECT_EQ(ui::EditResult, c.text);
        // EditExitCode is 255 until a key ends the edit, so this also catches an edit that sets
        // its code too early.
        EXPECT_EQ(static_cast<int>(ui::EditExitCode), c.exitCode);
        EXPECT_EQ(e.Field(c.width), c.shown);
        EXPECT_EQ(e.Beeps(), c.beeps);
        if (ended) {
            EXPECT_EQ(ui::Cancelled, c.exitCode == 0);
            for (int i = 0; i < c.width; ++i) EXPECT_EQ(e.scenario.Attr(Row, Col + i), TextAttr) << i;
            EXPECT_TRUE(e.scenario.Shows(25, 46, std::string(10, ' '), ui::StatusAttr));
        } else {
            int cursorCol = e.CursorColumn(c.width);
            EXPECT_EQ(cursorCol, c.cursorCol);
            // Position counts through the text and cursorCol through the field, so the difference
            // gives the first character shown: 31 - 10 + 1 = 22.
            EXPECT_EQ(e.Position() - cursorCol + 1, c.first);
            // Compared with the live mode and not with c.mode, as an Ins key in the script may
            // have switched it.
            EXPECT_EQ(e.scenario.Text(25, 46, 5), ui::InsertMode ? "\xDDIns\xDE" : "\xDDOvr\xDE");
        }
    }
}

TEST(EditorTest, ScrolledFieldShowsTheBlockAndPositionIndicator) {
    Edit e;
    e.Run(Line, Ins, S30, 10, 40, "");
    // Five cells of mode tag, then the position right-aligned in three cells between DDh and DEh:
    // 30 characters and the free place after them make 31.
    EXPECT_EQ(e.scenario.Text(25, 46, 10), "\xDDIns\xDE\xDD 31\xDE");
    EXPECT_TRUE(e.scenario.Shows(Row, Col, "VWXYZ0123", TextAttr));
    EXPECT_TRUE(e.scenario.Shows(Row, Col + 9, "\xDB", BlockCursor));
    EXPECT_EQ(e.scenario.Text(Row, Col + 10, 1), " ");  // nothing drawn past the field
}

TEST(EditorTest, FieldCellsInEachCursorState) {
    // Width 12, max length 8: three text cells, five PadChar cells, four
    // extra columns.
    struct State {
        Mode mode;
        const char* keys;
        int cursorCol;
        std::uint8_t cursorAttr;
        const char* indicators;
    } states[] = {
        {Ovr, "", 1, OverwriteCursor, "\xDDOvr\xDE\xDD  1\xDE"},
        {Ins, "", 4, BlockCursor, "\xDDIns\xDE\xDD  4\xDE"},
        {Ins, "Home", 1, InsertCursor, "\xDDIns\xDE\xDD  1\xDE"},
        {Ins, "Home Ins", 1, OverwriteCursor, "\xDDOvr\xDE\xDD  1\xDE"},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.keys);
        Edit e;
        e.Run(Line, s.mode, "abc", 12, 8, s.keys);
        // The block stands in a pad cell when the cursor is after the text, here column 4; on a
        // letter the cell keeps its character and just its attribute changes.
        EXPECT_EQ(e.Field(12), s.cursorCol == 4 ? "abc\xDB____    " : "abc_____    ");
        for (int c = 1; c <= 12; ++c) {
            std::uint8_t expected = c == s.cursorCol ? s.cursorAttr : c <= 3 ? TextAttr : FillAttr;
            EXPECT_EQ(e.scenario.Attr(Row, Col + c - 1), expected) << c;
        }
        EXPECT_EQ(e.scenario.Text(25, 46, 10), s.indicators);
    }
}

TEST(EditorTest, InsertModeCarriesOverToTheNextEdit) {
    Edit e;
    e.Run(Line, Ins, "abc", 10, 10, "Ins Enter");
    EXPECT_FALSE(ui::InsertMode);
    // The second edit bypasses Run, which would set InsertMode again and hide what was carried
    // over.
    e.scenario.Keys("x Enter");
    ui::EditLine(Row, Col, "abc", 10, 10, TextAttr, FillAttr);  // overwrite starts on the first
    EXPECT_EQ(ui::EditResult, "xbc");
}

int helpKeys = 0;
// Acts as a help screen that disturbs what the editor must protect: it writes over the field's
// cells, changes EditResult and takes a key from the same script.
void HelpReadingOneKey() {
    ui::WriteAt(Row, Col, "HELP", 0x70);
    ui::EditResult = "help";
    ui::WaitKey();
    ++helpKeys;
}

TEST(EditorTest, HotKeyInTheMiddleLeavesTextAndCursor) {
    Edit e;
    helpKeys = 0;
    ui::HotKey = ui::key::F1;
    ui::HotKeyHandler = HelpReadingOneKey;
    // Home Right puts the cursor on b, F1 calls the handler, which swallows q, and y is then
    // inserted before b. The result is aybc with the cursor still on b, now in column 3.
    e.Run(Line, Ins, "abc", 10, 10, "Home Right F1 q y");
    EXPECT_EQ(helpKeys, 1);
    EXPECT_EQ(ui::EditResult, "aybc");
    EXPECT_EQ(e.Field(10), "aybc______");
    EXPECT_EQ(e.CursorColumn(10), 3);
    EXPECT_EQ(e.Beeps(), 0);
    // A screen saved while the hot key was handled must have been taken off the stack again.
    EXPECT_TRUE(ui::ScreenSaveStack.empty());
}

// AskYesNo with the attributes a box in InverseAttr uses.
constexpr int AskRow = 12, AskCol = 40;
constexpr std::uint8_t AskAttr = 0x79;   // InverseAttr + 8
constexpr std::uint8_t AskBlock = 0x99;  // 80h + (71h mod 8) * 16 + 79h mod 16

struct Ask {
    Edit edit;  // the same fresh screen
    // True when a key answered the prompt, false when it was still waiting at the end of the
    // script.
    bool Run(const std::string& keys) {
        edit.scenario.Keys(keys);
        try {
            ui::AskYesNo(AskRow, AskCol, AskAttr, ui::InverseAttr);
            return true;
        } catch (const platform::ScriptEnded&) {
            return false;
        }
    }
};

TEST(PromptTest, AskYesNoAnswers) {
    // lastKey holds the answer after case folding: y gives 'Y'. The third row mixes in keys that
    // must be passed over before n is taken.
    struct Case {
        const char* keys;
        std::uint8_t lastKey;
        bool cancelled;
    } cases[] = {
        {"y", 'Y', false},    {"N", 'N', false}, {"Up F2 x n", 'N', false},
        {"Esc", 27, true},    {"CtrlC", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Ask a;
        ASSERT_TRUE(a.Run(c.keys));
        EXPECT_EQ(ui::LastKey, c.lastKey);
        EXPECT_EQ(ui::Cancelled, c.cancelled);
        // The accepted key's code is drawn as one character in place of the block, for Esc and
        // Ctrl-C as well, codes 27 and 3.
        EXPECT_TRUE(a.edit.scenario.Shows(AskRow, AskCol, std::string(1, static_cast<char>(c.lastKey)), AskAttr));
        EXPECT_TRUE(a.edit.scenario.Shows(25, 1, std::string(17, ' '), ui::WindowColor));
    }
}

TEST(PromptTest, RefusedKeyBringsTheBlinkingBlockBack) {
    // #0 #78: the extended key whose scan code is the code of N.
    for (const char* keys : {"Up", "F5", "#0 #78", "x", "Space"}) {
        SCOPED_TRACE(keys);
        Ask a;
        EXPECT_FALSE(a.Run(keys));
        EXPECT_TRUE(a.edit.scenario.Shows(AskRow, AskCol, "\xDB", AskBlock));
        EXPECT_EQ(a.edit.scenario.Text(25, 1, 17), "\xDDYes, No, or Esc\xDE");
    }
}

}  // namespace
