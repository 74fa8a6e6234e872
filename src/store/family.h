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
// False (after the message) when the file could not be written.
bool WriteFamilyIndex();
// Reads tree's file into the RecordTable; only then does the tree become
// current. False (after the message, with table and CurrentTree as they
// were) when it cannot be read.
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

// Saves the table over the tree file. A tree file that was changed on disk
// since it was read (by an editor, say) is not overwritten: the table is
// saved as a new tree instead, which becomes the current one. A tree file
// that no one may write is left as it is, with a message.
void SaveTree();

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
void CreateTree();
void RetrieveTree();
void DeleteTree();

}  // namespace store
