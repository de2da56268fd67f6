/*
 * Tests httpRead against LocalHttpServer instances on the loopback address. A body of 64 KiB is
 * returned whole, while anything longer gives an empty result, whether or not its length is
 * announced. Redirects are followed only to plain http, and other schemes are refused from the
 * start.
 */
#include "LocalHttpServer.h"
#include "platform/HttpRead.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vornakel;
using testkit::LocalHttpServer;

namespace {
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
} // namespace

TEST(HttpRead, ReturnsTheBodyUpToTheSizeLimitAndNothingBeyondIt)
{
    ::unsetenv("http_proxy");
    // http_proxy is removed first so the request goes straight to the loopback server. The body is
    // exactly 65536 bytes, and one byte more turns the result empty.
    const std::string body(64 * 1024, 'x');
    LocalHttpServer exact(LocalHttpServer::response(body));
    EXPECT_EQ(httpRead("http://" + exact.host() + "/doc"), bytesOf(body));

    LocalHttpServer over(LocalHttpServer::response(body + "y"));
    EXPECT_TRUE(httpRead("http://" + over.host() + "/doc").empty());

    // Without a length the limit still holds while the body streams in.
    LocalHttpServer unannounced("HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n" + std::string(200000, 'z'));
    EXPECT_TRUE(httpRead("http://" + unannounced.host() + "/doc").empty());
}

TEST(HttpRead, FollowsRedirectsOnlyWithinHttp)
{
    ::unsetenv("http_proxy");
    LocalHttpServer target(LocalHttpServer::response("moved here"));
    LocalHttpServer toHttp(LocalHttpServer::response("", "302 Found", "Location: http://" + target.host() + "/new\r\n"));
    EXPECT_EQ(httpRead("http://" + toHttp.host() + "/old"), bytesOf("moved here"));
    // The target saw exactly one request, for the path named in the Location header.
    EXPECT_EQ(target.requests(), std::vector<std::string>{"GET /new HTTP/1.1"});

    // https is refused as well, not only schemes other than HTTP.
    for (const char* location : {"file:///etc/hostname", "ftp://127.0.0.1/x", "https://127.0.0.1/x"}) {
        LocalHttpServer elsewhere(LocalHttpServer::response("", "301 Moved", std::string("Location: ") + location + "\r\n"));
        EXPECT_TRUE(httpRead("http://" + elsewhere.host() + "/old").empty()) << location;
    }
}

TEST(HttpRead, RefusesOtherSchemes)
{
    EXPECT_TRUE(httpRead("file:///etc/hostname").empty());
    EXPECT_TRUE(httpRead("ftp://127.0.0.1/x").empty());
}
