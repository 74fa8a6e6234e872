// The family index and the tree files: create, retrieve, save and delete.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "store/sharing.h"

namespace store {

constexpr int MaxTrees = 90;
constexpr std::size_t DescriptionLength = 60;
constexpr std::size_t DirectoryLength = 64;

// Entry n (1..90) is the description of tree n; empty means free.
inline std::array<std::string, MaxTrees + 1> FamilyIndex;
inline TreeNumber CurrentTree = 0;
inline bool ModifiedFlag = false;

// The folder of the tree files in DOS form ("C:\TREES\"); empty means the
// directory current at start-up.
inline std::string DataDirectory;

// Linux paths built from DataDirectory in lower case ("family.vlm",
// "tree7.vlm"); an existing file whose name differs only in case is the one
// read and overwritten. Empty when DataDirectory names no folder.
inline std::string FamilyFileName;
inline std::string TreeFileName;

// Lines of the current tree's file beyond RecordCapacity (a tree saved where
// the table was larger); written back after the table so a save keeps them.
inline std::vector<std::string> ExtraTreeLines;
// Record lines of the current tree's file longer than a slot holds, by
// slot: written back whole while the slot still holds their first 255
// bytes, so a record the user did not change keeps its end.
inline std::map<int, std::string> LongRecordLines;

// The Linux folder, ending in '/', that a directory in DOS form stands for:
// drive C: is the root and '\' separates folders; no drive, or a path not
// starting with '\', is taken from the start-up directory. Empty for any
// other drive: files there can be neither opened nor created.
std::string LinuxFolder(const std::string& dosDirectory);
// The DOS form of a Linux folder: "C:" and the path with '\', without a
// final '\' unless it is the root ("/home/ann/" is "C:\home\ann").
std::string DosDirectory(const std::string& linuxFolder);

// Also removes temporary files that killed saves left in the folder.
void ReadFamilyIndex();
// Writes the whole FamilyIndex (a tool that makes a folder of its own);
// the program changes one line at a time through AddTree and RemoveTree.
// False when the file could not be written.
bool WriteFamilyIndex();
// Reads tree's file into the RecordTable; only then does the tree become
// current. False, with table and CurrentTree as they were, when it cannot
// be read.
bool LoadTree(TreeNumber tree);
// Reads a tree file (a Linux path) into the RecordTable, ExtraTreeLines and
// LongRecordLines as LoadTree does, without making it current or showing
// anything. False, with the table untouched, when it cannot be read.
bool ReadTreeFile(const std::string& path);
// The file of tree n in the DataDirectory; empty when that names no folder.
std::string TreeFileOf(TreeNumber tree);
// The tree file of the table: slots up to and including the first empty
// one, or all of them followed by the ExtraTreeLines; an unchanged record
// with a LongRecordLines entry as that line.
std::string TreeBytes();
// Forgets the lines kept from the file of the table (a new table).
void ForgetFileLines();
// No tree current any more (start-up, a change of directory): the tree is
// released for other programs; the RecordTable keeps its contents.
void CloseTree();

// How a save of the table over the current tree file ended.
enum class SaveResult {
    Saved,
    SavedAsNew,     // the file had changed on disk: the table is now tree newTree
    ReadOnly,       // no one may write the file: it is left as it is
    WriteFailed,    // the file could not be written
    NewTreeFailed,  // the file had changed on disk, and no new tree could be made (failure)
};
struct SaveOutcome {
    SaveResult result = SaveResult::Saved;
    TreeNumber newTree = 0;
    ChangeFailure failure = ChangeFailure::None;
};
// Saves the table over the current tree file. A tree file that was changed
// on disk since it was read (by an editor, say) is not overwritten: the
// table is saved as a new tree instead (through AddTree, with waiting),
// which becomes the current one. The version is checked once the new file
// is whole on disk, right before it replaces the old one, while the tree is
// held. A TreeFileName set without a read (a tool writing a folder of its
// own) has no version to keep.
SaveOutcome WriteTree(const Waiting& waiting = {});

// Makes a new, empty tree of description (cut to DescriptionLength) the
// current one, released from the table's old tree. On a failure nothing
// changes: the tree that was current stays so.
ChangeFailure StartNewTree(const std::string& description, const Waiting& waiting = {});
// Deletes the current tree from disk and the family index; it is current no
// more. On a failure the tree, its file and the table stay as they are.
ChangeFailure DeleteCurrentTree(const Waiting& waiting = {});

// How taking a tree of the family index as the current one ended.
enum class RetrieveResult {
    Retrieved,
    InUse,       // another program holds it
    Deleted,     // its line of the index is empty on disk now
    ReadFailed,  // its file cannot be read
};
// Makes tree n current, held for this program, its file in the table. On
// a failure the tree that was current stays so, still held.
RetrieveResult OpenTree(TreeNumber n);

// The end by a signal: writes the tree in memory, when it has unsaved
// changes, beside its tree file as "tree7.vlm.rescue" (then ".rescue2" up to
// ".rescue9" while those are taken, then a name with the date and time),
// never over the tree file or an earlier rescue. Where that folder cannot be
// written (renamed or removed meanwhile) the rescue goes to the start-up
// folder, else to the home folder. Shows nothing. Returns the path written,
// or empty when there was nothing to rescue or no file could be written.
constexpr const char* RescueSuffix = ".rescue";
constexpr int MaxRescueFiles = 9;
std::string RescueTree();

}  // namespace store
