// Random keys on every screen: the input is a small tree and a stream of
// keys. The program starts on it in the browser and takes the keys wherever
// they lead: the forms and the line editor, adding and deleting people, the
// reports, the main menu's tree actions, the configuration, help and the
// screen saver. Afterwards every file it wrote must be whole, and when
// nothing is left unsaved Esc must always have led out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "common.h"
#include "store/family.h"
#include "ui/keys.h"

namespace {

using namespace fuzz;
using namespace ui::key;

// Bytes below 32 stand for the keys that are not characters; the rest are
// the plain keys of those codes.
constexpr std::uint8_t ExtendedKeys[] = {F1,  F2,   F3,   F4,  F5,    F6,    F7,  F8,  F9,       F10,     F2, Home,
                                         Up,  PgUp, Left, Right, End, Down,  PgDn, Ins, Del, ShiftTab, CtrlHome, CtrlEnd};
constexpr std::uint8_t RawExtended = 24;  // the next byte is any scan code
constexpr std::uint8_t RawPlain = 25;     // the next byte is any plain code
constexpr std::uint8_t ControlKeys[] = {Enter, Esc, Backspace, Tab, CtrlC};  // 26..30
constexpr std::uint8_t Minutes = 31;      // the clock moves on while the program waits

std::vector<Key> Decode(const std::string& bytes) {
    std::vector<Key> keys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < RawExtended) {
            keys.push_back(X(ExtendedKeys[b]));
        } else if (b == RawExtended || b == RawPlain) {
            if (++i == bytes.size()) break;
            auto code = static_cast<std::uint8_t>(bytes[i]);
            keys.push_back(b == RawExtended ? X(code) : P(code));
        } else if (b < Minutes) {
            keys.push_back(P(ControlKeys[b - RawPlain - 1]));
        } else if (b == Minutes) {
            keys.push_back(Seconds(61));
        } else {
            keys.push_back(P(b));
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Settings from the last bytes: failing writes, a monochrome display, a
    // small record table, printer faults after some bytes.
    auto flags = input.ConsumeIntegral<std::uint8_t>();
    auto slots = input.ConsumeIntegral<std::uint8_t>();
    std::string tree = input.ConsumeRandomLengthString(16384);
    std::vector<Key> keys = Decode(input.ConsumeRemainingBytesAsString());

    Run run;
    Sandbox& p = run.Platform();
    p.failWrites = flags & 1;
    p.monochrome = flags & 2;
    if (flags >> 2) {
        p.printerFaults.assign(static_cast<std::size_t>(flags >> 2) * 7, 0);
        p.printerFaults.push_back(flags & 0x80 ? platform::PrinterOutOfPaper : platform::PrinterNotReady);
    }
    int capacity = store::MaxRecordSlots;
    if (slots > 0) {
        capacity = slots;
        p.freeMemory = store::MemoryReserve + store::SlotBytes * (slots - 1u);
    }
    run.WriteFile("CONFIG.VLM", CrLf({"", "", "01"}));
    run.WriteFile("family.vlm", FamilyFile({{1, "Fuzzed tree"}, {2, "Smith"}}));
    run.WriteFile("tree1.vlm", tree);
    run.WriteFile("tree2.vlm", SmallTree());

    run.Push({P('R'), P(Enter), P('W')});
    run.Push(keys);
    int code = run.Program();
    run.CheckFiles(capacity);
    if (!store::ModifiedFlag) FUZZ_CHECK(code == 0);
    return 0;
}
