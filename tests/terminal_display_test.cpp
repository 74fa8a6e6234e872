// The terminal's picture: the bytes Display writes, played on a small model
// of an ANSI terminal, must leave every cell with the program's character
// and colours, and a picture that changed little must cost few bytes.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal_parts.h"

namespace {

using platform::Cell;
using platform::ScreenCells;
using platform::ScreenCols;
using platform::ScreenRows;
using platform::terminal::Display;

// What an ANSI terminal shows after the bytes: characters and SGR state.
struct Model {
    struct Shown {
        char32_t ch = ' ';
        int fg = -1, bg = -1;
        bool bold = false, blink = false, reverse = false;
    };
    int rows, cols, row = 0, col = 0;
    Shown pen;
    std::string title;  // the last xterm title set (OSC 2)
    std::vector<Shown> cells;

    Model(int r, int c) : rows(r), cols(c), cells(static_cast<std::size_t>(r * c)) {}
    Shown& at(int r, int c) { return cells[static_cast<std::size_t>(r * cols + c)]; }

    void Sgr(const std::vector<int>& params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            int p = params[i];
            if (p == 0) pen = Shown{};
            else if (p == 1) pen.bold = true;
            else if (p == 5) pen.blink = true;
            else if (p == 7) pen.reverse = true;
            else if (p >= 30 && p <= 37) pen.fg = p - 30;
            else if (p >= 90 && p <= 97) pen.fg = p - 90 + 8;
            else if (p >= 40 && p <= 47) pen.bg = p - 40;
            else if (p == 39) pen.fg = -1;
            else if (p == 49) pen.bg = -1;
            else if (p == 38 || p == 48) {
                ADD_FAILURE() << "256-colour form not expected here";
                return;
            }
        }
    }

    void Play(const std::string& bytes) {
        std::mbstate_t state{};
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t j = i + 2;
                bool priv = j < bytes.size() && bytes[j] == '?';
                if (priv) ++j;
                std::vector<int> params{0};
                for (; j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'); ++j) {
                    if (bytes[j] == ';') params.push_back(0);
                    else params.back() = params.back() * 10 + (bytes[j] - '0');
                }
                char final = bytes[j];
                if (!priv && final == 'H') row = std::max(params[0], 1) - 1, col = std::max(params.size() > 1 ? params[1] : 1, 1) - 1;
                else if (!priv && final == 'J') for (auto& c : cells) c = Shown{};
                else if (!priv && final == 'm') Sgr(params);
                i = j + 1;
                continue;
            }
            if (bytes.compare(i, 4, "\033]2;") == 0) {
                std::size_t end = bytes.find('\007', i);
                ASSERT_NE(end, std::string::npos) << "a title without its end";
                title = bytes.substr(i + 4, end - i - 4);
                i = end + 1;
                continue;
            }
            if (bytes[i] == '\033') {  // ESC ( B and the like
                i += bytes[i + 1] == '(' ? 3 : 2;
                continue;
            }
            wchar_t wc = 0;
            std::size_t n = std::mbrtowc(&wc, bytes.data() + i, bytes.size() - i, &state);
            ASSERT_TRUE(n != 0 && n < 8) << "bad byte at " << i;
            i += n;
            if (wc < 32) continue;
            ASSERT_LT(row, rows);
            ASSERT_LT(col, cols) << "a character written past the last column";
            at(row, col) = pen;
            at(row, col).ch = static_cast<char32_t>(wc);
            ++col;
        }
    }
};

constexpr int Ansi(int dos) { return (dos & 8) | ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        locale_ = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C.UTF-8");
        int fd = ::open("/dev/null", O_RDWR);
        int error = 0;
        ok_ = setupterm("xterm-256color", fd, &error) == OK;
        ::close(fd);
        if (!ok_) GTEST_SKIP() << "no terminfo entry for xterm-256color";
        display_.Setup();
        display_.Resize(25, 80);
        // Every character and attribute somewhere: boxes, shades, letters.
        for (int i = 0; i < ScreenCells; ++i)
            cells_[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>((i * 7) % 256),
                                                   static_cast<std::uint8_t>((i * 13) % 256)};
    }
    void TearDown() override {
        if (ok_) del_curterm(cur_term);
        std::setlocale(LC_CTYPE, locale_.c_str());
    }

    std::string Paint(int shape = 0, int row = 1, int col = 1) {
        std::string out;
        display_.Paint(cells_, row, col, shape, out);
        return out;
    }

    // Every cell of the program's screen as the model shows it (from the
    // screen's second row where top is -1).
    void ExpectShown(Model& model, int top, int left) {
        for (int r = std::max(0, -top); r < ScreenRows; ++r)
            for (int c = 0; c < ScreenCols; ++c) {
                Cell cell = cells_[static_cast<std::size_t>(r * ScreenCols + c)];
                const auto& shown = model.at(top + r, left + c);
                ASSERT_EQ(shown.ch, platform::UnicodeOf(cell.ch) == 0 ? U' ' : platform::UnicodeOf(cell.ch))
                    << "row " << r << " col " << c;
                ASSERT_EQ(shown.fg, Ansi(cell.attr & 15)) << "row " << r << " col " << c;
                ASSERT_EQ(shown.bg, Ansi((cell.attr >> 4) & 7)) << "row " << r << " col " << c;
                ASSERT_EQ(shown.blink, (cell.attr & 0x80) != 0) << "row " << r << " col " << c;
            }
    }

    std::string locale_;
    bool ok_ = false;
    Display display_;
    std::array<Cell, ScreenCells> cells_{};
};

