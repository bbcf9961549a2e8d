#include "FileIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "FileWriteError.h"
#include "TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "ChildProcess.h"
#endif

namespace korvel {
namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with an empty folder
// that is deleted when it ends.
class FileIOTest : public ::testing::Test {
protected:
    // Counts the top level only; what lies inside a subfolder is not included.
    std::size_t EntriesInFolder() const { return folder_.Names().size(); }

    korvel::testing::TempFolder folder_;
};

TEST_F(FileIOTest, WriteReplacesTargetAndLeavesNoTemporary) {
    const auto target = folder_ / "image.qkbd";
    std::error_code error;
    // The second content is shorter than the first, so a write that failed to cut off the old
    // bytes would show in the comparison.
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
    EXPECT_EQ(error, FileWriteError::MissingFolder);
    EXPECT_EQ(error.message(), "the folder does not exist");
    // Zero entries also shows that the missing folder was not created on the way.
    EXPECT_EQ(EntriesInFolder(), 0u);
}

// Each refusal names its cause and leaves the old target and no temporary.
TEST_F(FileIOTest, RefusedWritesNameTheCauseAndChangeNothing) {
    const std::vector<std::uint8_t> old{7, 7}, bytes{1, 2, 3};
    const auto file = folder_.Write("file.bin", old);
    std::filesystem::create_directory(folder_ / "folder");
    struct Case {
        const char* name;
        std::filesystem::path target;
        std::error_code error;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a file where a folder should be", file / "x.bin", FileWriteError::NotAFolder, [] {}},
        {"a folder where the file should be", folder_ / "folder", FileWriteError::TargetIsFolder, [] {}},
        {"a full disk", file, FileWriteError::DiskFull,
         [] {
             InjectWriteFailure({0, FileWriteError::DiskFull});
         }},
        {"no name", "", FileWriteError::NoName, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        std::error_code error;
        EXPECT_FALSE(WriteFileAtomically(c.target, bytes, error));
        StopInjectingWriteFailures();
        EXPECT_EQ(error, c.error) << error.message();
        EXPECT_EQ(ReadWholeFile(file, 10).bytes, old);
        EXPECT_EQ(EntriesInFolder(), 2u);
    }
    EXPECT_EQ(make_error_code(FileWriteError::DiskFull).message(), "the disk is full");
    EXPECT_EQ(make_error_code(FileWriteError::NoName).message(), "no file name was given");
}

TEST_F(FileIOTest, ReadOfAFolderSaysSo) {
    const ReadResult read = ReadWholeFile(folder_.Path(), 10);
    EXPECT_EQ(read.error, FileWriteError::TargetIsFolder);
}

#ifdef _WIN32

TEST_F(FileIOTest, ReadOnlyFileIsRefusedAndKept) {
    const std::vector<std::uint8_t> old{1};
    const auto target = folder_.Write("locked.bin", old);
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    std::error_code error;
    EXPECT_FALSE(WriteFileAtomically(target, std::vector<std::uint8_t>{2}, error));
    EXPECT_EQ(error, FileWriteError::ReadOnly);
    EXPECT_EQ(ReadWholeFile(target, 10).bytes, old);
    // Windows by default refuses to delete a read-only file, so the attribute is cleared before
    // the fixture cleans up.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

// ReplaceFileW keeps the target's attributes.
TEST_F(FileIOTest, WriteOverKeepsAttributes) {
    const std::vector<std::uint8_t> bytes{2, 3};
    const auto target = folder_.Write("kept.bin", std::vector<std::uint8_t>{1});
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Reads the attribute back, since the call above can succeed on a file system that does not
    // store it.
    if (!(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN)) {
        GTEST_SKIP() << "this file system keeps no hidden attribute (Wine without extended attributes)";
    }
    std::error_code error;
    ASSERT_TRUE(WriteFileAtomically(target, bytes, error)) << error.message();
    EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(ReadWholeFile(target, 10).bytes, bytes);
}

#else

namespace fs = std::filesystem;

// status follows links, so for a link this is the mode of the file it leads to.
fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

// "Save over" keeps the file the user meant: the permission bits stay, and a
// symbolic link keeps pointing at the file, which gets the new content.
TEST_F(FileIOTest, WriteOverKeepsPermissionsAndFollowsLinks) {
    const std::vector<std::uint8_t> bytes{4, 5, 6};
    const auto target = folder_.Write("private.bin", std::vector<std::uint8_t>{1});
    // Mode 0600 is narrower than what a new file gets under a common umask, so it survives only if
    // the write copies it to the temporary file.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    std::error_code error;
    ASSERT_TRUE(WriteFileAtomically(target, bytes, error)) << error.message();
    EXPECT_EQ(ModeOf(target), fs::perms::owner_read | fs::perms::owner_write);

    fs::create_directory(folder_ / "elsewhere");
    const auto real = folder_.Write("elsewhere/real.bin", std::vector<std::uint8_t>{1});
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto link = folder_ / "link.bin";
    // The link's text is relative and counts from the link's own folder, not from the working
    // directory. ResolveTarget joins it to the parent path, and the temporary file is then made in
    // "elsewhere", beside the real file.
    fs::create_symlink(fs::path("elsewhere") / "real.bin", link);
    ASSERT_TRUE(WriteFileAtomically(link, bytes, error)) << error.message();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real, 10).bytes, bytes);
    EXPECT_EQ(ModeOf(real), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(folder_.Names().size(), 3u);  // private.bin, elsewhere, link.bin

    // A link to a file that does not exist yet creates that file.
    const auto dangling = folder_ / "dangling.bin";
    // The first hop reaches created.bin, where lstat reports ENOENT, and stat through the link
    // fails too. ResolveTarget then takes created.bin as a target that does not exist yet, with no
    // mode to keep.
    fs::create_symlink("created.bin", dangling);
    ASSERT_TRUE(WriteFileAtomically(dangling, bytes, error)) << error.message();
    EXPECT_EQ(ReadWholeFile(folder_ / "created.bin", 10).bytes, bytes);
    EXPECT_TRUE(fs::is_symlink(dangling));
}

TEST_F(FileIOTest, LinksInACircleAreRefused) {
    // A symbolic link may be created before the name it points to exists, so the circle can be
    // closed by the second call. ResolveTarget then finds a link at every hop from 0 to 40 and
    // gives up after 41 rounds.
    fs::create_symlink("b", folder_ / "a");
    fs::create_symlink("a", folder_ / "b");
    std::error_code error;
    EXPECT_FALSE(WriteFileAtomically(folder_ / "a", std::vector<std::uint8_t>{1}, error));
    EXPECT_EQ(error, FileWriteError::TooManyLinks);
}

// Without any write bit a file is read-only, also for a user (root) whom the
// system would let write it.
TEST_F(FileIOTest, ReadOnlyTargetIsRefusedAndKept) {
    const std::vector<std::uint8_t> old{9};
    const auto target = folder_.Write("locked.bin", old);
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto link = folder_ / "to-locked.bin";
    fs::create_symlink("locked.bin", link);
    // The second round goes through the link, which shows that the write bits are judged on the
    // file behind it.
    for (const fs::path& path : {target, link}) {
        std::error_code error;
        EXPECT_FALSE(WriteFileAtomically(path, std::vector<std::uint8_t>{1, 2}, error));
        EXPECT_EQ(error, FileWriteError::ReadOnly) << error.message();
        EXPECT_EQ(ReadWholeFile(target, 10).bytes, old);
    }
    EXPECT_EQ(EntriesInFolder(), 2u);
}

// Runs `check` in a child process as an ordinary user: permission bits do
// not stop root, so root hands the check to "nobody". Returns its exit code.
int RunAsOrdinaryUser(const std::function<int()>& check) {
    // An ordinary user is already bound by permission bits, so no child is needed.
    if (geteuid() != 0) return check();
    return korvel::testing::RunInChildProcess([&] {
        constexpr uid_t NOBODY = 65534;
        // The group must change first: once the user id is given up, the process may no longer
        // change its group. Exit code 20 stays apart from the codes 0 to 4 that the check below
        // returns.
        if (setgid(NOBODY) != 0 || setuid(NOBODY) != 0) return 20;
        return check();
    });
}

TEST_F(FileIOTest, TargetOrFolderTheUserMayNotWriteIsRefused) {
    const std::vector<std::uint8_t> old{9};
    // Group members may write it; its owner and everyone else may not.
    const auto target = folder_.Write("group-only.bin", old);
    fs::permissions(target,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write | fs::perms::others_read);
    fs::create_directory(folder_ / "closed");
    fs::permissions(folder_ / "closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const int result = RunAsOrdinaryUser([&] {
        std::error_code error;
        if (WriteFileAtomically(target, std::vector<std::uint8_t>{1}, error)) return 1;
        if (error != FileWriteError::NoPermission) return 2;
        if (WriteFileAtomically(folder_ / "closed" / "x.bin", std::vector<std::uint8_t>{1}, error)) return 3;
        return error == FileWriteError::NoPermission ? 0 : 4;
    });
    fs::permissions(folder_ / "closed", fs::perms::owner_all);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(target, 10).bytes, old);
    EXPECT_EQ(EntriesInFolder(), 2u);
}

