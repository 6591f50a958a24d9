/*
 * Shows one product review as a card that can be handed another review later. The constructor
 * builds the reviewer row, then setReview stores the review and fills the widgets held in Parts,
 * creating a missing part on first need and hiding one the review lacks. It ends in place(), which
 * sets positions by hand from reviewCardGeometry; a resize runs place() again on the stored
 * review. Handlers for reply, edit and delete pass on whatever review the card holds when clicked.
 * The frame and shadow are painted from one picture shared by the cards.
 */
#include "feature/product_review/presentation/widgets/review_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/product_review/presentation/widgets/review_card_pieces.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/menu_actions.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QHashFunctions>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

// Each unit is whole division of the one before, so ages round down: 5400 seconds give 90 minutes,
// then 1 hour, "1h ago". Months count 30 days and years 365, so 45 days read "1mo ago", 364 days
// "12mo ago" and 365 days "1y ago". A missing or invalid time gives an empty string, which
// setReview relies on to leave out the reply's age.
QString reviewTimeAgo(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time || !time->isValid())
        return QString();
    // Negative when the time lies after `now`, for instance with clocks that differ; that falls
    // under the first limit and reads "just now".
    const qint64 seconds = time->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    const qint64 days = hours / 24;
    if (days < 30)
        return QString::number(days) + QStringLiteral("d ago");
    if (days < 365)
        return QString::number(days / 30) + QStringLiteral("mo ago");
    return QString::number(days / 365) + QStringLiteral("y ago");
}

// A null cubit counts as no permission. The card keeps its cubit in a QPointer, so one destroyed
// in the meantime also arrives here as null.
bool ReviewCard::canManage(const PermissionCubit *permissions)
{
    return permissions && permissions->hasPermission(QStringLiteral("review"), QStringLiteral("manage"));
}

// Uses the same reviewCardGeometry call as place(), so a row can be sized without building a card.
// The result matches the card's layout only for the same width and the same `canManage` value.
int ReviewCard::heightFor(const ProductReview &review, int width, bool canManage)
{
    return reviewCardGeometry(review, width, canManage).height;
}

// What a card has made so far; a part the shown review lacks stays hidden until one needs it.
struct ReviewCard::Parts {
    // A QPointer, as the card does not own the cubit; it turns null when the cubit is destroyed.
    QPointer<PermissionCubit> permissions;
    ReviewCard::Actions actions;

    QWidget *product = nullptr;
    QHBoxLayout *productLine = nullptr;
    AppNetworkImage *productThumb = nullptr;
    // The trimmed address the current thumbnail was made for, empty when there is none;
    // showProduct compares against it to avoid making the same image again.
    QString productThumbUrl;
    ReviewProductPlaceholder *productPlaceholder = nullptr;
    QLabel *productName = nullptr;

    QWidget *header = nullptr;
    QHBoxLayout *headerLine = nullptr;
    ReviewAvatar *avatar = nullptr;
    QLabel *user = nullptr;
    ReviewStars *stars = nullptr;
    QLabel *time = nullptr;
    QLabel *badge = nullptr;

    QLabel *title = nullptr;
    QLabel *comment = nullptr;

    QScrollArea *images = nullptr;
    QWidget *photos = nullptr;
    QHBoxLayout *photoLine = nullptr;
    // In the same order as the strip's layout; showPhotos matches photos to addresses by index and
    // must change both together.
    QList<ReviewPhoto *> photoList;

    QWidget *metrics = nullptr;
    // Grows to the largest number of chips needed so far and does not shrink; setReview hides the
    // surplus.
    QList<ReviewChip *> chips;

    ReviewReplyBubble *bubble = nullptr;
    QLabel *replyHead = nullptr;
    PermissionGuard *menuGuard = nullptr;
    QLabel *replyText = nullptr;

    // The guard around the button, not the button itself: showing and placing go through it so
    // that the permission still has its say.
    PermissionGuard *replyButton = nullptr;

    void makeHeader(ReviewCard *card);
    void showProduct(ReviewCard *card, const ReviewProduct &product);
    void showPhotos(ReviewCard *card, const QStringList &urls);
    void makeBubble(ReviewCard *card);
    void makeReplyButton(ReviewCard *card);
};

