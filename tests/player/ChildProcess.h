#pragma once
// Child processes for the player tests: started with their own environment, waited for with a
// time limit, killed when the test ends.
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vornakel::test {

class ChildProcess {
public:
    // Starts argv[0] (looked up on PATH) with the current environment plus `env` ("NAME=value").
    // Its stderr goes to `stderrPath` when given. Descriptors without close-on-exec are inherited.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                 const std::string& stderrPath = {});
    // Kills the process if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The wait status once the process has ended within the limit; empty when it still runs.
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    void kill(int signal);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a shell command and returns its standard output; empty when it fails.
std::optional<std::string> commandOutput(const std::string& command);

} // namespace vornakel::test
