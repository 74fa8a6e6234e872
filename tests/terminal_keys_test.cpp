// The terminal's key decoder: bytes as a terminal sends them, in one or more
// reads, to PC key codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal_parts.h"

// Last: terminfo's names are macros.
#include <curses.h>
#include <term.h>

namespace {

using platform::terminal::KeyDecoder;

constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
              PgDn = 81, Ins = 82, Del = 83, ShiftTab = 15, CtrlEnd = 117, CtrlHome = 119,
              F1 = 59;

std::vector<int> Codes(const std::deque<std::uint8_t>& keys) { return {keys.begin(), keys.end()}; }

// Under a UTF-8 locale, as the program runs in one.
class KeyDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::setlocale(LC_CTYPE, nullptr);
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    }
    void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

private:
    std::string saved_;
};

struct Case {
    const char* what;
    std::vector<std::string> reads;  // one Take each
    std::vector<int> keys;           // codes after the reads
    bool holding;                    // bytes held back after them
    std::vector<int> flushed;        // further codes from Flush
};

// The case's reads, then a Flush, each giving the codes the case expects.
void ExpectCase(KeyDecoder& decoder, const Case& c) {
    SCOPED_TRACE(c.what);
    std::deque<std::uint8_t> keys;
    for (const std::string& read : c.reads) decoder.Take(read, keys);
    EXPECT_EQ(Codes(keys), c.keys);
    EXPECT_EQ(decoder.Holding(), c.holding);
    keys.clear();
    decoder.Flush(keys);
    EXPECT_EQ(Codes(keys), c.flushed);
    EXPECT_FALSE(decoder.Holding());
}

