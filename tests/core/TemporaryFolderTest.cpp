/*
 * Tests how the private temporary folder is found and claimed. temporaryFolderBase picks the base
 * from XDG_RUNTIME_DIR, then TMPDIR, then /tmp. temporaryFolder makes or reuses a folder of the
 * user's own beneath that base and returns a PrivateFolder holding either a path or an error. The
 * fixture gives every test a fresh sticky, world-writable base as TMPDIR with XDG_RUNTIME_DIR
 * cleared, so the folder lands at the predicted own. A forked child shows that a second instance
 * running at once is sent to a numbered subfolder.
 */
#include "platform/core/Files.h"
#include "platform/core/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vornakel;
namespace fs = std::filesystem;

namespace {

// A scratch TMPDIR without XDG_RUNTIME_DIR; the user's private folder in it.
struct TemporaryFolderTest : ::testing::Test {
    fs::path base;
    std::string own;

    // The base gets mode 01777, as /tmp has, so temporaryFolder meets a shared sticky folder.
    // TMPDIR ends in "//" so the tests also prove that trailing slashes are dropped from the base.
    void SetUp() override
    {
        char pattern[] = "/tmp/temporary-folder-test-XXXXXX";
        base = ::mkdtemp(pattern);
        ::chmod(base.c_str(), 01777);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", (base.string() + "//").c_str(), 1);
        own = base.string() + "/vornakel-" + std::to_string(::geteuid());
    }
    void TearDown() override
    {
        ::unsetenv("TMPDIR");
        // This also removes own, since own lives inside base.
        fs::remove_all(base);
    }
};

// lstat does not follow links, so a link planted as own reports a link and not its target. If
// lstat fails, the zeroed info gives mode 0, which matches no expected mode.
mode_t modeOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode;
}

} // namespace

TEST_F(TemporaryFolderTest, RuntimeFolderFirstThenTmpdirThenTmp)
{
    ::setenv("XDG_RUNTIME_DIR", "/run/user/7/", 1);
    // The trailing slash of the runtime folder is dropped as well.
    EXPECT_EQ(temporaryFolderBase(), "/run/user/7");
    ::setenv("XDG_RUNTIME_DIR", "", 1);
    // An empty XDG_RUNTIME_DIR counts as unset and falls through to TMPDIR, without the "//" the
    // fixture added.
    EXPECT_EQ(temporaryFolderBase(), base.string());
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(temporaryFolderBase(), "/tmp");
}

TEST_F(TemporaryFolderTest, APrivateFolderOfTheUsersOwnIsMadeAndMadeAgainWhenItGoes)
{
    for (int round = 0; round < 2; ++round) {
        const PrivateFolder folder = temporaryFolder();
        ASSERT_EQ(folder.error, "");
        EXPECT_EQ(folder.path, own + "/");
        // S_IFDIR with exactly 0700 means a directory only its owner can enter, whatever the
        // umask.
        EXPECT_EQ(modeOf(own), mode_t(S_IFDIR | 0700));
        fs::remove_all(own);
    }
    // One of this user's own that others may enter is closed to them.
    fs::create_directory(own);
    ::chmod(own.c_str(), 0755);
    EXPECT_EQ(temporaryFolder().path, own + "/");
    EXPECT_EQ(modeOf(own), mode_t(S_IFDIR | 0700));
}

TEST_F(TemporaryFolderTest, WhatIsNotAFolderOfTheUsersOwnIsRefused)
{
    // Giving a folder to another uid needs root; as root, 65534 differs from geteuid.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making another user's folder needs root";
    const struct {
        const char* what;
        void (*plant)(const std::string& own, const fs::path& base);
    } cases[] = {
        {"another user's folder",
         [](const std::string& own, const fs::path&) {
             fs::create_directory(own);
             // An ASSERT inside the lambda returns from the lambda only, and the loop still runs
             // temporaryFolder.
             ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
         }},
        {"a link to a folder of the user's own",
         [](const std::string& own, const fs::path& base) {
             fs::create_directory(base / "elsewhere");
             fs::create_directory_symlink(base / "elsewhere", own);
         }},
        {"a file", [](const std::string& own, const fs::path&) { ASSERT_TRUE(writeWholeFile(own, {})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all clears what the previous case planted (for a link, the link alone), so each
        // case starts with nothing at own.
        fs::remove_all(own);
        c.plant(own, base);
        const PrivateFolder folder = temporaryFolder();
        EXPECT_EQ(folder.path, "");
        EXPECT_NE(folder.error.find(own), std::string::npos) << folder.error;
    }
}

TEST_F(TemporaryFolderTest, TwoInstancesAtOnceGetFoldersOfTheirOwn)
{
    const std::string first = temporaryFolder().path;
    ASSERT_EQ(first, own + "/");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    // _exit in the child skips the exit handlers and buffered output it shares with the test
    // process.
    if (child == 0) {
        // Another process: this one's lock is not inherited by a new claim.
        const std::string path = temporaryFolder().path;
        (void)!::write(pipeFds[1], path.data(), path.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // The parent closed its write end before reading, so read sees end of file if the child writes
    // nothing instead of waiting forever.
    char buffer[4096];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed read (n of -1) yields an empty string, which the next check then reports.
    const std::string second(buffer, std::size_t(std::max<ssize_t>(n, 0)));
    EXPECT_EQ(second, own + "/2/");
    EXPECT_EQ(modeOf(own + "/2"), mode_t(S_IFDIR | 0700));
    // A further call in the first process still gets the unnumbered folder it holds.
    EXPECT_EQ(temporaryFolder().path, first) << "the first keeps its own";
}
