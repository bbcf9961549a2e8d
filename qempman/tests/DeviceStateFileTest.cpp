#include "DeviceStateFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "FileIO.h"
#include "TempFolder.h"

namespace korvel::sim {
namespace {

class DeviceStateFileTest : public ::testing::Test {
protected:
    // Fills the fields with distinct values, so that one lost or swapped on the way shows up after
    // loading. The save is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::vector<std::uint8_t> SavedBytes() {
        DeviceState state;
        state.memory[0xA000] = 0x42;
        state.writtenLengths[5][3] = 32;
        state.msrDataLimits = {1, 2, 3, 4, 5, 6};
        state.readerSettings = {0xB7, 0x07};
        state.language = 12;
        std::error_code error;
        EXPECT_TRUE(SaveDeviceState(file, state, error)) << error.message();
        return ReadWholeFile(file, 1 << 20).bytes;
    }

    // Truncating matters, since a shorter case would otherwise keep the tail of the one before.
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next load.
    void Overwrite(const std::vector<std::uint8_t>& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    korvel::testing::TempFolder folder;
    // Must be declared after folder, from which it is built. The fixture does not create "sub", so
    // a first save has to make the missing folder itself.
    std::filesystem::path file = folder / "sub" / "device.bin";
};

TEST_F(DeviceStateFileTest, SavedStateLoadsBackIdentically) {
    SavedBytes();
    DeviceState loaded;
    ASSERT_EQ(LoadDeviceState(file, loaded).status, StateFileStatus::Loaded);
    EXPECT_EQ(loaded.memory[0xA000], 0x42);
    // The neighbour of the written byte must still read as erased, which would catch memory
    // contents shifted by one.
    EXPECT_EQ(loaded.memory[0xA001], ERASED_BYTE);
    EXPECT_EQ(loaded.writtenLengths[5][3], 32);
    EXPECT_EQ(loaded.msrDataLimits, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(loaded.readerSettings, (std::array<std::uint8_t, 2>{0xB7, 0x07}));
    EXPECT_EQ(loaded.language, 12);
}

TEST_F(DeviceStateFileTest, MissingFileIsAnErasedDevice) {
    DeviceState state;
    state.language = 3;
    EXPECT_EQ(LoadDeviceState(file, state).status, StateFileStatus::Missing);
    EXPECT_EQ(state.language, 3);  // untouched; the caller starts erased
}

TEST_F(DeviceStateFileTest, DamagedFilesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = SavedBytes();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto flipped = [&](std::size_t index) {
        auto bytes = good;
        bytes[index] ^= 0x01;
        return bytes;
    };
    auto truncated = good;
    truncated.resize(good.size() - 1);
    auto longer = good;
    longer.push_back(0);
    const Case cases[] = {
        {"empty", {}},        {"truncated", truncated},      {"longer", longer},
        {"mark", flipped(0)}, {"memory byte", flipped(100)}, {"checksum", flipped(good.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Overwrite(c.bytes);
        DeviceState state;
        state.language = 7;
        const StateFileLoad load = LoadDeviceState(file, state);
        EXPECT_EQ(load.status, StateFileStatus::Damaged);
        EXPECT_NE(load.message.find(file.string()), std::string::npos);
        EXPECT_EQ(state.language, 7);
    }
}

TEST_F(DeviceStateFileTest, FolderInsteadOfFileIsUnreadable) {
    // Makes a folder at the very path of the state file, so reading and saving both meet it.
    std::filesystem::create_directories(file);
    DeviceState state;
    const StateFileLoad load = LoadDeviceState(file, state);
    EXPECT_EQ(load.status, StateFileStatus::Unreadable);
    EXPECT_NE(load.message.find("it is a folder, not a file"), std::string::npos) << load.message;
    std::error_code error;
    EXPECT_FALSE(SaveDeviceState(file, state, error));
    EXPECT_EQ(error.message(), "it is a folder, not a file");
}

// The state file is written over as any file the user keeps: with its
// permission bits (through a link, where links can be made), and never when
// it is read-only.
TEST_F(DeviceStateFileTest, SaveWritesOverAsTheUserExpects) {
    namespace fs = std::filesystem;
    const std::vector<std::uint8_t> saved = SavedBytes();
#ifdef _WIN32
    const fs::path path = file;
#else
    const fs::path path = folder / "link.bin";
    fs::create_symlink(file, path);
    // Without group and other access these bits differ from what a new file usually gets, so a
    // save that recreated the file with default permissions would be noticed.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
#endif
    DeviceState changed;
    changed.language = 3;
    std::error_code error;
    ASSERT_TRUE(SaveDeviceState(path, changed, error)) << error.message();
#ifndef _WIN32
    // is_symlink looks at the link itself: a save that replaced the link with a plain file would
    // fail here.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
#endif
    DeviceState loaded;
    // Loaded by the real path and not through the link, to prove that the new state reached the
    // link's target.
    ASSERT_EQ(LoadDeviceState(file, loaded).status, StateFileStatus::Loaded);
    EXPECT_EQ(loaded, changed);

    fs::permissions(file, fs::perms::owner_read);
    const std::vector<std::uint8_t> before = ReadWholeFile(file, 1 << 20).bytes;
    EXPECT_FALSE(SaveDeviceState(path, DeviceState{}, error));
    EXPECT_EQ(error.message(), "the file is read-only");
    EXPECT_EQ(ReadWholeFile(file, 1 << 20).bytes, before);
    // Guards the comparison above: the contents left in place are those of the second save, not of
    // the first.
    EXPECT_NE(before, saved);
}

}  // namespace
}  // namespace korvel::sim
