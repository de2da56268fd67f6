/*
 * Exercises the file helpers on disk: overwriting, whole-file writes and reads, picking fresh
 * names, and bounded reads of files that may not be regular. Each test makes its own ScratchFolder
 * in /tmp, whose destructor removes the folder and everything in it, so files planted by one test
 * never reach another. Checks look at the bytes left on disk, the mode bits, error text naming
 * both the path and the reason, and how long a read of a special file takes. Process-wide state
 * such as the umask and the effective user is changed or tested only around the single call it
 * concerns.
 */
#include "platform/core/Files.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornakel;
namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder with owner-only
// access, so the pattern must be a writable array rather than a string literal.
struct ScratchFolder {
    fs::path path;
    ScratchFolder()
    {
        char pattern[] = "/tmp/files-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    // A name with a slash, such as "missing/x", gives a path under a subfolder that does not
    // exist, which the failure cases rely on.
    std::string file(const char* name) const { return (path / name).string(); }
};

// Filling each write with a different value lets a later read tell which write the bytes came
// from.
std::vector<std::uint8_t> bytes(std::size_t count, std::uint8_t value) { return std::vector<std::uint8_t>(count, value); }

} // namespace

TEST(Files, OverwriteFileLeavesExactlyTheNewBytesWhateverWasThere)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("temp.bmp");
    ASSERT_TRUE(overwriteFile(path, bytes(5000, 1))); // created
    EXPECT_EQ(readWholeFile(path), bytes(5000, 1));
    ASSERT_TRUE(overwriteFile(path, bytes(300, 2))); // shorter: the rest is cut off
    EXPECT_EQ(readWholeFile(path), bytes(300, 2));
    ASSERT_TRUE(overwriteFile(path, bytes(9000, 3))); // longer
    EXPECT_EQ(readWholeFile(path), bytes(9000, 3));
    // An empty write still leaves the file in place at zero length rather than deleting it.
    ASSERT_TRUE(overwriteFile(path, {}));
    EXPECT_TRUE(fileExists(path));
    EXPECT_TRUE(readWholeFile(path).empty());
    // A parent folder that does not exist makes the write fail; it is not created.
    EXPECT_FALSE(overwriteFile(scratch.file("missing/temp.bmp"), bytes(10, 4)));
}

