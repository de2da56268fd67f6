/*
 * Finds the executable's folder from the /proc/self/exe link, unless a test override is set, and
 * builds paths under it with appendPath.
 */
#include "platform/core/Paths.h"

#include <climits>
#include <unistd.h>

namespace vornakel {

namespace {
std::string& programDirectoryOverride()
{
    static std::string value;
    return value;
}
} // namespace

std::string programDirectory()
{
    if (!programDirectoryOverride().empty())
        return programDirectoryOverride();
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL, so n is used as the length; a failure falls back to ".".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string exe(buffer, std::size_t(n));
    const auto slash = exe.rfind('/');
    // An executable at the root, such as "/prog", gives "/" rather than empty text.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

void setProgramDirectoryForTesting(const std::string& directory) { programDirectoryOverride() = directory; }

bool endsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::string appendPath(const std::string& base, const std::string& text)
{
    std::string tail = text;
    for (char& c : tail)
        if (c == '\\')
            c = '/';
    std::string result = base;
    // Example: "/dir/" with "\config.ini" gives "/dir/config.ini"; no separator is ever added, so
    // "/dir" with "x" gives "/dirx".
    if (endsWithSeparator(result) && !tail.empty() && tail.front() == '/')
        result.pop_back();
    return result + tail;
}

std::string programPath(const std::string& text) { return appendPath(programDirectory(), text); }

} // namespace vornakel
