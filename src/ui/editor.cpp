// The line editor: a one-line text field edited in place, scrolling
// horizontally when the text is longer than the field.
#include "ui/editor.h"

#include <algorithm>

#include "platform/platform.h"
#include "store/record_text.h"
#include "store/text.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr std::size_t MaxText = 255;

// One edit: where the field stands and how it is scrolled. The text itself
// is EditResult, so that the hot key can keep and restore it.
struct Field {
    int row, col, width, maxLength;
    std::uint8_t textAttr, fillAttr;
    std::string start;  // the text as passed, for Esc on an empty text
    int window;         // the columns that can show text
    int first = 1;      // index of the character in the first column
    int cursorCol = 1;  // field column of the cursor, from 1

    int Length() const { return static_cast<int>(EditResult.size()); }
    int Position() const { return first + cursorCol - 1; }
};

void Home(Field& f) {
    f.first = 1;
    f.cursorCol = 1;
}

void End(Field& f) {
    int len = f.Length();
    if (len < f.width) {
        f.first = 1;
        f.cursorCol = len + 1;
    } else {
        f.first = len - f.width + 2;
        f.cursorCol = f.width;
    }
}

void Right(Field& f) {
    if (f.Position() > f.Length()) {
        EditBeep();
    } else if (f.cursorCol < f.width) {
        ++f.cursorCol;
    } else {
        ++f.first;
    }
}

void Left(Field& f) {
    if (f.cursorCol > 1)
        --f.cursorCol;
    else if (f.first > 1)
        --f.first;
    else
        EditBeep();
}

void DrawField(const Field& f) {
    int len = f.Length();
    int rest = len - f.first + 1;
    int shown = std::min(f.window, rest);
    // Views and fills rather than texts made at each key.
    std::string_view text = EditResult;
    if (shown > 0)
        WriteAt(f.row, f.col, text.substr(static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(shown)),
                f.textAttr);
    FillAt(f.row, f.col + rest, static_cast<std::uint8_t>(PadChar), f.window - rest, f.fillAttr);
    if (f.width > f.maxLength) FillAt(f.row, f.col + f.maxLength, ' ', f.width - f.maxLength, f.fillAttr);

    int position = f.Position();
    int cursorAt = f.col + f.cursorCol - 1;
    if (position > len) {
        auto block = static_cast<std::uint8_t>(0x80 + (f.fillAttr % 8) * 16 + f.textAttr % 16);
        WriteAt(f.row, cursorAt, "\xDB", block);
    } else {
        auto attr = static_cast<std::uint8_t>(InsertMode ? InverseAttr : InverseAttr + 128);
        WriteAt(f.row, cursorAt, text.substr(static_cast<std::size_t>(position - 1), 1), attr);
    }
    WriteTag(25, 46, InsertMode ? "Ins" : "Ovr");
    WriteTag(25, 51, store::RightAligned(position, 3));
}

// Esc: an empty text ends the edit with the text it started with; any other
// text is emptied and the edit goes on.
void Escape(Field& f) {
    if (EditResult.empty()) {
        EditResult = f.start;
        EditExitCode = EditExit::Cancelled;
    } else {
        EditResult.clear();
        Home(f);
    }
}

bool Accepted(std::uint8_t k) {
    // The field separator of the tree files would split the record apart.
    if (static_cast<char>(k) == store::FieldSeparator) return false;
    if (DigitsOnly) return k >= '0' && k <= '9';
    return !store::IsControl(static_cast<char>(k));
}

void TypeCharacter(Field& f, std::uint8_t k) {
    if (!Accepted(k)) {
        EditBeep();
        return;
    }
    auto at = static_cast<std::size_t>(f.Position() - 1);
    if (!InsertMode && f.Position() <= f.Length()) {
        EditResult[at] = static_cast<char>(k);
    } else if (f.Length() >= f.maxLength) {
        EditBeep();
        return;
    } else {
        EditResult.insert(at, 1, static_cast<char>(k));
    }
    Right(f);
}

// Up, Down, PgUp and PgDn leave a form field; elsewhere they cannot act.
void FormKey(EditExit exitCode) {
    if (FormEditing)
        EditExitCode = exitCode;
    else
        EditBeep();
}

