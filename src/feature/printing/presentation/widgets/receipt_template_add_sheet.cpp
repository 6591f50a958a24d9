/*
 * Fills a bottom sheet with a title, a divider and a scrolling list of element kinds that can be
 * added to a template. The groups come from receiptAddCategories(), computed once in the
 * constructor from the kinds already present, so an open sheet does not follow later changes to
 * the template. A tapped row finishes the sheet and emits its kind; adding the element is left to
 * whoever is connected to that signal.
 */
#include "feature/printing/presentation/widgets/receipt_template_add_sheet.h"

#include "core/theme/app_theme.h"
#include "feature/printing/presentation/widgets/receipt_template_editing.h"
#include "feature/printing/presentation/widgets/receipt_template_icons.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

ReceiptTemplateAddSheet::ReceiptTemplateAddSheet(const QSet<ReceiptElementType> &present, QWidget *anchor)
    : BottomSheet(anchor, true, 720)
{
    setObjectName(QStringLiteral("receiptAddElementSheet"));
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *title = plainLabel(QStringLiteral("Add Element"), this);
    title->setObjectName(QStringLiteral("addSheetTitle"));
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    column()->addWidget(title);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    column()->addWidget(line);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    // Groups with nothing left to offer are already dropped, so no header appears without rows
    // under it.
    for (const ReceiptAddCategory &category : receiptAddCategories(present)) {
        auto *header = plainLabel(category.title, body);
        header->setObjectName(QStringLiteral("addCategory"));
        QFont font = header->font();
        font.setBold(true);
        font.setPixelSize(12);
        header->setFont(font);
        header->setStyleSheet(QStringLiteral("color: %1; padding-top: 8px;").arg(scheme.primary.name()));
        list->addWidget(header);
        for (ReceiptElementType kind : category.kinds) {
            auto *row = new QPushButton(receiptElementLabel(kind), body);
            row->setObjectName(QStringLiteral("addEntry_") + enumName(kind));
            row->setProperty("variant", QStringLiteral("text"));
            row->setIcon(receiptElementIcon(kind, scheme.onSurfaceVariant, 20));
            row->setStyleSheet(QStringLiteral("text-align: left;"));
            list->addWidget(row);
            // The kind is captured by value because the loop variable is gone by the time a row is
            // clicked.
            connect(row, &QPushButton::clicked, this, [this, kind] {
                // The sheet is finished before listeners hear of the choice. Since the signal is
                // emitted from this object afterwards, finish() must not destroy the sheet on the
                // spot.
                finish();
                Q_EMIT chosen(kind);
            });
        }
    }
    list->addSpacing(16);
    // Takes up spare height, so a short list stays at the top instead of spreading its rows.
    list->addStretch(1);
    scroll->setWidget(body);
    column()->addWidget(scroll, 1);
}

void ReceiptTemplateAddSheet::showEvent(QShowEvent *event)
{
    // At least 60% of the host's height, so 480 for a host 800 high. It is worked out on each show
    // event and does not follow a host resized while the sheet is open.
    if (QWidget *host = parentWidget())
        setMinimumHeight(std::min(host->height(), int(host->height() * 0.6)));
    BottomSheet::showEvent(event);
}

} // namespace zv
