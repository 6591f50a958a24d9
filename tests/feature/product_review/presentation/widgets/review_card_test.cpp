/*
 * Builds the review card, the summary card and the reply dialog from fixture reviews, then reads
 * their child widgets back by object name, label text and dynamic property, so those names are
 * part of what is checked. Card tests inject a fixed clock and log clicks as strings through the
 * card's actions. A card given a second review is compared part by part with a newly built one.
 * Dialog tests pass a coroutine as the submit step, and one of them holds it at a gate to look at
 * the dialog while a reply is under way.
 */
#include "feature/product_review/presentation/widgets/reply_dialog.h"
#include "feature/product_review/presentation/widgets/review_card.h"
#include "../../review_fixture_test.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

// Ages in this file are offsets from this instant, so expected texts do not depend on the real
// clock. UTC keeps an offset in seconds free of daylight-saving shifts.
const QDateTime kReviewNow(QDate(2026, 12, 12), QTime(12, 0), QTimeZone::utc());

// Units are cut down, not rounded: 59 days is 59 / 30 = 1 month. Months count 30 days and years
// 365, so 364 days still reads as 12 months (364 / 30) and 730 days is the first value to give 2
// years.
TEST(ReviewCardTexts, RelativeTimesCountWholeUnits)
{
    // The pairs sit on both sides of each unit change. The negative entry is a time one hour ahead
    // of now, which reads as "just now" instead of a negative age.
    const struct {
        qint64 secondsAgo;
        const char *text;
    } cases[] = {
        {59, "just now"},          {-3600, "just now"},          {60, "1m ago"},           {59 * 60, "59m ago"},
        {3600, "1h ago"},          {23 * 3600 + 59 * 60, "23h ago"}, {24 * 3600, "1d ago"}, {29 * 86400, "29d ago"},
        {30 * 86400, "1mo ago"},   {59 * 86400, "1mo ago"},      {364 * 86400, "12mo ago"}, {365 * 86400, "1y ago"},
        {729 * 86400, "1y ago"},   {730 * 86400, "2y ago"},
    };
    // Negating secondsAgo turns an age into a past time; for -3600 it adds an hour and gives the
    // future case.
    for (const auto &c : cases)
        EXPECT_EQ(reviewTimeAgo(kReviewNow.addSecs(-c.secondsAgo), kReviewNow), QString::fromUtf8(c.text)) << c.secondsAgo;
    // A review without a time gives an empty text, not "just now".
    EXPECT_EQ(reviewTimeAgo(std::nullopt, kReviewNow), QString());
}

// Both name parts are trimmed before they are joined by one space. A blank part counts the same as
// a missing one, so a last name alone gets no leading space, and two blank parts fall back to
// "Anonymous".
TEST(ReviewCardTexts, DisplayNamesTrimAndFallBack)
{
    const struct {
        std::optional<QString> first, last;
        const char *shown;
    } cases[] = {
        {QStringLiteral(" Ann "), std::nullopt, "Ann"},
        {QStringLiteral("  "), QStringLiteral(" "), "Anonymous"},
        {std::nullopt, std::nullopt, "Anonymous"},
        {QStringLiteral("សុខា"), QStringLiteral(" ចាន់ "), "សុខា ចាន់"},
        {std::nullopt, QStringLiteral("Keo"), "Keo"},
    };
    for (const auto &c : cases)
        EXPECT_EQ((ReviewUser{c.first, c.last, std::nullopt}.displayName()), QString::fromUtf8(c.shown));
}

