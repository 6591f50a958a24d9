/*
 * Builds the sheet that edits a review filter and hands the result to whoever awaits it. m_current
 * is the only state: each control's click replaces it and then calls refresh(), which sets every
 * chip and the photo switch from it again. The controls are therefore never read back. Applying
 * closes the sheet, and show() takes the filter from it, or returns nothing for any other ending.
 */
#include "feature/product_review/presentation/widgets/review_filter_sheet.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

namespace {
QLabel *reviewSheetLabel(const QString &text, TextRole role, QWidget *parent)
{
    return plainLabel(text, role, parent);
}

// A section's label, in capitals like every section label of the sheet.
QLabel *reviewSheetSection(const QString &text, QWidget *parent)
{
    auto *label = reviewSheetLabel(text.toUpper(), TextRole::labelMedium, parent);
    label->setObjectName(QStringLiteral("reviewFilterSection"));
    QPalette palette = label->palette();
    // Only the text colour changes; the copied palette keeps the label's other colours.
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

// A checkable button flips itself before it emits clicked, so pressing the chosen chip would
// switch it off. The chips share no button group; the refresh() in each click handler checks the
// right one again.
QPushButton *reviewSheetChip(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setProperty("chip", true);
    return chip;
}

// The order is shared with the texts and object names in the constructor and with m_statusChips,
// which refresh() walks by the same index. A new status has to go into all of them at the same
// place, and the constructor's loop count has to grow with them.
const ReviewFilterStatus kReviewSheetStatuses[] = {ReviewFilterStatus::all, ReviewFilterStatus::replied,
                                                   ReviewFilterStatus::unreplied};
} // namespace

// A null filter is replaced by the default one, because the click handlers and refresh()
// dereference m_current without checking it.
ReviewFilterSheet::ReviewFilterSheet(QWidget *anchor, ReviewFilterPtr filter)
    : BottomSheet(anchor, true, 640), m_current(filter ? std::move(filter) : defaultReviewFilter())
{
    setObjectName(QStringLiteral("reviewFilterSheet"));
    this->column()->setContentsMargins(0, 10, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("reviewFilterScroll"));
    // The content follows the viewport's width, so the hint below wraps instead of needing the
    // horizontal bar that is switched off next.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reviewFilterContent"));
    content->setAutoFillBackground(false);
    // The scroll area takes ownership of `content`, which was made without a parent.
    scroll->setWidget(content);
    this->column()->addWidget(scroll, 1);
    // From here on the local `column` is the scrolled content's layout and hides the sheet's own
    // column() method, hence the `this->` above.
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 20);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(reviewSheetLabel(QStringLiteral("Filter reviews"), TextRole::titleLarge, this), 1);
    auto *clear = new QPushButton(QStringLiteral("Clear all"), this);
    clear->setObjectName(QStringLiteral("reviewFilterClear"));
    clear->setFlat(true);
    // Resets the edited filter only; the sheet stays open, and the reset counts once it is
    // applied.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_current = defaultReviewFilter();
        refresh();
    });
    head->addWidget(clear);
    // Joining a row to the column makes its widgets children of `content`, although they were
    // created with the sheet as parent, so they scroll with the rest.
    column->addLayout(head);

    column->addWidget(reviewSheetSection(QStringLiteral("Reply status"), this));
    auto *statusRow = new QHBoxLayout;
    const char *statusTexts[] = {"All", "Replied", "Needs reply"};
    const char *statusNames[] = {"reviewFilterStatusAll", "reviewFilterStatusReplied", "reviewFilterStatusUnreplied"};
    for (int i = 0; i < 3; ++i) {
        auto *chip = reviewSheetChip(QLatin1String(statusTexts[i]), QLatin1String(statusNames[i]), this);
        const ReviewFilterStatus status = kReviewSheetStatuses[i];
        // `status` is captured by value, since the loop variable is gone by the time of a click.
        // The change touches this one field, so the stars and photo choices carry over.
        connect(chip, &QPushButton::clicked, this, [this, status] {
            m_current = withReviewFilter(*m_current, [status](ProductReviewFilter &f) { f.status = status; });
            refresh();
        });
        statusRow->addWidget(chip);
        m_statusChips.append(chip);
    }
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    column->addWidget(reviewSheetSection(QStringLiteral("Rating"), this));
    auto *ratingRow = new QHBoxLayout;
    for (int stars = 0; stars <= 5; ++stars) {
        // Index 0 is "All", held as no rating; the others count down, so 1 gives 5 stars and 5
        // gives 1 star. refresh() repeats this mapping and has to change with it.
        const std::optional<int> rating = stars == 0 ? std::nullopt : std::optional<int>(6 - stars);
        const QString text = rating ? QString::number(*rating) + QStringLiteral(" ★") : QStringLiteral("All");
        auto *chip = reviewSheetChip(text,
                                     QStringLiteral("reviewFilterRating") + (rating ? QString::number(*rating)
                                                                                    : QStringLiteral("All")),
                                     this);
        connect(chip, &QPushButton::clicked, this, [this, rating] {
            m_current = withReviewFilter(*m_current, [rating](ProductReviewFilter &f) { f.rating = rating; });
            refresh();
        });
        ratingRow->addWidget(chip);
        m_ratingChips.append(chip);
    }
    ratingRow->addStretch(1);
    column->addLayout(ratingRow);

    auto *photosRow = new QHBoxLayout;
    auto *photosTexts = new QVBoxLayout;
    photosTexts->setSpacing(2);
    photosTexts->addWidget(reviewSheetLabel(QStringLiteral("With photos only"), TextRole::titleSmall, this));
    auto *photosHint =
        reviewSheetLabel(QStringLiteral("Show reviews that include customer-uploaded images"), TextRole::bodySmall, this);
    photosHint->setWordWrap(true);
    photosTexts->addWidget(photosHint);
    photosRow->addLayout(photosTexts, 1);
    m_photos = new QCheckBox(this);
    m_photos->setObjectName(QStringLiteral("reviewFilterPhotos"));
    m_photos->setProperty("switch", true);
    // clicked comes from the user alone, while toggled would also fire when refresh() calls
    // setChecked and would run this handler again.
    connect(m_photos, &QCheckBox::clicked, this, [this](bool on) {
        m_current = withReviewFilter(*m_current, [on](ProductReviewFilter &f) { f.hasImagesOnly = on; });
        refresh();
    });
    photosRow->addWidget(m_photos, 0, Qt::AlignVCenter);
    column->addLayout(photosRow);

    auto *apply = new QPushButton(SvgIcon::icon(QStringLiteral("order_filter"), AppTheme::current().scheme().onPrimary, 18),
                                  QStringLiteral("Apply filters"));
    apply->setObjectName(QStringLiteral("reviewFilterApply"));
    apply->setParent(this);
    apply->setProperty("variant", QStringLiteral("filled"));
    apply->setMinimumHeight(44);
    // The filter is not passed along here; show() reads it through current() once the sheet has
    // ended.
    connect(apply, &QPushButton::clicked, this, [this] { finish(); });
    column->addSpacing(6);
    column->addWidget(apply);
    // Comes last because refresh() needs the filled chip lists and dereferences m_photos.
    refresh();
}

