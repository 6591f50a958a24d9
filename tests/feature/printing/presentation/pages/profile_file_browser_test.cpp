/*
 * Checks how profile folders are listed and how the two browsing dialogs, one for picking a file
 * and one for picking a folder, move around and finish. Each test builds a real folder tree under
 * a temporary root and hands the dialogs a shared file system, whose hook can make a single step
 * fail. Helpers read and tap the rows of the dialog's list widget, and the tests then compare the
 * current folder, error text or chosen path.
 */
#include "feature/printing/presentation/pages/directory_picker_dialog.h"
#include "feature/printing/presentation/pages/profile_file_picker_dialog.h"
#include "feature/printing/profile_file_browser_test_support.h"
#include "support/screenshot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zv {
namespace {

using testing::HookedFileSystem;

// The same content goes into each file whatever its extension, so the listing test depends on
// names and file types.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
}

// A row's text holds the entry name on its first line, so anything after the line break is cut
// off. Rows without text are skipped. The dialog must contain the list, as the pointer is not
// checked.
QStringList listed(QWidget *dialog)
{
    QStringList out;
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("profileBrowserList"));
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->text().isEmpty())
            out.append(list->item(i)->text().section(QLatin1Char('\n'), 0, 0));
    return out;
}

// Emits the click signal directly, so the row need not be scrolled into view. An unknown name does
// nothing, which the caller notices only through its own checks.
void tapEntry(QWidget *dialog, const QString &name)
{
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("profileBrowserList"));
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().section(QLatin1Char('\n'), 0, 0) == name)
            Q_EMIT list->itemClicked(list->item(i));
}

class ProfileFileBrowserTest : public ::testing::Test {
protected:
    // Both folders are really created, so they also turn up when the root itself is listed.
    void SetUp() override
    {
        root = dir.path();
        files->downloads = root + QStringLiteral("/Downloads");
        files->documents = root + QStringLiteral("/Documents");
        QDir(root).mkpath(QStringLiteral("Downloads"));
        QDir(root).mkpath(QStringLiteral("Documents"));
    }
    void TearDown() override { testing::closeDialogs(); }

    QTemporaryDir dir;
    QString root;
    std::shared_ptr<HookedFileSystem> files = std::make_shared<HookedFileSystem>();
};

TEST_F(ProfileFileBrowserTest, ListsFoldersThenProfileFilesByCodeUnitWhateverTheExtensionCase)
{
    // "d.txt" and "noext" lack a profile extension and ".json" has no name before it, so all three
    // must be left out, while upper-case extensions count.
    for (const char *name : {"A.JSON", "b.yml", "c.ZVP", "d.txt", ".json", "e.yaml", "f.xml", "g.csv", "noext"})
        touch(root + QLatin1Char('/') + QLatin1String(name));
    QDir(root).mkdir(QStringLiteral("a"));
    QDir(root).mkdir(QStringLiteral("B"));
    // A pipe with a fitting name shows that the extension is not enough: the entry must also be a
    // regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.json")).constData(), 0600), 0);

    const ProfileFolderListing listing = listProfileFolder(*files, root, true);
    // Code unit order puts capitals first: B is 0x42, D is 0x44 and a is 0x61. An order that
    // ignores case would start with "a".
    EXPECT_EQ(listing.folders, (QStringList{QStringLiteral("B"), QStringLiteral("Documents"),
                                            QStringLiteral("Downloads"), QStringLiteral("a")}));
    EXPECT_EQ(listing.files, (QStringList{QStringLiteral("A.JSON"), QStringLiteral("b.yml"), QStringLiteral("c.ZVP"),
                                          QStringLiteral("e.yaml"), QStringLiteral("f.xml"), QStringLiteral("g.csv")}));
    // With the last argument false no files are returned, even though the folder holds matching
    // ones.
    EXPECT_TRUE(listProfileFolder(*files, root, false).files.isEmpty());
}

TEST_F(ProfileFileBrowserTest, FileBrowserMovesBetweenFoldersAndGivesTheTappedFile)
{
    QDir(root).mkpath(QStringLiteral("shop/inner"));
    touch(root + QStringLiteral("/shop/front.json"));
    ProfileFilePickerDialog dialog(root + QStringLiteral("/shop"), files);
    dialog.open();
    // By name alone "front.json" would precede "inner", so this order shows that folders come
    // first.
    EXPECT_EQ(listed(&dialog), (QStringList{QStringLiteral("inner"), QStringLiteral("front.json")}));
    testing::saveScreenshot(&dialog, QStringLiteral("printer_settings_file_browser"));

    tapEntry(&dialog, QStringLiteral("inner"));
    // The tap may take effect later, so its result is waited for, while the button clicks below
    // are checked at once.
    EXPECT_TRUE(testing::waitUntil([&] { return dialog.currentFolder() == root + QStringLiteral("/shop/inner"); }));
    testing::clickChild(&dialog, QStringLiteral("profileBrowserUp"));
    EXPECT_EQ(dialog.currentFolder(), root + QStringLiteral("/shop"));
    testing::clickChild(&dialog, QStringLiteral("profileBrowserDocuments"));
    EXPECT_EQ(dialog.currentFolder(), files->documents);
    testing::clickChild(&dialog, QStringLiteral("profileBrowserDownloads"));
    EXPECT_EQ(dialog.currentFolder(), files->downloads);
    // The dialog is in Downloads at this point, so ending up in Documents proves a fallback rather
    // than a click that did nothing. It also shows that the folder is looked up at click time.
    files->downloads.clear();
    testing::clickChild(&dialog, QStringLiteral("profileBrowserDownloads"));
    EXPECT_EQ(dialog.currentFolder(), files->documents);

    dialog.close();
    ProfileFilePickerDialog again(root + QStringLiteral("/shop"), files);
    again.open();
    // Tapping a file accepts the dialog at once, and the result is the full path rather than the
    // row's name.
    tapEntry(&again, QStringLiteral("front.json"));
    EXPECT_TRUE(testing::waitUntil([&] { return again.result() == QDialog::Accepted; }));
    EXPECT_EQ(again.chosen(), root + QStringLiteral("/shop/front.json"));
}

