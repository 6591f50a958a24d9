/*
 * Lets tests of the profile file pages work on real files while steering what would otherwise
 * depend on the machine or the user. HookedFileSystem passes calls on to the local file system and
 * can fail chosen steps, and ScriptedChooser answers in place of a file dialog. The functions at
 * the end find, click and close the windows that the pages open.
 */
#pragma once

#include "feature/printing/presentation/pages/profile_file_chooser.h"
#include "feature/printing/presentation/pages/profile_file_system.h"
#include "support/wait.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zv::testing {

// The local file system with chosen standard folders and a hook that can fail any step:
// it gets the step's name ("list", "size", "read", "readAll", "write", "rename", "remove")
// and the path, and throws to fail it.
class HookedFileSystem final : public ProfileFileSystem {
public:
    // Runs before the real call, so a step that it fails by throwing has not touched the disk.
    // When unset, the steps go straight through. The path questions, such as exists() and
    // parent(), do not consult it.
    std::function<void(const QString &step, const QString &path)> hook;
    QString downloads;
    QString documents;

    bool exists(const QString &path) const override { return local().exists(path); }
    bool isDirectory(const QString &path) const override { return local().isDirectory(path); }
    bool isRegularFile(const QString &path) const override { return local().isRegularFile(path); }
    qint64 size(const QString &path) const override
    {
        check(QStringLiteral("size"), path);
        return local().size(path);
    }
    QList<ProfileFolderEntry> list(const QString &folder) const override
    {
        check(QStringLiteral("list"), folder);
        return local().list(folder);
    }
    QString parent(const QString &folder) const override { return local().parent(folder); }
    QString join(const QString &folder, const QString &name) const override { return local().join(folder, name); }
    QString fileName(const QString &path) const override { return local().fileName(path); }
    // The hook sees the opening only. The reader handed back is the local one, so reads made
    // through it later are not reported.
    std::unique_ptr<ProfileFileReader> openRead(const QString &path) override
    {
        check(QStringLiteral("read"), path);
        return local().openRead(path);
    }
    QByteArray readAll(const QString &path) override
    {
        check(QStringLiteral("readAll"), path);
        return local().readAll(path);
    }
    void writeAndFlush(const QString &path, const QByteArray &bytes) override
    {
        check(QStringLiteral("write"), path);
        local().writeAndFlush(path, bytes);
    }
    void renameOver(const QString &from, const QString &to) override
    {
        // The hook gets the source path, so a test that wants to fail the rename must match the
        // file being moved and not its destination.
        check(QStringLiteral("rename"), from);
        local().renameOver(from, to);
    }
    void remove(const QString &path) override
    {
        check(QStringLiteral("remove"), path);
        local().remove(path);
    }
    QString downloadsFolder() const override { return downloads; }
    QString documentsFolder() const override { return documents; }

private:
    static ProfileFileSystem &local() { return *localProfileFileSystem(); }
    void check(const QString &step, const QString &path) const
    {
        if (hook)
            hook(step, path);
    }
};

// Hands back fixed answers instead of opening a browser, and remembers the start folders.
class ScriptedChooser final : public ProfileFileChooser {
public:
    // An empty optional, the initial state, stands for a pick that chose nothing.
    std::optional<QString> file;
    std::optional<QString> folder;
    QStringList startFolders;

    Job<std::optional<QString>> pickProfileFile(QWidget *, QString startFolder) override
    {
        startFolders.append(startFolder);
        // The coroutine returns a local copy, which leaves `file` unchanged for the next call even
        // if co_return moves from its operand.
        std::optional<QString> answer = file;
        co_return answer;
    }
    Job<std::optional<QString>> pickExportFolder(QWidget *, QString startFolder) override
    {
        startFolders.append(startFolder);
        std::optional<QString> answer = folder;
        co_return answer;
    }
};

// The visible top-level widget of that object name, once it shows.
template <class T = QDialog> T *waitForWindow(const QString &objectName, int timeoutMs = 30000)
{
    T *found = nullptr;
    waitUntil(
        [&] {
            // The cast gives null for a visible widget of that name but of another class, and the
            // wait then goes on. If several match, the last one in the list counts.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == objectName && w->isVisible())
                    found = qobject_cast<T *>(w);
            return found != nullptr;
        },
        timeoutMs);
    // Still null when the time runs out, so callers must check it before use.
    return found;
}

// Looks once and does not wait, which suits checks that a window is absent.
inline bool windowShown(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return true;
    return false;
}

inline void clickChild(QWidget *parent, const QString &objectName)
{
    auto *button = parent->findChild<QPushButton *>(objectName);
    // A fatal assertion returns from this helper only; the calling test runs on unless it checks
    // for the failure itself.
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void closeDialogs()
{
    // topLevelWidgets() returns its own list, so hiding dialogs does not disturb the loop. Ending
    // them with Rejected gives the code that opened them the result of a cancel.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
}

} // namespace zv::testing
