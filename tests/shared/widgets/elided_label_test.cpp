#include "shared/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ElidedLabelTest, ALineTooLongForItsWidthEndsInAnEllipsisAndTheTooltipHoldsTheWhole)
{
    const QString whole = QStringLiteral("ផ្សារទំនើប ZV Mart Riverside · Phnom Penh branch with a long name");
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *label = new ElidedLabel(whole, &row);
    layout->addWidget(label);
    row.resize(120, 30);
    row.show();

    EXPECT_EQ(label->fullText(), whole);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(label->toolTip(), whole);

    row.resize(2000, 30);
    row.layout()->activate();
    EXPECT_EQ(label->text(), whole) << "widening the row shows the whole line again";
    EXPECT_TRUE(label->toolTip().isEmpty());

    QFont large = label->font();
    large.setPixelSize(40);
    row.resize(300, 60);
    row.layout()->activate();
    label->setFont(large);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << "a larger font cuts the line again";

    label->setFullText(QStringLiteral("Kep"));
    EXPECT_EQ(label->text(), QStringLiteral("Kep"));
    EXPECT_TRUE(label->toolTip().isEmpty());
}

} // namespace
} // namespace zv
