#pragma once

#include "core/utils/job.h"
#include "feature/product_review/presentation/bloc/product_review_cubit.h"
#include "shared/widgets/bottom_sheet.h"


#include <optional>

class QCheckBox;
class QPushButton;

namespace zv {

// Edits a copy of the filter: reply status, stars and photos only. Apply hands back the copy,
// which is the very filter given when nothing was touched; "Clear all" puts the shared
// default back.
class ReviewFilterSheet final : public BottomSheet {
    Q_OBJECT
public:
    ReviewFilterSheet(QWidget *anchor, ReviewFilterPtr filter);

    // The applied filter, or none when the sheet was dismissed.
    static Job<std::optional<ReviewFilterPtr>> show(QWidget *anchor, ReviewFilterPtr filter);

    const ReviewFilterPtr &current() const { return m_current; }

private:
    void refresh();

    ReviewFilterPtr m_current;
    QList<QPushButton *> m_statusChips;
    QList<QPushButton *> m_ratingChips;
    QCheckBox *m_photos = nullptr;
};

} // namespace zv
