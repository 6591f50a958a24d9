/*
 * Shows the edit data as boxes of label and value, one for each group from editReviewGroups() that
 * has rows. When the data changes, the whole set is discarded and built again, so no existing
 * widget has to be matched with a row.
 */
#include "feature/product/presentation/pages/edit/edit_review_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/edit/edit_texts.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zv::edit_wizard {

namespace {

QWidget *editReviewGroupView(const EditReviewGroup &group, QWidget *parent)
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("editReviewGroup_") + group.id);
    // The rule is bound to the object name because the dividers and labels inside are QFrames too
    // and would otherwise get the border as well.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; }")
                             .arg(frame->objectName(), s.outlineVariant.name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *title = plainLabel(t(group.titleKey), frame);
    title->setFont(theme.text(TextRole::titleSmall).withWeight(600).font());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText().name()));
    column->addWidget(title);
    const auto divider = [&] {
        auto *line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(s.outlineVariant.name()));
        column->addWidget(line);
    };
    divider();
    for (qsizetype i = 0; i < group.rows.size(); ++i) {
        // The title's divider already stands above the first row, so three rows add two more lines
        // and none trails at the end.
        if (i > 0)
            divider();
        auto *row = new QHBoxLayout;
        auto *label = plainLabel(t(group.rows[i].labelKey), frame);
        label->setFixedWidth(160);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
        auto *value = plainLabel(group.rows[i].value, frame);
        value->setObjectName(QStringLiteral("editReviewValue"));
        // All values share one object name; the untranslated key tells them apart.
        value->setProperty("labelKey", group.rows[i].labelKey);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(value, 1);
        column->addLayout(row);
    }
    return frame;
}

} // namespace

EditReviewStep::EditReviewStep(const OrderedVariantMap &editData, QWidget *parent) : EditStepScrollView(parent), m_data(editData)
{
    setObjectName(QStringLiteral("step_6"));
    render();
}

void EditReviewStep::setEditData(const OrderedVariantMap &editData)
{
    // Returning early keeps the existing boxes, and with them any text selected for copying.
    if (editData == m_data)
        return;
    m_data = editData;
    render();
}

void EditReviewStep::render()
{
    // Deleting the null pointer of the first call does nothing; later calls remove the previous
    // boxes with all their children.
    delete m_boxes;
    m_boxes = new QWidget(column());
    auto *layout = new QVBoxLayout(m_boxes);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    for (const EditReviewGroup &group : editReviewGroups(m_data))
        if (!group.rows.isEmpty())
            layout->addWidget(editReviewGroupView(group, m_boxes));
    addChild(m_boxes);
}

} // namespace zv::edit_wizard