class ReviewCardTest : public ::testing::Test {
protected:
    // Handlers append to calls in the order the card fires them. The list is captured as a plain
    // pointer, so it must outlive the card; with null the handlers are still set but record
    // nothing.
    static ReviewCard::Actions actions(QStringList *calls = nullptr)
    {
        ReviewCard::Actions a;
        // Replaces the card's clock, which makes texts such as "3h ago" exact.
        a.now = [] { return kReviewNow; };
        a.reply = [calls](const ProductReview &r) {
            if (calls)
                calls->append(QStringLiteral("reply ") + r.id);
        };
        a.openImage = [calls](const QString &url) {
            if (calls)
                calls->append(QStringLiteral("open ") + url);
        };
        return a;
    }
    static QString text(QWidget *root, const char *name)
    {
        auto *label = root->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Chips are found as plain widgets, so their wording is read from the "text" property. The
    // list keeps the order in which findChildren meets them, and the tests compare that order too.
    static QStringList chips(QWidget *root)
    {
        QStringList out;
        for (QWidget *chip : root->findChildren<QWidget *>(QStringLiteral("reviewMetricChip")))
            out.append(chip->property("text").toString());
        return out;
    }
};

TEST_F(ReviewCardTest, ACardShowsWhatTheReviewHolds)
{
    // The second argument is the rating, read back below as four filled stars.
    ProductReview review = testing::sampleReview(QStringLiteral("r1"), 4);
    review.user = ReviewUser{QStringLiteral(" Ann "), std::nullopt, std::nullopt};
    review.title = QStringLiteral("  Tasty  ");
    review.likeCount = 1;
    review.images = {QStringLiteral("http://127.0.0.1:1/a.png")};
    review.createdAt = kReviewNow.addSecs(-3 * 3600);
    review.reply = QStringLiteral("Thanks");
    // Having a reply text but no reply time is a valid state; the heading then stands without an
    // age.
    review.repliedAt = std::nullopt;
    QStringList calls;
    ReviewCard card(review, nullptr, actions(&calls));
    // The card is sized by its own height rule and shown, because the visibility check and the
    // mouse click below need a laid-out, visible card.
    card.resize(400, ReviewCard::heightFor(review, 400, false));
    card.show();
    EXPECT_EQ(text(&card, "reviewCardUser"), QStringLiteral("Ann"));
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("reviewAvatar"))->property("initial").toString(), QStringLiteral("A"));
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("reviewStars"))->property("filled").toInt(), 4);
    EXPECT_EQ(text(&card, "reviewCardTime"), QStringLiteral("3h ago"));
    EXPECT_EQ(text(&card, "reviewCardTitle"), QStringLiteral("Tasty"));
    EXPECT_EQ(text(&card, "reviewProductName"), QStringLiteral("Iced Coffee"));
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("reviewProductPlaceholder")), nullptr) << "no thumbnail: the parcel";
    // A chip puts the number before a fixed word, so one like reads "1 likes". The photo count
    // comes from the length of the images list.
    EXPECT_EQ(chips(&card), (QStringList{QStringLiteral("1 likes"), QStringLiteral("1 photos")}));
    // Answered without a time: no "· " part; the badge stands even without the permission.
    EXPECT_EQ(text(&card, "reviewReplyHead"), QStringLiteral("Your reply"));
    EXPECT_TRUE(card.findChild<QLabel *>(QStringLiteral("reviewRepliedBadge"))->isVisible());
    // An answered review gets no reply button; the unanswered one in the next test does.
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("reviewCardReplyButton")), nullptr);

    auto *photo = card.findChild<QWidget *>(QStringLiteral("reviewPhoto"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->size(), QSize(78, 78));
    // Without a position the click lands in the middle of the photo, and the handler must get the
    // image's own URL.
    QTest::mouseClick(photo, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{QStringLiteral("open http://127.0.0.1:1/a.png")});

    // With a reply time the heading gains its second part: 120 s / 60 = 2 minutes. A new card is
    // built from the changed review.
    review.repliedAt = kReviewNow.addSecs(-120);
    ReviewCard timed(review, nullptr, actions());
    EXPECT_EQ(text(&timed, "reviewReplyHead"), QStringLiteral("Your reply · 2m ago"));
}