// Reviewer: avatar, name, stars and age; "Replied" at the right once answered.
void ReviewCard::Parts::makeHeader(ReviewCard *card)
{
    const AppTheme &theme = AppTheme::current();
    header = new QWidget(card);
    header->setObjectName(QStringLiteral("reviewerHeader"));
    headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(10);
    avatar = new ReviewAvatar(16, header);
    headerLine->addWidget(avatar);
    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    user = reviewCardLabel(QString(), theme.font(TextRole::titleSmall), header, "reviewCardUser");
    names->addWidget(user);
    auto *starsLine = new QHBoxLayout;
    starsLine->setSpacing(6);
    stars = new ReviewStars(13, header);
    starsLine->addWidget(stars);
    time = reviewCardLabel(QString(), theme.font(TextRole::bodySmall), header, "reviewCardTime",
                           theme.scheme().onSurfaceVariant);
    starsLine->addWidget(time);
    starsLine->addStretch(1);
    names->addLayout(starsLine);
    headerLine->addLayout(names, 1);
}

// Makes the row on first use, then swaps only what differs. The thumbnail and the placeholder
// share the first place in the line, and one of them is visible at a time.
void ReviewCard::Parts::showProduct(ReviewCard *card, const ReviewProduct &shown)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    if (!product) {
        product = new QWidget(card);
        product->setObjectName(QStringLiteral("reviewProductRow"));
        productLine = new QHBoxLayout(product);
        productLine->setContentsMargins(0, 0, 0, 0);
        productLine->setSpacing(10);
        productName = reviewCardLabel(QString(), AppTheme::current().font(TextRole::labelLarge), product,
                                      "reviewProductName");
        // Ignored lets the line shrink the label below its text's width; otherwise a long name
        // would push the row wider. place() then cuts the text to the room there is.
        productName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        productLine->addWidget(productName, 1);
        auto *chevron = plainLabel(product);
        chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 18));
        productLine->addWidget(chevron);
    }
    const QString thumb = shown.thumbnailUrl.value_or(QString()).trimmed();
    // The second half covers a first product without a picture: both addresses are empty and so
    // equal, yet the placeholder still has to be made. Going from a picture to none also enters
    // here, removes the old image and makes the placeholder only if there is none yet.
    if (thumb != productThumbUrl || (thumb.isEmpty() && !productPlaceholder)) {
        delete productThumb;
        productThumb = nullptr;
        productThumbUrl = thumb;
        if (!thumb.isEmpty()) {
            productThumb =
                new AppNetworkImage(thumb, kReviewProductRow, kReviewProductRow, ImageFit::cover, nullptr, nullptr, product);
            productThumb->setObjectName(QStringLiteral("reviewProductThumb"));
            productThumb->setProperty("url", thumb);
            productThumb->setFixedSize(kReviewProductRow, kReviewProductRow);
            productLine->insertWidget(0, productThumb);
            // A child added to a parent that is already visible starts out hidden, so it is shown
            // explicitly.
            productThumb->show();
        } else if (!productPlaceholder) {
            productPlaceholder = new ReviewProductPlaceholder(product);
            productLine->insertWidget(0, productPlaceholder);
        }
    }
    if (productPlaceholder)
        productPlaceholder->setVisible(thumb.isEmpty());
    const QString name = shown.name.isEmpty() ? QStringLiteral("Product") : shown.name;
    // Keeps the whole name, because place() overwrites the label with a shortened one. Shortening
    // that text again could not bring letters back when the card grows wider.
    productName->setProperty("fullText", name);
    productName->setText(name);
    product->show();
}

