#include "LibraryFiles.h"
#include "platform/SharedLibrary.h"
#include "platform/core/Files.h"
#include "skin/SkinLibraryImage.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace vornakel;

namespace {
using ZlibVersion = const char*();
}

TEST(SharedLibraryFunction, BindsAtFirstCallSoALibraryWrittenLaterCanBeCalled)
{
    testkit::TemporaryFolder folder;
    const std::string path = (folder / "written-later.so").string();
    SharedLibraryFunction version(path, "zlibVersion");
    std::filesystem::copy_file(testkit::zlibPath(), path);

    auto* call = version.as<ZlibVersion>();
    ASSERT_NE(call, nullptr) << version.error();
    EXPECT_EQ(std::string(call()).substr(0, 2), "1.");
}

TEST(SharedLibraryFunction, AFailedBindingIsRememberedAndNotTriedAgain)
{
    testkit::TemporaryFolder folder;
    const std::string path = (folder / "missing.so").string();
    SharedLibraryFunction version(path, "zlibVersion");
    EXPECT_EQ(version.address(), nullptr);
    EXPECT_FALSE(version.error().empty());

    std::filesystem::copy_file(testkit::zlibPath(), path);
    EXPECT_EQ(version.address(), nullptr);
}

TEST(SharedLibraryFunction, AMissingFunctionOrAForeignFileGivesNoAddress)
{
    testkit::TemporaryFolder folder;
    SharedLibraryFunction absent(testkit::zlibPath(), "QvSkin_AttachRes");
    EXPECT_EQ(absent.address(), nullptr);
    EXPECT_NE(absent.error().find("QvSkin_AttachRes"), std::string::npos) << absent.error();

    const std::string text = (folder / "text.so").string();
    FILE* file = std::fopen(text.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("not a library\n", file);
    std::fclose(file);
    SharedLibraryFunction foreign(text, "QvSkin_AttachRes");
    EXPECT_EQ(foreign.address(), nullptr);
}

TEST(SharedLibraryFunction, ALibraryCutShortIsRefusedWithoutCrashing)
{
    testkit::TemporaryFolder folder;
    const auto image = skinLibraryImage();
    for (std::size_t size : {std::size_t(16), std::size_t(64), std::size_t(300), image.size() / 3, image.size() / 2}) {
        SCOPED_TRACE(size);
        const std::string path = (folder / ("cut-" + std::to_string(size) + ".so")).string();
        ASSERT_TRUE(writeWholeFile(path, image.first(size)));
        SharedLibraryFunction attach(path, "QvSkin_AttachRes");
        EXPECT_EQ(attach.address(), nullptr);
        EXPECT_FALSE(attach.error().empty());
    }
}
