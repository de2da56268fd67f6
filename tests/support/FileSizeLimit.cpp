#include "tests/support/FileSizeLimit.h"

#include <stdexcept>

namespace vornakel::testkit {

namespace {

void setLimit(const rlimit& limit)
{
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot set the file size limit");
}

} // namespace

FileSizeLimit::FileSizeLimit()
{
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        throw std::runtime_error("cannot read the file size limit");
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    if (::sigaction(SIGXFSZ, &ignore, &savedAction_) != 0)
        throw std::runtime_error("cannot ignore SIGXFSZ");
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) : FileSizeLimit()
{
    set(bytes); // the destructor runs if this throws, as the object is made
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &savedAction_, nullptr);
}

void FileSizeLimit::set(rlim_t bytes)
{
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setLimit(limit);
}

void FileSizeLimit::lift()
{
    setLimit(saved_);
}

} // namespace vornakel::testkit
