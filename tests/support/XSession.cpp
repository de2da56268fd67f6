/*
 * Builds a throwaway X desktop for tests and drives it from outside. The constructor makes a
 * scratch folder under /tmp and starts Xvfb. It then optionally splits the screen into xrandr
 * monitors, starts openbox and starts a private PulseAudio, waiting after each step until that
 * server answers. The destructor stops these in reverse order. Every child goes through spawn or
 * run with the environment rebuilt by environment(), so DISPLAY, HOME, TMPDIR and PATH point into
 * the session folder. Screen grabs and BMP snapshots both become RgbPicture, top row first and
 * RGB, so tests can compare them with ==.
 */
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process's own environment, which environment() copies after dropping the names it sets
// itself.
extern char** environ;

namespace vornakel::testing {

namespace fs = std::filesystem;

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so the shell sees one word whatever the text holds: it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

namespace {

// Names the test process a session folder belongs to.
const char* const kOwnerFile = "owner-pid";

// Folders of sessions whose test process was killed (a timeout, a crash) before it could clean up.
void removeAbandonedSessions()
{
    std::error_code error;
    // Opening /tmp takes an error_code, so a failure to open it yields no entries rather than an
    // exception.
    for (const auto& entry : fs::directory_iterator("/tmp", error)) {
        // rfind at position 0 is a prefix test, so only folders named like the ones the
        // constructor's mkdtemp makes are considered.
        if (entry.path().filename().string().rfind("vornakel-it-", 0) != 0)
            continue;
        std::ifstream owner(entry.path() / kOwnerFile);
        pid_t pid = 0;
        // A folder is removed only when its owner file holds a positive pid and kill with signal 0
        // reports ESRCH (no such process). A live owner, a missing or unreadable file, or EPERM
        // leaves the folder alone.
        if (owner >> pid && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), error);
    }
}

// Parses a binary P6 header, then takes exactly width*height*3 bytes after it. It returns false on
// another magic, a maximum other than 255, non-positive sizes or short data; out may then hold
// partial sizes and must not be used.
bool readPpm(const std::string& bytes, RgbPicture& out)
{
    // P6 <w> <h> <max>\n<data>, comments not produced by ImageMagick.
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    if (magic != "P6" || maxValue != 255 || out.width <= 0 || out.height <= 0)
        return false;
    // Skips the one whitespace byte that ends the header, so tellg is where the pixel data starts.
    in.get();
    // For example, a 4x2 picture needs 24 bytes.
    const std::size_t size = std::size_t(out.width) * out.height * 3;
    const auto offset = std::size_t(in.tellg());
    if (bytes.size() < offset + size)
        return false;
    out.rgb.assign(bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset + size));
    return true;
}

} // namespace

// Copies h rows of w pixels starting at (x, y), one memcpy per row because each row is contiguous
// in rgb. The rectangle must lie inside the picture; nothing here checks that.
RgbPicture RgbPicture::crop(int x, int y, int w, int h) const
{
    RgbPicture result;
    result.width = w;
    result.height = h;
    result.rgb.resize(std::size_t(w) * h * 3);
    for (int row = 0; row < h; ++row)
        std::memcpy(result.rgb.data() + std::size_t(row) * w * 3, pixel(x, y + row), std::size_t(w) * 3);
    return result;
}

// Runs convert on the quoted source and collects the PPM it writes to the pipe. A failed popen, a
// non-zero exit of convert or an unparsable PPM each give nullopt. Stderr is discarded, so a
// failure leaves no message.
std::optional<RgbPicture> decodeWithImageMagick(const std::string& source)
{
    const std::string command = "/usr/bin/convert " + shellQuote(source) + " -depth 8 ppm:- 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    std::size_t n;
    // Reads in 64 KiB chunks until fread returns 0 at end of stream.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        bytes.append(buffer, n);
    if (::pclose(pipe) != 0)
        return std::nullopt;
    RgbPicture picture;
    if (!readPpm(bytes, picture))
        return std::nullopt;
    return picture;
}

