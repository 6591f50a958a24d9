/*
 * Checks that outside text appears with its tags as typed, in labels and in tooltips alike. The
 * tooltip text goes through shownByATooltip, which chooses between plain and rich text by Qt's own
 * test, so the comparison is with what a user would see and not with the escaped string.
 */
#include "shared/widgets/plain_label.h"

#include "shared/widgets/elided_label.h"
#include "shared/widgets/pill_label.h"

#include <QLabel>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

// What a tooltip shows of `tip`: it reads tags only when the text looks like markup.
QString shownByATooltip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

TEST(PlainLabelTest, ATooltipOfOutsideTextShowsItAsTyped)
{
    for (const QString &typed : {QStringLiteral("<font color=red size=7>FREE</font>"), QStringLiteral("<b>Sokha</b> & Co"),
                                 QStringLiteral("a < b > c"), QStringLiteral("Tom & Jerry &amp;"),
                                 QStringLiteral("ហាងកាហ្វេ <i>Dara</i>")}) {
        EXPECT_EQ(shownByATooltip(plainToolTip(typed)), typed) << typed.toStdString();
    }
    // Escaping a text that Qt does not take for markup would put &amp; on the screen, so it must
    // come back unchanged.
    EXPECT_EQ(plainToolTip(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom & Jerry")) << "plain text is left as it is";
}

TEST(PlainLabelTest, EveryLabelKindShowsTagsAsTyped)
{
    const QString typed = QStringLiteral("<font color=red size=7>FREE</font> and a long name after it");
    std::unique_ptr<QLabel> labels[] = {std::unique_ptr<QLabel>(plainLabel(typed)),
                                        std::unique_ptr<QLabel>(plainLabel(typed, TextRole::titleMedium, nullptr)),
                                        std::make_unique<ElidedLabel>(typed, nullptr), std::make_unique<PillLabel>(typed, nullptr)};
    for (const auto &label : labels) {
        // The text does not fit in 90 pixels, so the elided label shortens it and has a tooltip to
        // examine below.
        label->resize(90, 30);
        label->setText(label->text()); // as a page does when a row is read again
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->metaObject()->className();
    }
    // The cast relies on the ElidedLabel being third in the array.
    auto *elided = static_cast<ElidedLabel *>(labels[2].get());
    elided->show();
    ASSERT_FALSE(elided->toolTip().isEmpty());
    EXPECT_EQ(shownByATooltip(elided->toolTip()), typed);
}

} // namespace
} // namespace zv
