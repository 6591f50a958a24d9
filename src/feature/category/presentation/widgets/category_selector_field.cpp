/*
 * Draws the box that shows a chosen category and opens the picker on a tap. The field does not
 * change its own choice: a pick and the clear button both go to m_onChanged, and the display moves
 * on when the owner answers with setValue, which stores the value and calls render. An empty value
 * passed to the callback means that the choice was cleared.
 */
#include "feature/category/presentation/widgets/category_selector_field.h"

#include "core/services/translator.h"
#include "feature/category/presentation/widgets/category_selection_sheet.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

CategorySelectorField::CategorySelectorField(const QString &label, std::optional<CategoryModel> value,
                                             OnChanged onChanged, std::optional<QString> excludeId, QWidget *parent)
    : QFrame(parent), m_value(std::move(value)), m_onChanged(std::move(onChanged)), m_excludeId(std::move(excludeId))
{
    setObjectName(QStringLiteral("categorySelectorField"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#categorySelectorField { border: 1px solid #9E9E9E; border-radius: 10px; background: white; }"));
    setMinimumHeight(56);

    auto *caption = plainLabel(label, this);
    caption->setObjectName(QStringLiteral("categorySelectorLabel"));
    caption->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    m_text = plainLabel(QString(), this);
    m_text->setObjectName(QStringLiteral("categorySelectorText"));
    m_arrow = plainLabel(this);
    m_arrow->setObjectName(QStringLiteral("categorySelectorArrow"));
    m_arrow->setPixmap(SvgIcon::icon(QStringLiteral("arrow_down"), QColor(0xFF757575), 20).pixmap(20, 20));
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("categorySelectorClear"));
    m_clear->setIcon(SvgIcon::icon(QStringLiteral("close"), QColor(0xFF757575), 18));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(t("common.clear"));
    m_clear->setCursor(Qt::ArrowCursor);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_onChanged)
            m_onChanged(std::nullopt);
    });

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(caption);
    texts->addWidget(m_text);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->addLayout(texts, 1);
    row->addWidget(m_arrow);
    row->addWidget(m_clear);
    render();
}

void CategorySelectorField::setValue(std::optional<CategoryModel> value)
{
    m_value = std::move(value);
    render();
}

void CategorySelectorField::render()
{
    if (m_value) {
        m_text->setText(m_value->name);
        m_text->setStyleSheet(QStringLiteral("color: black;"));
    } else {
        m_text->setText(t("category.selection.select_parent_title"));
        m_text->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    }
    // Exactly one of the two is shown, as there is nothing to clear while there is no value.
    m_arrow->setVisible(!m_value);
    m_clear->setVisible(m_value.has_value());
}

void CategorySelectorField::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // m_open keeps a second tap from opening another picker while the first is still being
    // awaited.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_open)
        (void)openPicker();
}

Job<> CategorySelectorField::openPicker()
{
    m_open = true;
    const std::optional<CategoryModel> picked =
        co_await CategorySelectionSheet::show(this, CategorySelectionOptions{m_excludeId, std::nullopt, std::nullopt});
    // Released whatever the answer was, and ahead of the callback, so the field takes taps again
    // even when nothing was picked.
    m_open = false;
    // A dismissed picker gives no category and is not reported; otherwise closing it would look
    // like a press on the clear button.
    if (picked && m_onChanged)
        m_onChanged(picked);
}

} // namespace zv