// An unparsable BMP gives an empty 0x0 picture, which never equals a picture with pixels.
// Otherwise each row is fetched top first through rowFromTop, and the first and third byte of each
// pixel are swapped: stored 10,20,30 becomes 30,20,10.
RgbPicture rgbFromBmp(const BmpImage& bmp)
{
    RgbPicture picture;
    auto view = parseBmp24(bmp);
    if (!view)
        return picture;
    picture.width = int(view->width);
    picture.height = int(view->height);
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* src = view->rowFromTop(std::uint32_t(y));
        std::uint8_t* dst = picture.rgb.data() + std::size_t(y) * picture.width * 3;
        for (int x = 0; x < picture.width; ++x) {
            dst[x * 3] = src[x * 3 + 2];
            dst[x * 3 + 1] = src[x * 3 + 1];
            dst[x * 3 + 2] = src[x * 3];
        }
    }
    return picture;
}

void XSession::sleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Uses the default Options: a 1920x1080x24 screen with openbox, no sound and no program copy.
XSession::XSession() : XSession(Options{}) {}

XSession::XSession(Options options) : options_(options)
{
    // Clears folders left by killed earlier runs before making a new one.
    removeAbandonedSessions();
    // mkdtemp replaces the six X's in place, so the pattern must be a writable array and not a
    // literal.
    char pattern[] = "/tmp/vornakel-it-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    directory_ = made;
    // Records this process's pid, so a later session's removeAbandonedSessions can tell whether
    // this folder is abandoned.
    std::ofstream(directory_ + "/" + kOwnerFile) << ::getpid() << "\n";
    programDir_ = directory_ + "/program";
    tempDir_ = directory_ + "/tmp";
    runtimeDir_ = directory_ + "/runtime";
    fs::create_directories(programDir_);
    fs::create_directories(tempDir_);
    fs::create_directories(directory_ + "/bin");
    fs::create_directories(directory_ + "/home");
    ::mkdir(runtimeDir_.c_str(), 0700);
    if (!options_.program.empty())
        fs::copy_file(options_.program, programPath("vornakel"));
    // A stand-in browser that only records what it was asked to open.
    {
        // The script appends its first argument to openedUrlsFile, one per line. It sits in the
        // session's bin, which environment() puts first on PATH, so children find it before any
        // other xdg-open.
        std::ofstream browser(directory_ + "/bin/xdg-open");
        browser << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << shellQuote(openedUrlsFile()) << "\n";
    }
    // owner_all gives the owner read, write and execute. The enclosing scope has already closed
    // and flushed the script.
    fs::permissions(directory_ + "/bin/xdg-open", fs::perms::owner_all);
    startX();
    // Before the window manager, which reads the monitors when it starts. The first takes over the
    // screen's own output, so that the screen is not a monitor besides them.
    for (std::size_t i = 0; i < options_.monitors.size(); ++i)
        if (run("xrandr --setmonitor monitor" + std::to_string(i) + " " + shellQuote(options_.monitors[i]) +
                (i == 0 ? " screen" : " none")).exitCode != 0)
            throw std::runtime_error("xrandr could not set monitor " + options_.monitors[i]);
    if (options_.withWindowManager)
        startWindowManager();
    if (options_.withSound)
        startSound();
}

// Stops the program first and X last, so clients end before the server they use.
XSession::~XSession()
{
    stop(programPid_);
    stop(pulsePid_);
    stop(wmPid_);
    stop(xPid_);
    // The error_code keeps a removal failure from throwing out of the destructor.
    std::error_code ignored;
    // Everything is removed unless the test failed and VORNAKEL_KEEP_TEST_FILES is set. In that
    // case only the owner file goes, so removeAbandonedSessions never deletes the kept folder.
    if (!::testing::Test::HasFailure() || std::getenv("VORNAKEL_KEEP_TEST_FILES") == nullptr)
        fs::remove_all(directory_, ignored);
    else
        fs::remove(directory_ + "/" + kOwnerFile, ignored); // kept on purpose, not abandoned
}