// The photos of the shown review, left to right from the first; a photo already in its place
// stays, a new one is asked of the shared cache before the network.
void ReviewCard::Parts::showPhotos(ReviewCard *card, const QStringList &urls)
{
    if (!images) {
        images = new QScrollArea(card);
        images->setObjectName(QStringLiteral("reviewPhotoStrip"));
        images->setFrameShape(QFrame::NoFrame);
        images->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        images->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        images->setWidgetResizable(false);
        images->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        images->viewport()->setAutoFillBackground(false);
        // Made without a parent because setWidget below takes ownership; its layout is in place
        // before that call, as QScrollArea expects.
        photos = new QWidget;
        photos->setAutoFillBackground(false);
        photoLine = new QHBoxLayout(photos);
        photoLine->setContentsMargins(0, 0, 0, 0);
        photoLine->setSpacing(8);
        images->setWidget(photos);
    }
    // A shorter list counts as changed even when all the remaining photos match: going from a, b,
    // c to a, b replaces nothing in the loop but still needs a new strip width.
    bool changed = photoList.size() != urls.size();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        // Matching is by position, not by search. Going from a, b, c to a, c keeps a, makes a new
        // photo for c in the second place and retires both the old b and the old c.
        if (i < photoList.size() && photoList.at(i)->url() == urls.at(i))
            continue;
        changed = true;
        auto *photo = new ReviewPhoto(urls.at(i), actions.openImage, photos);
        photo->show();
        if (i < photoList.size()) {
            // replaceWidget hands back the layout item of the old photo, which the caller must
            // delete; the old widget is not deleted by it and goes to retireWidget separately.
            delete photoLine->replaceWidget(photoList.at(i), photo);
            retireWidget(photoList.at(i));
            photoList[i] = photo;
        } else {
            photoLine->addWidget(photo);
            photoList.append(photo);
        }
    }
    while (photoList.size() > urls.size())
        retireWidget(photoList.takeLast());
    // The scroll area is not widget-resizable, so the strip keeps its old width unless it is
    // resized here.
    if (changed)
        photos->adjustSize();
    // A card given another review would otherwise keep the scroll position of the previous one.
    images->horizontalScrollBar()->setValue(0);
    images->show();
}

// Builds the reply's bubble once, without texts: setReview fills the heading and the reply, and
// place() positions them, since the bubble has no layout. Only the shop icon gets its final
// position here.
void ReviewCard::Parts::makeBubble(ReviewCard *card)
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    bubble = new ReviewReplyBubble(card);
    auto *shop = plainLabel(bubble);
    shop->setObjectName(QStringLiteral("reviewReplyShopIcon"));
    shop->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), scheme.primary, 16));
    shop->setGeometry(kReviewBubbleLeft, 8 + 4, 16, 16);
    replyHead = reviewCardLabel(QString(), theme.font(TextRole::labelLarge), bubble, "reviewReplyHead");
    // The 22 is the icon's width of 16 and a gap of 6. place() starts the heading at the same
    // offset, so the two must change together.
    replyHead->setProperty("left", kReviewBubbleLeft + 22);
    auto *menuButton = new QToolButton(bubble);
    menuButton->setObjectName(QStringLiteral("reviewCardReplyMenu"));
    menuButton->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), scheme.onSurfaceVariant, 18));
    menuButton->setToolTip(QStringLiteral("Reply actions"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menuButton->setFixedSize(kReviewBubbleHeadRow, kReviewBubbleHeadRow);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("reviewCardReplyActions"));
    QAction *edit = menu->addAction(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurface, 18), QStringLiteral("Edit reply"));
    edit->setObjectName(QStringLiteral("reviewCardEditReply"));
    edit->setData(QStringLiteral("edit"));
    QAction *remove = addDestructiveAction(menu, SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18), QStringLiteral("Delete reply"));
    remove->setObjectName(QStringLiteral("reviewCardDeleteReply"));
    remove->setData(QStringLiteral("delete"));
    // The review is read when chosen: a card may show another one by then.
    QObject::connect(edit, &QAction::triggered, card, [this, card] {
        const auto &editReply = actions.editReply ? actions.editReply : actions.reply;
        if (editReply)
            editReply(card->review());
    });
    QObject::connect(remove, &QAction::triggered, card, [this, card] {
        if (actions.deleteReply)
            actions.deleteReply(card->review()); // no ask: the page's action asks through the one confirmation
    });
    menuButton->setMenu(menu);
    menuGuard = new PermissionGuard(menuButton, PermissionGuardMode::hide, QStringLiteral("review"),
                                    QStringLiteral("manage"), permissions, bubble);
    menuGuard->setObjectName(QStringLiteral("reviewCardReplyMenuGuard"));
    replyText = reviewCardLabel(QString(), reviewCardBodyFont(), bubble, "reviewCardReplyText", QColor(), true);
}