TEST(Files, OverwriteFileRefusesWhatIsNotAPlainFileOfTheUsersOwnWithoutWaiting)
{
    ScratchFolder scratch;
    const std::string other = scratch.file("other");
    ASSERT_TRUE(writeWholeFile(other, bytes(20, 7)));
    const struct {
        const char* name;
        const char* reason;
        // plant puts the hazard at path, the links pointing at other, so the loop can check that
        // nothing was written through to other.
        void (*plant)(const std::string& path, const std::string& other);
    } cases[] = {
        {"symbolic.bmp", "符号链接", [](const std::string& p, const std::string& o) { fs::create_symlink(o, p); }},
        {"hard.bmp", "硬链接", [](const std::string& p, const std::string& o) { fs::create_hard_link(o, p); }},
        {"folder.bmp", "文件夹", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
        // Opening a FIFO for writing would wait for a reader for ever.
        {"fifo.bmp", "不是普通文件", [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); }},
        {"others.bmp", "另一个用户",
         [](const std::string& p, const std::string&) {
             ASSERT_TRUE(writeWholeFile(p, bytes(20, 7)));
             // As root the file is handed to another owner; without root the case never reaches
             // here because the loop skips it.
             if (::geteuid() == 0)
                 ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         }},
    };
    for (const auto& c : cases) {
        if (std::string(c.reason) == "另一个用户" && ::geteuid() != 0)
            continue; // only root can give a file away
        SCOPED_TRACE(c.name);
        const std::string path = scratch.file(c.name);
        c.plant(path, other);
        std::string error;
        // The refusal must both return false and fill error with the path and the reason phrase,
        // so a user can tell what was refused and why.
        EXPECT_FALSE(overwriteFile(path, bytes(10, 8), &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // other still holding its 20 bytes of 7 shows no case wrote through a link to it.
        EXPECT_EQ(readWholeFile(other), bytes(20, 7));
    }
    // A new file is the user's only.
    const std::string fresh = scratch.file("fresh.bmp");
    ASSERT_TRUE(overwriteFile(fresh, bytes(10, 8)));
    // The check expects exactly owner read and write, with no group or other bits, under whatever
    // umask the test process runs with.
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Files, OverwriteFileDeletesAFileItCouldNotWriteWhole)
{
    ScratchFolder scratch;
    const std::string path = scratch.file("temp.bmp");
    ASSERT_TRUE(overwriteFile(path, bytes(1000, 1)));
    // Files may grow to 4 KiB only: the write stops in the middle.
    bool written = true;
    {
        // The braces end the limit's lifetime before the checks below run.
        const testkit::FileSizeLimit limit(4096);
        written = overwriteFile(path, bytes(10000, 2));
    }
    EXPECT_FALSE(written);
    // A write cut short removes the file altogether, so neither the old 1000 bytes nor a truncated
    // prefix of the new ones remains.
    EXPECT_FALSE(fileExists(path));
}

// The mode a saved file gets: what the umask gives a new file, its own mode for a replaced one.
TEST(Files, WrittenFilesTakeTheUmasksModeOrKeepTheirOwn)
{
    ScratchFolder scratch;
    const struct {
        mode_t umask;
        int existingMode; // -1: a new file
        mode_t expected;
    } cases[] = {
        {077, -1, 0600}, {022, -1, 0644}, {027, -1, 0640}, {022, 0600, 0600}, {077, 0664, 0664}, {022, 0400, 0400},
    };
    // Worked cases: a new file under umask 027 gets 0666 masked to 0640; an existing 0400 file
    // keeps 0400 under umask 022 and still ends up holding the new bytes.
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own name f0, f1 and so on, so an earlier case's file never turns a
        // new-file case into a replacement.
        const std::string path = scratch.file(("f" + std::to_string(n++)).c_str());
        SCOPED_TRACE(path + " umask " + std::to_string(c.umask) + " existing " + std::to_string(c.existingMode));
        if (c.existingMode >= 0) {
            ASSERT_TRUE(writeWholeFile(path, bytes(3, 1)));
            ASSERT_EQ(::chmod(path.c_str(), mode_t(c.existingMode)), 0);
        }
        // The umask is process-wide, so it is restored right after the one write and before any
        // ASSERT can return early and leave it changed.
        const mode_t before = ::umask(c.umask);
        std::string error;
        const bool written = writeWholeFile(path, bytes(10, 2), &error);
        ::umask(before);
        ASSERT_TRUE(written) << error;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type bits of st_mode.
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(readWholeFile(path), bytes(10, 2));
    }
}

TEST(Files, NewFilesNeverTakeANameThatIsTakenEvenWhenManyRaceForIt)
{
    ScratchFolder scratch;
    const std::string stem = scratch.file("shot");
    std::string error;
    EXPECT_EQ(createNewFile(stem, ".bmp", error), stem + ".bmp");
    // The plain name counts as the first, so the second request for the same stem gets the suffix
    // -2.
    EXPECT_EQ(createNewFile(stem, ".bmp", error), stem + "-2.bmp");
    EXPECT_EQ(createNewFile(stem, ".jpg", error), stem + ".jpg") << "another extension is another name";
    ASSERT_TRUE(writeWholeFile(stem + "-3.bmp", bytes(7, 7)));
    // Worked: -3.bmp already exists, so after -2 the next name handed out is -4, skipping the
    // taken one.
    EXPECT_EQ(createNewFile(stem, ".bmp", error), stem + "-4.bmp");
    EXPECT_EQ(readWholeFile(stem + "-3.bmp"), bytes(7, 7)) << "an existing file is never touched";

    // Eight threads at once, as two programs saving in the same millisecond would.
    const std::string race = scratch.file("race");
    std::mutex mutex;
    std::vector<std::string> names;
    std::vector<std::thread> threads;
    // 8 threads of 25 calls give 200 results; a failed call records its error text in place of a
    // name.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                std::string why;
                const std::string name = createNewFile(race, ".bmp", why);
                // The lock guards only the shared vector; createNewFile runs outside it so the
                // threads really race for names.
                std::lock_guard lock(mutex);
                names.push_back(name.empty() ? why : name);
            }
        });
    for (auto& thread : threads)
        thread.join();
    // 200 distinct strings mean no two calls were handed the same name.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 200u);

    // Failure is signalled by an empty name, with error filled with the full path tried and the
    // phrase failureReason gives for a missing folder.
    EXPECT_EQ(createNewFile(scratch.file("missing/shot"), ".bmp", error), "");
    EXPECT_NE(error.find(scratch.file("missing/shot.bmp")), std::string::npos) << error;
    EXPECT_NE(error.find("文件夹或文件不存在"), std::string::npos) << error;
}

TEST(Files, ReadingAFileFromOutsideNeverWaitsOnItNorReadsPastItsSize)
{
    ScratchFolder scratch;
    const std::string picture = scratch.file("picture.bmp");
    ASSERT_TRUE(writeWholeFile(picture, bytes(1000, 5)));
    const std::string fifo = scratch.file("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = scratch.file("zero.bmp");
    // A link to /dev/zero stands for a file that never ends, so a read that ignored the bound
    // would not stop.
    fs::create_symlink("/dev/zero", zero);
    // A limit equal to the file's size is accepted; one byte less gives TooLarge and no bytes at
    // all.
    const struct {
        std::string path;
        std::uint64_t limit;
        BoundedRead::Problem problem;
        std::size_t size;
    } cases[] = {
        {picture, 1000, BoundedRead::Problem::None, 1000},
        {picture, 999, BoundedRead::Problem::TooLarge, 0},
        {fifo, 1 << 20, BoundedRead::Problem::NotAFile, 0},
        {zero, 1 << 20, BoundedRead::Problem::NotAFile, 0},
        {scratch.path.string(), 1 << 20, BoundedRead::Problem::NotAFile, 0},
        {scratch.file("missing.bmp"), 1 << 20, BoundedRead::Problem::CannotOpen, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Timing each read catches an open that blocks, such as a FIFO waiting for a writer.
        const auto start = std::chrono::steady_clock::now();
        const BoundedRead read = readRegularFile(c.path, c.limit);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.bytes.size(), c.size);
    }
    // Whole-file reads are the same reads without a bound.
    EXPECT_TRUE(readWholeFile(fifo).empty());
    EXPECT_TRUE(readWholeFile(zero).empty());
    EXPECT_EQ(readWholeFile(picture).size(), 1000u);
}