TEST_F(DisplayTest, PaintsEveryCellAndThenOnlyWhatChanged) {
    Model model(25, 80);
    model.Play(Paint());
    ExpectShown(model, 0, 0);

    EXPECT_EQ(Paint(), "") << "an unchanged picture with the cursor hidden writes nothing";

    // One cell, then a run of a row with new colours (a menu highlight).
    cells_[5 * 80 + 7] = {'x', 0x1F};
    for (int c = 20; c < 60; ++c) cells_[static_cast<std::size_t>(9 * 80 + c)].attr = 0x71;
    std::string update = Paint();
    model.Play(update);
    ExpectShown(model, 0, 0);
    EXPECT_LT(update.size(), 40u * 4 + 40) << "a small change rewrote more than it changed";

    // Changes scattered over a row: at both ends, side by side, and between
    // runs of unchanged cells short and long.
    for (int c : {0, 2, 3, 9, 30, 31, 36, 78, 79}) cells_[static_cast<std::size_t>(12 * 80 + c)] = {'#', 0x4E};
    model.Play(Paint());
    ExpectShown(model, 0, 0);

    // The cursor: shown and placed at row 3, column 12.
    update = Paint(1, 3, 12);
    EXPECT_NE(update.find("\033[3;12H"), std::string::npos);
}

// A picture is compared once with what the terminal shows: the same cells
// and cursor again write nothing, a cell changed and put back
// writes nothing, and the bytes go to the rows that changed, and only there.
TEST_F(DisplayTest, APictureWritesOnlyWhatDiffersFromWhatTheTerminalShows) {
    Model model(25, 80);
    model.Play(Paint(1, 5, 6));
    EXPECT_EQ(Paint(1, 5, 6), "");
    EXPECT_NE(Paint(1, 5, 7), "") << "a moved cursor";
    model.Play(Paint());
    EXPECT_EQ(Paint(), "");

    Cell kept = cells_[10 * 80 + 3];
    cells_[10 * 80 + 3] = {'!', 0x4F};
    cells_[10 * 80 + 3] = kept;
    EXPECT_EQ(Paint(), "");

    cells_[2 * 80 + 2] = {'A', 0x1F};
    for (int c = 74; c < 87; ++c) cells_[static_cast<std::size_t>(6 * 80 + c)] = {'o', 0x1F};  // into row 8
    std::string update = Paint();
    std::set<int> rows;
    for (std::size_t at = update.find("\033["); at != std::string::npos; at = update.find("\033[", at + 1)) {
        std::size_t end = update.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && update[end] == 'H') rows.insert(std::stoi(update.substr(at + 2)));
    }
    EXPECT_EQ(rows, (std::set<int>{3, 7, 8}));
    model.Play(update);
    ExpectShown(model, 0, 0);
}

TEST_F(DisplayTest, ALargerWindowCentresTheScreenInTheBorderColour) {
    display_.Resize(30, 100);
    display_.SetBorder(1);
    Model model(30, 100);
    model.Play(Paint());
    ExpectShown(model, 2, 10);
    for (auto [r, c] : {std::pair{0, 0}, {1, 99}, {2, 9}, {2, 90}, {29, 50}}) {
        EXPECT_EQ(model.at(r, c).ch, U' ');
        EXPECT_EQ(model.at(r, c).bg, Ansi(1)) << r << "," << c;
    }
    // A new border colour repaints the border only.
    display_.SetBorder(2);
    std::string update = Paint();
    model.Play(update);
    EXPECT_EQ(model.at(29, 50).bg, Ansi(2));
    ExpectShown(model, 2, 10);
}

}  // namespace

namespace {

// A window of 24 rows: the screen's rows 2 to 25 fill it, row 1 goes into the
// title (again only when it changed), the cursor hides on row 1; a window
// grown to 25 rows shows row 1 again and has its own title back.
TEST_F(DisplayTest, AWindowOf24RowsHasTheTopRowInItsTitle) {
    auto topLine = [this](const std::string& time) {
        std::string line = " Sunday, December 13, 2026     " + time;
        line.resize(71, ' ');
        line += "VLM 1.26 ";
        for (int c = 0; c < ScreenCols; ++c) cells_[static_cast<std::size_t>(c)].ch = static_cast<std::uint8_t>(line[c]);
    };
    topLine("10:00 am");
    display_.Resize(24, 100);
    display_.SetBorder(1);
    EXPECT_FALSE(display_.TooSmall());
    Model model(24, 100);
    model.Play(Paint());
    ExpectShown(model, -1, 10);
    EXPECT_EQ(model.at(23, 5).bg, Ansi(1)) << "no border beside the screen";
    EXPECT_EQ(model.title, "Sunday, December 13, 2026   10:00 am   VLM 1.26");

    model.title.clear();
    cells_[2 * 80 + 3].ch = 'q';
    model.Play(Paint());
    EXPECT_EQ(model.title, "") << "an unchanged top row was written again";
    topLine("10:01 am");
    model.Play(Paint());
    EXPECT_EQ(model.title, "Sunday, December 13, 2026   10:01 am   VLM 1.26");
    ExpectShown(model, -1, 10);

    EXPECT_EQ(Paint(2, 1, 5), "") << "a cursor shown on the row in the title";

    display_.Resize(25, 80);
    std::string grown = Paint();
    EXPECT_NE(grown.find("\033[23;0t\033[22;0t"), std::string::npos) << "the window's own title is not back";
    Model full(25, 80);
    full.Play(grown);
    ExpectShown(full, 0, 0);

    display_.Resize(23, 80);
    EXPECT_TRUE(display_.TooSmall());
}

}  // namespace