// Made on the first review without a reply and then kept; setReview toggles it and place() gives
// it its position.
void ReviewCard::Parts::makeReplyButton(ReviewCard *card)
{
    auto *button = new QPushButton(SvgIcon::icon(QStringLiteral("review_reply"), AppTheme::current().scheme().primary, 18),
                                   QStringLiteral("Reply to customer"));
    button->setObjectName(QStringLiteral("reviewCardReplyButton"));
    // Outlined: the primary icon and label read on the card, not on a primary fill that hides the icon.
    button->setProperty("variant", QStringLiteral("outlined"));
    // The card's row is kReviewReplyButton high; the theme's padding would cut the label through.
    // Its own sheet keeps the theme's round corners and fills the row.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 16px; min-height: %1px; border-radius: %2px; }")
                              .arg(kReviewReplyButton - 6)
                              .arg(qRound(AppTheme::current().outlinedButton().radius)));
    // Reads the review at the click, as the menu's actions do, so a button built for one review
    // answers the one now on the card.
    QObject::connect(button, &QPushButton::clicked, card, [this, card] {
        if (actions.reply)
            actions.reply(card->review());
    });
    replyButton = new PermissionGuard(button, PermissionGuardMode::hide, QStringLiteral("review"), QStringLiteral("manage"),
                                      permissions, card);
    replyButton->setObjectName(QStringLiteral("reviewCardReplyButtonGuard"));
}

// The order matters: setReview reads the permissions and the actions (the clock and the photo
// handler) and fills the header, so all three must be ready before it runs.
ReviewCard::ReviewCard(const ProductReview &review, PermissionCubit *permissions, Actions actions, QWidget *parent)
    : QFrame(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("reviewCard"));
    m_d->permissions = permissions;
    m_d->actions = std::move(actions);
    m_d->makeHeader(this);
    setMinimumWidth(200);
    setReview(review);
}

// Defined here because Parts is complete only in this file's code; the unique_ptr needs the full
// type to delete it.
ReviewCard::~ReviewCard() = default;

