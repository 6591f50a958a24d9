/*
 * Shows the logout dialog over a window in the light theme and checks that its texts have enough
 * contrast and are not clipped, then saves a picture. Theme and translations are set up before any
 * widget exists, so the dialog is built with them.
 */
#include "feature/seller/presentation/widgets/logout_dialog.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "support/readability.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(LogoutDialogLook, BothAnswersReadOnTheDialog)
{
    AppTheme::apply(*qApp, AppTheme::light());
    Translator::instance().load();
    QWidget window;
    window.resize(1024, 700);
    window.show();
    LogoutDialog dialog(&window);
    dialog.show();
    ASSERT_TRUE(testing::waitUntil([&] { return dialog.isVisible(); }));
    QApplication::processEvents();
    // A missing button would leave no text to flag, so presence is asserted before the readability
    // checks.
    for (const char *name : {"logoutCancelButton", "logoutConfirmButton"})
        ASSERT_NE(dialog.findChild<QPushButton *>(QLatin1String(name)), nullptr) << name;
    EXPECT_THAT(testing::lowContrastTexts(&dialog), ::testing::IsEmpty());
    EXPECT_THAT(testing::clippedTexts(&dialog), ::testing::IsEmpty());
    testing::saveScreenshot(&dialog, QStringLiteral("logout_dialog"));
}

} // namespace
} // namespace zv