// Copies the inherited environment minus every variable set below or tied to an outside desktop,
// then appends the session's values. "LC_" is a prefix, so every LC_* entry is dropped along with
// LANG, and only LC_ALL is set again.
std::vector<std::string> XSession::environment() const
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        for (const char* drop : {"DISPLAY=", "XDG_RUNTIME_DIR=", "HOME=", "TMPDIR=", "PATH=", "PULSE_SERVER=",
                                 "QT_QPA_PLATFORM=", "XDG_CURRENT_DESKTOP=", "DBUS_SESSION_BUS_ADDRESS=", "LANG=", "LC_"})
            if (entry.rfind(drop, 0) == 0)
                goto skip;
        env.push_back(entry);
    // The label lets a match in the inner loop skip the outer loop's push_back.
    skip:;
    }
    const char* path = std::getenv("PATH");
    // The session's bin comes first so its xdg-open wins. Without an inherited PATH, /usr/bin:/bin
    // follows it.
    env.push_back("PATH=" + directory_ + "/bin:" + (path ? path : "/usr/bin:/bin"));
    // display_ is empty until startX has read the display number, so Xvfb itself is spawned
    // without DISPLAY.
    if (!display_.empty())
        env.push_back("DISPLAY=" + display_);
    // Window titles are UTF-8: xdotool and xprop convert them through the locale.
    env.push_back("LC_ALL=C.UTF-8");
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir_);
    env.push_back("HOME=" + directory_ + "/home");
    env.push_back("TMPDIR=" + tempDir_);
    // Without sound, PULSE_SERVER names a socket path under the session folder that startSound
    // never creates. Clients therefore get an address inside the session instead of an inherited
    // one.
    env.push_back("PULSE_SERVER=" + (pulseServer_.empty() ? "unix:" + directory_ + "/no-pulse" : pulseServer_));
    return env;
}

// Forks and execs argv in a new process group, so stop can signal the whole group. Stdout and
// stderr are appended to logFile, stdin is /dev/null, the working directory is the session folder,
// and the environment is the session's with extraEnvironment applied. It returns the child's pid
// without waiting, or -1 if fork failed; a failed exec ends the child with 127.
pid_t XSession::spawn(const std::vector<std::string>& argv, const std::string& logFile,
                      const std::vector<std::string>& extraEnvironment, int displayFdOut) const
{
    std::vector<std::string> env = environment();
    // An extra NAME=value replaces the session's value of NAME.
    for (const std::string& extra : extraEnvironment) {
        // name keeps the '=' so that "PATH=" does not also match "PATHEXT=". An entry without '='
        // gives npos+1 = 0, an empty prefix that matches and erases every session entry.
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
    }
    // Appended after the erasure, so each extra value is the only entry of its name.
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before fork so the child can compare it with getppid.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        // As a desktop starts programs, whatever the test runner ignores.
        for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT})
            ::signal(signal, SIG_DFL);
        // Ends with the test process, also when that is killed and cannot stop it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, the child is already reparented and the death
        // signal would never come, so it quits at once.
        if (::getppid() != parent)
            ::_exit(127);
        // O_APPEND lets several children and repeated program starts share one log without
        // overwriting each other.
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        // Xvfb's "-displayfd 3" writes the display number to descriptor 3, so the pipe's write end
        // is moved there.
        if (displayFdOut >= 0 && displayFdOut != 3) {
            ::dup2(displayFdOut, 3);
        }
        ::chdir(directory_.c_str());
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Xvfb chooses a free display and writes its number and a newline into the pipe. The parent closes
// its write end first, so if Xvfb dies without writing, read hits end of file and number stays
// empty. For example, "99\n" becomes display_ ":99". xdpyinfo is then polled until the server
// accepts connections.
void XSession::startX()
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    xPid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", options_.screen, "-nolisten", "tcp", "-noreset"},
                  directory_ + "/xvfb.log", {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
    if (!waitUntil([&] { return run("xdpyinfo >/dev/null 2>&1").exitCode == 0; }))
        throw std::runtime_error("Xvfb does not answer");
}