// Can be called any number of times on the same card. Each optional part follows one pattern: made
// when first needed, filled when the review has it, hidden when it does not. A new part must also
// be hidden in the opposite case, or it would keep showing the previous review's content.
void ReviewCard::setReview(const ProductReview &review)
{
    const AppTheme &theme = AppTheme::current();
    // Stored before anything else is built or placed, as place() and the click handlers read the
    // review from the card rather than from this argument.
    m_review = review;
    m_canManage = canManage(m_d->permissions);
    setProperty("reviewId", review.id);
    // Read once, so the review's age and the reply's age are measured from the same moment. An
    // `actions.now` function, when set, replaces the system clock.
    const QDateTime now = m_d->actions.now ? m_d->actions.now() : QDateTime::currentDateTime();
    Parts &d = *m_d;

    if (review.product)
        d.showProduct(this, *review.product);
    else if (d.product)
        d.product->hide();

    const QString shownName = review.user ? review.user->displayName() : QStringLiteral("Anonymous");
    // The letter is the first of the shown name in upper case: "maria" gives "M", and a review
    // without a user gives "A" from "Anonymous".
    d.avatar->setPerson(shownName.left(1).toUpper(), review.user ? review.user->avatar : std::nullopt);
    d.user->setText(shownName);
    d.stars->setRating(review.rating);
    d.time->setText(reviewTimeAgo(review.createdAt, now));
    if (review.hasReply() && !d.badge) {
        // Lower than twice its radius, the box keeps square corners: a plain fill, cheap to repeat;
        // the style sheet draws it, the label keeps the picture of its text.
        d.badge = new ReviewTextLabel(d.header);
        d.badge->setObjectName(QStringLiteral("reviewRepliedBadge"));
        d.badge->setText(QStringLiteral("✓ Replied"));
        d.badge->setFont(theme.font(TextRole::labelSmall));
        d.badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; }")
                                   .arg(kReviewRepliedText.name(), kReviewRepliedBack.name()));
        d.headerLine->addWidget(d.badge, 0, Qt::AlignTop);
    }
    if (d.badge)
        d.badge->setVisible(review.hasReply());

    // Takes the label pointer by reference so that a label made here is stored in Parts. Callers
    // pass trimmed text, so a title of spaces only counts as empty: no label is made for it, and
    // an existing one is hidden.
    auto showText = [this](QLabel *&label, const QString &text, const QFont &font, const char *name) {
        if (!text.isEmpty() && !label)
            label = reviewCardLabel(QString(), font, this, name, QColor(), true);
        if (label) {
            label->setText(text);
            label->setVisible(!text.isEmpty());
        }
    };
    showText(d.title, review.title.value_or(QString()).trimmed(), reviewCardTitleFont(), "reviewCardTitle");
    showText(d.comment, review.comment.value_or(QString()).trimmed(), reviewCardBodyFont(), "reviewCardComment");

    // Hiding the strip leaves its photos in the list, so a later review can still reuse those
    // whose address matches at the same position.
    if (!review.images.isEmpty())
        d.showPhotos(this, review.images);
    else if (d.images)
        d.images->hide();

    const QList<ReviewChipSpec> chips = reviewCardChips(review);
    if (!chips.isEmpty() && !d.metrics) {
        d.metrics = new QWidget(this);
        d.metrics->setObjectName(QStringLiteral("reviewMetricsRow"));
    }
    // Runs only when the review has more chips than were made so far, so the list is not empty and
    // the metrics row, their parent, already exists.
    while (d.chips.size() < chips.size())
        d.chips.append(new ReviewChip(d.metrics));
    // Walks all chips ever made, not just the ones needed: after a review with three chips, one
    // with a single chip fills the first and hides the other two.
    for (qsizetype i = 0; i < d.chips.size(); ++i) {
        if (i < chips.size())
            d.chips[i]->setSpec(chips.at(i));
        d.chips[i]->setVisible(i < chips.size());
    }
    if (d.metrics)
        d.metrics->setVisible(!chips.isEmpty());

    if (review.hasReply()) {
        if (!d.bubble)
            d.makeBubble(this);
        QString head = QStringLiteral("Your reply");
        // Empty when the reply has no valid time; the heading is then just "Your reply", without
        // the dot. With a time two hours back it reads "Your reply · 2h ago".
        const QString age = reviewTimeAgo(review.repliedAt, now);
        if (!age.isEmpty())
            head += QStringLiteral(" · ") + age;
        d.replyHead->setText(head);
        d.replyText->setText(review.reply.value_or(QString()));
        d.bubble->show();
    } else if (d.bubble) {
        d.bubble->hide();
    }
    if (!review.hasReply() && !d.replyButton)
        d.makeReplyButton(this);
    // The guard keeps itself hidden without the permission.
    if (d.replyButton)
        d.replyButton->setVisible(!review.hasReply());
    // Needed even though resizeEvent does the same: a new review at an unchanged size brings no
    // resize, yet its parts may need other positions.
    place();
    // Rows whose parts came or went are laid out now, not at the next turn of the event loop,
    // so the frame that shows the new review already has them in place.
    for (QLayout *line : {static_cast<QLayout *>(d.headerLine), static_cast<QLayout *>(d.productLine),
                          static_cast<QLayout *>(d.photoLine)})
        if (line)
            line->activate();
    update();
}

void ReviewCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

