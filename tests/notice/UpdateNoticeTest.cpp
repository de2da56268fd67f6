/*
 * Tests RunUpdateNotice and the host it uses. The fixture clears proxy variables, points TMPDIR at
 * a private folder, sets the program directory and records URLs instead of opening them. Each test
 * writes the notice host into "config.ini" and runs the notice against a LocalHttpServer. The home
 * page opens unless the server returns exactly the version text. Other tests check that the body
 * is neither run nor stored, and which configured hosts are accepted.
 */
#include "LocalHttpServer.h"
#include "app/UpdateNotice.h"
#include "platform/Shell.h"
#include "platform/core/Ini.h"
#include "platform/core/Paths.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace vornakel;
using testkit::LocalHttpServer;
namespace fs = std::filesystem;

namespace {

// A fresh program directory and temporary folder, a notice host taken from "config.ini", and a
// browser stand-in that records what it is asked to open.
class UpdateNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Proxy variables are removed so requests reach the loopback server directly. TMPDIR goes
        // to a private folder so a later test can search it for copies of the body.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        ::setenv("TMPDIR", temporary_.string().c_str(), 1);
        setProgramDirectoryForTesting(program_.string());
        setUrlOpenerForTesting([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        setUrlOpenerForTesting({});
        ::unsetenv("TMPDIR");
    }

    void useHost(const std::string& host)
    {
        ASSERT_TRUE(writeIniValue(programPath("\\config.ini"), "Notice", "Host", host));
    }

    testkit::TemporaryFolder program_{"vornakel-program"};
    testkit::TemporaryFolder temporary_{"vornakel-tmp"};
    std::vector<std::string> opened_;
};

// Searches every regular file under the folder, recursively, for the bytes.
bool folderHoldsBytes(const fs::path& folder, const std::string& bytes)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (content.find(bytes) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST_F(UpdateNoticeTest, OpensTheHomePageExactlyWhenTheNoticeIsNotTheVersionText)
{
    struct Case {
        const char* label;
        std::string response;
        bool opens;
    };
    // The body is compared with the version "2" up to a zero byte, so "2\0garbage" counts as
    // equal. Any other body, an error status even with body "2", or a refused redirect opens the
    // home page.
    const std::vector<Case> cases = {
        {"same text", LocalHttpServer::response("2"), false},
        {"text ends at a zero byte", LocalHttpServer::response(std::string("2\0garbage", 9)), false},
        {"line break after it", LocalHttpServer::response("2\n"), true},
        {"2.0", LocalHttpServer::response("2.0"), true},
        {"3", LocalHttpServer::response("3"), true},
        {"leading space", LocalHttpServer::response(" 2"), true},
        {"empty document", LocalHttpServer::response(""), true},
        {"not found", LocalHttpServer::response("2", "404 Not Found"), true},
        {"server error", LocalHttpServer::response("2", "500 Internal Server Error"), true},
        {"redirect to another scheme", LocalHttpServer::response("", "302 Found", "Location: file:///etc/hostname\r\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        opened_.clear();
        LocalHttpServer server(c.response);
        useHost(server.host());
        RunUpdateNotice("2");
        // Each run makes exactly one request, always for the same fixed path.
        EXPECT_EQ(server.requests(), std::vector<std::string>{"GET /rovu/TEVRAM.dll HTTP/1.1"});
        if (c.opens)
            EXPECT_EQ(opened_, std::vector<std::string>{"http://" + server.host() + "/rovu"});
        else
            EXPECT_TRUE(opened_.empty());
    }
}

TEST_F(UpdateNoticeTest, AServerThatNeverAnswersCountsAsADifferenceAfterTheTimeLimit)
{
    LocalHttpServer server(LocalHttpServer::response("2"), LocalHttpServer::Mode::NeverAnswer);
    useHost(server.host());
    const auto start = std::chrono::steady_clock::now();
    RunUpdateNotice("2");
    // Finishing in under 6 seconds shows that the notice gives up on a silent server and treats
    // that as a difference.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(opened_, std::vector<std::string>{"http://" + server.host() + "/rovu"});
}

TEST_F(UpdateNoticeTest, NoServerAtAllOpensTheHomePage)
{
    // unusedPort gives a port where nothing listens, so the connection is refused.
    const std::string host = "127.0.0.1:" + std::to_string(LocalHttpServer::unusedPort());
    useHost(host);
    RunUpdateNotice("2");
    EXPECT_EQ(opened_, std::vector<std::string>{"http://" + host + "/rovu"});
}

TEST_F(UpdateNoticeTest, TheNoticeIsNeitherRunNorWritten)
{
    const fs::path marker = temporary_ / "notice-was-run";
    // Made at run time, so that only a copy of the body can hold it (not this program's own file).
    const std::string token = "notice-body-" + std::to_string(::getpid()) + "-" + temporary_.path().filename().string();
    // If the body were ever run as a script, it would create the marker file.
    const std::string script = "#!/bin/sh\ntouch '" + marker.string() + "'\necho " + token + "\n";
    LocalHttpServer server(LocalHttpServer::response(script));
    useHost(server.host());
    RunUpdateNotice("2");

    EXPECT_EQ(opened_.size(), 1u);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(folderHoldsBytes(program_.path(), token));
    EXPECT_FALSE(folderHoldsBytes(temporary_.path(), token));
    // The working directory is searched too, since a copy of the body could be written there.
    EXPECT_FALSE(folderHoldsBytes(fs::current_path(), token));
}

TEST_F(UpdateNoticeTest, TheHostComesFromConfigIniOnlyWhenItIsAPlainHost)
{
    // The fresh program folder has no "config.ini" yet, so the built-in host is used.
    EXPECT_EQ(NoticeHost(), VORNAKEL_NOTICE_HOST);
    // Values that are empty or carry a path, a user name or a scheme fall back to the built-in
    // host.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notice.example.org", "notice.example.org"},
        {"127.0.0.1:8080", "127.0.0.1:8080"},
        {"", VORNAKEL_NOTICE_HOST},
        {"evil.example/download?x=", VORNAKEL_NOTICE_HOST},
        {"user@evil.example", VORNAKEL_NOTICE_HOST},
        {"file:///etc/passwd", VORNAKEL_NOTICE_HOST},
    };
    for (const auto& [configured, expected] : cases) {
        useHost(configured);
        EXPECT_EQ(NoticeHost(), expected) << configured;
    }
}

TEST(NoticeHost, AcceptsHostNamesAndIpv4WithAnOptionalPortOnly)
{
    // Accepted forms are labels of letters, digits and inner hyphens, and IPv4 addresses, each
    // with an optional port from 1 to 65535.
    for (const char* host : {"www.vornakel.example", "localhost", "a-b.c9", "127.0.0.1", "127.0.0.1:1", "h:65535"})
        EXPECT_TRUE(isValidNoticeHost(host)) << host;
    // A single label of 64 characters is refused.
    const std::string longLabel(64, 'a');
    // Refused forms include empty labels, labels that start or end with a hyphen, underscores,
    // whitespace and zero bytes, URL characters, schemes, IPv6 addresses, ports that are empty,
    // zero, too large, repeated or not numeric, and non-ASCII letters.
    for (const std::string& host : std::vector<std::string>{"", ".", "a..b", "a.", ".a", "-a.b", "a-.b", "a_b", "a b", "a\tb", "a\nb", std::string("a\0b", 3), "a/b",
          "a@b", "a?b", "a#b", "a%20b", "a\\b", "http://a", "[::1]", "::1", "a:", "a:0", "a:65536", "a:123456",
          "a:80:81", "a:8x", "a:-1", longLabel + ".com", "ü.example"})
        EXPECT_FALSE(isValidNoticeHost(host)) << host;
}