TEST_F(KeyDecoderTest, Decodes) {
    const Case cases[] = {
        {"arrows, normal cursor mode", {"\033[A\033[B\033[C\033[D"}, {0, Up, 0, Down, 0, Right, 0, Left}, false, {}},
        {"arrows, application mode", {"\033OA\033OB\033OC\033OD"}, {0, Up, 0, Down, 0, Right, 0, Left}, false, {}},
        {"editing keys among characters", {"a\033[1~\033[4~\033[5~b\033[6~\033[2~\033[3~"},
         {'a', 0, Home, 0, End, 0, PgUp, 'b', 0, PgDn, 0, Ins, 0, Del}, false, {}},
        {"Home and End, other forms", {"\033[H\033OF\033[7~\033[8~"}, {0, Home, 0, End, 0, Home, 0, End}, false, {}},
        {"Ctrl-Home forms", {"\033[1;5H\033[7;5~\033[7^\033O5H"}, {0, CtrlHome, 0, CtrlHome, 0, CtrlHome, 0, CtrlHome},
         false, {}},
        {"Ctrl-End forms", {"\033[1;5F\033[4;5~\033[8^\033[4^"}, {0, CtrlEnd, 0, CtrlEnd, 0, CtrlEnd, 0, CtrlEnd},
         false, {}},
        {"F1 xterm, F1 Linux console, F5 Linux console, F10", {"\033OP\033[[A\033[[E\033[21~"},
         {0, 59, 0, 59, 0, 63, 0, 68}, false, {}},
        {"Shift-Tab, xterm and Linux console", {"\033[Z\033\t"}, {0, ShiftTab, 0, ShiftTab}, false, {}},
        {"Ctrl-Left dropped", {"\033[1;5D*"}, {'*'}, false, {}},
        {"Shift-Up dropped", {"\033[1;2A*"}, {'*'}, false, {}},
        {"F12 dropped", {"\033[24~*"}, {'*'}, false, {}},
        {"Shift-F1 dropped", {"\033O2P*"}, {'*'}, false, {}},
        {"a control byte ends a sequence and counts", {"\033[1;\rx"}, {13, 'x'}, false, {}},
        {"Alt-x", {"\033x"}, {27, 'x'}, false, {}},
        {"Esc Esc", {"\033\033"}, {27}, true, {27}},
        {"Esc then an arrow", {"\033\033[A"}, {27, 0, Up}, false, {}},
        {"lone Esc", {"\033"}, {}, true, {27}},
        {"sequence split after Esc", {"\033", "[A"}, {0, Up}, false, {}},
        {"sequence split in its parameters", {"\033[1;5", "Hz"}, {0, CtrlHome, 'z'}, false, {}},
        {"F5 split between prefixes of F1 and F5", {"\033[1", "5~"}, {0, 63}, false, {}},
        {"unknown sequence split", {"\033[1;2", "A*"}, {'*'}, false, {}},
        {"unfinished sequence", {"\033[1;"}, {}, true, {}},
        {"unfinished application sequence", {"x\033O"}, {'x'}, true, {}},
        {"e acute", {"\xc3\xa9"}, {130}, false, {}},
        {"e acute split", {"\xc3", "\xa9"}, {130}, false, {}},
        {"half a character", {"a\xc3"}, {'a'}, true, {}},
        {"euro sign lacking in code page 437", {"\xe2\x82\xac" "a"}, {'a'}, false, {}},
        {"invalid bytes", {"\xff\x80" "a\xc3" "b"}, {'a', 'b'}, false, {}},
        {"box drawing", {"\xe2\x94\x80"}, {196}, false, {}},
        {"Delete byte is Backspace", {"\x7f"}, {8}, false, {}},
        {"Enter as CR and LF", {"\r\n"}, {13, 13}, false, {}},
        {"Ctrl-C and Tab", {"\x03\t"}, {3, 9}, false, {}},
        {"nul dropped", {std::string("\0a", 2)}, {'a'}, false, {}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        ExpectCase(decoder, c);
    }
}

// Holding ends at the first read that settles the bytes held.
TEST_F(KeyDecoderTest, HeldBytesGoWithTheNextRead) {
    KeyDecoder decoder;
    std::deque<std::uint8_t> keys;
    decoder.Take("a\033[", keys);
    EXPECT_EQ(Codes(keys), std::vector<int>{'a'});
    EXPECT_TRUE(decoder.Holding());
    decoder.Take("", keys);
    EXPECT_TRUE(decoder.Holding());
    decoder.Take("1", keys);
    EXPECT_TRUE(decoder.Holding());
    decoder.Take(";5Fb\033", keys);
    EXPECT_EQ(Codes(keys), (std::vector<int>{'a', 0, CtrlEnd, 'b'}));
    EXPECT_TRUE(decoder.Holding());
    decoder.Take("OB", keys);
    EXPECT_EQ(Codes(keys), (std::vector<int>{'a', 0, CtrlEnd, 'b', 0, Down}));
    EXPECT_FALSE(decoder.Holding());
}

// Sequences bound later win over the common forms, the longest bound
// sequence wins, and a held prefix of one that is no Esc [ or Esc O
// sequence is the Esc key and the rest when nothing more comes.
TEST_F(KeyDecoderTest, Bind) {
    KeyDecoder decoder;
    decoder.Bind("\033[1~", Ins);
    decoder.Bind("\033XY", Del);
    decoder.Bind("\033XYZ", PgDn);
    decoder.Bind("X", Home);  // not an escape sequence: not bound
    decoder.Bind("\033OQz", PgUp);  // goes on from F2's Esc O Q
    const Case cases[] = {
        {"three bytes that nothing goes on from", {"\033OPq"}, {0, F1, 'q'}, false, {}},
        {"three bytes another goes on from", {"\033OQz"}, {0, PgUp}, false, {}},
        {"those three when the longer breaks off", {"\033OQq"}, {0, F1 + 1, 'q'}, false, {}},
        {"those three held while they may grow", {"\033OQ"}, {}, true, {0, F1 + 1}},
        {"rebound common form", {"\033[1~"}, {0, Ins}, false, {}},
        {"longest wins", {"\033XYZ"}, {0, PgDn}, false, {}},
        {"shorter when the longer breaks off", {"\033XYq"}, {0, Del, 'q'}, false, {}},
        {"shorter held while it may grow", {"\033XY"}, {}, true, {0, Del}},
        {"prefix flushed", {"\033X"}, {}, true, {27, 'X'}},
        {"plain X", {"X"}, {'X'}, false, {}},
    };
    for (const Case& c : cases) ExpectCase(decoder, c);
}

// Loads a terminfo entry as the current terminal for the life of the
// object, and puts back the one before.
class TerminfoEntry {
public:
    explicit TerminfoEntry(const char* name) : saved_(cur_term) {
        int fd = ::open("/dev/null", O_WRONLY);
        int error = 0;
        loaded_ = fd >= 0 && setupterm(name, fd, &error) == OK;
        if (fd >= 0) ::close(fd);
    }
    ~TerminfoEntry() {
        if (loaded_) del_curterm(cur_term);
        set_curterm(saved_);
    }
    bool Loaded() const { return loaded_; }

private:
    TERMINAL* saved_;
    bool loaded_ = false;
};

struct TerminfoCase {
    const char* terminal;
    const char* bytes;
    std::vector<int> common;    // with the common forms only
    std::vector<int> terminfo;  // with the entry's keys as well
};

// Keys only the entry knows: xterm's keypad corners and keypad Enter, and an
// rxvt function key beyond F10 that is no plain Esc [ sequence, whose last
// byte would otherwise swallow the key after it.
TEST_F(KeyDecoderTest, BindTerminfo) {
    const TerminfoCase cases[] = {
        {"xterm", "\033Ow\033Os\033OM", {}, {0, Home, 0, PgDn, 13}},
        {"xterm", "\033[1;5H\033OA", {0, CtrlHome, 0, Up}, {0, CtrlHome, 0, Up}},
        {"xterm", "\033[<0;10;5Ma", {'a'}, {'a'}},  // a mouse report, never asked for
        {"rxvt", "\033[23$a", {}, {'a'}},
        {"rxvt", "\033[11~\033[7~", {0, 59, 0, Home}, {0, 59, 0, Home}},
    };
    int loaded = 0;
    for (const TerminfoCase& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + " " + (c.bytes + 1));
        TerminfoEntry entry(c.terminal);
        if (!entry.Loaded()) continue;
        ++loaded;
        KeyDecoder common, bound;
        bound.BindTerminfo();
        std::deque<std::uint8_t> keys;
        common.Take(c.bytes, keys);
        common.Flush(keys);
        EXPECT_EQ(Codes(keys), c.common);
        keys.clear();
        bound.Take(c.bytes, keys);
        bound.Flush(keys);
        EXPECT_EQ(Codes(keys), c.terminfo);
    }
    if (loaded == 0) GTEST_SKIP() << "no xterm or rxvt terminfo entry";
}

}  // namespace
