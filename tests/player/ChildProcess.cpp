/*
 * Starts test child processes with posix_spawnp, polls them with waitpid until a deadline, and
 * kills any that still run when the object is destroyed. Once a child is reaped its wait status is
 * kept in status_; after that, kill and the destructor send no more signals to its pid.
 * commandOutput runs a shell command through popen and collects everything it prints.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vornakel::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::string& stderrPath)
{
    // Entries from env are appended after the inherited ones, not merged with them by name.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    // The char* arrays point into argv and environment, which must stay alive until posix_spawnp
    // returns. Both arrays end with a null pointer, as exec requires.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawnp returns an error number instead of setting errno. The file actions are
    // destroyed before any throw.
    const int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess()
{
    if (!status_) {
        // SIGKILL cannot be caught, so the 10 s wait is there to reap the child.
        kill(SIGKILL);
        waitFor(std::chrono::seconds(10));
    }
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int status = 0;
        // With WNOHANG this is a poll, and a return of 0 means the child still runs. A failure
        // other than EINTR also counts as the end; status then stays 0.
        const pid_t got = ::waitpid(pid_, &status, WNOHANG);
        if (got == pid_ || (got < 0 && errno != EINTR))
            status_ = status;
        else if (std::chrono::steady_clock::now() >= deadline)
            break;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void ChildProcess::kill(int signal)
{
    if (!status_)
        ::kill(pid_, signal);
}

std::optional<std::string> commandOutput(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[65536];
    std::size_t n;
    // Reads to end of file in 64 KB pieces, then pclose waits for the shell to finish.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    // A non-zero exit or death by a signal discards everything that was read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

} // namespace vornakel::test
