// The bytes a terminal sends, from outside: decoded into PC key codes by the
// terminal platform's KeyDecoder, once with the common forms only and once
// with xterm-256color's terminfo keys as well, under a UTF-8 locale.
//
// The input is the bytes up to a backslash followed by another byte (a
// doubled backslash stands for one), so a seed is the bytes as a terminal
// sends them. Each byte after that, taken from the end, is the length of one
// read (0-16; 0 is an empty read); when they run out the rest comes a byte
// at a time.
//
// The decoder holds an unfinished sequence or character from one read to the
// next, so the reads must give the same keys as all the bytes in one read,
// both before and after the Flush that ends them. Only a Flush between reads
// (the Esc delay ran out) may decode otherwise: then a held prefix is taken
// as it stands, a lone Esc as the Esc key. Every extended key is a scan code
// the program knows, no key comes without a byte of its own, and a Flush
// leaves nothing held.
#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common.h"
#include "platform/terminal_parts.h"
#include "ui/keys.h"

// Last: terminfo's names are macros.
#include <curses.h>
#include <term.h>

namespace {

using platform::terminal::KeyDecoder;
using Keys = std::deque<std::uint8_t>;

constexpr std::size_t LongestRead = 16;

// A decoder holds nothing between inputs (every pass ends with a checked
// Flush), so the two are made once.
std::optional<KeyDecoder> Common;
std::optional<KeyDecoder> Terminfo;  // none when the entry is missing

std::string Listed(const Keys& keys) {
    std::string text;
    for (std::uint8_t code : keys) text += (text.empty() ? "" : " ") + std::to_string(code);
    return text;
}

[[noreturn]] void Fail(const char* decoder, const std::string& what) {
    fuzz::Fail(std::string("terminal (") + decoder + "): " + what);
}

bool KnownScanCode(std::uint8_t scan) {
    using namespace ui::key;
    switch (scan) {
        case F1: case F2: case F3: case F4: case F5: case F6: case F7: case F8: case F9: case F10:
        case Home: case Up: case PgUp: case Left: case Right: case End: case Down: case PgDn:
        case Ins: case Del: case ShiftTab: case CtrlEnd: case CtrlHome:
            return true;
        default:
            return false;
    }
}

// Codes as the program reads them: 0 always followed by a known scan code;
// and no more codes than bytes (an extended key comes from a sequence of two
// or more, every other code from one byte at least).
void CheckWellFormed(const char* decoder, const Keys& keys, std::size_t bytes) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != 0) continue;
        if (i + 1 == keys.size()) Fail(decoder, "a 0 code without a scan code: " + Listed(keys));
        if (!KnownScanCode(keys[++i]))
            Fail(decoder, "0 followed by unknown scan code " + std::to_string(keys[i]) + ": " + Listed(keys));
    }
    if (keys.size() > bytes)
        Fail(decoder, std::to_string(keys.size()) + " codes from " + std::to_string(bytes) + " bytes: " + Listed(keys));
}

void Check(const char* name, KeyDecoder& decoder, const std::string& bytes,
           const std::vector<std::string_view>& reads) {
    if (decoder.Holding()) Fail(name, "holding bytes before the first read");

    // All the bytes in one read.
    Keys whole;
    decoder.Take(bytes, whole);
    const bool wholeHeld = decoder.Holding();
    Keys flushed = whole;
    decoder.Flush(flushed);
    if (decoder.Holding()) Fail(name, "holding bytes after Flush");
    CheckWellFormed(name, flushed, bytes.size());

    // The same bytes in the reads: never ahead of the single read, and level
    // with it after the last.
    Keys split;
    for (std::string_view read : reads) {
        const std::size_t before = split.size();
        decoder.Take(read, split);
        if (split.size() > whole.size() || !std::equal(split.begin() + before, split.end(), whole.begin() + before))
            Fail(name, "reads gave " + Listed(split) + " where one read gave " + Listed(whole));
    }
    if (split != whole) Fail(name, "reads gave " + Listed(split) + " where one read gave " + Listed(whole));
    if (decoder.Holding() != wholeHeld)
        Fail(name, wholeHeld ? "the reads left nothing held where one read held bytes"
                             : "the reads left bytes held where one read did not");
    decoder.Flush(split);
    if (decoder.Holding()) Fail(name, "holding bytes after Flush");
    if (split != flushed)
        Fail(name, "reads then Flush gave " + Listed(split) + " where one read then Flush gave " + Listed(flushed));

    // A Flush after every read, as when the Esc delay runs out between them.
    Keys hurried;
    for (std::string_view read : reads) {
        decoder.Take(read, hurried);
        decoder.Flush(hurried);
        if (decoder.Holding()) Fail(name, "holding bytes after Flush");
    }
    CheckWellFormed(name, hurried, bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        std::fprintf(stderr, "velmora fuzz: no C.UTF-8 locale, multibyte characters go undecoded\n");
    Common.emplace();
    int fd = ::open("/dev/null", O_WRONLY);
    int error = 0;
    if (fd >= 0 && setupterm("xterm-256color", fd, &error) == OK) {
        Terminfo.emplace();
        Terminfo->BindTerminfo();
    } else {
        std::fprintf(stderr, "velmora fuzz: no xterm-256color terminfo entry, its keys go untried\n");
    }
    if (fd >= 0) ::close(fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string bytes = input.ConsumeRandomLengthString(size);
    std::vector<std::string_view> reads;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = 1;
        if (input.remaining_bytes() > 0) length = input.ConsumeIntegralInRange<std::size_t>(0, LongestRead);
        length = std::min(length, bytes.size() - at);
        reads.push_back(std::string_view(bytes).substr(at, length));
        at += length;
    }
    Check("common forms", *Common, bytes, reads);
    if (Terminfo) Check("xterm-256color", *Terminfo, bytes, reads);
    return 0;
}
