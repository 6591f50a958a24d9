#include "core/utils/sanitizer_defaults.h"
#include "core/theme/bundled_fonts.h"

#include <QApplication>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Every test executable runs under one QApplication without a display, with the
// standard folders redirected so that no test touches the user's own files.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zv-tests"));
    QApplication::setApplicationName(QStringLiteral("zv-console-tests"));
    // Once, before any test paints: registering a font later clears caches in use.
    zv::bundledFonts();
    return RUN_ALL_TESTS();
}
