// Faults found by the fuzz targets (fuzz/), each kept here as the smallest
// case that showed it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/scenario.h"
#include "platform/platform.h"
#include "store/family.h"

namespace {

using namespace std::string_literals;

// A name with a NUL byte reached the system cut short at the NUL: the
// program read and wrote the file the name's beginning named instead.
TEST(Robustness, APathWithANulByteNamesNoFile) {
    test::Scenario s;
    s.WriteFile("victim", "kept");
    std::string path = s.Dir() + "victim\0/family.vlm"s;
    platform::Platform& p = *platform::Current;
    EXPECT_FALSE(p.ReadFile(path));
    EXPECT_FALSE(p.WriteFileSafely(path, "index"));
    EXPECT_FALSE(p.RemoveFile(path));
    EXPECT_FALSE(p.DirectoryExists(s.Dir() + "\0/"s));
    EXPECT_EQ(platform::ResolvePath(path), path);
    EXPECT_EQ(s.ReadFile("victim"), "kept");
}

// The same through CONFIG.VLM: a data directory with a NUL byte made the
// file before the NUL the family index, and a new tree overwrote it.
TEST(Robustness, ADataDirectoryWithANulByteHoldsNoTrees) {
    test::Scenario s;
    s.WriteFile("victim", "Not a tree\r\n");
    s.WriteFile("CONFIG.VLM", test::Scenario::CrLf({"", "victim\0\\"s, "00"}));
    s.Keys("R").Run();
    EXPECT_EQ(s.Message(), "VLM665  No family trees to retrieve!");
    s.Keys("C").Type("New").Keys("Enter").Run();
    EXPECT_EQ(s.Message(), "VLM661  Error writing FAMILY.VLM!");
    EXPECT_EQ(s.ReadFile("victim"), "Not a tree\r\n");
    store::DataDirectory.clear();
}

}  // namespace