// Brings the controls in line with m_current. setChecked does not emit clicked, so no handler runs
// and the filter stays unchanged.
void ReviewFilterSheet::refresh()
{
    for (int i = 0; i < m_statusChips.size(); ++i)
        m_statusChips[i]->setChecked(m_current->status == kReviewSheetStatuses[i]);
    for (int i = 0; i < m_ratingChips.size(); ++i) {
        const std::optional<int> rating = i == 0 ? std::nullopt : std::optional<int>(6 - i);
        // Two empty optionals compare equal, so "All" is checked exactly when no rating is set.
        // With a rating of 4 only index 2 matches.
        m_ratingChips[i]->setChecked(m_current->rating == rating);
    }
    m_photos->setChecked(m_current->hasImagesOnly);
}

// The sheet deletes itself on closing, so the answer is a filter pointer copied out of it and not
// a reference into it. An empty answer means the sheet was dismissed; clearing everything and then
// applying returns the default filter instead, so a caller can tell the two apart.
Job<std::optional<ReviewFilterPtr>> ReviewFilterSheet::show(QWidget *anchor, ReviewFilterPtr filter)
{
    auto *sheet = new ReviewFilterSheet(anchor, std::move(filter));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    co_return co_await openForAnswer(sheet, [](ReviewFilterSheet &s, int result) -> std::optional<ReviewFilterPtr> {
        if (result != QDialog::Accepted)
            return std::nullopt;
        return s.current();
    });
}

} // namespace zv