// Text made of spaces is handled as if it were absent, for the reply as well as the comment.
// Missing user and product data must leave a usable card and not a crash.
TEST_F(ReviewCardTest, ABlankReplyIsUnansweredAndNoUserIsAnonymous)
{
    ProductReview review = testing::sampleReview(QStringLiteral("r2"), 0, QStringLiteral("   "));
    review.user.reset();
    review.product.reset();
    review.comment = QStringLiteral("  ");
    review.reportCount = 2;
    ReviewCard card(review, nullptr, actions());
    EXPECT_EQ(text(&card, "reviewCardUser"), QStringLiteral("Anonymous"));
    EXPECT_EQ(text(&card, "reviewCardTime"), QString());
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("reviewStars"))->property("filled").toInt(), 0);
    // The blank reply leaves no reply block and no badge, and the reply button is offered instead,
    // so the three checks must agree on what counts as answered.
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("reviewCardReply")), nullptr);
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("reviewRepliedBadge")), nullptr);
    EXPECT_EQ(card.findChild<QWidget *>(QStringLiteral("reviewProductRow")), nullptr);
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("reviewCardComment")), nullptr);
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("reviewCardReplyButton")), nullptr);
    EXPECT_EQ(chips(&card), QStringList{QStringLiteral("2 reports")});
    // The button's row is only there for those who may reply.
    EXPECT_GT(ReviewCard::heightFor(review, 400, true), ReviewCard::heightFor(review, 400, false));
}

// heightFor is called without a card, so a list can know a height before it builds one. It has to
// grow with the text and shrink as the width leaves room for longer lines.
TEST_F(ReviewCardTest, HeightsFollowTheTextsAndTheWidth)
{
    ProductReview shortOne = testing::sampleReview(QStringLiteral("s"));
    ProductReview longOne = shortOne;
    // The sentence has 33 characters, so twelve copies give 396, enough to wrap into more lines at
    // 300 than at 600.
    longOne.comment = QString(QStringLiteral("A long comment about the coffee. ")).repeated(12);
    EXPECT_GT(ReviewCard::heightFor(longOne, 300, true), ReviewCard::heightFor(shortOne, 300, true));
    EXPECT_GT(ReviewCard::heightFor(longOne, 300, true), ReviewCard::heightFor(longOne, 600, true));
    longOne.title = QStringLiteral("Title");
    EXPECT_GT(ReviewCard::heightFor(longOne, 300, true), ReviewCard::heightFor(shortOne, 300, true));
}

// Every part a card shows, with where it stands and what it says; the pictures' own loading
// and failure views are left out (they change as the network answers), and so are labels
// without text, which show nothing wherever they stand.
QStringList shownParts(QWidget *card)
{
    QStringList out;
    for (QWidget *w : card->findChildren<QWidget *>()) {
        // Visibility is judged relative to the card, so a part that a reused card has hidden is
        // skipped even though the widget still exists.
        if (!w->isVisibleTo(card))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->text().isEmpty() && label->pixmap().isNull())
            continue;
        bool insidePicture = false;
        // The walk starts at the parent, so the picture widget itself is still listed with its
        // place and size; what lies inside it is dropped, however deep.
        for (QWidget *up = w->parentWidget(); up && up != card; up = up->parentWidget())
            insidePicture = insidePicture || up->objectName() == u"appNetworkImage";
        if (insidePicture)
            continue;
        // Positions are mapped to the card's coordinates, since a position relative to the parent
        // would not show that a whole block had moved.
        const QRect at(w->mapTo(card, QPoint(0, 0)), w->size());
        QString part = QStringLiteral("%1#%2 %3,%4 %5x%6")
                           .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                           .arg(at.x())
                           .arg(at.y())
                           .arg(at.width())
                           .arg(at.height());
        if (auto *label = qobject_cast<QLabel *>(w))
            part += QStringLiteral(" \"%1\"").arg(label->text());
        // An unknown property gives an invalid QVariant and is skipped, so one loop serves widgets
        // of different kinds. Labels are left out because their text was added just above; buttons
        // are left out too, so a button is compared by name and geometry.
        for (const char *name : {"url", "filled", "initial", "text"})
            if (const QVariant value = w->property(name); value.isValid() && !qobject_cast<QLabel *>(w)
                                                          && !qobject_cast<QAbstractButton *>(w))
                part += QStringLiteral(" %1=%2").arg(QLatin1String(name), value.toString());
        out.append(part);
    }
    // findChildren follows the order of creation, which may differ between a reused and a new
    // card. Sorting makes the comparison depend on what is shown and not on how it was built.
    out.sort();
    return out;
}