// A real write failure: a child process whose file size limit is smaller
// than the file, as on a disk that fills up.
TEST_F(FileIOTest, WriteStoppedBySizeLimitKeepsTheOldFile) {
    const std::vector<std::uint8_t> old{3, 3, 3};
    const auto target = folder_.Write("big.bin", old);
    const int result = korvel::testing::RunInChildProcess([&] {
        // Set inside the child, because the limit would otherwise hold for the later tests too.
        korvel::testing::LimitFileSize(1024);
        std::error_code error;
        // The first chunk of 65536 bytes is cut short at the limit of 1024, and the next write
        // fails with EFBIG. ErrorOf has no FileWriteError for that and passes the system's code
        // on, which is why the check below compares with std::errc.
        const bool written = WriteFileAtomically(target, std::vector<std::uint8_t>(200000, 1), error);
        return written ? 10 : error == std::errc::file_too_large ? 0 : 11;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(target, 10).bytes, old);
    EXPECT_EQ(EntriesInFolder(), 1u);
}

// The temporary name does not grow with the target's: every name the file
// system takes can be written.
TEST_F(FileIOTest, NamesUpToTheSystemsLimitAreWritten) {
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    // 255 bytes is the longest name on common POSIX file systems. The temporary name has 24
    // characters whatever the length of the target; one built by adding to a name of 250 would not
    // fit.
    for (const std::size_t length : {230u, 250u, 255u}) {
        SCOPED_TRACE(length);
        // ".qkbd" takes 5 characters, so 230 is made of 225 letters and the ending.
        const auto target = folder_ / (std::string(length - 5, 'n') + ".qkbd");
        std::error_code error;
        EXPECT_TRUE(WriteFileAtomically(target, bytes, error)) << error.message();
        EXPECT_EQ(ReadWholeFile(target, 10).bytes, bytes);
        fs::remove(target);
        EXPECT_EQ(EntriesInFolder(), 0u);
    }
}

// A save killed halfway (here: a child process that ends without finishing
// its PendingFile) leaves its temporary file; the next save of the same
// target removes it once it is over a minute old.
TEST_F(FileIOTest, TemporariesLeftByKilledSavesOfTheTargetAreRemovedAfterAMinute) {
    const auto target = folder_ / "till.qkbd";
    const auto other = folder_ / "other.qkbd";
    const struct {
        const char* what;
        fs::path savedBy;
        std::chrono::seconds age;
        bool removed;
    } cases[] = {
        {"left by the target's save over a minute ago", target, std::chrono::seconds(61), true},
        {"left by the target's save half a minute ago", target, std::chrono::seconds(30), false},
        {"left by another file's save long ago", other, std::chrono::seconds(600), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = folder_.Names();
        ASSERT_EQ(korvel::testing::RunInChildProcess([&] {
                      PendingFile file;
                      std::error_code error;
                      if (!file.Open(c.savedBy, error)) return 1;
                      _exit(0);  // killed: no destructor runs
                  }),
                  0);
        std::vector<std::string> names = folder_.Names();
        ASSERT_EQ(names.size(), before.size() + 1);
        for (const std::string& name : before) std::erase(names, name);
        ASSERT_EQ(names.size(), 1u);
        const fs::path leftover = folder_ / names[0];
        EXPECT_LT(names[0].size(), 30u);
        fs::last_write_time(leftover, fs::file_time_type::clock::now() - c.age);

        std::error_code error;
        ASSERT_TRUE(WriteFileAtomically(target, std::vector<std::uint8_t>{1}, error)) << error.message();
        EXPECT_EQ(fs::exists(leftover), !c.removed);
        fs::remove(leftover);
    }
}

// Outputs that are no file say so, also through the links of /proc/self/fd
// that name a pipe as "pipe:[...]" (/dev/stdout in a pipeline).
TEST_F(FileIOTest, PipesAndDevicesAreNoFiles) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // /dev/null is found at once as a device. The /proc entry is a link whose text names no real
    // path, so lstat fails at the first hop; stat on the original path still reaches the pipe, and
    // its type is then refused.
    for (const fs::path& target : {fs::path("/dev/null"), fs::path("/proc/self/fd/" + std::to_string(ends[1]))}) {
        SCOPED_TRACE(target.string());
        std::error_code error;
        EXPECT_FALSE(WriteFileAtomically(target, std::vector<std::uint8_t>{1}, error));
        EXPECT_EQ(error, FileWriteError::NotAFile) << error.message();
    }
    close(ends[0]);
    close(ends[1]);
}

#endif

TEST_F(FileIOTest, ReadHonoursTheBound) {
    const auto path = folder_ / "data.bin";
    std::error_code error;
    const std::vector<std::uint8_t> bytes(64, 7);
    ASSERT_TRUE(WriteFileAtomically(path, bytes, error));

    struct Case {
        std::uintmax_t bound;
        ReadStatus status;
        std::size_t bytesRead;
    };
    for (const Case c : {Case{64, ReadStatus::Ok, 64}, Case{63, ReadStatus::TooLarge, 0}}) {
        const auto read = ReadWholeFile(path, c.bound);
        EXPECT_EQ(read.status, c.status) << c.bound;
        EXPECT_EQ(read.bytes.size(), c.bytesRead) << c.bound;
        EXPECT_EQ(read.size, 64u);
    }
}

TEST_F(FileIOTest, ReadOfMissingFileOrFolderCannotOpen) {
    // Both share one status, so a caller who needs the cause has to look at the error field.
    EXPECT_EQ(ReadWholeFile(folder_ / "nothing", 10).status, ReadStatus::CannotOpen);
    EXPECT_EQ(ReadWholeFile(folder_.Path(), 10).status, ReadStatus::CannotOpen);
}

TEST_F(FileIOTest, EmptyFileReadsAsEmpty) {
    const auto path = folder_ / "empty";
    std::ofstream(path).close();
    const auto read = ReadWholeFile(path, 10);
    // Zero bytes read match a size of zero, so an empty file is a success and not a short read.
    EXPECT_EQ(read.status, ReadStatus::Ok);
    EXPECT_TRUE(read.bytes.empty());
}

}  // namespace
}  // namespace korvel
