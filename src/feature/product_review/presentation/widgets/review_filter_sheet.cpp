#include "feature/product_review/presentation/widgets/review_filter_sheet.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/dialog_answer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {
QLabel *reviewSheetLabel(const QString &text, TextRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppTheme::current().font(role));
    return label;
}

QPushButton *reviewSheetChip(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(objectName);
    chip->setCheckable(true);
    chip->setProperty("chip", true);
    return chip;
}

const ReviewFilterStatus kReviewSheetStatuses[] = {ReviewFilterStatus::all, ReviewFilterStatus::replied,
                                                   ReviewFilterStatus::unreplied};
} // namespace

ReviewFilterSheet::ReviewFilterSheet(QWidget *anchor, ReviewFilterPtr filter)
    : BottomSheet(anchor, true, 640), m_current(filter ? std::move(filter) : defaultReviewFilter())
{
    setObjectName(QStringLiteral("reviewFilterSheet"));
    QVBoxLayout *column = this->column();
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(reviewSheetLabel(QStringLiteral("Filter reviews"), TextRole::titleLarge, this), 1);
    auto *clear = new QPushButton(QStringLiteral("Clear all"), this);
    clear->setObjectName(QStringLiteral("reviewFilterClear"));
    connect(clear, &QPushButton::clicked, this, [this] {
        m_current = defaultReviewFilter();
        refresh();
    });
    head->addWidget(clear);
    column->addLayout(head);

    column->addWidget(reviewSheetLabel(QStringLiteral("Reply status"), TextRole::labelLarge, this));
    auto *statusRow = new QHBoxLayout;
    const char *statusTexts[] = {"All", "Replied", "Needs reply"};
    const char *statusNames[] = {"reviewFilterStatusAll", "reviewFilterStatusReplied", "reviewFilterStatusUnreplied"};
    for (int i = 0; i < 3; ++i) {
        auto *chip = reviewSheetChip(QLatin1String(statusTexts[i]), QLatin1String(statusNames[i]), this);
        const ReviewFilterStatus status = kReviewSheetStatuses[i];
        connect(chip, &QPushButton::clicked, this, [this, status] {
            m_current = withReviewFilter(*m_current, [status](ProductReviewFilter &f) { f.status = status; });
            refresh();
        });
        statusRow->addWidget(chip);
        m_statusChips.append(chip);
    }
    statusRow->addStretch(1);
    column->addLayout(statusRow);

    column->addWidget(reviewSheetLabel(QStringLiteral("Rating"), TextRole::labelLarge, this));
    auto *ratingRow = new QHBoxLayout;
    for (int stars = 0; stars <= 5; ++stars) {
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

    m_photos = new QCheckBox(QStringLiteral("With photos only"), this);
    m_photos->setObjectName(QStringLiteral("reviewFilterPhotos"));
    connect(m_photos, &QCheckBox::clicked, this, [this](bool on) {
        m_current = withReviewFilter(*m_current, [on](ProductReviewFilter &f) { f.hasImagesOnly = on; });
        refresh();
    });
    column->addWidget(m_photos);

    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setObjectName(QStringLiteral("reviewFilterApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    connect(apply, &QPushButton::clicked, this, [this] { finish(); });
    column->addSpacing(6);
    column->addWidget(apply);
    refresh();
}

void ReviewFilterSheet::refresh()
{
    for (int i = 0; i < m_statusChips.size(); ++i)
        m_statusChips[i]->setChecked(m_current->status == kReviewSheetStatuses[i]);
    for (int i = 0; i < m_ratingChips.size(); ++i) {
        const std::optional<int> rating = i == 0 ? std::nullopt : std::optional<int>(6 - i);
        m_ratingChips[i]->setChecked(m_current->rating == rating);
    }
    m_photos->setChecked(m_current->hasImagesOnly);
}

QCoro::Task<std::optional<ReviewFilterPtr>> ReviewFilterSheet::show(QWidget *anchor, ReviewFilterPtr filter)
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
