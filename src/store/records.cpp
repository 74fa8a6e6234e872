#include "store/records.h"

#include <algorithm>

#include "platform/system.h"
#include "store/family.h"
#include "store/text.h"

namespace store {

namespace {

const std::string NoSlot;

// One field of a buffer as the encoding sees it.
struct FieldRef {
    std::string* text;
    std::size_t max;
    bool freeText;  // may be shortened to keep a record within 255 characters
};

std::array<FieldRef, PersonFields> FieldsOf(Person& p) {
    std::array<FieldRef, PersonFields> f{};
    int i = 0;
    for (std::string* s : {&p.LastName, &p.MiddleName, &p.FirstName, &p.MaidenName})
        f[i++] = {s, NameLength, true};
    f[i++] = {&p.Sex, SexLength, false};
    f[i++] = {&p.Birth, DateLength, true};
    f[i++] = {&p.Death, DateLength, true};
    for (auto& c : p.Comments) f[i++] = {&c, NoteLength, true};
    f[i++] = {&p.Father, LinkLength, false};
    for (auto& s : p.Spouses) f[i++] = {&s, LinkLength, false};
    return f;
}

std::array<FieldRef, CoupleFields> FieldsOf(Couple& c) {
    std::array<FieldRef, CoupleFields> f{};
    int i = 0;
    f[i++] = {&c.Husband, LinkLength, false};
    f[i++] = {&c.Wife, LinkLength, false};
    f[i++] = {&c.Marriage, DateLength, true};
    f[i++] = {&c.Divorce, DateLength, true};
    for (auto& n : c.Notes) f[i++] = {&n, NoteLength, true};
    for (auto& k : c.Children) f[i++] = {&k, LinkLength, false};
    return f;
}

template <std::size_t N>
std::size_t EncodedSize(const std::array<FieldRef, N>& fields) {
    std::size_t size = 1;
    for (const auto& f : fields) size += std::min(f.text->size(), f.max) + 1;
    return size;
}

// Makes the fields storable: no separator inside a field (it would shift
// every later field) and no control character, each within its length, and
// the whole record within 255 characters by shortening the free text from
// the last field backwards.
template <std::size_t N>
void Normalise(const std::array<FieldRef, N>& fields) {
    for (const auto& f : fields) {
        std::erase_if(*f.text, [](char c) { return c == FieldSeparator || IsControl(c); });
        if (f.text->size() > f.max) f.text->resize(f.max);
    }
    std::size_t size = EncodedSize(fields);
    for (auto f = fields.rbegin(); f != fields.rend() && size > MaxRecordLength; ++f) {
        if (!f->freeText) continue;
        std::size_t cut = std::min(f->text->size(), size - MaxRecordLength);
        f->text->resize(f->text->size() - cut);
        size -= cut;
    }
}

template <std::size_t N>
std::string Encode(char kind, const std::array<FieldRef, N>& fields) {
    std::string record(1, kind);
    for (const auto& f : fields) {
        record += *f.text;
        record += FieldSeparator;
    }
    return record;
}

// A field of a record's text: the text up to the next separator, and the
// index after that separator.
struct FieldSpan {
    std::string_view text;
    std::size_t next;
};

// The field from index start of record text s. With no separator after
// start there is none: it reads as empty and the index stays.
FieldSpan FieldAt(std::string_view s, std::size_t start) {
    std::size_t sep = start < s.size() ? s.find(FieldSeparator, start) : std::string_view::npos;
    if (sep == std::string_view::npos) return {{}, start};
    return {s.substr(start, sep - start), sep + 1};
}

// The field of slot r at position into text, cut to max (and to
// FieldReadLength); returns the position after it. Written in place, so
// that a buffer's strings keep their room: the browser reads some ten
// records at every key.
int ReadField(RecordNumber r, int position, std::string& text, std::size_t max) {
    std::size_t start = static_cast<std::size_t>(std::max(position, 1) - 1);
    FieldSpan field = FieldAt(Slot(r), start);
    text.assign(field.text.substr(0, std::min(FieldReadLength, max)));
    return position + static_cast<int>(field.next - start);
}

template <std::size_t N>
void Decode(RecordNumber r, const std::array<FieldRef, N>& fields) {
    int position = 2;
    for (const auto& f : fields) position = ReadField(r, position, *f.text, f.max);
}

// The last, middle and first name of a person, each cut to NameLength.
struct NameFields {
    std::string_view last, middle, first;
};

// The name fields of slot r, read in place as ReadField reads them.
NameFields NamesInSlot(RecordNumber r) {
    std::string_view s = Slot(r);
    std::string_view parts[3];
    std::size_t start = 1;
    for (auto& part : parts) {
        FieldSpan field = FieldAt(s, start);
        part = field.text.substr(0, NameLength);
        start = field.next;
    }
    return {parts[0], parts[1], parts[2]};
}

NameFields NamesOf(RecordNumber r) {
    if (r != 0) return NamesInSlot(r);
    auto cut = [](const std::string& text) { return std::string_view(text).substr(0, NameLength); };
    return {cut(PersonBuffer.LastName), cut(PersonBuffer.MiddleName), cut(PersonBuffer.FirstName)};
}

// The longest name: three parts and two blanks.
constexpr std::size_t NameRoom = 3 * NameLength + 2;
static_assert(NameRoom <= FieldReadLength);

// "First Middle Last" into room; returns its length. The browser writes some
// ten names at every key, so they are put together without the heap.
std::size_t ComposeName(const NameFields& name, char* room) {
    char* at = room;
    auto put = [&at](std::string_view part, bool blank) {
        at = std::copy(part.begin(), part.end(), at);
        if (blank && !part.empty()) *at++ = ' ';
    };
    put(name.first, true);
    put(name.middle, true);
    put(name.last, false);
    return static_cast<std::size_t>(at - room);
}

std::string LinkText(RecordNumber r) { return r > 0 ? IntToText(static_cast<std::int16_t>(r)) : std::string(); }

std::string PersonTemplate(const std::string& sex, RecordNumber father, RecordNumber couple) {
    Person p;
    p.Sex = sex;
    p.Father = LinkText(father);
    p.Spouses[0] = LinkText(couple);
    return Encode(FreeRecord, FieldsOf(p));
}

}  // namespace

RecordNumber LinkNumber(std::string_view text) { return std::max<RecordNumber>(TextToInt(text), 0); }

std::string WithoutControls(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (!IsControl(c)) kept += c;
    return kept;
}

void AllocateRecordTable() {
    // Each slot takes 256 bytes of what is free; a further slot is taken only
    // while the reserve was still free after the previous one.
    std::size_t free = platform::Host->FreeMemory();
    int capacity = 0;
    do {
        ++capacity;
        free = free > SlotBytes ? free - SlotBytes : 0;
    } while (free >= MemoryReserve && capacity < MaxRecordSlots);
    // Slots come into being as records are written to them: 2223 empty
    // strings made here would be 18 pages of memory touched at every start,
    // and a slot's text is allocated only when written. The room reserved
    // keeps a slot where it is while the table grows.
    std::vector<std::string>().swap(RecordTable);
    RecordTable.reserve(static_cast<std::size_t>(capacity) + 1);
    RecordCapacity = capacity;
}

void ReleaseRecordTable() {
    std::vector<std::string>().swap(RecordTable);
    RecordCapacity = 0;
}

const std::string& Slot(RecordNumber r) {
    auto at = static_cast<std::size_t>(r);
    if (r < 1 || r > RecordCapacity || at >= RecordTable.size()) return NoSlot;
    return RecordTable[at];
}

void WriteSlot(RecordNumber r, const std::string& text) {
    auto at = static_cast<std::size_t>(r);
    if (r < 1 || r > RecordCapacity) return;
    if (at >= RecordTable.size()) {
        if (text.empty()) return;  // a slot not yet made is empty
        RecordTable.resize(at + 1);
    }
    RecordTable[at].assign(text, 0, MaxRecordLength);
}

char SlotKind(RecordNumber r) {
    const std::string& s = Slot(r);
    return s.empty() ? '\0' : s[0];
}

bool IsFreeSlot(RecordNumber r) {
    char kind = SlotKind(r);
    return kind == '\0' || kind == FreeRecord;
}

Field NextField(RecordNumber r, int position) {
    Field field{{}, position};
    field.next = ReadField(r, position, field.text, FieldReadLength);
    return field;
}

void LoadPerson(RecordNumber r) { Decode(r, FieldsOf(PersonBuffer)); }

void LoadCouple(RecordNumber r) { Decode(r, FieldsOf(CoupleBuffer)); }

void StorePerson(RecordNumber r) {
    auto fields = FieldsOf(PersonBuffer);
    Normalise(fields);
    WriteSlot(r, Encode(PersonRecord, fields));
    ModifiedFlag = true;
}

void StoreCouple(RecordNumber r) {
    auto fields = FieldsOf(CoupleBuffer);
    Normalise(fields);
    WriteSlot(r, Encode(CoupleRecord, fields));
    ModifiedFlag = true;
}

void ClearCoupleLinks() {
    CoupleBuffer.Husband.clear();
    CoupleBuffer.Wife.clear();
    for (auto& child : CoupleBuffer.Children) child.clear();
}

std::size_t PersonRecordSize() { return EncodedSize(FieldsOf(PersonBuffer)); }

std::size_t CoupleRecordSize() { return EncodedSize(FieldsOf(CoupleBuffer)); }

std::string PersonName(RecordNumber r) {
    char room[NameRoom];
    return std::string(room, ComposeName(NamesOf(r), room));
}

LabelText PersonLabel(RecordNumber r) {
    constexpr std::size_t Width = LabelText::Width;
    char name[NameRoom];
    std::size_t length = ComposeName(NamesOf(r), name);
    // The name after half the spare columns, then fifteen blanks, within
    // the width.
    std::size_t lead = length < Width ? (Width - length) / 2 : 0;
    LabelText label;
    label.text.fill(' ');
    std::copy_n(name, std::min(length, Width - lead), label.text.begin() + static_cast<std::ptrdiff_t>(lead));
    label.size = std::min(lead + length + 15, Width);
    return label;
}

RecordNumber FirstFreeSlot() {
    for (RecordNumber r = 1; r <= RecordCapacity; ++r)
        if (IsFreeSlot(r)) return r;
    return 0;
}

int SpouseCount() {
    int n = 0;
    while (n < MaxSpouses && !PersonBuffer.Spouses[static_cast<std::size_t>(n)].empty()) ++n;
    return n;
}

int ChildCount() {
    int n = 0;
    while (n < MaxChildren && !CoupleBuffer.Children[static_cast<std::size_t>(n)].empty()) ++n;
    return n;
}

std::string FirstPersonTemplate() { return PersonTemplate("?", 0, 0); }

std::string NewSpouseTemplate(bool wife, RecordNumber couple) { return PersonTemplate(wife ? "F" : "M", 0, couple); }

std::string NewChildTemplate(RecordNumber father) { return PersonTemplate("?", father, 0); }

std::string NewFatherTemplate() { return PersonTemplate("M", 0, 0); }

std::string NewCoupleRecord(RecordNumber husband, RecordNumber wife) {
    Couple c;
    c.Husband = LinkText(husband);
    c.Wife = LinkText(wife);
    return Encode(CoupleRecord, FieldsOf(c));
}

}  // namespace store
