#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

// The folders whose coroutines serve a state holder, a page or a widget.
QStringList ownedCoroutineFiles()
{
    const QString root = QStringLiteral(ZV_SOURCE_DIR "/src");
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const bool presentation =
            relative.startsWith(QLatin1String("feature/")) && relative.contains(QLatin1String("/presentation/"));
        if (presentation || relative.startsWith(QLatin1String("shared/")) || relative.startsWith(QLatin1String("app/")))
            files.append(path);
    }
    return files;
}

QString readSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int lineOf(const QString &text, qsizetype offset)
{
    return int(text.left(offset).count(QLatin1Char('\n'))) + 1;
}

// Free helpers that wait only on what they own themselves, and so serve no owner that could go.
bool servesNoOwner(const QString &path)
{
    static const QStringList helpers = {
        // waits on a latch that outlives the dialog, and reads nothing of the caller
        QStringLiteral("shared/widgets/dialog_answer."),
        QStringLiteral("shared/widgets/dialog_result.h"),
        // the confirmation keeps its answer in state of its own and reads nothing of the caller
        QStringLiteral("shared/widgets/confirm_action."),
        // the network steps of resolving a video address, over replies they own
        QStringLiteral("shared/widgets/video_source."),
        // the source pickers keep their choice in shared state, not in the caller
        QStringLiteral("shared/widgets/custom_upload_widget."),
        // the receipt's print and save dialogs: they own the dialog and printer they wait on
        QStringLiteral("feature/printing/presentation/widgets/receipt_print_dialog."),
        // the customer display's start-up runs for the life of its own program
        QStringLiteral("feature/pos/presentation/pages/customer_display_window."),
        // the start-up sequence runs for the life of the program
        QStringLiteral("app/console_startup."),
        QStringLiteral("app/service_registry."),
    };
    return std::any_of(helpers.begin(), helpers.end(), [&](const QString &helper) { return path.contains(helper); });
}

// Every coroutine of a holder, page or widget is a Job, so that none resumes into an owner that is
// closed or gone. A lambda that is a plain task captures nothing of an owner.
TEST(JobSource, HolderAndPageCoroutinesAreBoundToTheirOwner)
{
    static const QRegularExpression taskFunction(
        QStringLiteral(R"(QCoro::Task<[^;{}()]*>\s+(?:[A-Za-z_]\w*::)*[A-Za-z_]\w*\s*\()"));
    static const QRegularExpression taskLambda(QStringLiteral(R"(->\s*QCoro::Task<)"));
    static const QRegularExpression ownerCapture(
        QStringLiteral(R"(\bthis\b|\[\s*[&=]|,\s*[&=]\s*[,\]]|QPointer|\bself\b|\bpage\b)"));
    QStringList offenders;
    const QStringList files = ownedCoroutineFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString &path : files) {
        const QString text = readSource(path);
        for (auto m = taskFunction.globalMatch(servesNoOwner(path) ? QString() : text); m.hasNext();) {
            const auto hit = m.next();
            offenders.append(QStringLiteral("%1:%2: %3").arg(path).arg(lineOf(text, hit.capturedStart())).arg(hit.captured()));
        }
        for (auto m = taskLambda.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            const qsizetype open = text.lastIndexOf(QLatin1Char('['), hit.capturedStart());
            const QString head = open < 0 ? QString() : text.mid(open, hit.capturedStart() - open);
            if (open < 0 || ownerCapture.match(head).hasMatch())
                offenders.append(QStringLiteral("%1:%2: lambda %3").arg(path).arg(lineOf(text, hit.capturedStart())).arg(head.simplified()));
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << "coroutines that resume without their owner's lifetime (make them Jobs):\n"
                                     << offenders.join(QLatin1Char('\n')).toStdString();
}

// A Job needs no hand-written guard after its awaits: the owner is there whenever it resumes.
TEST(JobSource, JobsCarryNoHandWrittenGuards)
{
    static const QRegularExpression jobStart(QStringLiteral(R"((?:^|\n)(?:static\s+)?Job<[^\n]*\)\s*(?:const\s*)?\n\{)"));
    static const QRegularExpression guard(QStringLiteral(R"(QPointer<[^>]*>\s+self\b|if \(!self\b)"));
    QStringList offenders;
    for (const QString &path : ownedCoroutineFiles()) {
        const QString text = readSource(path);
        for (auto m = jobStart.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            qsizetype end = text.indexOf(QLatin1String("\n}"), hit.capturedEnd());
            if (end < 0)
                end = text.size();
            const QString body = text.mid(hit.capturedEnd(), end - hit.capturedEnd());
            if (body.contains(QLatin1String("co_await")) && guard.match(body).hasMatch())
                offenders.append(QStringLiteral("%1:%2").arg(path).arg(lineOf(text, hit.capturedStart() + 1)));
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << "Jobs that still guard their owner by hand:\n"
                                     << offenders.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace zv
