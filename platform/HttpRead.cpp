/*
 * Reads an http URL into memory with libcurl, bounded in scheme, redirects, time and size. The
 * write callback collect appends each chunk libcurl hands over to a Download, and stops the
 * transfer once the total would pass the limit.
 */
#include "platform/HttpRead.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace vornakel {

namespace {

struct Download {
    std::vector<std::uint8_t> bytes;
    std::size_t maximumBytes = 0;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* download = static_cast<Download*>(context);
    const std::size_t n = size * count;
    // Returning a count other than n makes libcurl end the transfer with a write error, so
    // httpRead gives no bytes. For example, with a 65536 limit, 65000 bytes held and a 1000-byte
    // chunk: 66000 > 65536, so the transfer stops.
    if (download->bytes.size() + n > download->maximumBytes)
        return 0; // aborts the transfer
    download->bytes.insert(download->bytes.end(), data, data + n);
    return n;
}

} // namespace

std::vector<std::uint8_t> httpRead(const std::string& url, const HttpReadLimits& limits)
{
    static std::once_flag initialised;
    // call_once runs curl_global_init once, even when several threads read at the same time.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {};
    Download download;
    download.maximumBytes = limits.maximumBytes;
    const long timeout = long(limits.timeout.count());
    CURL* c = curl.get();
    // The chain stops at the first option that fails. CURLOPT_MAXFILESIZE_LARGE refuses bodies
    // whose announced size is too large, and collect catches the rest.
    bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maximumBytes)) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK
        && curl_easy_setopt(c, CURLOPT_WRITEDATA, &download) == CURLE_OK;
    // With FAILONERROR, a status of 400 or more also makes perform fail.
    if (!ok || curl_easy_perform(c) != CURLE_OK)
        return {};
    return std::move(download.bytes);
}

} // namespace vornakel
