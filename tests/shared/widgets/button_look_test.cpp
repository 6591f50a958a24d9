/*
 * Paints real buttons under the light and the dark theme and judges from the pixels whether
 * enabled and disabled ones can be told apart. The fixture applies the theme to the whole
 * application, so it saves the style sheet and style first and puts them back afterwards.
 * buttonFill() finds a button's background colour, buttonInk() builds on it to find the label
 * colour, and farthestChannelOf() turns two colours into one number to hold against a threshold. A
 * separate test covers setButtonWaitingFor(), which ties a button's enabled state to a reason
 * text.
 */
#include "core/theme/app_theme.h"
#include "shared/widgets/custom_buttons.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The parameter picks the theme: true is dark, false is light.
class ButtonLookTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        m_oldSheet = qApp->styleSheet();
        m_oldStyle = QApplication::style()->name();
        AppTheme::apply(*qApp, GetParam() ? AppTheme::dark() : AppTheme::light());
    }
    void TearDown() override
    {
        qApp->setStyleSheet(m_oldSheet);
        QApplication::setStyle(QStyleFactory::create(m_oldStyle));
        // The saved sheet and style are set again after this call, so whatever the light theme
        // puts in their place does not outlast the test.
        AppTheme::apply(*qApp, AppTheme::light());
        qApp->setStyleSheet(m_oldSheet);
        QApplication::setStyle(QStyleFactory::create(m_oldStyle));
    }

private:
    QString m_oldSheet, m_oldStyle;
};

// The colour most of the button's padding (left of its text) is painted in.
QColor buttonFill(QPushButton *button)
{
    // The window is grabbed, not the button alone, so that a button without a fill of its own
    // shows the background it really stands on.
    const QImage picture = button->window()->grab(QRect(button->mapTo(button->window(), QPoint(0, 0)), button->size())).toImage();
    QHash<QRgb, int> counts;
    // Samples eight pixel columns near the left edge in the middle third of the height, which
    // keeps clear of the rounded corners and the label. Counting colours lets a few odd pixels be
    // outvoted.
    for (int y = picture.height() / 3; y < picture.height() * 2 / 3; ++y)
        for (int x = 4; x < 12; ++x)
            ++counts[picture.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// The colour of the button's darkest or lightest ink, whichever is farthest from its fill: its label.
QColor buttonInk(QPushButton *button)
{
    const QImage picture = button->window()->grab(QRect(button->mapTo(button->window(), QPoint(0, 0)), button->size())).toImage();
    const QColor fill = buttonFill(button);
    QColor best = fill;
    int far = -1;
    // Searches only the middle half in both directions, where the centred label is and the border
    // is not.
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y)
        for (int x = picture.width() / 4; x < picture.width() * 3 / 4; ++x) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            // Adds up the three channel differences: a fill of (255, 255, 255) against (55, 155,
            // 255) gives 200 + 100 + 0 = 300. A button with no visible label yields its own fill,
            // at distance 0.
            const int d = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue());
            if (d > far) {
                far = d;
                best = c;
            }
        }
    return best;
}

// Takes the largest difference in a single channel, from 0 to 255, and not the sum used in
// buttonInk(): (10, 20, 30) against (70, 25, 30) gives 60.
int farthestChannelOf(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Each of the theme's button styles looks enabled when enabled: the filled ones in a fill plainly
// unlike their disabled fill, the outlined and text ones in a label plainly unlike their disabled one.
TEST_P(ButtonLookTest, EveryStyleLooksEnabledOnlyWhenEnabled)
{
    QWidget window;
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    struct Case {
        const char *variant;
        bool judgedByFill;
    };
    // The empty variant leaves the property unset and so tests the plain button, which the trace
    // calls "elevated".
    const Case cases[] = {{"", true}, {"filled", true}, {"outlined", false}, {"text", false}};
    QList<std::pair<QPushButton *, QPushButton *>> pairs;
    for (const Case &c : cases) {
        auto *on = new QPushButton(QStringLiteral("Confirm location"));
        auto *off = new QPushButton(QStringLiteral("Confirm location"));
        // The property is set before the window is shown because style sheet selectors on a
        // property are evaluated when the widget is polished; a later change would need a
        // repolish.
        if (*c.variant) {
            on->setProperty("variant", QString::fromLatin1(c.variant));
            off->setProperty("variant", QString::fromLatin1(c.variant));
        }
        off->setEnabled(false);
        column->addWidget(on);
        column->addWidget(off);
        pairs.append(std::make_pair(on, off));
    }
    window.resize(360, 480);
    window.show();
    QApplication::processEvents();

    // pairs was filled in the order of cases, so one index serves both.
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(*cases[i].variant ? cases[i].variant : "elevated");
        auto [on, off] = pairs[i];
        if (cases[i].judgedByFill)
            EXPECT_GE(farthestChannelOf(buttonFill(on), buttonFill(off)), 60)
                << qPrintable(buttonFill(on).name()) << " against disabled " << qPrintable(buttonFill(off).name());
        // The label stands out of its own fill.
        EXPECT_GE(farthestChannelOf(buttonInk(on), buttonFill(on)), 100) << qPrintable(buttonInk(on).name()) << " on " << qPrintable(buttonFill(on).name());
        EXPECT_GE(farthestChannelOf(buttonInk(on), buttonInk(off)), 40) << qPrintable(buttonInk(on).name()) << " against disabled "
                                                              << qPrintable(buttonInk(off).name());
    }
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, ButtonLookTest, ::testing::Bool());

TEST(ButtonWaitingFor, AWaitingButtonIsDisabledAndSaysWhyAReadyOneSaysNothing)
{
    QPushButton button(QStringLiteral("Upload and ship"));
    setButtonWaitingFor(&button, QStringLiteral("Choose a photo first, or Skip"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), QStringLiteral("Choose a photo first, or Skip"));
    EXPECT_EQ(button.accessibleDescription(), QStringLiteral("Choose a photo first, or Skip"));
    // An empty reason means nothing is being waited for: the button is enabled again and its
    // tooltip cleared.
    setButtonWaitingFor(&button, QString());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(button.toolTip().isEmpty());
}

} // namespace
