// The writers that read the BMP file as they go fail, naming the file, when it becomes shorter
// than its header said after they were started, instead of writing a picture of whatever they got.
#include "TestPictures.h"

#include "platform/formats/PictureWriters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vornakel;
using namespace vornakel::test;

TEST(ShortenedSource, FailsWithTheFileNamedInEveryWriterThatReadsAsItGoes)
{
    const struct {
        const char* name;
        std::function<ConversionResult(const BmpSource&, std::FILE*)> write;
    } writers[] = {
        {"JPEG in 4 strips", [](const BmpSource& s, std::FILE* out) { return writeJpeg(s, out, 75, 4); }},
        {"PNG in 4 bands", [](const BmpSource& s, std::FILE* out) { return writePng(s, out, 4); }},
        {"PNG in 1 band", [](const BmpSource& s, std::FILE* out) { return writePng(s, out, 1); }},
        {"TIFF", [](const BmpSource& s, std::FILE* out) { return writeTiff(s, out); }},
    };
    TemporaryFolder folder;
    const auto bmpPath = folder.path() / "temp.bmp";
    const BmpImage bmp = makeVariedPicture(300, 400);
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        const OpenBmpFile source(bmpPath, bmp);
        ASSERT_TRUE(source.ok());
        // Another program cuts the file in half: the top rows, stored last in a bottom-up file, are gone.
        std::filesystem::resize_file(bmpPath, bmp.size() / 2);
        std::FILE* out = std::fopen((folder.path() / "picture.out").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const ConversionResult result = writer.write(source.source(), out);
        std::fclose(out);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find("无法读取“" + bmpPath.string() + "”"), std::string::npos)
            << result.error;
    }
}