// setReview must leave nothing behind from the earlier review. A new card for the same review
// serves as the reference, so no expected layout has to be written down here.
TEST_F(ReviewCardTest, ARecycledCardShowsOnlyTheReviewItIsGiven)
{
    // Fills the optional parts: title, full name, avatar, thumbnail, three photos, counts, and a
    // reply with its time.
    ProductReview rich = testing::sampleReview(QStringLiteral("rich"), 5, QStringLiteral("Thanks for the kind words!"));
    rich.title = QStringLiteral("Best coffee in town");
    rich.comment = QString(QStringLiteral("Strong and sweet, ឆ្ងាញ់ណាស់. ")).repeated(5);
    rich.user = ReviewUser{QStringLiteral("Sokha"), QStringLiteral("Chan"), QStringLiteral("http://127.0.0.1:1/face.png")};
    rich.product = ReviewProduct{QStringLiteral("Iced Coffee"), QStringLiteral("http://127.0.0.1:1/thumb.png")};
    rich.images = {QStringLiteral("http://127.0.0.1:1/p1.png"), QStringLiteral("http://127.0.0.1:1/p2.png"),
                   QStringLiteral("http://127.0.0.1:1/p3.png")};
    rich.likeCount = 2;
    rich.reportCount = 1;
    rich.createdAt = kReviewNow.addSecs(-2 * 86400);
    rich.repliedAt = kReviewNow.addSecs(-3600);

    // The opposite extreme, with no user, product or readable comment and a rating of 0, so parts
    // of the rich card have to disappear.
    ProductReview bare = testing::sampleReview(QStringLiteral("bare"), 0);
    bare.user.reset();
    bare.product.reset();
    bare.comment = QStringLiteral("  ");

    // Sits in between: it has the same kinds of parts as the rich review but fewer photos, no
    // thumbnail and no reply time, which catches values that are kept instead of replaced.
    ProductReview other = testing::sampleReview(QStringLiteral("other"), 2, QStringLiteral("Sorry, we will do better."));
    other.user = ReviewUser{QStringLiteral("វិបុល"), std::nullopt, std::nullopt};
    other.product = ReviewProduct{QStringLiteral("Num Pang"), std::nullopt};
    other.images = {QStringLiteral("http://127.0.0.1:1/p9.png")};
    other.createdAt = kReviewNow.addSecs(-90);

    // Both directions are covered, as hiding old parts and bringing them back are separate risks.
    const struct {
        const ProductReview *first, *then;
    } cases[] = {{&rich, &bare}, {&bare, &rich}, {&rich, &other}, {&other, &rich}, {&other, &bare}};
    for (const auto &c : cases) {
        const std::string at = QString(c.first->id + QStringLiteral(" then ") + c.then->id).toStdString();
        ReviewCard recycled(*c.first, nullptr, actions());
        recycled.resize(400, ReviewCard::heightFor(*c.first, 400, false));
        // Shown before setReview, so the change happens on a card that is already visible and laid
        // out.
        recycled.show();
        recycled.setReview(*c.then);
        // The caller sets the height again after setReview, as the new review may need more or
        // less room.
        recycled.resize(400, ReviewCard::heightFor(*c.then, 400, false));
        ReviewCard fresh(*c.then, nullptr, actions());
        fresh.resize(recycled.size());
        fresh.show();
        EXPECT_EQ(recycled.review(), *c.then) << at;
        EXPECT_EQ(recycled.property("reviewId").toString(), c.then->id) << at;
        // One part per line, converted to std::string so that a failure prints a readable
        // difference.
        EXPECT_EQ(shownParts(&recycled).join(u'\n').toStdString(), shownParts(&fresh).join(u'\n').toStdString()) << at;
    }

    // What the card does goes to the review it shows now.
    QStringList calls;
    ReviewCard card(rich, nullptr, actions(&calls));
    card.resize(400, ReviewCard::heightFor(rich, 400, false));
    card.show();
    card.setReview(other);
    card.resize(400, ReviewCard::heightFor(other, 400, false));
    QWidget *photo = nullptr;
    // The card may keep hidden photo widgets from the three-photo review, so a search by name
    // alone could return one that is no longer shown.
    for (QWidget *p : card.findChildren<QWidget *>(QStringLiteral("reviewPhoto")))
        if (p->isVisible())
            photo = p;
    ASSERT_NE(photo, nullptr);
    QTest::mouseClick(photo, Qt::LeftButton);
    // Triggering the action runs its handler without opening the menu, which would otherwise wait
    // for input.
    for (QAction *action : card.findChild<QMenu *>(QStringLiteral("reviewCardReplyActions"))->actions())
        if (action->objectName() == u"reviewCardEditReply")
            action->trigger();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("open http://127.0.0.1:1/p9.png"), QStringLiteral("reply other")}));
}