// Positions the parts from the stored review, the current width and the permission noted by
// setReview. It also shortens the product name, so it has to run after the texts are set.
void ReviewCard::place()
{
    const ReviewCardGeometry g = reviewCardGeometry(m_review, width(), m_canManage);
    const Parts &d = *m_d;
    // Skips parts not made yet and null rectangles, so a part without a place in this geometry
    // keeps its old one.
    auto put = [](QWidget *w, const QRect &r) {
        if (w && !r.isNull())
            w->setGeometry(r);
    };
    put(d.product, g.product);
    if (d.product && m_review.product) {
        // What remains for the name beside the picture, the chevron of 18 and two gaps of 10. A
        // row 300 wide leaves 262 less kReviewProductRow. A change to the spacing or the chevron
        // in showProduct must be repeated here.
        const int room = g.product.width() - kReviewProductRow - 18 - 20;
        d.productName->setText(
            d.productName->fontMetrics().elidedText(d.productName->property("fullText").toString(), Qt::ElideRight, room));
    }
    put(d.header, g.header);
    put(d.title, g.title);
    put(d.comment, g.comment);
    put(d.images, g.images);
    put(d.metrics, g.metrics);
    // Stops at the shorter list, since hidden chips from an earlier review have no rectangle here.
    for (qsizetype i = 0; i < d.chips.size() && i < g.chips.size(); ++i)
        d.chips[i]->setGeometry(g.chips[i]);
    if (d.bubble && m_review.hasReply()) {
        d.bubble->setGeometry(g.bubble);
        const int w = g.bubble.width();
        d.replyHead->setGeometry(kReviewBubbleLeft + 22, 8,
                                 w - kReviewBubbleLeft - 22 - kReviewBubbleHeadRow - kReviewBubbleRight, kReviewBubbleHeadRow);
        // The heading ends where the right margin and the menu's width begin, and the 4 moves the
        // button that far past it, leaving a small gap between them.
        d.menuGuard->setGeometry(w - kReviewBubbleRight - kReviewBubbleHeadRow + 4, 8, kReviewBubbleHeadRow,
                                 kReviewBubbleHeadRow);
        d.replyText->setGeometry(g.replyText);
    }
    if (d.replyButton && !g.replyButton.isEmpty()) {
        // The button is as wide as its hint plus 8, but never wider than its row.
        const int w = std::min(g.replyButton.width(), d.replyButton->sizeHint().width() + 8);
        // Aligned to the right. QRect::right() is the last pixel inside, hence the + 1: a row from
        // 16 with width 300 has its right at 315, and a button 180 wide starts at 136 and also
        // ends at 315.
        d.replyButton->setGeometry(g.replyButton.right() - w + 1, g.replyButton.top(), w, g.replyButton.height());
    }
}


// The picture is static, so the cards share it, and its painter captures nothing from a single
// card. The margins exceed the corner: radius 14 plus the inset of 0.5 stays under 16, and the
// bottom has 2 more for the shadow's lowest step.
void ReviewCard::paintEvent(QPaintEvent *)
{
    static ReviewFramePicture picture(QMargins(16, verticalMargin + 16, 16, verticalMargin + 18),
                                      [](QPainter &painter, const QRect &box) {
                                          const ColorScheme &scheme = AppTheme::current().scheme();
                                          painter.setRenderHint(QPainter::Antialiasing);
                                          // The half pixel puts the centre of the 1 wide border on
                                          // the middle of a pixel, which keeps its straight edges
                                          // sharp at a scale of 1.
                                          const QRectF card = QRectF(box).adjusted(0.5, verticalMargin + 0.5, -0.5,
                                                                                   -verticalMargin - 0.5);
                                          // A light shadow: two soft steps under the card.
                                          painter.setPen(Qt::NoPen);
                                          // The lower step comes first and is fainter: alpha 10 at
                                          // an offset of 2, then alpha 20 at an offset of 1, so
                                          // the shadow fades downwards. The card's fill then
                                          // covers all but the edge that sticks out.
                                          for (int step = 2; step >= 1; --step) {
                                              painter.setBrush(QColor(0, 0, 0, 10 * (3 - step)));
                                              painter.drawRoundedRect(card.translated(0, step), 14, 14);
                                          }
                                          painter.setBrush(scheme.surface);
                                          QColor border = scheme.outlineVariant;
                                          border.setAlphaF(0.6);
                                          painter.setPen(QPen(border, 1));
                                          painter.drawRoundedRect(card, 14, 14);
                                      });
    const ColorScheme &scheme = AppTheme::current().scheme();
    QPainter painter(this);
    // The key is made from the two scheme colours the painter uses, so a theme with other colours
    // gives another key. A further colour used in the painter has to be added to it.
    picture.draw(painter, rect(), devicePixelRatioF(), qHashMulti(0, scheme.surface.rgba(), scheme.outlineVariant.rgba()));
}

} // namespace zv
