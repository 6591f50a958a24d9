/*
 * Shows the colour picker's sheet and field under an application font sized in pixels, and counts
 * the messages Qt sends about a point size of zero or less. The counting handler passes each
 * message on to the handler it replaced. Both the handler and the font are global to the process,
 * so the test puts them back before it checks the count.
 */
#include "core/theme/app_theme.h"
#include "feature/app_config/presentation/widgets/color_picker.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace zv {
namespace {

int g_pointSizeWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

void countPointSizeWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A font set in pixels reports a point size of -1, so scaling that number and setting it back
    // draws this message.
    if (message.contains(QStringLiteral("Point size <= 0")))
        ++g_pointSizeWarnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

TEST(FontSizeWarnings, PagesThatScaleTheThemesFontWarnNothing)
{
    // The console's application font is the theme's, set in pixels, as at start-up.
    const QFont previousFont = QApplication::font();
    QApplication::setFont(AppTheme::current().font(TextRole::bodyMedium));
    g_pointSizeWarnings = 0;
    g_previousHandler = qInstallMessageHandler(countPointSizeWarnings);
    {
        QWidget anchor;
        anchor.resize(1024, 700);
        anchor.show();
        auto *sheet = new ColorPickerSheet(&anchor, QColor(0x2E, 0x7D, 0x32));
        sheet->show();
        QApplication::processEvents();
        (void)anchor.grab();
        ColorPickerField field(QStringLiteral("Accent"), true);
        field.show();
        (void)field.grab();
        delete sheet;
    }
    // The block above has already destroyed the widgets, so messages from their teardown are
    // counted too.
    qInstallMessageHandler(g_previousHandler);
    QApplication::setFont(previousFont);
    EXPECT_EQ(g_pointSizeWarnings, 0);
}

} // namespace
} // namespace zv
