// The record table and the record encoding: a tree in memory is a table of
// numbered slots, each a person or marriage record written as one text
// string (the same string is a line of the tree file).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_text.h"

namespace store {

// A slot number; 0 is "no record".
using RecordNumber = int;

constexpr int MaxRecordSlots = 2222;
// Free memory that must remain after the last slot is allocated.
constexpr std::size_t MemoryReserve = 40256;
// What one slot costs: a length byte and 255 characters.
constexpr std::size_t SlotBytes = 256;
constexpr std::size_t MaxRecordLength = 255;

std::string WithoutControls(std::string_view text);

// Kind characters: the first character of a slot.
constexpr char FreeRecord = '0';
constexpr char PersonRecord = '1';
constexpr char CoupleRecord = '2';

constexpr int PersonFields = 27;
constexpr int CoupleFields = 39;
constexpr int MaxSpouses = 16;
constexpr int MaxChildren = 32;

// Field lengths.
constexpr std::size_t NameLength = 16;
constexpr std::size_t SexLength = 1;
constexpr std::size_t DateLength = 32;   // Birth, Death, Marriage, Divorce
constexpr std::size_t NoteLength = 48;   // Comments, Notes
constexpr std::size_t LinkLength = 4;    // every RecordNumber field
constexpr std::size_t FieldReadLength = 64;

// Slots 1..RecordCapacity (element 0 is never used). Each string is given
// room for 255 characters once at start-up, so writing a slot never
// allocates; write slots with WriteSlot.
inline std::vector<std::string> RecordTable;
inline int RecordCapacity = 0;

struct Person {
    std::string LastName, MiddleName, FirstName, MaidenName;
    std::string Sex;  // "M", "F", "?" or empty
    std::string Birth, Death;
    std::array<std::string, 3> Comments;
    std::string Father;                          // link text
    std::array<std::string, MaxSpouses> Spouses;  // link texts, CoupleRecords
    bool operator==(const Person&) const = default;
};

struct Couple {
    std::string Husband, Wife;  // link texts
    std::string Marriage, Divorce;
    std::array<std::string, 3> Notes;
    std::array<std::string, MaxChildren> Children;  // link texts
    bool operator==(const Couple&) const = default;
};

inline Person PersonBuffer;
inline Couple CoupleBuffer;

// Fixes RecordCapacity by the memory rule and gives every slot its room.
void AllocateRecordTable();
// Releases all slots (shutdown).
void ReleaseRecordTable();

// Slot r's string; the empty string for a number outside 1..RecordCapacity.
const std::string& Slot(RecordNumber r);
// Slot r := text cut to 255 characters (ignored outside the table).
void WriteSlot(RecordNumber r, const std::string& text);
// First character of slot r, '\0' when it is empty (end of data).
char SlotKind(RecordNumber r);
// True when FirstFreeSlot may take slot r: empty or kind "0".
bool IsFreeSlot(RecordNumber r);

// The slot number of a link text; 0 for one that is no slot number (not a
// number, or negative).
RecordNumber LinkNumber(std::string_view text);

// One field of slot r starting at position (1-based; the first field is at
// 2): its text, cut to 64 characters, and the position after its separator.
struct Field {
    std::string text;
    int next;
};
Field NextField(RecordNumber r, int position);

void LoadPerson(RecordNumber r);
void LoadCouple(RecordNumber r);
// Empties the buffer's links to husband, wife and children (no marriage).
void ClearCoupleLinks();
// Encode the buffer into slot r and set ModifiedFlag. A record that would
// pass 255 characters loses text from its last free-text fields, never a
// link; the buffer is cut the same way, so it matches the slot.
void StorePerson(RecordNumber r);
void StoreCouple(RecordNumber r);
// Length of the buffer's record as StorePerson/StoreCouple would write it
// before any cut (for the forms' size checks).
std::size_t PersonRecordSize();
std::size_t CoupleRecordSize();

// First, middle and last name; r = 0 is the person in the PersonBuffer.
std::string PersonName(RecordNumber r);
// A person's label: the name centred in 31 columns (30 when there is no
// name at all).
struct LabelText {
    static constexpr std::size_t Width = 31;
    std::array<char, Width> text;
    std::size_t size;
    std::string_view View() const { return {text.data(), size}; }
};
LabelText PersonLabel(RecordNumber r);

// First free slot, or 0 when the table is full.
RecordNumber FirstFreeSlot();

int SpouseCount();
int ChildCount();

// The strings that operations write into a free slot before the person form
// fills them in (kind "0", 27 empty fields but the ones named).
std::string FirstPersonTemplate();
std::string NewSpouseTemplate(bool wife, RecordNumber couple);
std::string NewChildTemplate(RecordNumber father);
std::string NewFatherTemplate();
// A new marriage record, written at once as a CoupleRecord.
std::string NewCoupleRecord(RecordNumber husband, RecordNumber wife);

}  // namespace store
