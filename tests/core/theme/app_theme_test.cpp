/*
 * Checks the light and dark themes at three levels: the colour values they hand out, the style
 * sheet made from them, and the pixels that widgets really paint. Component colours are compared
 * with fixed values or with roles of the colour scheme, and text is measured against its
 * background by contrast ratio. The painting tests show real widgets, let events run, then grab an
 * image and sample points in it. Applying a theme changes the whole application, so the last test
 * saves the style sheet, palette, font and style first and puts them back at the end.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Renders the widget with its children and reads one pixel. The point is in widget coordinates,
// which match image pixels at a device pixel ratio of 1.
QColor pixelAt(QWidget *widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

// Colours drawn through a style sheet may be off by a rounding step.
bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    // Compares red, green and blue separately and ignores alpha. With the default tolerance, 100
    // against 103 passes and 100 against 104 does not.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor &c)
{
    return c.name(QColor::HexArgb).toStdString();
}

} // namespace

TEST(AppThemeTest, SnackBarsAndTooltipsAreDarkBrownInLightAndHighestSurfaceInDark)
{
    const AppTheme light = AppTheme::light();
    const AppTheme dark = AppTheme::dark();
    EXPECT_EQ(light.snackBar().background, QColor::fromRgba(0xFF2C2310));
    EXPECT_EQ(light.snackBar().text, QColor::fromRgba(0xFFF5E8CC));
    EXPECT_EQ(light.tooltip().background, QColor::fromRgba(0xFF2C2310));
    EXPECT_EQ(light.tooltip().text, QColor::fromRgba(0xFFF5E8CC));
    EXPECT_EQ(light.palette().color(QPalette::ToolTipBase), QColor::fromRgba(0xFF2C2310));

    // The dark values are compared with scheme roles, not literals, so changing a role in the dark
    // scheme keeps this half passing as long as the components follow it.
    EXPECT_EQ(dark.snackBar().background, dark.scheme().surfaceContainerHighest);
    EXPECT_EQ(dark.snackBar().text, dark.scheme().onSurface);
    EXPECT_EQ(dark.tooltip().background, dark.scheme().surfaceContainerHighest);
    EXPECT_EQ(dark.tooltip().text, dark.scheme().onSurface);
    EXPECT_EQ(dark.snackBar().action, dark.scheme().primary);
}

TEST(AppThemeTest, AppBarAndTabsAreAmberWithDarkBrownInLightAndDarkSurfacesWithAmberSelectionInDark)
{
    const AppTheme light = AppTheme::light();
    const QColor brown = QColor::fromRgba(0xFF3D1E00);
    EXPECT_EQ(light.appBar().background, QColor::fromRgba(0xFFFBA205));
    EXPECT_EQ(light.appBar().foreground, brown);
    EXPECT_EQ(light.tabBar().selected, brown);
    EXPECT_EQ(light.tabBar().indicator, brown);
    // The unselected tab is the same brown at 80% opacity, so its contrast depends on the bar
    // showing through.
    EXPECT_EQ(light.tabBar().unselected, withOpacity(brown, 0.80));

    const AppTheme dark = AppTheme::dark();
    EXPECT_EQ(dark.appBar().background, dark.scheme().surfaceContainer);
    EXPECT_EQ(dark.appBar().foreground, dark.scheme().onSurface);
    EXPECT_EQ(dark.tabBar().selected, QColor::fromRgba(0xFFFFB930));
    EXPECT_EQ(dark.tabBar().indicator, QColor::fromRgba(0xFFFFB930));
    EXPECT_EQ(dark.tabBar().unselected, dark.scheme().onSurfaceVariant);
}

TEST(AppThemeTest, EveryTextColourOfBothThemesReadsAtFourAndAHalfToOneOnWhatLiesUnderIt)
{
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        const ColorScheme &s = theme.scheme();
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        // Pairs a text colour with what lies beneath it. Outlined and text buttons are measured
        // against the surface or card they sit on, because that is what the reader sees behind the
        // label.
        const struct {
            const char *name;
            QColor text, under;
        } pairs[] = {
            {"app bar", theme.appBar().foreground, theme.appBar().background},
            {"selected tab in the bar", theme.tabBar().selected, theme.appBar().background},
            {"other tab in the bar", theme.tabBar().unselected, theme.appBar().background},
            {"elevated button", theme.elevatedButton().foreground, theme.elevatedButton().background},
            {"filled button", theme.filledButton().foreground, theme.filledButton().background},
            {"outlined button", theme.outlinedButton().foreground, s.surface},
            {"text button on a card", theme.textButton().foreground, theme.card().background},
            {"text button on the darkest surface", theme.textButton().foreground, s.surfaceContainerHighest},
            {"primary text on the page", theme.primaryText(), s.surface},
            {"primary text on a tinted container", theme.primaryText(), s.primaryContainer},
            {"floating field label", theme.field().floatingLabel.color, theme.field().fill},
            {"chip", theme.chip().label.color, theme.chip().background},
            {"selected rail entry", theme.navigationRail().selectedLabel, theme.navigationRail().background},
            {"snack bar", theme.snackBar().text, theme.snackBar().background},
            {"snack bar action", theme.snackBar().action, theme.snackBar().background},
            {"tooltip", theme.tooltip().text, theme.tooltip().background},
            {"badge", theme.badge().label, theme.badge().background},
            {"secondary text", s.onSurfaceVariant, s.surfaceContainerHighest},
        };
        // 4.5 is the WCAG AA minimum for normal text. The checks don't stop at the first failure,
        // so one run lists the failing pairs of both themes.
        for (const auto &pair : pairs)
            EXPECT_GE(contrastRatio(pair.text, pair.under), 4.5)
                << pair.name << ": " << describe(pair.text) << " on " << describe(pair.under);
    }
}

TEST(AppThemeTest, ContrastFollowsTheWcagFormulaAndReadableOnMovesOnlyAsFarAsNeeded)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: 1.05 / 0.05 = 21 for
    // black on white and 1.05 / 1.05 = 1 for white on white. Grey 0x77 lands just under the 4.5
    // limit.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    // Fully transparent black over white looks white, so text has to be blended with its
    // background before it is measured.
    EXPECT_NEAR(contrastRatio(withOpacity(Qt::black, 0.0), Qt::white), 1.0, 1e-9);

    const QColor amber = QColor::fromRgba(0xFFFBA205);
    const QColor cream = QColor::fromRgba(0xFFFFF8EE);
    // The result must reach 4.5 but stay under 5.0, so turning amber straight into black would
    // fail. A colour that already reads well comes back unchanged, and on a dark background the
    // shift goes towards lighter.
    const QColor readable = readableOn(amber, cream);
    EXPECT_GE(contrastRatio(readable, cream), 4.5);
    EXPECT_LT(contrastRatio(readable, cream), 5.0) << "no darker than it needs to be";
    EXPECT_GT(readable.red(), readable.green()) << "still amber";
    EXPECT_EQ(readableOn(Qt::black, cream), QColor(Qt::black));
    const QColor night = QColor::fromRgba(0xFF131109);
    EXPECT_GE(contrastRatio(readableOn(QColor::fromRgba(0xFF7A6A52), night), night), 4.5) << "lightened on dark";
}

TEST(AppThemeTest, MissingSchemeRolesFallBackToSurfaceAndOnSurface)
{
    ColorScheme partial = ColorScheme::light();
    // An invalid QColor stands for a role the scheme doesn't define.
    partial.surfaceContainerHigh = QColor();
    partial.surfaceContainerLowest = QColor();
    partial.onSurfaceVariant = QColor();
    const AppTheme theme = AppTheme::buildTheme(partial);
    EXPECT_EQ(theme.scheme().surfaceContainerHigh, partial.surface);
    // The card and the body text are checked as well, to show that the substitutes reach the
    // component styles and not just the scheme.
    EXPECT_EQ(theme.card().background, partial.surface);
    EXPECT_EQ(theme.text(TextRole::bodyMedium).color, partial.onSurface);
}

TEST(AppThemeTest, EveryTokenOfTheStyleSheetIsFilledInBothThemes)
{
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        const QString sheet = theme.styleSheet();
        // A "${" left in the sheet means a placeholder that was not replaced by a value.
        EXPECT_FALSE(sheet.contains(QStringLiteral("${"))) << sheet.toStdString();
    }
}

// Draws controls under the light theme's style sheet and reads back the colours it painted.
TEST(AppThemeTest, StyleSheetPaintsButtonsChipsCardsAndFieldsInTheirRoles)
{
    const AppTheme theme = AppTheme::light();
    const ColorScheme &s = theme.scheme();
    QWidget host;
    host.setStyleSheet(theme.styleSheet());
    // Gives the host a known background. The outlined button is expected to show the surface
    // colour, so what lies behind it must not depend on the platform's palette.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, s.surface);
    host.setPalette(palette);
    auto *layout = new QVBoxLayout(&host);

    struct Case {
        const char *name;
        QWidget *widget;
        QColor expected;
    };
    auto *elevated = new QPushButton(QStringLiteral("Save"));
    auto *filled = new QPushButton(QStringLiteral("Save"));
    // Style sheet selectors read dynamic properties when a widget is polished. Setting them before
    // the widget joins the host avoids having to polish it again.
    filled->setProperty("variant", QStringLiteral("filled"));
    auto *outlined = new QPushButton(QStringLiteral("Save"));
    outlined->setProperty("variant", QStringLiteral("outlined"));
    auto *disabled = new QPushButton(QStringLiteral("Save"));
    disabled->setEnabled(false);
    auto *chip = new QPushButton(QStringLiteral("Paid"));
    chip->setProperty("chip", true);
    // Has to come before setChecked, which has no effect on a button that isn't checkable.
    chip->setCheckable(true);
    chip->setChecked(true);
    auto *card = new QFrame;
    card->setProperty("card", true);
    // An empty frame has no contents to give it a size, so it needs a minimum to leave something
    // to sample.
    card->setMinimumSize(120, 60);
    auto *field = new QLineEdit;
    const Case cases[] = {
        {"elevated button", elevated, s.primary},
        {"filled button", filled, s.primary},
        {"outlined button", outlined, s.surface},
        {"disabled button", disabled, s.surfaceContainerHighest},
        {"selected chip", chip, s.primaryContainer},
        {"card", card, theme.card().background},
        {"field", field, theme.field().fill},
    };
    // The widgets were made without a parent; adding them to the layout makes the host their
    // owner, and it deletes them when it goes out of scope.
    for (const Case &c : cases)
        layout->addWidget(c.widget);
    host.resize(320, 600);
    host.show();
    // Lets the layout and the first paint happen, since the positions sampled below depend on the
    // final geometry.
    QApplication::processEvents();

    for (const Case &c : cases) {
        // Left of centre, inside the padding: away from the text and the rounded corners.
        const QPoint inside(std::min(c.widget->width() / 2, 20), c.widget->height() / 2);
        // Samples the host, not the control, so that a background showing through counts too. A
        // control 300 wide and 40 high is read at (20, 20) of its own area, one 30 wide at x = 15.
        const QColor painted = pixelAt(&host, c.widget->mapTo(&host, inside));
        EXPECT_TRUE(near(painted, c.expected)) << c.name << ": painted " << describe(painted) << ", expected "
                                               << describe(c.expected);
    }
}

TEST(AppThemeTest, ApplyInstallsTheKhmerFontPaletteAndStyleAndMakesTheThemeCurrent)
{
    const QString oldSheet = qApp->styleSheet();
    const QPalette oldPalette = QApplication::palette();
    const QFont oldFont = QApplication::font();
    // The name is kept and not the pointer, because QApplication deletes a style it owns when
    // another replaces it.
    const QString oldStyle = QApplication::style()->name();

    AppTheme::apply(*qApp, AppTheme::dark());
    EXPECT_TRUE(AppTheme::loadFonts());
    EXPECT_EQ(QApplication::font().families().value(0), QStringLiteral("Noto Sans Khmer"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::dark().scheme().surface);
    EXPECT_TRUE(AppTheme::current().isDark());
    EXPECT_EQ(qApp->styleSheet(), AppTheme::dark().styleSheet());

    // The theme's style draws check boxes: a checked one is filled with the primary colour.
    QCheckBox box(QStringLiteral("Print receipt"));
    box.setChecked(true);
    box.show();
    QApplication::processEvents();
    QStyleOptionButton option;
    // Copies the box's state and geometry into the option, from which the style works out where
    // the indicator sits.
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    // Four pixels in from the top left corner, past the indicator's edge. The tolerance is 24 per
    // channel here, so a slightly blended pixel still passes.
    const QColor corner = pixelAt(&box, indicator.topLeft() + QPoint(4, 4));
    EXPECT_TRUE(near(corner, AppTheme::dark().scheme().primary, 24)) << describe(corner);

    // Makes the light theme current again before the saved settings return. The palette and font
    // come after the style, since changing the style can alter the palette. An ASSERT earlier in
    // this test would skip this restoring when it failed.
    AppTheme::apply(*qApp, AppTheme::light());
    qApp->setStyleSheet(oldSheet);
    QApplication::setStyle(QStyleFactory::create(oldStyle));
    QApplication::setPalette(oldPalette);
    QApplication::setFont(oldFont);
}
