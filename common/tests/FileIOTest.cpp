#include "FileIO.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempFolder.h"

namespace korvel {
namespace {

class FileIOTest : public ::testing::Test {
protected:
    std::size_t EntriesInFolder() const { return folder_.Names().size(); }

    korvel::testing::TempFolder folder_;
};

TEST_F(FileIOTest, WriteReplacesTargetAndLeavesNoTemporary) {
    const auto target = folder_ / "image.qkbd";
    std::error_code error;
    const std::vector<std::uint8_t> first(100, 0xAA), second{1, 2, 3};
    ASSERT_TRUE(WriteFileAtomically(target, first, error)) << error.message();
    ASSERT_TRUE(WriteFileAtomically(target, second, error)) << error.message();

    const auto read = ReadWholeFile(target, 1000);
    EXPECT_EQ(read.status, ReadStatus::Ok);
    EXPECT_EQ(read.bytes, second);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(FileIOTest, WriteIntoMissingFolderFailsAndKeepsNothing) {
    std::error_code error;
    const std::vector<std::uint8_t> bytes{1};
    EXPECT_FALSE(WriteFileAtomically(folder_ / "missing" / "x.bin", bytes, error));
    EXPECT_TRUE(error);
    EXPECT_EQ(EntriesInFolder(), 0u);
}

TEST_F(FileIOTest, ReadHonoursTheBound) {
    const auto path = folder_ / "data.bin";
    std::error_code error;
    const std::vector<std::uint8_t> bytes(64, 7);
    ASSERT_TRUE(WriteFileAtomically(path, bytes, error));

    struct Case { std::uintmax_t bound; ReadStatus status; std::size_t bytesRead; };
    for (const Case c : {Case{64, ReadStatus::Ok, 64}, Case{63, ReadStatus::TooLarge, 0}}) {
        const auto read = ReadWholeFile(path, c.bound);
        EXPECT_EQ(read.status, c.status) << c.bound;
        EXPECT_EQ(read.bytes.size(), c.bytesRead) << c.bound;
        EXPECT_EQ(read.size, 64u);
    }
}

TEST_F(FileIOTest, ReadOfMissingFileOrFolderCannotOpen) {
    EXPECT_EQ(ReadWholeFile(folder_ / "nothing", 10).status, ReadStatus::CannotOpen);
    EXPECT_EQ(ReadWholeFile(folder_.Path(), 10).status, ReadStatus::CannotOpen);
}

TEST_F(FileIOTest, EmptyFileReadsAsEmpty) {
    const auto path = folder_ / "empty";
    std::ofstream(path).close();
    const auto read = ReadWholeFile(path, 10);
    EXPECT_EQ(read.status, ReadStatus::Ok);
    EXPECT_TRUE(read.bytes.empty());
}

}  // namespace
}  // namespace korvel