void XSession::startWindowManager()
{
    wmPid_ = spawn({"openbox"}, directory_ + "/openbox.log");
    // Once openbox is up it sets _NET_SUPPORTING_WM_CHECK on the root, and xprop prints a "window
    // id" line only then.
    if (!waitUntil([&] {
            return run("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'").exitCode == 0;
        }))
        throw std::runtime_error("openbox did not start");
    // openbox shows itself before its event loop runs. A window mapped in between stays unmanaged
    // (and invisible) until some later event wakes openbox: the requests were read into its queue
    // while it was starting. So a probe window must be framed before tests start their windows, and
    // root property changes wake openbox while we wait for that.
    const std::string probeTitle = "vornakel-wm-probe";
    // The probe's output goes into openbox.log as well.
    pid_t probe = spawn({"xlogo", "-geometry", "16x16+0+0", "-title", probeTitle}, directory_ + "/openbox.log");
    std::string probeWindow;
    const bool managed = waitUntil([&] {
        // Each poll changes a root property to produce the waking event described above; 32c is a
        // 32-bit cardinal.
        run("xprop -root -f _VORNAKEL_WAKE 32c -set _VORNAKEL_WAKE 1");
        const auto found = xdotool("search --name " + shellQuote("^" + probeTitle + "$"));
        if (found.exitCode != 0 || found.output.empty())
            return false;
        // xdotool prints one decimal id per line; the first is kept.
        probeWindow = found.output.substr(0, found.output.find('\n'));
        // openbox sets _NET_FRAME_EXTENTS once it frames the window, and xprop prints '=' only
        // when the property exists.
        return run("xprop -id " + probeWindow + " _NET_FRAME_EXTENTS").output.find('=') != std::string::npos;
    });
    // The probe is stopped whether or not it was managed, before any throw.
    stop(probe);
    if (!managed)
        throw std::runtime_error("openbox does not manage windows");
    // Gone from the window manager's list before the tests' windows come.
    waitUntil([&] {
        const auto list = run("xprop -root _NET_CLIENT_LIST").output;
        char hex[32];
        // xdotool gives the id in decimal while _NET_CLIENT_LIST lists hex: 4194311 becomes
        // 0x400007.
        std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(probeWindow));
        // The surrounding wait's result is ignored, so after its timeout setup simply goes on.
        return list.find(hex) == std::string::npos;
    });
}

// Writes a PulseAudio script that serves a unix socket in the runtime folder and makes a null sink
// the default output. The default input is either a 440 Hz sine or the sink's monitor. pulseaudio
// is then started on that script and polled with pactl until it answers.
void XSession::startSound()
{
    fs::create_directories(runtimeDir_ + "/pulse");
    const std::string socket = runtimeDir_ + "/pulse/native";
    {
        std::ofstream script(directory_ + "/test.pa");
        script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket << "\n"
               << "load-module module-null-sink sink_name=nullsink\n"
               << "load-module module-sine-source source_name=sine440 rate=44100 frequency=440\n"
               << "set-default-sink nullsink\nset-default-source "
               << (options_.recordPlayedSound ? "nullsink.monitor" : "sine440") << "\n";
        if (options_.recordPlayedSound)
            script << "load-module module-suspend-on-idle timeout=1\n";
    }
    // -n skips the default script, so only test.pa is loaded. The "DISPLAY=" extra entry empties
    // DISPLAY for the daemon.
    pulsePid_ = spawn({"pulseaudio", "-n", "-F", directory_ + "/test.pa", "--daemonize=no", "--exit-idle-time=-1",
                       "--use-pid-file=no", "--log-target=stderr"},
                      directory_ + "/pulse.log", {"DISPLAY="});
    // Set before the poll because run hands it to pactl as PULSE_SERVER.
    pulseServer_ = "unix:" + socket;
    if (!waitUntil([&] { return run("pactl info >/dev/null 2>&1").exitCode == 0; }))
        throw std::runtime_error("PulseAudio did not start");
}

// Sends SIGTERM to the child's group and to the child, then polls waitpid for up to 100 × 20 ms =
// 2 s. After that it sends SIGKILL to both and reaps with a blocking wait. pid becomes -1, so a
// later stop of the same pid, such as the destructor's after endX, does nothing.
void XSession::stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        sleepMs(20);
    }
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

