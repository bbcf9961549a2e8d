/*
 * The tests pin how CDataBuffer keeps its capacity and its used length apart, and what remains
 * after a failed call.
 */
#include "CDataBuffer.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(DataBufferTest, AllocateGivesZeroedBytesAndNoUsedLength) {
    CDataBuffer buffer;
    std::uint8_t* data = buffer.Allocate(16);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(buffer.Capacity(), 16);
    EXPECT_EQ(buffer.UsedLength(), 0);
    EXPECT_TRUE(buffer.Owned());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(data[i], 0);
    // A negative size fails and also gives up the earlier 16 bytes, so old pointers into the
    // buffer are no longer valid.
    EXPECT_EQ(buffer.Allocate(-1), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0);
}

TEST(DataBufferTest, AssignCopyFromAndRelease) {
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    CDataBuffer source;
    ASSERT_TRUE(source.Assign(4, bytes));
    EXPECT_EQ(source.UsedLength(), 4);
    // A null source fails and empties the buffer too; the four bytes assigned before are gone.
    EXPECT_FALSE(source.Assign(4, nullptr));
    EXPECT_EQ(source.Data(), nullptr);

    CDataBuffer partly;
    partly.Allocate(8);
    // Writing through Data() doesn't raise the used length, which stays 0, so CopyFrom doesn't
    // carry the 9 over.
    partly.Data()[0] = 9;
    CDataBuffer copy;
    ASSERT_TRUE(copy.CopyFrom(partly));
    EXPECT_EQ(copy.UsedLength(), 8);  // the other's capacity, as the format expects
    EXPECT_EQ(copy.Data()[0], 0);     // nothing of the other was in use
    ASSERT_TRUE(copy.Assign(4, bytes));
    EXPECT_EQ(copy.Data()[3], 4);

    copy.Release();
    EXPECT_EQ(copy.Data(), nullptr);
    EXPECT_EQ(copy.UsedLength(), 0);
    EXPECT_EQ(copy.Capacity(), 0);
    EXPECT_FALSE(copy.Owned());
}

}  // namespace
}  // namespace korvel
