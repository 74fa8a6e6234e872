// Keys of the terminal as PC codes: the bytes the terminal sends decoded into
// characters of code page 437 and the scan codes of extended keys, from the
// escape sequences of common terminals and of the terminal's terminfo entry.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cwchar>
#include <algorithm>

#include "platform/keycodes.h"
#include "platform/terminal_parts.h"

namespace platform::terminal {

namespace {

using namespace platform::key;


struct Binding {
    const char* sequence;
    int scan;
};

// Forms of xterm, rxvt, the Linux console, screen and tmux, in normal and
// application cursor mode.
constexpr Binding Bindings[] = {
    {"\033[1;5H", CtrlHome}, {"\033[7;5~", CtrlHome}, {"\033[1;5~", CtrlHome},
    {"\033[7^", CtrlHome},   {"\033O5H", CtrlHome},   {"\033[1;5F", CtrlEnd},
    {"\033[4;5~", CtrlEnd},  {"\033[8;5~", CtrlEnd},  {"\033[8^", CtrlEnd},
    {"\033[4^", CtrlEnd},    {"\033O5F", CtrlEnd},    {"\033[1~", Home},
    {"\033[7~", Home},       {"\033[H", Home},        {"\033OH", Home},
    {"\033[4~", End},        {"\033[8~", End},        {"\033[F", End},
    {"\033OF", End},         {"\033OP", F1},          {"\033OQ", F1 + 1},
    {"\033OR", F1 + 2},      {"\033OS", F1 + 3},      {"\033[11~", F1},
    {"\033[12~", F1 + 1},    {"\033[13~", F1 + 2},    {"\033[14~", F1 + 3},
    {"\033[15~", F1 + 4},    {"\033[17~", F1 + 5},    {"\033[18~", F1 + 6},
    {"\033[19~", F1 + 7},    {"\033[20~", F1 + 8},    {"\033[21~", F1 + 9},
    {"\033[[A", F1},         {"\033[[B", F1 + 1},     {"\033[[C", F1 + 2},
    {"\033[[D", F1 + 3},     {"\033[[E", F1 + 4},     {"\033[A", Up},
    {"\033[B", Down},        {"\033[C", Right},       {"\033[D", Left},
    {"\033OA", Up},          {"\033OB", Down},        {"\033OC", Right},
    {"\033OD", Left},        {"\033[2~", Ins},        {"\033[3~", Del},
    {"\033[5~", PgUp},       {"\033[6~", PgDn},       {"\033[Z", ShiftTab},
    {"\033\t", ShiftTab},
};

// What a bound sequence stands for: a scan code (1-255), a character
// (CharacterKey plus its code), or NoKey for a key that means nothing here.
constexpr int NoKey = 0;
constexpr int CharacterKey = 0x100;

// The terminfo keys of the program. Later entries win where one terminal
// gives two of them the same sequence: the keypad corners and Find/Select
// yield to the keys of their own names.
constexpr Binding TerminfoKeys[] = {
    {"ka1", Home},       {"kfnd", Home},       {"kc1", End},        {"kslt", End},
    {"ka3", PgUp},       {"kc3", PgDn},        {"kcuu1", Up},       {"kcud1", Down},
    {"kcub1", Left},     {"kcuf1", Right},     {"khome", Home},     {"kend", End},
    {"kpp", PgUp},       {"knp", PgDn},        {"kich1", Ins},      {"kdch1", Del},
    {"kf1", F1},         {"kf2", F1 + 1},      {"kf3", F1 + 2},     {"kf4", F1 + 3},
    {"kf5", F1 + 4},     {"kf6", F1 + 5},      {"kf7", F1 + 6},     {"kf8", F1 + 7},
    {"kf9", F1 + 8},     {"kf10", F1 + 9},     {"kcbt", ShiftTab},  {"kHOM5", CtrlHome},
    {"kEND5", CtrlEnd},  {"kent", CharacterKey + 13}, {"kbs", CharacterKey + 8},
};

using Sequences = std::vector<std::pair<std::string, int>>;

// The first bound sequence not before KEY.
Sequences::const_iterator LowerBound(const Sequences& sequences, std::string_view key) {
    return std::lower_bound(sequences.begin(), sequences.end(), key,
                            [](const auto& entry, std::string_view k) { return entry.first < k; });
}

// A terminfo string worth binding: set, and an escape sequence (a single
// byte such as kbs=^? is decoded as a character anyway).
const char* EscapeCapability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    if (value[0] != Esc || value[1] == '\0') return nullptr;
    return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

struct Match {
    int key = NoKey;
    std::size_t length = 0;  // 0: no bound sequence starts the bytes
    bool longer = false;     // all the bytes are a proper prefix of a bound sequence
};

// The longest bound sequence that starts BYTES: walks the prefixes of BYTES
// only as far as some bound sequence still starts with them.
Match LongestMatch(const Sequences& sequences, std::string_view bytes) {
    Match match;
    for (std::size_t length = 1; length <= bytes.size(); ++length) {
        std::string_view prefix = bytes.substr(0, length);
        auto it = LowerBound(sequences, prefix);
        if (it == sequences.end() || !StartsWith(it->first, prefix)) return match;
        if (it->first.size() == length) {
            match.key = it->second;
            match.length = length;
            if (++it == sequences.end() || !StartsWith(it->first, prefix)) return match;
        }
    }
    match.longer = true;
    return match;
}

void PushCharacter(std::uint32_t ch, std::deque<std::uint8_t>& keys) {
    int code = CharCodeOf(ch);
    if (code >= 0) keys.push_back(static_cast<std::uint8_t>(code));
}

void PushKey(int key, std::deque<std::uint8_t>& keys) {
    if (key == NoKey) return;
    if (key >= CharacterKey) {
        PushCharacter(static_cast<std::uint32_t>(key - CharacterKey), keys);
        return;
    }
    keys.push_back(0);
    keys.push_back(static_cast<std::uint8_t>(key));
}

// A character of the locale's multibyte form at the start of BYTES, pushed;
// returns the bytes it took, 0 when it may be cut short and more may come
// (unless LAST). A byte that starts no character is dropped.
std::size_t DecodeCharacter(std::string_view bytes, bool last, std::deque<std::uint8_t>& keys) {
    wchar_t ch = 0;
    std::mbstate_t state{};
    std::size_t used = std::mbrtowc(&ch, bytes.data(), bytes.size(), &state);
    if (used == static_cast<std::size_t>(-2)) return last ? bytes.size() : 0;  // cut short: dropped at the end
    if (used == static_cast<std::size_t>(-1) || used == 0) return 1;          // not a character: dropped
    PushCharacter(static_cast<std::uint32_t>(ch), keys);
    return used;
}

bool IsParameter(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// Decodes BYTES into keys. Unless LAST (no more bytes will follow), stops
// where the rest may still grow into a longer sequence or character and
// returns where; otherwise returns the size of BYTES.
std::size_t Decode(const Sequences& sequences, std::string_view bytes, bool last, std::deque<std::uint8_t>& keys) {
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    while (at < size) {
        auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == Esc) {
            std::string_view rest = bytes.substr(at);
            Match match = LongestMatch(sequences, rest);
            if (match.longer && !last) return at;
            if (match.length > 0) {
                PushKey(match.key, keys);
                at += match.length;
            } else if (rest.size() == 1) {
                if (!last) return at;
                keys.push_back(27);
                ++at;
            } else if (rest[1] == '[' || rest[1] == 'O') {
                // A sequence no key here is bound to: dropped up to its final
                // byte. A byte that cannot be in it ends it and counts alone.
                std::size_t end = at + 2;
                while (end < size && IsParameter(static_cast<unsigned char>(bytes[end]))) ++end;
                if (end == size) {
                    if (!last) return at;
                } else if (IsFinal(static_cast<unsigned char>(bytes[end]))) {
                    ++end;
                }
                at = end;
            } else {
                // The Esc key, then the next byte (Alt-x, a second Esc) anew.
                keys.push_back(27);
                ++at;
            }
        } else if (byte < 0x80) {
            PushCharacter(byte, keys);
            ++at;
        } else {
            std::size_t used = DecodeCharacter(bytes.substr(at), last, keys);
            if (used == 0) return at;
            at += used;
        }
    }
    return size;
}

}  // namespace

KeyDecoder::KeyDecoder() {
    std::vector<Pending> pending;
    for (const Binding& b : Bindings) pending.push_back({b.sequence, b.scan, true});
    BindAll(std::move(pending));
}

void KeyDecoder::BindTerminfo() {
    // The entry's other keys (F11 and beyond, the keypad centre...) mean
    // nothing here. Knowing their sequences keeps one that is no plain
    // Esc [ sequence (rxvt's Shift-F11, Esc [23$) from swallowing the key
    // after it. They never displace a common form. The mouse's kmous is
    // only the start of its reports (Esc [ < ...), which are dropped whole as
    // any other unknown sequence.
    std::vector<Pending> pending;
    for (const char* const* name = strnames; *name != nullptr; ++name) {
        if ((*name)[0] != 'k' || std::string_view(*name) == "kmous") continue;
        if (const char* sequence = EscapeCapability(*name)) pending.push_back({sequence, NoKey, false});
    }
    for (const Binding& b : TerminfoKeys)
        if (const char* sequence = EscapeCapability(b.sequence)) pending.push_back({sequence, b.scan, true});
    BindAll(std::move(pending));
}

// Sorted once rather than inserted one by one. Where a sequence comes more
// than once, the last binding that replaces wins, else the first; those
// bound before replace. PENDING's texts need only last for the call.
void KeyDecoder::BindAll(std::vector<Pending> pending) {
    std::vector<Pending> all;
    all.reserve(sequences_.size() + pending.size());
    for (const auto& [sequence, scan] : sequences_) all.push_back({sequence, scan, true});
    for (const Pending& p : pending)
        if (p.sequence.size() >= 2 && p.sequence[0] == Esc) all.push_back(p);
    std::stable_sort(all.begin(), all.end(), [](const Pending& a, const Pending& b) { return a.sequence < b.sequence; });
    std::vector<std::pair<std::string, int>> sorted;
    sorted.reserve(all.size());
    for (std::size_t i = 0; i < all.size();) {
        int scan = all[i].scan;
        std::size_t j = i + 1;
        for (; j < all.size() && all[j].sequence == all[i].sequence; ++j)
            if (all[j].replace) scan = all[j].scan;
        sorted.emplace_back(all[i].sequence, scan);
        i = j;
    }
    sequences_ = std::move(sorted);
}

void KeyDecoder::Bind(std::string_view sequence, int scan) { BindAll({{sequence, scan, true}}); }

void KeyDecoder::Take(std::string_view bytes, std::deque<std::uint8_t>& keys) {
    held_.append(bytes);
    held_.erase(0, Decode(sequences_, held_, false, keys));
}

void KeyDecoder::Flush(std::deque<std::uint8_t>& keys) {
    Decode(sequences_, held_, true, keys);
    held_.clear();
}

int CharCodeOf(std::uint32_t ch) {
    switch (ch) {
        case 0: return -1;  // would read as the start of an extended key
        case '\n': case '\r': return 13;
        case 127: return 8;
        default: break;
    }
    if (ch < 32) return static_cast<int>(ch);
    return Cp437Of(static_cast<char32_t>(ch));
}

}  // namespace platform::terminal