// A key with a scan code: moves, Ins, Del and the keys that end the edit.
void ExtendedKey(Field& f, std::uint8_t k) {
    int len = f.Length();
    int position = f.Position();
    switch (k) {
        case key::ShiftTab:
            if (position >= 9) {
                for (int i = 0; i < 8; ++i) Left(f);
            } else {
                Home(f);
                EditBeep();
            }
            break;
        case key::Home: Home(f); break;
        case key::End: End(f); break;
        case key::Left: Left(f); break;
        case key::Right: Right(f); break;
        case key::Ins: InsertMode = !InsertMode; break;
        case key::Del:
            if (position > len)
                EditBeep();
            else
                EditResult.erase(static_cast<std::size_t>(position - 1), 1);
            break;
        case key::CtrlEnd:
            if (position > len)
                EditBeep();
            else
                EditResult.resize(static_cast<std::size_t>(position - 1));
            break;
        case key::CtrlHome:
            EditResult.erase(0, static_cast<std::size_t>(position));
            Home(f);
            break;
        case key::Up: FormKey(EditExit::Up); break;
        case key::PgUp: FormKey(EditExit::PgUp); break;
        case key::Down: FormKey(EditExit::Down); break;
        case key::PgDn: FormKey(EditExit::PgDn); break;
        default: EditBeep(); break;
    }
}

void PlainKey(Field& f, std::uint8_t k) {
    int position = f.Position();
    switch (k) {
        case key::Enter: EditExitCode = EditExit::Enter; break;
        case key::Esc: Escape(f); break;
        case key::CtrlC:
            EditResult.clear();
            Escape(f);
            break;
        case key::Backspace:
            if (position == 1) {
                EditBeep();
                break;
            }
            EditResult.erase(static_cast<std::size_t>(position - 2), 1);
            if (f.first == 1)
                --f.cursorCol;
            else
                --f.first;
            break;
        case key::Tab:
            if (position + 7 <= f.Length()) {
                for (int i = 0; i < 8; ++i) Right(f);
            } else {
                End(f);
                EditBeep();
            }
            break;
        default: TypeCharacter(f, k); break;
    }
}

// One key of an edit: the field drawn, the key waited for and done. The
// rest of an edit runs once a field.
void EditKey(Field& f) {
    DrawField(f);
    WaitKey();
    if (IsExtendedKey)
        ExtendedKey(f, LastKey);
    else
        PlainKey(f, LastKey);
}

void EditText(int row, int col, const std::string& text, int width, int maxLength, std::uint8_t textAttr,
              std::uint8_t fillAttr) {
    // Callers pass a width of at least 1 and a max length of 1 to 255; the
    // bounds keep the drawing inside the text even when one does not.
    width = std::clamp(width, 1, static_cast<int>(MaxText));
    maxLength = std::clamp(maxLength, 1, static_cast<int>(MaxText));
    Field f{row, col, width, maxLength, textAttr, fillAttr, store::Cut(text, MaxText), std::min(width, maxLength)};

    EditResult = store::Cut(text, static_cast<std::size_t>(maxLength));
    if (InsertMode)
        End(f);
    else
        Home(f);
    EditExitCode = EditExit::Editing;
    do EditKey(f);
    while (EditExitCode == EditExit::Editing);

    WriteAt(row, col, store::PadRight(EditResult, width), textAttr);
    WriteAt(25, 46, store::FillString(' ', 10), StatusAttr);
}

}  // namespace

void EditLine(int row, int col, const std::string& text, int width, int maxLength, std::uint8_t textAttr,
              std::uint8_t fillAttr) {
    FormEditing = false;
    DigitsOnly = false;
    EditText(row, col, text, width, maxLength, textAttr, fillAttr);
}

void EditFormLine(int row, int col, const std::string& text, int width, int maxLength, std::uint8_t textAttr,
                  std::uint8_t fillAttr) {
    FormEditing = true;
    DigitsOnly = false;
    EditText(row, col, text, width, maxLength, textAttr, fillAttr);
}

void EditDigits(int row, int col, const std::string& text, int width, int maxLength, std::uint8_t textAttr,
                std::uint8_t fillAttr) {
    FormEditing = false;
    DigitsOnly = true;
    EditText(row, col, text, width, maxLength, textAttr, fillAttr);
}

void EditBeep() {
    static constexpr platform::Tone Tones[] = {{2222, 22}, {1111, 11}};
    platform::Current->Sound(platform::SoundKind::EditBeep, Tones);
}

}  // namespace ui
