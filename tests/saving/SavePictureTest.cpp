/*
 * Tests SavePictureAs, which asks for a file name and writes the canvas picture in the format
 * named by the file's extension, and the save dialog behind it. The SavePicture fixture puts a 7x5
 * picture on canvas_, and saveAs scripts the next file dialog's answer before calling
 * SavePictureAs. Results are checked with ImageMagick's identify for type and size, with the
 * messages and dialogs ScriptedResponder recorded, and by counting entries in the output folder.
 * Formats other than BMP go through the temporary BMP. The last two tests turn the responder off
 * and drive a real QFileDialog from a zero-delay timer.
 */
#include "SavingFixture.h"

#include "app/saving/SavePicture.h"
#include "platform/Canvas.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <fstream>

using namespace vornakel;
using namespace vornakel::testing;

namespace {

// "<type> <width> <height>" as ImageMagick's identify reads the file.
std::string identify(const std::string& path)
{
    // identify prints format, width and height. The path is single-quoted for the shell and errors
    // are discarded, so a file identify cannot read yields an empty string.
    const std::string command = "/usr/bin/identify -format '%m %w %h' '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    // A failed popen also yields an empty string, which matches no expected value.
    if (!pipe)
        return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    ::pclose(pipe);
    return out;
}

// A 7x5 picture: an odd width, so the BMP rows carry padding.
BmpImage testPicture()
{
    BmpImage image = makeBmpImage(7, 5);
    // Each pixel byte gets i × 37 truncated to 8 bits, so neighbouring bytes differ; offset 10,
    // for example, would hold 370 mod 256 = 114. The row padding is filled as well.
    for (std::size_t i = kBmpHeaderSize; i < image.size(); ++i)
        image[i] = std::uint8_t(i * 37);
    return image;
}

class SavePicture : public SavingFixture {
protected:
    void SetUp() override
    {
        SavingFixture::SetUp();
        // The canvas size matches the background picture, so canvas_.picture() is a 7x5 BMP, as
        // the first test asserts.
        canvas_.resize(7, 5);
        canvas_.setBackgroundPicture(testPicture());
    }

    void saveAs(const std::optional<std::string>& path)
    {
        // An empty optional scripts a cancelled dialog.
        ScriptedResponder::answerNextFileDialog(path ? std::optional(QString::fromStdString(*path)) : std::nullopt);
        SavePictureAs(nullptr, canvas_);
    }

    std::size_t filesIn(const std::string& folder)
    {
        // Counts every file and folder below, so folders a test created count too.
        return std::size_t(std::distance(std::filesystem::recursive_directory_iterator(folder),
                                         std::filesystem::recursive_directory_iterator()));
    }

    Canvas canvas_;
};

} // namespace

TEST_F(SavePicture, EachOfTheTenExtensionsWritesItsFormat)
{
    // identify names a .bmp BMP3 and a .pics PICT; every other type carries the extension's own
    // name.
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {{"bmp", "BMP3"}, {"jpg", "JPEG"}, {"tiff", "TIFF"}, {"png", "PNG"}, {"ppm", "PPM"},
                 {"pgm", "PGM"}, {"pbm", "PBM"},  {"pcx", "PCX"},    {"pics", "PICT"}, {"sgi", "SGI"}};
    const BmpImage picture = canvas_.picture();
    ASSERT_EQ(picture.size(), bmpFileSize(7, 5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The temporary BMP is deleted first, so if it exists after the save, this case wrote it.
        deleteFile(temporaryBmp());
        const std::string target = outputDir() + "/截图 1." + c.extension;
        ScriptedResponder::clearShownMessages();
        saveAs(target);
        EXPECT_EQ(identify(target), std::string(c.type) + " 7 5");
        EXPECT_TRUE(ScriptedResponder::shownMessages().empty());
        // A BMP target gets the canvas bytes directly. Every other format leaves the canvas BMP at
        // the temporary path, from which the target was converted.
        if (std::string(c.extension) == "bmp") {
            EXPECT_EQ(readWholeFile(target), picture) << "a BMP is the canvas's picture as it is";
            EXPECT_FALSE(fileExists(temporaryBmp())) << "a BMP save goes without the temporary file";
        } else {
            EXPECT_EQ(readWholeFile(temporaryBmp()), picture);
        }
    }
}

TEST_F(SavePicture, NamesWithoutOneOfTheTenLowerCaseExtensionsSaveNothingAndSaySo)
{
    // The folder's name ends in .pics, so a file inside it with no dot of its own has no
    // extension. This folder is also the one entry filesIn finds.
    std::filesystem::create_directories(outputDir() + "/folder.pics");
    // Extensions are matched case-sensitively against ten lower-case names. BMP, Jpg, jpeg, tif
    // and the pcis spelling are refused and quoted in the message. A name with no dot in its last
    // part, or one ending in a dot, is reported as having no extension.
    const struct {
        const char* name;
        const char* said;
    } cases[] = {{"/a.BMP", "“BMP”"},  {"/a.Jpg", "“Jpg”"}, {"/a.jpeg", "“jpeg”"}, {"/a.tif", "“tif”"},
                 {"/a.pcis", "“pcis”"}, {"/folder.pics/a", "没有扩展名"}, {"/a.", "没有扩展名"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deleteFile(temporaryBmp());
        ScriptedResponder::clearShownMessages();
        saveAs(outputDir() + c.name);
        EXPECT_EQ(filesIn(outputDir()), 1u) << "only the folder is there";
        // The temporary BMP is written before the extension is judged, so it holds the canvas even
        // when nothing is saved.
        EXPECT_EQ(readWholeFile(temporaryBmp()), canvas_.picture()) << "the temporary file is written first";
        const auto shown = ScriptedResponder::shownMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(outputDir() + c.name))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.said))) << shown[0].text.toStdString();
        // Every refusal lists the ten accepted extensions.
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("bmp、jpg、tiff、png、ppm、pgm、pbm、pcx、pics、sgi")));
    }
}