// The average's text and its stars are rounded separately: 4.26 reads as 4.3 but fills 4 stars,
// while 4.5 rounds up to 5.
TEST(ReviewSummaryTexts, FiguresRoundAsShown)
{
    EXPECT_EQ(ReviewSummaryCard::averageText(4.5), QStringLiteral("4.5"));
    EXPECT_EQ(ReviewSummaryCard::fullStars(4.5), 5);
    EXPECT_EQ(ReviewSummaryCard::averageText(4.26), QStringLiteral("4.3"));
    EXPECT_EQ(ReviewSummaryCard::fullStars(4.26), 4);
    EXPECT_EQ(ReviewSummaryCard::totalText(1), QStringLiteral("1 review"));
    EXPECT_EQ(ReviewSummaryCard::totalText(0), QStringLiteral("0 reviews"));
    // 2 of 3 is 66.7 and gives 67%; 1 of 8 is 12.5 and rounds up to 13%. Zero of zero must give 0%
    // and not divide by zero.
    EXPECT_EQ(ReviewSummaryCard::replyRateText(2, 3), QStringLiteral("67%"));
    EXPECT_EQ(ReviewSummaryCard::replyRateText(1, 8), QStringLiteral("13%"));
    EXPECT_EQ(ReviewSummaryCard::replyRateText(0, 0), QStringLiteral("0%"));
    // Bars run from five stars down to one and are scaled to the largest count, not to the total:
    // 10 / 10, 5 / 10, then 1 / 10 for one star. Ratings missing from the map give 0, and an empty
    // map gives five zeros.
    EXPECT_EQ(ReviewSummaryCard::barFractions({{5, 10}, {4, 5}, {1, 1}}), (QList<double>{1.0, 0.5, 0.0, 0.0, 0.1}));
    EXPECT_EQ(ReviewSummaryCard::barFractions({}), (QList<double>{0, 0, 0, 0, 0}));

    ReviewSummaryCard card;
    // The same figures now go through the widget: 1 of 8 must reach the rate label as 13%, and the
    // breakdown must reach the bars in the same order.
    card.setSummary(ProductReviewSummary{8, 1, 7, 4.26, {{5, 10}, {4, 5}, {1, 1}}});
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("reviewSummaryRateValue"))->text(), QStringLiteral("13%"));
    EXPECT_TRUE(card.findChild<QWidget *>(QStringLiteral("reviewSummaryUnreplied"))->property("strong").toBool());
    QList<double> bars;
    for (QWidget *bar : card.findChildren<QWidget *>(QStringLiteral("reviewSummaryBar")))
        bars.append(bar->property("fraction").toDouble());
    EXPECT_EQ(bars, (QList<double>{1.0, 0.5, 0.0, 0.0, 0.1}));
}

