/*
 * Opens the detail page's two questions: which status to change to, and whether to delete the
 * product. Neither function returns an answer; it arrives through the callback, which is copied
 * into the click handlers, so whatever it captures must stay valid while the window is open. Both
 * windows are set to delete themselves on close, so the caller keeps no pointer to them. Leaving
 * either one without a choice runs no callback.
 */
#include "feature/product/presentation/pages/product_detail_dialogs.h"

#include "core/enums/enum_names.h"
#include "core/services/translator.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/pages/product_detail_widgets.h"
#include "shared/widgets/bottom_sheet.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace zv {

namespace pd = product_detail;

namespace product_detail {

// Offers four fixed statuses. When `current` is another one, such as draft or rejected, no row is
// marked and all four can be chosen.
void openDetailStatusSheet(QWidget *page, ProductStatus current, std::function<void(ProductStatus)> onChosen)
{
    auto *sheet = new BottomSheet(page, true, 560);
    sheet->setObjectName(QStringLiteral("productStatusSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setHeights(SheetHeights{0.55, 0.40, 0.75});
    QVBoxLayout *col = sheet->column();
    col->addWidget(detailLabel(QStringLiteral("⇄  ") + t("product.detail.actions.change_status"), QStringLiteral("productStatusSheetTitle"),
                               sheet, QStringLiteral("font-weight:600;font-size:16px;")));
    detailDivider(col);
    for (ProductStatus status : {ProductStatus::active, ProductStatus::outOfStock, ProductStatus::inactive, ProductStatus::archived}) {
        const bool isCurrent = status == current;
        const QColor color = pd::statusColor(status);
        auto *row = new QPushButton(t(pd::statusLabelKey(status)) + (isCurrent ? QStringLiteral("   ✔") : QString()), sheet);
        // The dot keeps the status colour on every row, not only the highlighted one.
        QPixmap dot(12, 12);
        // A new pixmap has undefined content, which would show around the circle.
        dot.fill(Qt::transparent);
        {
            // The block ends the painter before the pixmap is copied into the icon; Qt does not
            // allow copying a pixmap that is still being painted on.
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            // A circle of 10 in a pixmap of 12 leaves one pixel on every side for the smoothed
            // edge.
            painter.drawEllipse(QRectF(1, 1, 10, 10));
        }
        row->setIcon(QIcon(dot));
        row->setProperty("dotColor", color);
        row->setObjectName(QStringLiteral("productStatusRow_") + identifierOf(status));
        row->setProperty("current", isCurrent);
        row->setFlat(true);
        // HexArgb keeps the alpha of the pale background; the default form of name() would drop
        // it.
        row->setStyleSheet(isCurrent ? QStringLiteral("text-align:left;padding:10px;color:%1;background:%2;border-radius:8px;")
                                           .arg(detailCss(color), detailPale(color).name(QColor::HexArgb))
                                     : QStringLiteral("text-align:left;padding:10px;"));
        // The handler copies the row's status and flag, as both are loop variables. With the sheet
        // as context, the connection ends with the sheet.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, onChosen, status, isCurrent] {
            // A click on the current status does nothing and leaves the sheet open.
            if (isCurrent)
                return;
            // The sheet is finished first, so the callback does not start its work with the choice
            // still open.
            sheet->finish();
            onChosen(status);
        });
        col->addWidget(row);
    }
    col->addStretch(1);
    sheet->open();
}

// Cancel and the Escape key both reject the dialog, and only the delete button is connected to
// `onConfirm`.
void openDetailDeleteDialog(QWidget *page, std::function<void()> onConfirm)
{
    auto *dialog = new QDialog(page);
    dialog->setObjectName(QStringLiteral("productDeleteDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(t("product.detail.delete.title"));
    auto *col = new QVBoxLayout(dialog);
    col->addWidget(detailLabel(QStringLiteral("⚠  ") + t("product.detail.delete.title"), QString(), dialog,
                               QStringLiteral("font-weight:600;color:#C62828;")));
    col->addWidget(detailLabel(t("product.detail.delete.message"), QString(), dialog));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(QStringLiteral("productDeleteCancel"));
    auto *confirm = new QPushButton(t("common.delete"), dialog);
    confirm->setObjectName(QStringLiteral("productDeleteConfirm"));
    confirm->setStyleSheet(QStringLiteral("color:white;background:#D32F2F;border-radius:6px;padding:6px 14px;"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, onConfirm] {
        // Runs while the dialog is still open and is followed by accept(), so the callback must
        // leave the dialog alive.
        onConfirm();
        dialog->accept();
    });
    // Shows the dialog window-modal and returns at once; unlike exec() it starts no nested event
    // loop.
    dialog->open();
}

} // namespace product_detail
} // namespace zv