TEST_F(SavePicture, AFileThatIsNotWrittenIsReportedWithItsPathAndTheReason)
{
    // Folders named like the targets make saving to them fail as a folder. With them the output
    // folder has two entries, and no case may add to that.
    std::filesystem::create_directories(outputDir() + "/taken.png");
    std::filesystem::create_directories(outputDir() + "/taken.bmp");
    const struct {
        std::string target;
        std::string named; // the path the message names
        const char* reason;
        bool plantFifo;
    } cases[] = {
        {outputDir() + "/missing/a.bmp", outputDir() + "/missing/a.bmp", "文件夹或文件不存在", false},
        {outputDir() + "/missing/a.png", outputDir() + "/missing/a.png", "文件夹或文件不存在", false},
        {outputDir() + "/taken.bmp", outputDir() + "/taken.bmp", "这是一个文件夹", false},
        {outputDir() + "/taken.png", outputDir() + "/taken.png", "这是一个文件夹", false},
        // "temp.bmp" cannot be written: nothing is converted.
        {outputDir() + "/a.jpg", temporaryBmp(), "不是普通文件", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        deleteFile(temporaryBmp());
        // A FIFO at the temporary path makes the jpg save fail before conversion, and the message
        // names the temporary path rather than the target.
        if (c.plantFifo)
            ASSERT_EQ(::mkfifo(temporaryBmp().c_str(), 0600), 0);
        ScriptedResponder::clearShownMessages();
        saveAs(c.target);
        EXPECT_EQ(filesIn(outputDir()), 2u) << "nothing new in the folder";
        const auto shown = ScriptedResponder::shownMessages();
        ASSERT_EQ(shown.size(), 1u);
        // Failures are shown with flags 16, unlike the options window's notice, which has flags 0.
        EXPECT_EQ(shown[0].flags, 16);
        EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(c.named))) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.reason))) << shown[0].text.toStdString();
    }
}

TEST_F(SavePicture, ReplacesAnExistingFile)
{
    const std::string target = outputDir() + "/a.png";
    // An existing file with other content is overwritten with a real PNG.
    std::ofstream(target) << "old";
    saveAs(target);
    EXPECT_EQ(identify(target), "PNG 7 5");
}

TEST_F(SavePicture, ACancelledDialogWritesNothing)
{
    // A cancelled dialog leaves even the temporary BMP untouched, so that file is written only
    // after a name is chosen.
    const std::vector<std::uint8_t> before{'o', 'l', 'd'};
    ASSERT_TRUE(writeWholeFile(temporaryBmp(), before));
    saveAs(std::nullopt);
    EXPECT_EQ(readWholeFile(temporaryBmp()), before);
    EXPECT_EQ(filesIn(outputDir()), 0u);
}

TEST_F(SavePicture, AsksInTheScreenshotsFolderWithTheTenFormats)
{
    // A cancelled save still records the dialog's title, default name, starting folder and filter.
    saveAs(std::nullopt);
    const auto shown = ScriptedResponder::shownFileDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("保存抓屏图片"));
    EXPECT_EQ(shown[0].defaultName, QStringLiteral("未命名"));
    EXPECT_EQ(shown[0].initialFolder, QString::fromStdString(programDir() + "/截屏文件"));
    // The filter is label|pattern pairs joined by |. The PICS label says *.pcis while its pattern
    // is *.pics.
    EXPECT_EQ(shown[0].filter,
              QStringLiteral("BMP文件(*.bmp)|*.bmp|JPEG文件(*.jpg)|*.jpg|TIFF文件(*.tiff)|*.tiff|PNG文件(*.png)|*.png|"
                             "PPM文件(*.ppm)|*.ppm|PGM文件(*.pgm)|*.pgm|PBM文件(*.pbm)|*.pbm|PCX文件(*.pcx)|*.pcx|"
                             "PICS文件(*.pcis)|*.pics|SGI文件(*.sgi)|*.sgi"));
}

