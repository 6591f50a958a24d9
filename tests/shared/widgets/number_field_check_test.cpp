#include "shared/widgets/number_field_check.h"

#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

TEST(NumberFieldRule, ReadsWhatItCanAndRefusesTheRestWithAReason)
{
    const NumberRule count{0, 1000, true, true};
    const NumberRule fee{0, 100, false, true};
    const NumberRule optional{0, 100, false, false};
    const struct {
        const char *typed;
        NumberRule rule;
        std::optional<double> value;
        const char *problem; // the start of the message; empty when read
    } cases[] = {
        {"12", count, 12, ""},
        {"  7 ", count, 7, ""},
        {"១២", count, 12, ""},
        {"٣", count, 3, ""},
        {"x1", count, std::nullopt, "Enter a number"},
        {"1x", count, std::nullopt, "Enter a number"},
        {"1.5", count, std::nullopt, "Enter a whole number"},
        {"-5", fee, std::nullopt, "Enter 0 or more"},
        {"100.5", fee, std::nullopt, "Enter 100 or less"},
        {"2.5", fee, 2.5, ""},
        {".5", fee, 0.5, ""},
        {"1.2.3", fee, std::nullopt, "Enter a number"},
        {"", fee, std::nullopt, "Enter a number"},
        {"", optional, std::nullopt, ""},
        {"1e3", fee, std::nullopt, "Enter a number"},
    };
    for (const auto &c : cases) {
        const NumberReading reading = readNumber(QString::fromUtf8(c.typed), c.rule);
        EXPECT_EQ(reading.value, c.value) << c.typed;
        if (*c.problem)
            EXPECT_TRUE(reading.problem.startsWith(QString::fromUtf8(c.problem))) << c.typed << ": " << reading.problem.toStdString();
        EXPECT_EQ(reading.ok(), *c.problem == 0) << c.typed;
    }
}

TEST(NumberFieldRule, AFormRefusesUntilCorrectedAndTakesTheUserToTheFirstMessage)
{
    QScrollArea area;
    area.resize(400, 240);
    area.setWidgetResizable(true);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    auto *name = new QLineEdit(QStringLiteral("Main warehouse"));
    column->addWidget(name);
    column->addSpacing(900);
    auto *box = new QWidget;
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->addWidget(new QLabel(QStringLiteral("Sort order")));
    auto *sortOrder = new QLineEdit(QStringLiteral("x1"));
    sortOrder->setObjectName(QStringLiteral("sortOrder"));
    boxColumn->addWidget(sortOrder);
    column->addWidget(box);
    auto *fee = new QLineEdit(QStringLiteral("-5"));
    column->addWidget(fee);
    area.setWidget(form);
    area.show();
    QApplication::setActiveWindow(&area);
    QApplication::processEvents();

    auto *sortCheck = new NumberFieldCheck(sortOrder, NumberRule{0, 9999, true, true});
    auto *feeCheck = new NumberFieldCheck(fee, NumberRule{0, 100, false, true});
    EXPECT_FALSE(sortCheck->message()->isVisibleTo(form));

    EXPECT_FALSE(checkNumberFields({sortCheck, feeCheck}));
    EXPECT_TRUE(sortCheck->message()->isVisibleTo(form));
    EXPECT_TRUE(feeCheck->message()->isVisibleTo(form));
    EXPECT_EQ(sortCheck->message()->text(), QStringLiteral("Enter a number, digits only"));
    EXPECT_EQ(sortCheck->message()->textFormat(), Qt::PlainText);
    // Under its field, in the same box.
    EXPECT_EQ(sortCheck->message()->parentWidget(), box);
    EXPECT_TRUE(sortOrder->hasFocus());
    EXPECT_GT(area.verticalScrollBar()->value(), 0);

    // A correction takes the message away at once; the other field keeps its own.
    sortOrder->selectAll();
    QTest::keyClicks(sortOrder, QStringLiteral("12"));
    EXPECT_FALSE(sortCheck->message()->isVisibleTo(form));
    EXPECT_TRUE(feeCheck->message()->isVisibleTo(form));
    fee->selectAll();
    QTest::keyClicks(fee, QStringLiteral("2.5"));
    EXPECT_FALSE(feeCheck->message()->isVisibleTo(form));
    EXPECT_TRUE(checkNumberFields({sortCheck, feeCheck}));
    EXPECT_EQ(feeCheck->check().value, 2.5);
}
