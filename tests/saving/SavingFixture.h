/*
 * Gives each saving test a fresh folder from mkdtemp holding program, tmp and out subfolders. The
 * program subfolder becomes the program directory the code under test sees. TMPDIR is pointed at
 * tmp, XDG_RUNTIME_DIR is unset and DISPLAY is set to an unused display. TearDown flushes deferred
 * deletes, then restores each of these and removes the folder.
 */
#pragma once
// A scratch program directory and folder for temporary files for tests of the saving code.
#include "app/saving/TemporaryPicture.h"
#include "platform/ScriptedResponder.h"
#include "platform/core/Files.h"
#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vornakel::testing {

class SavingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vornakel-saving-XXXXXX";
        // mkdtemp creates the folder and writes its name over the XXXXXX in pattern.
        directory_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(programDir() + "/截屏文件");
        std::filesystem::create_directories(tempDir());
        std::filesystem::create_directories(outputDir());
        setProgramDirectoryForTesting(programDir());
        // A variable that was unset or empty is remembered as empty and restored as unset.
        if (const char* old = std::getenv("TMPDIR"))
            oldTmpDir_ = old;
        ::setenv("TMPDIR", tempDir().c_str(), 1);
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            oldRuntimeDir_ = old;
        ::unsetenv("XDG_RUNTIME_DIR");
        // No X server: what the code looks for outside this process is not there.
        if (const char* old = std::getenv("DISPLAY"))
            oldDisplay_ = old;
        ::setenv("DISPLAY", ":64999", 1);
        // Ending with enable() starts each test with the responder on, even if an earlier test
        // stopped while it was disabled.
        ScriptedResponder::disable();
        ScriptedResponder::enable();
    }

    void TearDown() override
    {
        // Windows waiting on deleteLater are deleted before the program folder and the environment
        // are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setProgramDirectoryForTesting({});
        restore("TMPDIR", oldTmpDir_);
        restore("XDG_RUNTIME_DIR", oldRuntimeDir_);
        restore("DISPLAY", oldDisplay_);
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing in TearDown.
        std::filesystem::remove_all(directory_, ignored);
    }

    std::string programDir() const { return directory_ + "/program"; }
    std::string tempDir() const { return directory_ + "/tmp"; }
    std::string outputDir() const { return directory_ + "/out"; }
    static std::string temporaryBmp() { return temporaryBmpPath(); }

    static std::string fileText(const std::string& path)
    {
        const auto bytes = readWholeFile(path);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    static void restore(const char* name, const std::string& value)
    {
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }

    std::string directory_;
    std::string oldTmpDir_;
    std::string oldRuntimeDir_;
    std::string oldDisplay_;
};

} // namespace vornakel::testing
