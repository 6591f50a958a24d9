/*
 * Checks how text is shortened to fit a width. The first test takes one label through a narrow
 * row, a wide row, a larger font and a short text, each step starting from the state the last one
 * left, and compares the shown text and the tooltip each time. The second calls elidedLines
 * directly, with a width measured in the same font it passes.
 */
#include "shared/widgets/elided_label.h"

#include <QFont>
#include <QFontMetricsF>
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
    // Activating the layout hands the label its new width at once, so the checks below need no
    // event loop.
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

// Lines break between words where the words fit; only the last line is cut.
TEST(ElidedLabelTest, ElidedLinesWrapBetweenWordsAndCutOnlyTheLast)
{
    QFont font;
    font.setPixelSize(16);
    const QFontMetricsF fm(font);
    // A line holds "T-Shirt" with 4 pixels to spare, too few for another word beside it, so
    // "Cotton T-Shirt" has to take two lines.
    const qreal width = fm.horizontalAdvance(QStringLiteral("T-Shirt")) + 4;
    const struct {
        const char *text;
        int maxLines;
        QStringList expected;
    } cases[] = {
        // The whole text is wider than two widths but wraps whole on two lines.
        {"Cotton T-Shirt", 2, {QStringLiteral("Cotton"), QStringLiteral("T-Shirt")}},
        {"Tea", 2, {QStringLiteral("Tea")}},
        {"", 2, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elidedLines(QString::fromUtf8(c.text), font, width, c.maxLines), c.expected) << c.text;
    // Four words share two lines: "Cotton" takes the first, and what is left over goes to the
    // last, which must end in the ellipsis and still keep within the width.
    const QStringList cut = elidedLines(QStringLiteral("Cotton T-Shirt Extra Large"), font, width, 2);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut.first(), QStringLiteral("Cotton"));
    EXPECT_TRUE(cut.last().endsWith(QChar(0x2026))) << cut.last().toStdString();
    EXPECT_LE(fm.horizontalAdvance(cut.last()), width);
    // A word longer than the line is broken inside it rather than run past the edge.
    const QStringList word = elidedLines(QStringLiteral("Supercalifragilistic"), font, width, 3);
    for (const QString &line : word)
        EXPECT_LE(fm.horizontalAdvance(line), width + 0.5) << line.toStdString();
}

} // namespace
} // namespace zv
