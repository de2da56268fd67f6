/*
 * Checks that MappedFile exposes a file's contents through bytes() and reports failure as an errno
 * value from error(). The test builds a folder holding a regular file, an empty file, a FIFO, a
 * symbolic link to the file and a link to /dev/zero, then opens each with links either refused or
 * followed. Only regular files give bytes: the others give EINVAL, a refused link ELOOP and a
 * missing file ENOENT, and every open must return within five seconds.
 */
#include "platform/core/Files.h"
#include "platform/core/MappedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vornakel;
namespace fs = std::filesystem;

TEST(MappedFile, MapsRegularFilesOnlyWithoutWaitingAndFollowsLinksOnlyWhenAsked)
{
    char pattern[] = "/tmp/mapped-file-test-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    const std::string recording = (folder / "recording.exe").string();
    // Uniform content lets the followed link be compared byte for byte with what was written.
    const std::vector<std::uint8_t> content(5000, 0x3C);
    ASSERT_TRUE(writeWholeFile(recording, content));
    const std::string empty = (folder / "empty.exe").string();
    ASSERT_TRUE(writeWholeFile(empty, {}));
    const std::string fifo = (folder / "fifo.exe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (folder / "link.exe").string();
    fs::create_symlink(recording, link);
    const std::string device = (folder / "zero.exe").string();
    fs::create_symlink("/dev/zero", device);

    using Links = MappedFile::Links;
    const struct {
        std::string path;
        Links links;
        int error;
        std::size_t size;
    } cases[] = {
        {recording, Links::Refuse, 0, content.size()},
        {empty, Links::Refuse, 0, 0},
        {fifo, Links::Refuse, EINVAL, 0}, // opening it for reading must not wait for a writer
        {fifo, Links::Follow, EINVAL, 0},
        {folder.string(), Links::Follow, EINVAL, 0},
        {device, Links::Follow, EINVAL, 0},
        {link, Links::Refuse, ELOOP, 0}, // a link put in the recording's place
        {link, Links::Follow, 0, content.size()},
        {(folder / "missing.exe").string(), Links::Follow, ENOENT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.links == Links::Follow ? " following links" : " refusing links"));
        const auto start = std::chrono::steady_clock::now();
        // error() is zero on success, and bytes() is empty whenever an error is reported.
        const MappedFile file(c.path, c.links);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(file.error(), c.error);
        // ASSERT rather than EXPECT, so std::equal below never reads past a mapping shorter than
        // content.
        ASSERT_EQ(file.bytes().size(), c.size);
        if (c.size > 0)
            EXPECT_TRUE(std::equal(content.begin(), content.end(), file.bytes().begin()));
    }
    fs::remove_all(folder);
}
