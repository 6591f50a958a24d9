// Private memory of the console over a day's page openings: the console's own start-up in this
// process against the stand-in service, signed in as the shop owner on the selling screen, then
// the seller's pages opened from the rail in a loop (products, stock, orders, reports,
// promotions, staff, settings, point of sale), each left to load before the next. Private
// memory (anonymous pages plus file pages the process wrote to) is printed after every 20
// openings; the figure is the most it grows past the first reading after a whole loop (20
// openings), which stays under 5 MB when every page gives back what it took.
//
// Run it in a release build under a real X server (xvfb-run -s "-screen 0 1366x768x24"), or
// offscreen; `--openings=N` (default 200) and `--settle-ms=N` (default 900, the wait on each page).
#include "app/console_startup.h"
#include "core/theme/app_theme.h"
#include "console_drive.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using namespace zv::bench;

// The rail's entries, in the loop's order: products, stock, orders, reports, promotions,
// staff, settings, point of sale.
constexpr int kLoop[] = {2, 5, 3, 11, 4, 7, 8, 1};
constexpr int kLoopLength = int(std::size(kLoop));

} // namespace

int main(int argc, char **argv)
{
    int openings = 200;
    int settleMs = 900;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--openings=", 11) == 0)
            openings = std::atoi(argv[i] + 11);
        else if (std::strncmp(argv[i], "--settle-ms=", 12) == 0)
            settleMs = std::atoi(argv[i] + 12);
    }
    QTemporaryDir home;
    useNewHome(home.path());
    QApplication app(argc, argv);
    QProcess standIn;
    prepareConsole(app, standIn);
    int code = 0;
    {
        zv::ConsoleRoot root;
        auto starting = zv::startConsole(root);
        // The desk's window, whose seller page keeps the rail beside the selling screen.
        step(waitFor([] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isWindow() && !top->inherits("QMenu")) {
                    top->resize(1366, 768);
                    return true;
                }
            return false;
        }, 30000), "the main window");
        driveToSellingScreen();
        spin(settleMs);
        const MemoryReading start = readMemory();
        std::printf("openings    private MB   resident MB\n%8d %12.1f %13.1f\n", 0, start.privateMb, start.rssMb);
        std::optional<double> afterFirstLoop;
        double highest = 0;
        MemoryReading last = start;
        for (int n = 1; n <= openings; ++n) {
            const int entry = kLoop[(n - 1) % kLoopLength];
            QWidget *rail = shown(QStringLiteral("sellerRailEntry_%1").arg(entry));
            if (!rail) {
                std::fprintf(stderr, "seller pages memory loop: rail entry %d is not shown\n", entry);
                code = 2;
                break;
            }
            tap(rail);
            spin(settleMs);
            if (n % 20 == 0 || n == openings) {
                last = readMemory();
                std::printf("%8d %12.1f %13.1f\n", n, last.privateMb, last.rssMb);
                std::fflush(stdout);
                if (!afterFirstLoop && n >= kLoopLength)
                    afterFirstLoop = last.privateMb;
                highest = std::max(highest, last.privateMb);
            }
        }
        if (code == 0 && afterFirstLoop) {
            const double growth = highest - *afterFirstLoop;
            std::printf("after the first loop %.1f MB, highest later %.1f MB, at the end %.1f MB: growth %.1f MB "
                        "(limit 5 MB): %s\n",
                        *afterFirstLoop, highest, last.privateMb, growth, growth < 5.0 ? "ok" : "OVER");
            code = growth < 5.0 ? 0 : 1;
        }
        zv::shutDownConsole(root);
    }
    standIn.kill();
    standIn.waitForFinished(5000);
    return code;
}