TEST_F(ProfileFileBrowserTest, UpAtTheRootStaysThere)
{
    ProfileFilePickerDialog dialog(QStringLiteral("/"), files);
    dialog.open();
    testing::clickChild(&dialog, QStringLiteral("profileBrowserUp"));
    EXPECT_EQ(dialog.currentFolder(), QStringLiteral("/"));
}

TEST_F(ProfileFileBrowserTest, ListingFailureIsSilentInTheFileBrowserAndShownInTheFolderBrowser)
{
    QDir(root).mkdir(QStringLiteral("locked"));
    // Only listing the locked folder fails; its parent can still be listed, which the step up
    // below relies on.
    files->hook = [](const QString &step, const QString &path) {
        if (step == QLatin1String("list") && path.endsWith(QLatin1String("locked")))
            throw ProfileFileError(QStringLiteral("Permission denied"));
    };
    ProfileFilePickerDialog picker(root + QStringLiteral("/locked"), files);
    picker.open();
    EXPECT_TRUE(listed(&picker).isEmpty());
    // Only visible labels count, since the user must not see the message.
    for (QLabel *label : picker.findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(QLatin1String("Permission"))) << label->text().toStdString();

    DirectoryPickerDialog folders(root + QStringLiteral("/locked"), files);
    folders.open();
    EXPECT_TRUE(listed(&folders).isEmpty());
    EXPECT_EQ(folders.errorText(), QStringLiteral("Permission denied"));
    // Moving to a folder that can be listed clears the earlier error.
    testing::clickChild(&folders, QStringLiteral("profileBrowserUp"));
    EXPECT_EQ(folders.errorText(), QString());
}

TEST_F(ProfileFileBrowserTest, SelectRefusesAMissingOrUnwritableFolderAndStaysOpen)
{
    const QString gone = root + QStringLiteral("/gone");
    QDir(root).mkdir(QStringLiteral("gone"));
    DirectoryPickerDialog dialog(gone, files);
    dialog.open();
    // The folder is there when the dialog opens and vanishes afterwards, so the refusal must come
    // from a check made on Select.
    QDir(gone).removeRecursively();
    testing::clickChild(&dialog, QStringLiteral("directoryPickerSelect"));
    EXPECT_EQ(dialog.errorText(), QStringLiteral("Folder not found."));
    EXPECT_TRUE(dialog.isVisible());

    // Root ignores 0555, so the refusal comes from the file system hook.
    const QString readOnly = root + QStringLiteral("/ro");
    QDir(root).mkdir(QStringLiteral("ro"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The path is captured by value because the hook stays in the fixture's file system after this
    // local is gone. Matching by prefix catches a test write inside the folder whatever its file
    // name.
    files->hook = [readOnly](const QString &step, const QString &path) {
        if (step == QLatin1String("write") && path.startsWith(readOnly))
            throw ProfileFileError(QStringLiteral("Permission denied"));
    };
    DirectoryPickerDialog readOnlyDialog(readOnly, files);
    readOnlyDialog.open();
    testing::clickChild(&readOnlyDialog, QStringLiteral("directoryPickerSelect"));
    // The dialog shows its own wording here, not the hook's text, unlike a listing failure.
    EXPECT_EQ(readOnlyDialog.errorText(), QStringLiteral("Folder is not writable."));
    testing::saveScreenshot(&readOnlyDialog, QStringLiteral("printer_settings_folder_browser"));
    EXPECT_TRUE(readOnlyDialog.isVisible());
    EXPECT_FALSE(readOnlyDialog.chosen());
}

TEST_F(ProfileFileBrowserTest, SelectGivesTheFolderAndLeavesNoWriteTestFile)
{
    DirectoryPickerDialog dialog(files->downloads, files);
    dialog.open();
    testing::clickChild(&dialog, QStringLiteral("directoryPickerSelect"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), files->downloads);
    // Hidden entries are included so that a dot-named test file would be found too. Without
    // NoDotAndDotDot the list would hold "." and ".." and could not be empty.
    EXPECT_TRUE(QDir(files->downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
} // namespace zv