CommandResult XSession::run(const std::string& command) const
{
    std::string prefix;
    for (const auto& e : environment())
        prefix += shellQuote(e) + " ";
    // env -i followed by each session variable as a quoted NAME=value word starts the shell with
    // exactly environment() and nothing inherited.
    const std::string full = "cd " + shellQuote(directory_) + " && env -i " + prefix + "sh -c " + shellQuote(command);
    CommandResult result;
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    // Only stdout is captured; stderr reaches the test's own. exitCode stays -1 if popen fails or
    // the shell died from a signal.
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

CommandResult XSession::xdotool(const std::string& arguments) const { return run("xdotool " + arguments); }

void XSession::startProgram(const std::vector<std::string>& extraEnvironment)
{
    startProgramFile(programPath("vornakel"), extraEnvironment);
}

void XSession::startProgramFile(const std::string& path, const std::vector<std::string>& extraEnvironment)
{
    // The pid is kept for waitProgramStatus and for the destructor's stop.
    programPid_ = spawn({path}, programLogFile(), extraEnvironment);
}

// Turns a wait status into a number: a normal exit gives its code and death by a signal gives 128
// plus the signal, so SIGKILL (9) gives 137.
std::optional<int> XSession::waitProgramExit(std::chrono::milliseconds timeout)
{
    const auto status = waitProgramStatus(timeout);
    if (!status)
        return std::nullopt;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

// Polls every 20 ms with wait4 so the reaped child's resource usage lands in programUsage_. After
// reaping, programPid_ is -1, so later calls return nullopt at once and the destructor skips it.
// It also gives nullopt on timeout or when no program runs.
std::optional<int> XSession::waitProgramStatus(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (programPid_ > 0) {
        int status = 0;
        const pid_t done = ::wait4(programPid_, &status, WNOHANG, &programUsage_);
        if (done == programPid_) {
            programPid_ = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        sleepMs(20);
    }
    return std::nullopt;
}

// The ^ and $ anchors make xdotool's regular-expression match the whole title, so "Main" does not
// match "Main 2". Other regex characters in title keep their meaning. With several matches stoul
// reads only the first line, and on timeout id stays 0.
unsigned long XSession::waitForWindow(const std::string& title, std::chrono::milliseconds timeout)
{
    unsigned long id = 0;
    waitUntil(
        [&] {
            const auto r = xdotool("search --onlyvisible --name " + shellQuote("^" + title + "$"));
            if (r.exitCode != 0 || r.output.empty())
                return false;
            id = std::stoul(r.output);
            return true;
        },
        timeout);
    return id;
}

bool XSession::waitForNoWindow(const std::string& title, std::chrono::milliseconds timeout)
{
    // xdotool's search dies of BadWindow when a window goes away under it, printing nothing on
    // standard output: only a search that ends without a word on either stream found none.
    return waitUntil(
        [&] { return xdotool("search --onlyvisible --name " + shellQuote("^" + title + "$") + " 2>&1").output.empty(); },
        timeout);
}

// Reads the integer after each label in xwininfo's text; a missing label gives -1 for that field.
std::optional<XSession::Geometry> XSession::windowGeometry(unsigned long window) const
{
    const auto r = run("xwininfo -id " + std::to_string(window));
    if (r.exitCode != 0)
        return std::nullopt;
    Geometry g;
    auto field = [&](const std::string& name) {
        const auto at = r.output.find(name);
        return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + name.size());
    };
    g.x = field("Absolute upper-left X:");
    g.y = field("Absolute upper-left Y:");
    g.width = field("Width:");
    g.height = field("Height:");
    return g;
}

std::optional<RgbPicture> XSession::grabScreen() const
{
    // Each grab overwrites screen.ppm in the session folder, then convert decodes it back.
    const std::string file = directory_ + "/screen.ppm";
    if (run("import -window root -depth 8 " + shellQuote(file)).exitCode != 0)
        return std::nullopt;
    return decodeWithImageMagick(file);
}

// Grabs repeatedly until two consecutive grabs are equal. On timeout it returns the latest grab,
// settled or not. A failed grab never counts as settled.
std::optional<RgbPicture> XSession::grabSettledScreen() const
{
    std::optional<RgbPicture> last = grabScreen();
    std::optional<RgbPicture> current;
    waitUntil([&] {
        current = grabScreen();
        const bool settled = current && last && *current == *last;
        last = current;
        return settled;
    });
    return current;
}

} // namespace vornakel::testing
