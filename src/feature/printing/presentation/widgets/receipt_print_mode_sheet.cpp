/*
 * Builds a modal sheet with three tappable rows and turns the user's tap into an optional
 * ReceiptPrintAction. Each row is a flat button whose labels let the mouse through, and its click
 * goes to choose(), which stores the action and accepts the dialog. show() creates the sheet and
 * passes it to the answerOf() coroutine, which opens it, waits for it to close and reads the
 * stored action. Nothing is printed or saved here: acting on the answer is up to the caller.
 */
#include "feature/printing/presentation/widgets/receipt_print_mode_sheet.h"

#include "shared/widgets/font_size.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zv {

namespace {

// One tappable row: icon, title over subtitle, chevron.
QPushButton *actionRow(QWidget *parent, const QString &objectName, QStyle::StandardPixmap icon, const QString &title,
                       const QString &subtitle)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A list row, not a filled button: the texts below are drawn on the sheet's own colour.
    button->setStyleSheet(QStringLiteral("QPushButton#%1 { background: transparent; border: none; border-radius: 12px;"
                                         " padding: 0px; } QPushButton#%1:hover { background: %2; }"
                                         " QLabel { background: transparent; color: %3; }"
                                         " QLabel#%1Subtitle { color: %4; }")
                              .arg(objectName, withOpacity(scheme.onSurface, 0.06).name(QColor::HexArgb),
                                   scheme.onSurface.name(), scheme.onSurfaceVariant.name()));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    // The button's own size hint knows nothing of these labels: the row sets its least size.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    auto *iconLabel = plainLabel(button);
    iconLabel->setPixmap(button->style()->standardIcon(icon).pixmap(24, 24));
    auto *texts = new QVBoxLayout;
    auto *titleLabel = plainLabel(title, button);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto *subtitleLabel = plainLabel(subtitle, button);
    // This name has to match the "QLabel#%1Subtitle" rule in the style sheet above: the row
    // "receiptPrintModeThermal" styles "receiptPrintModeThermalSubtitle". If the two drift apart,
    // the subtitle falls back to the title's colour.
    subtitleLabel->setObjectName(objectName + QStringLiteral("Subtitle"));
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    auto *chevron = plainLabel(QStringLiteral("\u203A"), button);
    row->addWidget(iconLabel);
    // The stretch gives the texts all spare width, which keeps the chevron at the far edge.
    row->addLayout(texts, 1);
    row->addWidget(chevron);
    // The labels cover much of the button. Letting mouse events through means a press on the icon
    // or a text still reaches the button and counts as its click.
    for (QLabel *label : {iconLabel, titleLabel, subtitleLabel, chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

} // namespace

ReceiptPrintModeSheet::ReceiptPrintModeSheet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("receiptPrintModeSheet"));
    setWindowTitle(QStringLiteral("Print receipt"));
    setModal(true);

    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("receiptPrintModeHandle"));
    handle->setFixedSize(40, 4);
    // The radius is half the fixed height of 4, so the ends of the handle are fully round.
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    auto *headerIcon = plainLabel(this);
    headerIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(24, 24));
    auto *title = plainLabel(QStringLiteral("Print receipt"), this);
    title->setObjectName(QStringLiteral("receiptPrintModeTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    // A theme may size fonts in pixels: then there is no point size to scale.
    if (bold.pointSizeF() > 0)
        bold = scaledFont(bold, 1.2);
    else if (bold.pixelSize() > 0)
        bold.setPixelSize(qRound(bold.pixelSize() * 1.2));
    // Either branch enlarges by a fifth, so a 15 px font becomes 18 px. With neither a point nor a
    // pixel size the title is only made bold.
    title->setFont(bold);
    QPushButton *thermal = actionRow(this, QStringLiteral("receiptPrintModeThermal"), QStyle::SP_FileIcon,
                                     QStringLiteral("Thermal printer"),
                                     QStringLiteral("Send ESC/POS commands to the connected printer"));
    QPushButton *pdfPrint = actionRow(this, QStringLiteral("receiptPrintModePdfPrint"),
                                      QStyle::SP_FileDialogContentsView, QStringLiteral("PDF / System printer"),
                                      QStringLiteral("Open the print dialog with a PDF receipt"));
    QPushButton *pdfShare = actionRow(this, QStringLiteral("receiptPrintModePdfShare"), QStyle::SP_DialogSaveButton,
                                      QStringLiteral("Save / Share PDF"),
                                      QStringLiteral("Export the receipt as a PDF file"));

    auto *header = new QHBoxLayout;
    header->addWidget(headerIcon);
    header->addWidget(title, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    layout->addWidget(thermal);
    layout->addWidget(pdfPrint);
    layout->addWidget(pdfShare);

    // The rows differ only in the action they pass on; a new row needs its own connection here and
    // its own enumerator.
    connect(thermal, &QPushButton::clicked, this, [this] { choose(ReceiptPrintAction::thermal); });
    connect(pdfPrint, &QPushButton::clicked, this, [this] { choose(ReceiptPrintAction::pdfPrint); });
    connect(pdfShare, &QPushButton::clicked, this, [this] { choose(ReceiptPrintAction::pdfShare); });
}

// The one place that sets m_chosen, so an empty value after closing means that no row was tapped.
void ReceiptPrintModeSheet::choose(ReceiptPrintAction action)
{
    // Stored before accept(), because accept() finishes the dialog and the code waiting for that
    // reads the choice afterwards.
    m_chosen = action;
    accept();
}

// A plain function rather than a coroutine: the sheet is created here and then belongs to
// answerOf(), whose guard disposes of it.
Job<std::optional<ReceiptPrintAction>> ReceiptPrintModeSheet::show(QWidget *parent)
{
    return answerOf(new ReceiptPrintModeSheet(parent));
}

Job<std::optional<ReceiptPrintAction>> ReceiptPrintModeSheet::answerOf(QPointer<ReceiptPrintModeSheet> sheet)
{
    // Deleted once its choice is read, not when it closes.
    const DeleteLaterGuard guard{sheet.data()};
    sheet->open();
    const int result = co_await dialogResult(sheet.data());
    // The dialog code is not needed. Dismissing the sheet leaves m_chosen empty, and that alone
    // tells the caller that nothing was picked.
    Q_UNUSED(result);
    co_return sheet->chosen();
}

} // namespace zv
