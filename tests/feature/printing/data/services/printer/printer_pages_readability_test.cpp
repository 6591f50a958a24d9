/*
 * Renders the printer settings page with stored profiles at 1366x768 and 1024x700 and fails if a
 * text in the window has too little contrast. The printer side is built once on fakes and shared
 * by both sizes, while the window, navigator, profile cubit and page are new for each. Each pass
 * pushes the page, waits for the profiles, checks it, saves a screenshot and pops it.
 */
#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/printer_settings_page.h"
#include "feature/printing/printer_profile_test_support.h"
#include "feature/printing/printer_test_support.h"
#include "support/readability.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QStackedWidget>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

class PrinterPagesReadability : public testing::PrinterProfileStoreFixture {};

TEST_F(PrinterPagesReadability, TheProfilesPageTitleBackArrowAndTilesReadAtBothDeskSizes)
{
    AppTheme::apply(*qApp, AppTheme::light());
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    put(QStringLiteral("b"), PrinterProfile::label, false, 2000);
    testing::RecordedPauses pauses;
    PrinterManager::Options options = testing::quickOptions(pauses);
    options.plugin = std::make_shared<FakePrinterPlugin>();
    auto printer = std::make_shared<PrinterCubit>(std::make_shared<ThermalPrinterService>(
        std::make_shared<testing::FakeProfileRepository>(), PrinterProfile::receipt,
        std::make_shared<PrinterManager>(options)));
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        // Adds the width to each failure message, which tells the two passes apart.
        SCOPED_TRACE(size.width());
        QStackedWidget host;
        host.resize(size);
        Navigator navigator(&host, [](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"));
        auto root = navigator.push(QStringLiteral("/"));
        auto holder = std::make_shared<PrinterProfileCubit>(repository, onboardingQuestion());
        auto *page = new PrinterSettingsPage(holder, printer, &navigator, ProfileFileServices{});
        auto shown = navigator.pushPage(page, RouteSettings{QStringLiteral("/pos/printer-settings"), {}});
        host.show();
        // Loading ends asynchronously; measuring earlier would judge a page without its profile
        // tiles. A timeout ends the whole test here.
        ASSERT_TRUE(waitUntil([&] { return holder->state().status == PrinterProfileStatus::loaded; }));
        QApplication::processEvents();
        // The contrast check looks at what is there, so a missing back arrow would slip past it
        // without this lookup by object name.
        ASSERT_NE(page->findChild<QToolButton *>(QStringLiteral("customAppBarBack")), nullptr);
        EXPECT_THAT(testing::lowContrastTexts(&host), ::testing::IsEmpty());
        testing::saveScreenshot(&host, QStringLiteral("printer_profiles_%1x%2").arg(size.width()).arg(size.height()));
        navigator.pop();
    }
}

} // namespace
} // namespace zv