// The host widget is the parent of the dialogs, so it must live as long as they do.
class ReplyDialogTest : public ::testing::Test {
protected:
    void SetUp() override { host.resize(1024, 700); }
    // QDialog::open returns at once, so a test can go on while the dialog is up. Closing deletes
    // the dialog, which is why the tests hold it in a QPointer that turns null by itself.
    ReplyDialog *open(const ProductReview &review, ReplyDialog::Submit submit)
    {
        auto *dialog = new ReplyDialog(review, std::move(submit), &host);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return dialog;
    }
    static QPlainTextEdit *field(ReplyDialog *d) { return d->findChild<QPlainTextEdit *>(QStringLiteral("replyText")); }
    static QPushButton *quick(ReplyDialog *d, int index) { return d->findChildren<QPushButton *>(QStringLiteral("replyQuick"))[index]; }
    static QString label(ReplyDialog *d, const char *name) { return d->findChild<QLabel *>(QLatin1String(name))->text(); }

    QWidget host;
};

// The figures fit a width 40 less than the window with a ceiling of 520: 500 gives 460, while 600
// would give 560 and is held at 520.
TEST_F(ReplyDialogTest, WidthFollowsTheWindow)
{
    EXPECT_EQ(ReplyDialog::widthFor(500), 460);
    EXPECT_EQ(ReplyDialog::widthFor(600), 520);
    EXPECT_EQ(ReplyDialog::widthFor(1366), 520);
}

TEST_F(ReplyDialogTest, QuickRepliesFillTheFieldAndTypingStopsAtTheLimit)
{
    // This submit step finishes at once; the test does not send anything.
    QPointer<ReplyDialog> dialog = open(testing::sampleReview(QStringLiteral("r1")), [](QString) -> QCoro::Task<void> { co_return; });
    EXPECT_EQ(label(dialog, "replyTitle"), QStringLiteral("Reply to customer"));
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("replySend"))->text(), QStringLiteral("Send reply"));
    EXPECT_EQ(label(dialog, "replyQuoteName"), QStringLiteral("Dara Sok"));
    EXPECT_EQ(quick(dialog, 0)->text(), QStringLiteral("Thank you for your valuable feedback!"));
    // The button's label is cut after 40 characters, here including the space before the ellipsis.
    // A text of exactly 40 characters stays whole, as the next check shows.
    EXPECT_EQ(quick(dialog, 1)->text(), QStringLiteral("We appreciate your review and will keep …"));
    EXPECT_EQ(ReplyDialog::quickReplyLabel(QString(40, u'x')), QString(40, u'x'));

    quick(dialog, 0)->click();
    EXPECT_EQ(field(dialog)->toPlainText(), QStringLiteral("Thank you for your valuable feedback!"));
    // A quick reply is added to what was typed instead of replacing it. The typed text is trimmed
    // first and joined by one space, so "  Hi  " becomes "Hi " plus the reply.
    field(dialog)->setPlainText(QStringLiteral("  Hi  "));
    quick(dialog, 0)->click();
    EXPECT_EQ(field(dialog)->toPlainText(), QStringLiteral("Hi Thank you for your valuable feedback!"));

    // One character below the limit of 2000: "b" still fits and "c" is refused.
    field(dialog)->setPlainText(QString(1999, u'a'));
    // setPlainText leaves the cursor at the start; without this move "b" would go in front and the
    // endsWith check would fail.
    field(dialog)->moveCursor(QTextCursor::End);
    field(dialog)->setFocus();
    QTest::keyClicks(field(dialog), QStringLiteral("bc"));
    EXPECT_EQ(field(dialog)->toPlainText().size(), 2000);
    EXPECT_TRUE(field(dialog)->toPlainText().endsWith(u'b'));
    quick(dialog, 3)->click();
    EXPECT_GT(field(dialog)->toPlainText().size(), 2000) << "a quick reply may pass the limit";
    dialog->reject();
}

