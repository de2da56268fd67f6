#pragma once
// A limit on the size of the files this process writes, while the object lives: writes behind it
// fail part-way, as on a full disk. SIGXFSZ is ignored meanwhile, so that such a write only fails;
// the old limit and the old SIGXFSZ handling come back at the end. Failures to set a limit throw.
#include <csignal>
#include <sys/resource.h>

namespace vornakel::testkit {

class FileSizeLimit {
public:
    // No lower limit yet; set() gives one.
    FileSizeLimit();
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void set(rlim_t bytes);
    // Back to the limit there was before, SIGXFSZ still ignored.
    void lift();

private:
    rlimit saved_{};
    struct sigaction savedAction_{};
};

} // namespace vornakel::testkit
