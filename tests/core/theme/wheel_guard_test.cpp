/*
 * Checks that turning the wheel over a combo box, spin box or slider scrolls the surrounding page
 * and leaves the control's value alone, with or without focus. The fixture applies the light theme
 * to the application for each test and restores the previous sheet and style afterwards. Wheel
 * events are sent straight to the control, and the test then compares its value and the page's
 * scroll position.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// One notch down over the middle of `widget`, delivered as the window system would deliver it.
void wheelDown(QWidget *widget)
{
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    // An angle delta of -120 is one notch towards the user. sendEvent delivers it at once, and Qt
    // passes a wheel event that a widget ignores on to its parent, which is how the page can
    // receive it.
    QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

class WheelGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldSheet = qApp->styleSheet();
        m_oldStyle = QApplication::style()->name();
        AppTheme::apply(*qApp, AppTheme::light());
    }
    void TearDown() override
    {
        qApp->setStyleSheet(m_oldSheet);
        QApplication::setStyle(QStyleFactory::create(m_oldStyle));
    }

private:
    QString m_oldSheet, m_oldStyle;
};

} // namespace

TEST_F(WheelGuardTest, AWheelOverAClosedValueControlScrollsThePageAndChangesNoValueFocusedOrNot)
{
    QScrollArea area;
    area.resize(320, 200);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *role = new QComboBox;
    role->addItems({QStringLiteral("Cashier"), QStringLiteral("Store manager"), QStringLiteral("Owner")});
    auto *level = new QSpinBox;
    level->setRange(0, 10);
    // The starting values leave room for a step down the wheel: 3 in 0 to 10, 40 in 0 to 100, and
    // the first of three roles. A control that took the wheel would therefore show a change.
    level->setValue(3);
    auto *share = new QSlider(Qt::Horizontal);
    share->setRange(0, 100);
    share->setValue(40);
    layout->addWidget(role);
    layout->addWidget(level);
    layout->addWidget(share);
    // Makes the content far taller than the 200 pixel area, so there is something to scroll.
    layout->addSpacing(1200);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.show();
    QApplication::processEvents();

    const struct {
        const char *name;
        QWidget *widget;
        std::function<int()> value;
    } cases[] = {
        {"combo box", role, [role] { return role->currentIndex(); }},
        {"spin box", level, [level] { return level->value(); }},
        {"slider", share, [share] { return share->value(); }},
    };
    for (const auto &c : cases) {
        // WheelFocus is several bits that include those of StrongFocus, so the masked value is
        // compared with the whole flag: StrongFocus gives 11 & 15 = 11, which is not 15.
        EXPECT_NE(c.widget->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << c.name;
        c.widget->clearFocus();
        const int before = c.value();
        // Back to the top, so that a position above 0 proves this control's event scrolled the
        // page.
        area.verticalScrollBar()->setValue(0);
        wheelDown(c.widget);
        EXPECT_EQ(c.value(), before) << c.name;
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << c.name << ": the page did not scroll";
    }

    // Focused too (a role just chosen keeps the focus): the wheel still scrolls the page.
    QApplication::setActiveWindow(&area);
    for (const auto &c : cases) {
        c.widget->setFocus();
        // Without focus the checks below would merely repeat the first loop, so the test stops
        // here.
        ASSERT_TRUE(c.widget->hasFocus()) << c.name;
        const int before = c.value();
        area.verticalScrollBar()->setValue(0);
        for (int notch = 0; notch < 3; ++notch)
            wheelDown(c.widget);
        EXPECT_EQ(c.value(), before) << c.name << ": a focused control took the wheel";
        EXPECT_GT(area.verticalScrollBar()->value(), 0) << c.name << ": the page did not scroll";
    }
}
