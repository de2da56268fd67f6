// Recordings onto a small disk that fills up: the file ends playable with the pictures stored
// before the failed write, or the user is told that it is not whole. Mounts a tmpfs, so it needs
// root (as CI has).
#include "ProgramSession.h"
#include "ProgramWindows.h"

#include "platform/core/Files.h"
#include "platform/core/Ini.h"
#include "recording/format/RecordingDecoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

constexpr std::size_t kHeadSize = 154'112 + 20;

// A tmpfs mounted over a folder for as long as it lives.
class SmallDisk {
public:
    SmallDisk(const XSession& session, std::string folder, const char* size)
        : session_(session)
        , folder_(std::move(folder))
    {
        session_.run("mkdir -p " + shellQuote(folder_));
        mounted_ = session_.run("mount -t tmpfs -o size=" + std::string(size) + " tmpfs " + shellQuote(folder_)).exitCode == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            session_.run("umount -l " + shellQuote(folder_));
    }
    bool mounted() const { return mounted_; }

    // Fills the disk up to `left` bytes of room.
    void fillLeaving(std::size_t left) const
    {
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(folder_.c_str(), &fs), 0);
        const std::size_t room = std::size_t(fs.f_bavail) * fs.f_frsize;
        ASSERT_GT(room, left);
        session_.run("head -c " + std::to_string(room - left) + " /dev/zero > " + shellQuote(folder_ + "/filler"));
    }
    void empty() const { session_.run("rm -f " + shellQuote(folder_ + "/filler")); }

private:
    const XSession& session_;
    std::string folder_;
    bool mounted_ = false;
};

class RecordingDiskFull : public ::testing::Test {
public:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        writeIniValue(session.programPath("config.ini"), "Notice", "Host", "127.0.0.1:9");
        // The smallest sound, so that the room left holds it.
        const std::string settings = session.programPath("配置.ini");
        writeIniValue(settings, "config", "线路数", "1");
        writeIniValue(settings, "config", "采样率", "8000");
        writeIniValue(settings, "config", "采样大小", "8");
        disk = std::make_unique<SmallDisk>(session, session.programPath("录象文件"), "24m");
        ASSERT_TRUE(disk->mounted());
        session.run("xsetroot -solid '#204060'");
        // A screen of noise: changes that hardly compress.
        session.run("python3 -c \"import os,sys; sys.stdout.buffer.write(b'P6 1920 1080 255\\n' + "
                    "os.urandom(1920*1080*3))\" > noise.ppm && convert noise.ppm noise.xwd");
        session.startProgram();
        window = session.waitForWindow("VornakelV1.2");
        ASSERT_NE(window, 0u);
    }
    void TearDown() override
    {
        session.run("kill $(cat xwud.pid) 2>/dev/null");
        if (session.programPid() > 0) {
            session.run("kill " + std::to_string(session.programPid()));
            session.waitProgramExit(std::chrono::seconds(10));
        }
        disk.reset();
    }

    std::string startRecording(const std::string& name)
    {
        // A recording leaves the window minimised.
        session.run("wmctrl -i -a " + std::to_string(window));
        XSession::sleepMs(500);
        return startRecordingNamed(session, window, name);
    }

    // The whole screen changes, rows of one colour each time.
    void changeWholeScreen(int i) const
    {
        session.run(std::string("xsetroot -solid ") + (i % 2 ? "'#a03020'" : "'#204060'"));
        XSession::sleepMs(120);
    }
    // The screen shows noise and the background in turn.
    void showNoise(int i) const
    {
        if (i % 2)
            session.run("kill $(cat xwud.pid) 2>/dev/null");
        else
            session.run("xwud -in noise.xwd -geometry +0+0 >/dev/null 2>&1 & echo $! > xwud.pid");
        XSession::sleepMs(300);
    }

    XSession session{withProgram({.withSound = true})};
    std::unique_ptr<SmallDisk> disk;
    unsigned long window = 0;
};

struct DiskCase {
    const char* name;
    // Runs the recording into `file` until the disk fills up and the program says so.
    std::function<void(RecordingDiskFull&, const std::string& file)> record;
    bool playable;
};

} // namespace

TEST_F(RecordingDiskFull, EndsWithAPlayableFileOrSaysItIsNot)
{
    const DiskCase cases[] = {
        {"moment",
         [](RecordingDiskFull& t, const std::string& file) {
             // One chunk reaches the file; then the disk is full while the next one is written.
             for (int i = 0; i < 200 && readWholeFile(file).size() <= kHeadSize; ++i)
                 t.changeWholeScreen(i);
             ASSERT_GT(readWholeFile(file).size(), kHeadSize) << "no chunk was written";
             t.disk->fillLeaving(4 << 20);
             for (int i = 0; i < 200 && !t.session.waitForWindow("错误", std::chrono::milliseconds(1)); ++i)
                 t.showNoise(i);
             t.disk->empty();
         },
         true},
        {"end",
         [](RecordingDiskFull& t, const std::string&) {
             for (int i = 0; i < 4; ++i)
                 t.changeWholeScreen(i);
             t.disk->fillLeaving(100 << 10);
             t.session.xdotool("key F5");
         },
         false},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        disk->empty();
        const std::string file = startRecording(c.name);
        ASSERT_FALSE(file.empty()) << "the recording did not start";
        c.record(*this, file);
        const unsigned long message = session.waitForWindow("错误", std::chrono::seconds(60));
        ASSERT_NE(message, 0u) << "the user was not told";
        session.run("kill $(cat xwud.pid) 2>/dev/null");
        ASSERT_TRUE(XSession::waitUntil([&] { return !fileExists(session.programPath("录象文件/temp.wav")); }));
        session.run("wmctrl -i -c " + std::to_string(message));
        ASSERT_TRUE(session.waitForNoWindow("错误"));

        const auto bytes = readWholeFile(file);
        if (!c.playable) {
            EXPECT_THROW(recording::decodeRecording(bytes), recording::RecordingFormatError);
            continue;
        }
        const auto decoded = recording::decodeRecording(bytes);
        ASSERT_FALSE(decoded.frames.empty());
        EXPECT_EQ(decoded.trailer.lastElapsedMs, decoded.frames.back().header.elapsedMs);
        EXPECT_GT(decoded.wav.size(), 44u) << "the sound was lost";
        // Nothing was appended once the disk had room again.
        EXPECT_EQ(readWholeFile(file).size(), bytes.size());
    }

    // The player plays the file that was kept.
    session.run("wmctrl -i -c " + std::to_string(window));
    ASSERT_TRUE(session.waitProgramExit(std::chrono::seconds(30)));
    const std::string kept = session.programPath("录象文件/moment.exe");
    session.startProgramFile(kept);
    EXPECT_NE(session.waitForWindow("moment.exe", std::chrono::seconds(20)), 0u) << "the player refused the file";
}