// The real dialog: every label is shown as written, and a label may name another pattern than the
// one that filters ("PICS文件(*.pcis)" lists *.pics files).
TEST_F(SavePicture, TheDialogShowsTheLabelsAndFiltersByThePatterns)
{
    // One file for each pattern, including a .pcis file that the PICS filter must hide.
    for (const char* name : {"a.pics", "b.pcis", "c.bmp", "d.png"})
        std::ofstream(outputDir() + "/" + name) << "x";
    FileDialogSpec spec = pictureSaveDialogSpec();
    spec.initialFolder = QString::fromStdString(outputDir());
    // With the responder off, askSaveFileName shows a real QFileDialog; the responder is turned
    // back on after the dialog returns.
    ScriptedResponder::disable();

    QStringList labels;
    QStringList listed;
    QStringList filterPatterns;
    QString typedName;
    auto inspect = [&](QFileDialog* dialog) {
        // The combo box, name box and list are found by the object names of the widget-based
        // QFileDialog. An ASSERT ends the lambda early if one is missing.
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            labels << combo->itemText(i);
        auto* lineEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        typedName = lineEdit ? lineEdit->text() : QString();
        // setCurrentIndex does not emit activated, which is the signal a user's pick emits, so the
        // test emits it itself to apply filter 8.
        combo->setCurrentIndex(8);
        combo->activated(8);
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        filterPatterns = model->nameFilters();
        auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // The model fills in the background; wait for the listing.
        for (int tries = 0; tries < 200 && listed.isEmpty(); ++tries) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                if (!view->isRowHidden(row))
                    listed << view->model()->index(row, 0, root).data().toString();
        }
    };
    // askSaveFileName blocks in the dialog's modal loop, so the zero-delay timer fires inside it,
    // with the dialog as the active modal widget. Rejecting the dialog makes the answer empty.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspect(dialog);
        dialog->reject();
    });
    const auto answer = askSaveFileName(nullptr, spec);
    ScriptedResponder::enable();

    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(labels, QStringList({"BMP文件(*.bmp)", "JPEG文件(*.jpg)", "TIFF文件(*.tiff)", "PNG文件(*.png)",
                                   "PPM文件(*.ppm)", "PGM文件(*.pgm)", "PBM文件(*.pbm)", "PCX文件(*.pcx)",
                                   "PICS文件(*.pcis)", "SGI文件(*.sgi)"}));
    EXPECT_EQ(typedName, QStringLiteral("未命名"));
    // Filter 8 filters by *.pics, so only a.pics is listed and not the b.pcis its label names.
    EXPECT_EQ(filterPatterns, QStringList({"*.pics"}));
    EXPECT_EQ(listed, QStringList({"a.pics"}));
}

// A name typed without an extension takes the extension of the filter the user picked.
TEST_F(SavePicture, TheDialogAddsThePickedFiltersExtension)
{
    // Filter 3 is PNG, 8 is PICS and 0 is BMP. A typed name that already has an extension keeps
    // it, even with the JPEG filter picked.
    const struct {
        int filter;
        const char* typed;
        const char* chosen;
    } cases[] = {{3, "region2", "region2.png"}, {8, "shot", "shot.pics"}, {0, "plain", "plain.bmp"},
                 {1, "named.png", "named.png"}};
    FileDialogSpec spec = pictureSaveDialogSpec();
    spec.initialFolder = QString::fromStdString(outputDir());
    ScriptedResponder::disable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* lineEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(combo && lineEdit);
            combo->setCurrentIndex(c.filter);
            combo->activated(c.filter);
            // Both activation signals are emitted, as a user's pick would emit them, before the
            // name is typed.
            combo->textActivated(combo->itemText(c.filter));
            lineEdit->setText(QString::fromUtf8(c.typed));
            // accept is called as the dialog's slot, as pressing Save would call it, so the dialog
            // adds the extension itself.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const auto answer = askSaveFileName(nullptr, spec);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->toStdString(), outputDir() + "/" + c.chosen);
    }
    // Turned back on only after all cases. If an ASSERT ends a case early, the next test's SetUp
    // turns it on instead.
    ScriptedResponder::enable();
}
