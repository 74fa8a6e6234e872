/*
 * Loads the settings from CONFIG.VLM at start-up and runs the menu that changes them. ConfigKey
 * turns a key into a menu step, and ChooseConfigItem carries it out. An accepted change works at
 * once, through the ui variables or the store's DataDirectory, and sets ConfigChanged; the file is
 * written when the menu is left. ShowConfigMenu must run before ConfigKey, because it saves the
 * screen that leaving the menu restores.
 */
#include "shell/config.h"

#include <algorithm>
#include <array>

#include "platform/platform.h"
#include "shell/shell.h"
#include "store/config.h"
#include "store/family.h"
#include "store/text.h"
#include "ui/editor.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/picker.h"
#include "ui/screen.h"

namespace shell {

namespace {

struct ConfigItem {
    int row, col;
    const char* text;
};

// Entry i is menu item i + 1. The order must agree with the cases in ChooseConfigItem and the
// letters in ConfigKey.
constexpr ConfigItem ConfigItems[4] = {
    {15, 65, "Colors"},
    {16, 61, "Disk directory"},
    {17, 60, "Screen save time"},
    {19, 59, "Return to main menu"},
};

constexpr char Shade = '\xB0';

// text from its index from on; empty when it is shorter.
std::string From(const std::string& text, std::size_t from) {
    // The test is needed because substr throws when the start lies past the end: "C:" from 3 gives
    // an empty string here.
    return from < text.size() ? text.substr(from) : std::string();
}

// The five colours in file order, each + 128.
std::string MakeColourLine() {
    // The order must match ApplyColourLine. A colour of 30 is stored as byte 158; values below 128
    // land in 128 to 255, so they cannot look like a line end in the file.
    std::string line;
    for (std::uint8_t colour : {ui::HighlightColor, ui::StandardColor, ui::WindowColor, ui::TitleColor,
                                ui::BackgroundColor})
        line += static_cast<char>(static_cast<std::uint8_t>(colour + 128));
    return line;
}

// Reads characters 0 to 4, so the line must hold at least five; ReadConfig checks its length
// first. Byte 158 gives colour 30 again. The attributes are derived last, when the new colours are
// all in place.
void ApplyColourLine(const std::string& line) {
    auto colour = [&line](std::size_t i) { return static_cast<std::uint8_t>(static_cast<std::uint8_t>(line[i]) - 128); };
    ui::HighlightColor = colour(0);
    ui::StandardColor = colour(1);
    ui::WindowColor = colour(2);
    ui::TitleColor = colour(3);
    ui::BackgroundColor = colour(4);
    ui::DeriveAttributes();
}

// The padding wipes out the tail of a longer directory shown before. ShowConfigMenu can use Cut
// for the same field because it has just drawn an empty box.
void ShowDirectoryInfo() {
    ui::WriteAt(7, 6, store::PadRight(store::DataDirectory, 46), ui::InverseAttr);
}

// The drive prompt of the directory change: a letter becomes the drive of
// directory. False when the user pressed Esc.
bool AskDrive(std::string& directory) {
    // Loops until a letter, Enter or Esc arrives; other keys only chirp. An extended key is
    // refused before its code is compared with letters. Enter keeps the drive already in
    // directory, which must not be empty because a letter replaces its first character.
    for (;;) {
        ui::WaitKey();
        if (ui::IsExtendedKey) {
            ui::Chirp();
            continue;
        }
        char k = store::UpperText(std::string(1, static_cast<char>(ui::LastKey)))[0];
        if (k >= 'A' && k <= 'Z') {
            directory[0] = k;
            return true;
        }
        if (ui::LastKey == ui::key::Enter) return true;
        if (ui::LastKey == ui::key::Esc) return false;
        ui::Chirp();
    }
}

// The directory editor; false when cancelled. A '/' typed is taken as '\'.
bool EditDirectory(const std::string& directory) {
    // The first three characters, such as "C:\", are kept and only the rest is edited. The editor
    // starts at column 12, so its text lies exactly over the path that ChangeDirectory showed from
    // column 11, backslash included.
    ui::WriteAt(20, 21, directory.substr(0, 2), ui::HighlightAttr);
    ui::EditLine(21, 12, From(directory, 3), 60, 59, ui::HighlightAttr, ui::StandardAttr);
    // Leaves before DataDirectory is assigned, so a cancelled edit changes nothing.
    if (ui::EditExitCode == ui::EditExit::Cancelled) return false;
    std::string path = ui::EditResult;
    for (char& c : path)
        if (c == '/') c = '\\';
    // With drive part "C:\", typing DATA/TREES gives "C:\DATA\TREES" and then "C:\DATA\TREES\". An
    // empty entry gives "C:\", which already ends in a backslash and gets no second one.
    std::string result = store::Cut(directory.substr(0, 3) + path, store::DirectoryLength);
    if (result.empty() || result.back() != '\\') result = store::Cut(result + "\\", store::DirectoryLength);
    store::DataDirectory = result;
    return true;
}

// PopScreen, keeping a message that stands on the status line.
void PopScreenKeepingMessage() {
    // Rows count from 1, so row 25 starts 24 full rows into the cell array. It is copied before
    // PopScreen overwrites it and put back afterwards.
    std::array<platform::Cell, platform::ScreenCols> status;
    auto row25 = ui::Screen.begin() + 24 * platform::ScreenCols;
    std::copy(row25, row25 + platform::ScreenCols, status.begin());
    ui::PopScreen();
    std::copy(status.begin(), status.end(), row25);
}

}  // namespace

void ReadConfig(Configuration& config) {
    config.ConfigFileName = store::ConfigPath();
    std::optional<store::ConfigFile> file = store::ReadConfigFile(config.ConfigFileName);
    store::ConfigFile read = file.value_or(store::ConfigFile{});
    config.ColourLine = read.ColourLine;
    store::DataDirectory = read.DataDirectory;
    config.ScreenSaveText = read.ScreenSaveText;
    // Without a file the directory and the texts take the defaults of ConfigFile, while the
    // colours and the screen-save minutes keep the values ui already has. ConfigFileName is set
    // either way, so a later WriteConfig has its name.
    if (!file) return;
    // A line of one to four characters gives no colours; it is written back
    // as it was unless new colours are chosen.
    if (config.ColourLine.size() == store::ColourLineLength && !ui::MonoDisplay) ApplyColourLine(config.ColourLine);
    if (!config.ScreenSaveText.empty()) ui::ScreenSaveMinutes = store::TextToInt(config.ScreenSaveText);
}

// The directory comes from the store, not from config. A failed write is only reported: the new
// settings stay in force for the session.
void WriteConfig(const Configuration& config) {
    if (!store::WriteConfigFile(config.ConfigFileName,
                                {config.ColourLine, store::DataDirectory, config.ScreenSaveText}))
        ui::ShowError("VLM660  Error writing CONFIG.VLM!");
}

// The PushScreen here is paired with the PopScreen in the last case of ChooseConfigItem. Opening
// the menu also clears ConfigChanged, which WriteConfig leaves alone.
void ShowConfigMenu(Configuration& config) {
    ScreenMode = Mode::Configuration;
    config.ConfigChanged = false;
    ui::PushScreen();
    ui::BoxStyle = 'D';
    ui::DrawBox(12, 56, 9, 24, ui::InverseAttr);
    ui::WriteAt(17, 54, store::FillString(Shade, 2), ui::ShadeAttr());
    ui::WriteAt(21, 73, store::FillString(Shade, 5), ui::ShadeAttr());
    ui::WriteAt(13, 58, "MODIFY CONFIGURATION", static_cast<std::uint8_t>(ui::InverseAttr + 8));
    ui::WriteAt(14, 57, store::FillString('\xCD', 22), ui::InverseAttr);
    ui::WriteAt(18, 57, store::FillString('\xC4', 22), ui::InverseAttr);
    ShowConfigItems(config, 1);

    ui::BoxStyle = 'S';
    ui::DrawBox(5, 4, 7, 49, ui::InverseAttr);
    for (int row = 6; row <= 11; ++row) ui::WriteAt(row, 2, store::FillString(Shade, 2), ui::ShadeAttr());
    ui::WriteAt(12, 2, store::FillString(Shade, 6), ui::ShadeAttr());
    ui::WriteAt(6, 10, "Disk Directory for Family Tree files:", ui::InverseAttr);
    ui::WriteAt(7, 6, store::Cut(store::DataDirectory, 46), ui::InverseAttr);
    ui::WriteAt(8, 5, store::FillString('\xC4', 47), ui::InverseAttr);
    ui::WriteAt(9, 6, "If no keys are pressed, the screen will clear", ui::InverseAttr);
    ui::WriteAt(10, 6, "after " + config.ScreenSaveText + " minutes.   Press any key to restore.", ui::InverseAttr);
}

// Wraps one step past either end: 0 becomes 4 and 5 becomes 1. Every item is redrawn, which also
// removes the old highlight.
void ShowConfigItems(Configuration& config, int item) {
    if (item == 0) item = 4;
    if (item > 4) item = 1;
    for (int i = 0; i < 4; ++i)
        ui::WriteAt(ConfigItems[i].row, ConfigItems[i].col, ConfigItems[i].text,
                    i + 1 == item ? ui::StandardAttr : ui::InverseAttr);
    config.ConfigChoice = item;
}

// The switch uses ConfigChoice rather than item, because ShowConfigItems has already wrapped it
// into 1 to 4.
void ChooseConfigItem(Configuration& config, int item) {
    ShowConfigItems(config, item);
    switch (config.ConfigChoice) {
        case 1: ChangeColours(config); break;
        case 2: ChangeDirectory(config); break;
        case 3: ChangeScreenSave(config); break;
        default:
            ScreenMode = Mode::MainMenu;
            ui::PopScreen();
            if (config.ConfigChanged) WriteConfig(config);
            // The restored screen may still show a tree that ChangeDirectory has closed. The 60
            // characters cover columns 11 to 70 and put "[none]" at column 38, as ShowCurrentTree
            // does.
            if (store::CurrentTree == 0)
                ui::WriteAt(21, 11, store::FillString(' ', 27) + "[none]" + store::FillString(' ', 27), ui::StandardAttr);
            break;
    }
}

void ConfigKey(Configuration& config) {
    ui::MenuStep step = ui::ReadMenuKey(config.ConfigChoice, 4, "C|D|S|R");
    switch (step.action) {
        case ui::MenuAction::Show: ShowConfigItems(config, step.item); break;
        case ui::MenuAction::Choose: ChooseConfigItem(config, step.item); break;
        case ui::MenuAction::Leave: ChooseConfigItem(config, 4); break;
        case ui::MenuAction::None: break;
    }
}

void ChangeColours(Configuration& config) {
    if (ui::MonoDisplay) {
        ui::ShowError("VLM007  Can not change colors on a monochrome display!");
        return;
    }
    ui::PushScreen();
    ui::BoxStyle = 'B';
    if (!ui::ColourPicker(18)) {
        ui::PopScreen();
        ui::ShowError(ui::CancelledMessage);
        return;
    }
    // Both saved screens show the old colours: repaint them instead.
    ui::DropScreen();
    // The two drops discard the copy pushed above and the one ShowConfigMenu pushed. The main menu
    // is then painted first, because the new ShowConfigMenu saves it as the screen to return to.
    ui::DropScreen();
    ui::DrawTopLine(VersionTag);
    ShowMainMenu(MainMenuChoice);
    // The background is held times 16, so a stored 16 is passed as 1.
    ui::SetBackground(ui::BackgroundColor / 16);
    ShowConfigMenu(config);
    // Must follow ShowConfigMenu, which clears the flag; set earlier, the new colours would not be
    // written.
    config.ConfigChanged = true;
    config.ColourLine = MakeColourLine();
}

void ChangeDirectory(Configuration& config) {
    ui::PushScreen();
    // Noted before the question, since a successful save clears the flag. Without changes
    // AskSaveTree asks nothing and LastKey still holds an older key, so its 'Y' counts only
    // together with hadChanges.
    bool hadChanges = store::ModifiedFlag;
    AskSaveTree();
    // A save that was asked for and failed keeps the tree and its changes:
    // changing the directory would drop them.
    if (hadChanges && !ui::Cancelled && ui::LastKey == 'Y' && store::ModifiedFlag) {
        PopScreenKeepingMessage();
        return;
    }
    ui::BoxStyle = 'B';
    ui::DrawBox(18, 9, 5, 64, ui::WindowAttr);
    ui::WriteAt(19, 11, "Enter the Directory where the Family Tree files will reside:", ui::TitleAttr);
    ui::WriteAt(20, 11, "DRIVE \xCD\xCD\x10 \xDB:   DIRECTORY \x19", ui::StandardAttr);
    std::string directory = store::DataDirectory.empty()
                                ? store::DosDirectory(platform::Current->StartDirectory())
                                : store::DataDirectory;
    ui::WriteAt(21, 11, store::Cut(From(directory, 2), 60), ui::HighlightAttr);
    ui::WriteAt(20, 21, directory.substr(0, 1), static_cast<std::uint8_t>(ui::InverseAttr + 128));
    // Esc at the drive prompt skips the editor. The letter goes into the local copy, so
    // DataDirectory changes only when EditDirectory succeeds.
    bool done = AskDrive(directory) && EditDirectory(directory);
    if (done) {
        config.ConfigChanged = true;
        // EditDirectory has already set DataDirectory, so the index is read for the new directory.
        store::ReadFamilyIndex();
        // The tree that was current is closed without saving: the user was
        // asked above.
        store::CloseTree();
    }
    // The screen is restored first, because the saved picture still shows the old directory and
    // would cover the new one.
    ui::PopScreen();
    if (done)
        ShowDirectoryInfo();
    else
        ui::ShowError(ui::CancelledMessage);
}

void ChangeScreenSave(Configuration& config) {
    ui::PushScreen();
    ui::BoxStyle = 'D';
    ui::DrawBox(18, 9, 5, 64, ui::WindowAttr);
    ui::WriteAt(19, 11, "This option will clear the screen after a set amount of time", ui::TitleAttr);
    ui::WriteAt(20, 14, "Enter the number of minutes before clearing the screen", ui::StandardAttr);
    ui::WriteAt(21, 15, "__  (0-99 Minutes, 0 = No screen save)  Current = " + config.ScreenSaveText, ui::HighlightAttr);
    ui::EditDigits(21, 15, "", 3, 2, ui::HighlightAttr, ui::StandardAttr);
    bool done = ui::EditExitCode != ui::EditExit::Cancelled;
    if (done) {
        const std::string& digits = ui::EditResult;
        // Keeps the text at two digits: nothing typed gives "00", "5" gives "05" and "15" stays.
        // The fixed width lets the new figure cover the old one at column 12, right after "after "
        // in the information box.
        config.ScreenSaveText = digits.empty() ? "00" : digits.size() == 1 ? "0" + digits : digits;
        config.ConfigChanged = true;
        ui::ScreenSaveMinutes = store::TextToInt(config.ScreenSaveText);
    }
    ui::PopScreen();
    if (done)
        ui::WriteAt(10, 12, config.ScreenSaveText, ui::InverseAttr);
    else
        ui::ShowError(ui::CancelledMessage);
}

}  // namespace shell
