/*
 * Checks the light theme by what is painted and laid out, not by the style sheet's text. Each test
 * builds a small window, shows it and lets pending events run, then measures it. Three of the
 * tests cut a widget's picture out of its window and compare colours, with tolerances wide enough
 * for small shade differences; the drop-down test compares item rectangles instead.
 */
#include "core/services/translator.h"
#include "core/theme/app_theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOption>
#include <QStyleFactory>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The theme applies to the whole application, so the sheet and style found before each test are
// put back after it.
class ChoiceLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldSheet = qApp->styleSheet();
        // Kept as a name and not a pointer, because the application owns its style and deletes it
        // when another is set.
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

// What `widget` looks like where it stands in its window, over what its window paints.
QImage pictureOf(QWidget *widget)
{
    QWidget *window = widget->window();
    // Grabbing the window and not the widget keeps the background behind a see-through button in
    // the picture. The image is in device pixels, so on a scaled screen it is larger than the
    // widget's size.
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

// The colour most of a widget is painted in.
QColor fillOf(QWidget *widget)
{
    const QImage picture = pictureOf(widget);
    // Counts colours in the middle half of the height and the middle three quarters of the width,
    // which leaves out borders and rounded corners. An 80 by 32 picture is read over columns 10 to
    // 69 and rows 8 to 23. The label's pixels are outnumbered by the fill, so the most frequent
    // colour is the fill.
    QHash<QRgb, int> counts;
    for (int y = picture.height() / 4; y < picture.height() * 3 / 4; ++y)
        for (int x = picture.width() / 8; x < picture.width() * 7 / 8; ++x)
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

// Sum of the channel differences, from 0 to 765, ignoring alpha: (250, 250, 250) and (246, 247,
// 250) are 7 apart, which passes as the same under the limit of 12.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

// Quiet means that a button's fill is the dialog's own background, within 12; a main action must
// be more than 40 away from it. The same is asked of flat, plain and button-box buttons, since
// each reaches the theme's rules in a different way.
TEST_F(ChoiceLookTest, ADialogsCancelIsQuietBesideItsMainAction)
{
    QDialog dialog;
    auto *column = new QVBoxLayout(&dialog);
    // A hand-made pair, as the print sheet has, and a standard button box.
    auto *row = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setFlat(true);
    auto *print = new QPushButton(QStringLiteral("Print invoice"));
    print->setProperty("variant", QStringLiteral("filled"));
    row->addWidget(cancel);
    row->addWidget(print);
    column->addLayout(row);
    // Plain buttons, as the reply dialog and the confirmations have: known by their name or text.
    auto *named = new QPushButton(QStringLiteral("Not now"));
    named->setObjectName(QStringLiteral("replyCancel"));
    auto *plain = new QPushButton(t("common.cancel"));
    auto *send = new QPushButton(QStringLiteral("Send reply"));
    send->setProperty("variant", QStringLiteral("filled"));
    column->addWidget(named);
    column->addWidget(plain);
    column->addWidget(send);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    column->addWidget(box);
    dialog.show();
    // Lets the dialog be laid out and styled, so that positions and colours are final before the
    // pictures are taken.
    QApplication::processEvents();

    const QColor under = AppTheme::current().dialog().background;
    const QColor primary = AppTheme::current().scheme().primary;
    EXPECT_LT(distance(fillOf(cancel), under), 12) << fillOf(cancel).name().toStdString();
    EXPECT_GT(distance(fillOf(print), under), 40) << fillOf(print).name().toStdString();
    EXPECT_LT(distance(fillOf(named), under), 12) << fillOf(named).name().toStdString();
    EXPECT_LT(distance(fillOf(plain), under), 12) << fillOf(plain).name().toStdString();
    EXPECT_GT(distance(fillOf(send), under), 40);
    EXPECT_LT(distance(fillOf(box->button(QDialogButtonBox::Cancel)), under), 12);
    // Stricter than for the other main buttons: OK has to match the primary colour itself, not
    // merely differ from the background.
    EXPECT_LT(distance(fillOf(box->button(QDialogButtonBox::Ok)), primary), 12);
}

// Builds each kind of button twice with the same text, so the checked state is the only intended
// difference between the two pictures.
TEST_F(ChoiceLookTest, AChosenChipSegmentOrViewSwitchLooksUnlikeTheOthers)
{
    QWidget page;
    auto *row = new QHBoxLayout(&page);
    const auto chip = [] {
        auto *b = new QPushButton(QStringLiteral("Home banner"));
        b->setProperty("chip", true);
        return b;
    };
    const auto segment = [] { return new QPushButton(QStringLiteral("Sales")); };
    const auto outlinedSegment = [] {
        auto *b = new QPushButton(QStringLiteral("Wi-Fi"));
        b->setProperty("variant", QStringLiteral("outlined"));
        return b;
    };
    const auto viewSwitch = [] {
        auto *b = new QToolButton;
        b->setText(QStringLiteral("Grid"));
        return b;
    };
    const struct {
        const char *name;
        std::function<QAbstractButton *()> make;
    } cases[] = {{"chip", chip}, {"segment", segment}, {"outlined segment", outlinedSegment}, {"view switch", viewSwitch}};
    // Filled in the order of cases, so index i below also finds the name to report.
    QList<std::pair<QAbstractButton *, QAbstractButton *>> pairs;
    for (const auto &c : cases) {
        QAbstractButton *chosen = c.make();
        QAbstractButton *other = c.make();
        for (QAbstractButton *b : {chosen, other}) {
            b->setCheckable(true);
            row->addWidget(b);
        }
        chosen->setChecked(true);
        pairs.append(std::make_pair(chosen, other));
    }
    page.show();
    QApplication::processEvents();
    for (int i = 0; i < pairs.size(); ++i) {
        const QImage chosen = pictureOf(pairs[i].first);
        const QImage other = pictureOf(pairs[i].second);
        int differing = 0;
        // The two may differ in size, so only the area common to both is compared.
        const QSize size = chosen.size().boundedTo(other.size());
        // Adds one for each pixel more than 40 apart. For a common area of 100 by 30, more than
        // 1500 of the 3000 pixels must differ, which an outline or a recoloured label alone would
        // not reach.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += distance(chosen.pixelColor(x, y), other.pixelColor(x, y)) > 40;
        // Most of the chosen one is painted otherwise, not a thin line.
        EXPECT_GT(differing, size.width() * size.height() / 2) << cases[i].name;
    }
}

TEST_F(ChoiceLookTest, ADropDownListShowsEveryItemWhereTheScreenHasRoom)
{
    QWidget page;
    // Near the top left of the screen, so that there is room for the list below the box.
    page.setGeometry(40, 40, 420, 160);
    auto *column = new QVBoxLayout(&page);
    auto *reason = new QComboBox;
    // Eleven items, one more than the ten a QComboBox shows by default before it scrolls.
    for (const char *item : {"Damaged", "Expired", "Lost", "Stolen", "Counted again", "Returned to supplier",
                             "Sample", "Internal use", "Found", "Moved", "Other"})
        reason->addItem(QString::fromLatin1(item));
    column->addWidget(reason);
    column->addStretch(1);
    page.show();
    QApplication::processEvents();

    reason->showPopup();
    QAbstractItemView *list = reason->view();
    ASSERT_TRUE(list->isVisible());
    // In viewport coordinates, as visualRect is, so a row that is scrolled away or cut at the edge
    // is not contained in it.
    const QRect shown = list->viewport()->rect();
    for (int row = 0; row < reason->count(); ++row) {
        const QRect item = list->visualRect(list->model()->index(row, 0));
        EXPECT_TRUE(shown.contains(item)) << reason->itemText(row).toStdString() << " is cut";
    }
    reason->hidePopup();
}

TEST_F(ChoiceLookTest, ASpinBoxsStepButtonsLieInsideItsRoundedBox)
{
    QWidget page;
    page.setGeometry(40, 40, 260, 160);
    auto *column = new QVBoxLayout(&page);
    auto *time = new QTimeEdit(QTime(20, 13));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *count = new QSpinBox;
    column->addWidget(time);
    column->addWidget(count);
    page.show();
    QApplication::processEvents();
    // The casts give both boxes one common type, which the braced list needs.
    for (QAbstractSpinBox *box : {static_cast<QAbstractSpinBox *>(time), static_cast<QAbstractSpinBox *>(count)}) {
        const QImage picture = pictureOf(box);
        // Beside the box's right outline only the outline is drawn: no button edge, dark, running
        // past the rounded corners.
        int dark = 0;
        // Looks at the last five columns without the top and bottom four rows: in a 100 by 32
        // picture, columns 95 to 99 and rows 4 to 27. Lightness runs from 0 to 255, so below 90
        // means clearly dark, and one such pixel fails the test.
        for (int y = 4; y < picture.height() - 4; ++y)
            for (int x = picture.width() - 5; x < picture.width(); ++x)
                dark += picture.pixelColor(x, y).lightness() < 90;
        EXPECT_EQ(dark, 0) << box->metaObject()->className();
    }
}
