#include "ResourceModule.h"

#include <gtest/gtest.h>

#include "WinTestResource.h"

namespace korvel::win {
namespace {

TEST(LoadResString, TellsMissingFromEmpty) {
    EXPECT_EQ(LoadResString(IDS_TEST_PRESENT), L"Hello");
    EXPECT_EQ(LoadResString(IDS_TEST_OTHER_BUNDLE), L"Other bundle");
    const auto empty = LoadResString(IDS_TEST_EMPTY);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, L"");
    EXPECT_FALSE(LoadResString(IDS_TEST_MISSING).has_value());
    EXPECT_FALSE(LoadResString(IDS_TEST_MISSING_BUNDLE).has_value());
    EXPECT_EQ(LoadStringOrEmpty(IDS_TEST_MISSING), L"");
}

TEST(ResourceModule, FallsBackToProgramForResourcesTheActiveModuleLacks) {
    // kernel32 carries no dialog of ours: templates must still come from the program.
    HMODULE other = ::GetModuleHandleW(L"kernel32.dll");
    SetResourceModule(other);
    EXPECT_EQ(ResourceModule(), other);
    EXPECT_EQ(FindResourceModule(MAKEINTRESOURCEW(IDD_TEST_MODAL), RT_DIALOG), ProgramModule());
    // Strings come from the active module only.
    EXPECT_FALSE(LoadResString(IDS_TEST_PRESENT).has_value());
    SetResourceModule(nullptr);
    EXPECT_EQ(ResourceModule(), ProgramModule());
    EXPECT_EQ(LoadResString(IDS_TEST_PRESENT), L"Hello");
}

}  // namespace
}  // namespace korvel::win