// Follows one dialog through a refused blank, a held submission and a failure, then checks how an
// existing reply changes the wording.
TEST_F(ReplyDialogTest, BlanksAreRefusedAndTheTrimmedTextIsSent)
{
    QStringList sent;
    auto gate = std::make_shared<testing::ReviewGate>();
    // Captured by reference and read after the gate, so its value when the gate opens decides
    // whether the submission fails.
    bool fail = false;
    ProductReview review = testing::sampleReview(QStringLiteral("r1"));
    review.user.reset();
    review.comment.reset();
    // A lambda coroutine reads its captures from the lambda object, so that object has to stay
    // alive until the coroutine ends. The text is recorded before the gate, which lets the test
    // see it while the submission is held.
    QPointer<ReplyDialog> dialog = open(review, [&sent, gate, &fail](QString text) -> QCoro::Task<void> {
        sent.append(text);
        co_await testing::passReviewGate(gate);
        if (fail)
            throw std::runtime_error("The reply was refused");
    });
    // The dialog has its own wording for a missing user, "Customer" with a "?" avatar, where the
    // card says "Anonymous".
    EXPECT_EQ(label(dialog, "replyQuoteName"), QStringLiteral("Customer"));
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("replyQuoteAvatar"))->property("initial").toString(), QStringLiteral("?"));
    EXPECT_EQ(label(dialog, "replyQuoteComment"), QStringLiteral("(No comment)"));
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("replyQuoteComment"))->font().italic());
    auto *send = dialog->findChild<QPushButton *>(QStringLiteral("replySend"));
    // Blank input is stopped before the submit step is called, so nothing is recorded in sent.
    field(dialog)->setPlainText(QStringLiteral("   "));
    send->click();
    EXPECT_EQ(label(dialog, "replyError"), QStringLiteral("Reply cannot be empty"));
    EXPECT_TRUE(sent.isEmpty());

    fail = true;
    field(dialog)->setPlainText(QStringLiteral(" ok "));
    send->click();
    // The submit step has already run up to the gate when click returns, so no wait is needed
    // here. It got the trimmed text, while the field keeps its spaces.
    EXPECT_EQ(sent, QStringList{QStringLiteral("ok")});
    // While the reply is held, the field, quick replies and close button are locked, so the text
    // cannot change and the dialog cannot be closed by its button under a running request.
    EXPECT_TRUE(dialog->isSubmitting());
    EXPECT_FALSE(field(dialog)->isEnabled());
    EXPECT_FALSE(quick(dialog, 0)->isEnabled());
    EXPECT_FALSE(dialog->findChild<QAbstractButton *>(QStringLiteral("replyClose"))->isEnabled());
    EXPECT_TRUE(dialog->findChild<QWidget *>(QStringLiteral("replySpinner"))->isVisible());
    gate->open();
    // The QPointer is tested first because a dialog that closed itself would be null; that would
    // fail the wait instead of crashing it.
    ASSERT_TRUE(testing::waitUntil([&] { return dialog && !dialog->isSubmitting(); }));
    EXPECT_FALSE(label(dialog, "replyError").isEmpty());
    EXPECT_EQ(field(dialog)->toPlainText(), QStringLiteral(" ok ")) << "the seller's text stays";
    EXPECT_TRUE(send->isEnabled());
    dialog->reject();

    // Editing: the blanks-only reply counts as none, so the dialog asks for a new one.
    QPointer<ReplyDialog> blank = open(testing::sampleReview(QStringLiteral("r3"), 5, QStringLiteral("  ")),
                                       [](QString) -> QCoro::Task<void> { co_return; });
    EXPECT_EQ(label(blank, "replyTitle"), QStringLiteral("Reply to customer"));
    // The stored blanks are still put in the field as they are, even though the title treats the
    // review as unanswered.
    EXPECT_EQ(field(blank)->toPlainText(), QStringLiteral("  "));
    blank->reject();
    QPointer<ReplyDialog> edit = open(testing::sampleReview(QStringLiteral("r4"), 5, QStringLiteral("Thanks")),
                                      [](QString) -> QCoro::Task<void> { co_return; });
    EXPECT_EQ(label(edit, "replyTitle"), QStringLiteral("Edit your reply"));
    EXPECT_EQ(edit->findChild<QPushButton *>(QStringLiteral("replySend"))->text(), QStringLiteral("Save reply"));
    edit->reject();
}

} // namespace
} // namespace zv
