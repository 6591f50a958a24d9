/*
 * Lets the user choose CSV, PDF or XLSX for a report, finds out where to save it and runs the
 * export the caller supplied. openReportExport shows the dialog; a click on a card goes to
 * selectFormat, and the export button starts performExport, which first awaits a path from the
 * location service and then the caller's action. These methods change m_format, m_exporting and
 * m_error and then call render(), which brings the widgets into line with them. While m_exporting
 * is set, the format cannot change and reject() does nothing.
 */
#include "feature/reports/presentation/widgets/export_options_dialog.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace zv {

namespace {

// Chooses the drawing in FormatCard::paintIcon; it is separate from ExportFormat, which decides
// what is written.
enum class FormatCardIcon { grid, pdf, table };

// The card width is worked out from these, so changing one of them changes the cards as well: (400
// - 2 * 24 - 2 * 8) / 3 = 112 for each of the three.
constexpr int dialogWidth = 400, dialogMargin = 24, cardGap = 8;

// One format: icon, bold label and muted hint; the selected card wears the accent border,
// tint and a check mark, changing over 150 ms.
class FormatCard final : public QWidget {
public:
    // The icon and check mark are painted by paintEvent, not laid out as widgets. Only the title
    // and hint are child labels.
    FormatCard(ExportFormat format, const QString &label, const QString &hint, FormatCardIcon icon, QWidget *parent)
        : QWidget(parent), m_format(format), m_icon(icon)
    {
        setObjectName(QStringLiteral("exportFormatCard_") + exportFormatName(format));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(minimumCardHeight);
        const ColorScheme &s = AppTheme::current().scheme();
        auto *title = plainLabel(label, this);
        title->setFont(TextStyle{14, 1.3, 700, 0, {}}.font());
        title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(s.onSurface.name()));
        auto *hintLabel = plainLabel(hint, this);
        m_hint = hintLabel;
        hintLabel->setObjectName(objectName() + QStringLiteral("_hint"));
        hintLabel->setWordWrap(true);
        hintLabel->setFont(TextStyle{11, 1.3, 400, 0, {}}.font());
        hintLabel->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(s.onSurfaceVariant.name()));
        auto *column = new QVBoxLayout(this);
        // The top margin of 38 keeps the text clear of the painted icon, which covers 10 to 32
        // from the top.
        column->setContentsMargins(10, 38, 10, 10);
        column->setSpacing(2);
        column->addWidget(title);
        column->addWidget(hintLabel);
        column->addStretch(1);
        m_highlight.setDuration(150);
        // The animation only moves m_amount and asks for a repaint; paintEvent derives the whole
        // look from that one number.
        connect(&m_highlight, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_amount = v.toReal();
            update();
        });
    }

    // The lower limit for a card whose hint is short; fitHeight raises it for a longer one.
    static constexpr int minimumCardHeight = 112;

    ExportFormat format() const { return m_format; }
    void setHint(const QString &hint)
    {
        // A translated hint may wrap to a different number of lines, so the height is worked out
        // again after the text changes.
        m_hint->setText(hint);
        fitHeight();
    }
    // The dialog is a window of a fixed width, whose layout does not ask its cards for their
    // height at that width: each card takes the height its wrapped hint needs.
    void setCardWidth(int width)
    {
        m_width = width;
        fitHeight();
    }
    // Called on a left click; it may be left empty, in which case a click does nothing.
    std::function<void()> onTap;

    void setSelected(bool selected, bool animate)
    {
        // render() calls this for every card on each change of state. Without this return, a call
        // that changes nothing for the card would restart its animation.
        if (selected == m_selected)
            return;
        m_selected = selected;
        // Stopped before either path, so that a running animation cannot overwrite an amount set
        // directly below.
        m_highlight.stop();
        // A card that is not on screen jumps to its final look, as there is nobody to see the
        // change.
        if (!animate || !isVisible()) {
            m_amount = selected ? 1 : 0;
            update();
            return;
        }
        // Starts from the present amount, not from 0 or 1. A card deselected at 0.6 fades from 0.6
        // down to 0 without a jump.
        m_highlight.setStartValue(m_amount);
        m_highlight.setEndValue(selected ? 1.0 : 0.0);
        m_highlight.start();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to fall inside the card, so a press can be called off by dragging away
        // before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && onTap)
            onTap();
    }

    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // m_amount runs from 0 (plain) to 1 (selected), and the border grows from 1 to 2 px with
        // it. The box is inset by half the border, since a pen draws on both sides of its line and
        // the outer half would be cut off: at 0.5 the border is 1.5 wide and the inset 0.75.
        const qreal borderWidth = 1 + m_amount;
        const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        QColor tint = s.primary;
        tint.setAlphaF(0.08 * m_amount);
        p.setBrush(tint);
        QColor border = s.outlineVariant;
        const QColor accent = s.primary;
        // Each channel is mixed separately: at 0 the border has the outline colour, at 1 the
        // accent, and at 0.5 the value midway between them.
        border.setRgbF(border.redF() + (accent.redF() - border.redF()) * m_amount,
                       border.greenF() + (accent.greenF() - border.greenF()) * m_amount,
                       border.blueF() + (accent.blueF() - border.blueF()) * m_amount);
        p.setPen(QPen(border, borderWidth));
        p.drawRoundedRect(box, 12, 12);
        // The icon does not blend as the border does; it switches colour once the change is more
        // than half done.
        paintIcon(p, QRectF(10, 10, 22, 22), m_amount > 0.5 ? accent : s.onSurfaceVariant);
        if (m_amount > 0) {
            QColor check = accent;
            check.setAlphaF(m_amount);
            p.setPen(Qt::NoPen);
            p.setBrush(check);
            // Placed from the right edge, leaving the same 10 px margin as the icon has on the
            // left. On a card 112 wide it covers 82 to 102.
            const QRectF mark(width() - 30, 10, 20, 20);
            p.drawEllipse(mark);
            p.setPen(QPen(s.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(mark.left() + 5, mark.center().y());
            tick.lineTo(mark.left() + 8.5, mark.bottom() - 6);
            tick.lineTo(mark.right() - 5, mark.top() + 6);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }

private:
    // Offsets are measured from the edges of r and suit the 22 by 22 box that paintEvent passes;
    // the strokes do not scale for another size.
    void paintIcon(QPainter &p, const QRectF &r, const QColor &colour) const
    {
        p.setPen(QPen(colour, 1.6));
        p.setBrush(Qt::NoBrush);
        switch (m_icon) {
        case FormatCardIcon::grid:
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 2, 2);
            p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.bottom() - 2));
            p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
            break;
        // The outline cuts the top right corner to suggest a folded page, and the letters are
        // centred in the part below it.
        case FormatCardIcon::pdf: {
            QPainterPath page;
            page.moveTo(r.left() + 4, r.top() + 1);
            page.lineTo(r.right() - 8, r.top() + 1);
            page.lineTo(r.right() - 3, r.top() + 6);
            page.lineTo(r.right() - 3, r.bottom() - 1);
            page.lineTo(r.left() + 4, r.bottom() - 1);
            page.closeSubpath();
            p.drawPath(page);
            QFont f = font();
            f.setPixelSize(7);
            f.setBold(true);
            p.setFont(f);
            p.drawText(r.adjusted(4, 6, -3, -1), Qt::AlignCenter, QStringLiteral("PDF"));
            break;
        }
        case FormatCardIcon::table:
            p.drawRect(r.adjusted(2, 3, -2, -3));
            for (int i = 1; i < 3; ++i) {
                // Splits the frame into three equal rows. With r from 10 to 32 the frame is 16
                // high and starts at 13, so the lines fall at about 18.3 and 23.7.
                const qreal y = r.top() + 3 + i * (r.height() - 6) / 3;
                p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
            }
            p.drawLine(QPointF(r.left() + 8, r.top() + 3), QPointF(r.left() + 8, r.bottom() - 3));
            break;
        }
    }

    void fitHeight()
    {
        // Does nothing until setCardWidth has given a width, because the height of wrapped text
        // depends on it.
        if (m_width > 0)
            setMinimumHeight(std::max(minimumCardHeight, layout()->totalHeightForWidth(m_width)));
    }

    ExportFormat m_format;
    QLabel *m_hint = nullptr;
    int m_width = 0;
    FormatCardIcon m_icon;
    // The state asked for, which changes at once; m_amount follows it over the length of the
    // animation.
    bool m_selected = false;
    qreal m_amount = 0;
    QVariantAnimation m_highlight;
};

// A control that cannot be pressed: the text colour at 38 %, so that it does not read as live.
QColor exportDisabledText(const ColorScheme &s)
{
    QColor c = s.onSurface;
    c.setAlphaF(0.38);
    return c;
}

// A small floppy disk, the save mark of the hint line.
QPixmap exportSaveIcon(const QColor &colour, qreal ratio)
{
    // The pixmap has more pixels on a dense screen, 32 by 32 at a ratio of 2. Setting the ratio
    // before the painter is made lets the drawing below keep to coordinates from 0 to 16.
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.4));
    QPainterPath body;
    body.moveTo(2, 2);
    body.lineTo(11.5, 2);
    body.lineTo(14, 4.5);
    body.lineTo(14, 14);
    body.lineTo(2, 14);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(5, 2, 5, 3.5));
    p.drawRect(QRectF(4.5, 9, 7, 5));
    return pixmap;
}

} // namespace

// The location must not be null, because performExport calls it without a check; openReportExport
// turns a null one away beforehand. The dialog is parented to the top-level window of the given
// widget, not to the widget itself.
ExportOptionsDialog::ExportOptionsDialog(QString baseFileName, ExportAction action,
                                         std::shared_ptr<ReportExportLocationService> location, QWidget *parent)
    : QDialog(parent ? parent->window() : nullptr), m_baseFileName(std::move(baseFileName)), m_action(std::move(action)),
      m_location(std::move(location))
{
    setObjectName(QStringLiteral("exportOptionsDialog"));
    setModal(true);
    setWindowTitle(t("reports.export.dialog_title"));
    setFixedWidth(dialogWidth);
    const ColorScheme &s = AppTheme::current().scheme();
    // Limited by object name, so that the background does not spread to the widgets inside the
    // dialog.
    setStyleSheet(QStringLiteral("QDialog#exportOptionsDialog { background: %1; }").arg(s.surfaceContainerHigh.name()));

    auto *title = plainLabel(t("reports.export.dialog_title"), this);
    title->setObjectName(QStringLiteral("exportDialogTitle"));
    title->setFont(TextStyle{22, 1.3, 600, 0, {}}.font());
    auto *select = plainLabel(t("reports.export.select_format"), this);
    select->setFont(TextStyle{14, 1.4, 500, 0, {}}.font());

    auto *cardRow = new QHBoxLayout;
    cardRow->setSpacing(cardGap);
    const struct {
        ExportFormat format;
        const char *label;
        const char *hint;
        FormatCardIcon icon;
    } kinds[] = {{ExportFormat::csv, "CSV", "reports.export.format_csv_hint", FormatCardIcon::grid},
                 {ExportFormat::pdf, "PDF", "reports.export.format_pdf_hint", FormatCardIcon::pdf},
                 {ExportFormat::xlsx, "XLSX", "reports.export.format_xlsx_hint", FormatCardIcon::table}};
    for (const auto &kind : kinds) {
        auto *card = new FormatCard(kind.format, QString::fromLatin1(kind.label), t(kind.hint), kind.icon, this);
        // The handler outlives this loop and its array, so it takes a copy of the format and not a
        // reference to the entry. The hint key is copied for the same reason.
        const ExportFormat format = kind.format;
        card->onTap = [this, format] { selectFormat(format); };
        // Set without animation, so that the dialog opens with the current format already marked.
        card->setSelected(kind.format == m_format, false);
        card->setCardWidth((dialogWidth - 2 * dialogMargin - 2 * cardGap) / 3);
        cardRow->addWidget(card, 1);
        // The list holds plain QWidget pointers, while render() casts them back to FormatCard.
        // Nothing but a FormatCard may be added to it.
        m_cards.append(card);
        const QString hintKey = QString::fromLatin1(kind.hint);
        applyTexts(card, [card, hintKey] { card->setHint(t(hintKey)); });
    }

    auto *hint = plainLabel(t("reports.export.desktop_save_hint"), this);
    hint->setObjectName(QStringLiteral("exportSaveHint"));
    hint->setWordWrap(true);
    hint->setFont(TextStyle{12, 1.4, 400, 0, {}}.font());
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    auto *saveIcon = plainLabel(this);
    saveIcon->setPixmap(exportSaveIcon(s.onSurfaceVariant, devicePixelRatioF()));
    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(6);
    hintRow->addWidget(saveIcon, 0, Qt::AlignTop);
    hintRow->addWidget(hint, 1);

    m_errorLabel = plainLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("exportErrorText"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(s.error.name()));

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("exportProgress"));
    auto *progressColumn = new QVBoxLayout(m_progress);
    progressColumn->setContentsMargins(0, 4, 0, 4);
    auto *spinner = new ArcSpinner(28, 3, 270, 1000, m_progress);
    spinner->setFixedSize(32, 32);
    auto *exportingLabel = plainLabel(t("reports.export.exporting"), m_progress);
    exportingLabel->setAlignment(Qt::AlignCenter);
    progressColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    progressColumn->addWidget(exportingLabel);

    m_cancel = new QPushButton(t("common.cancel"), this);
    m_cancel->setObjectName(QStringLiteral("exportCancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setCursor(Qt::PointingHandCursor);
    // The disabled colour is written with its alpha (HexArgb); the plain name() would drop it and
    // show the text at full strength.
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 8px 14px; font-weight: 600; }"
                                           " QPushButton:disabled { color: %2; }")
                                .arg(readableOn(AppTheme::current().primaryText(), s.surfaceContainerHigh).name(),
                                     exportDisabledText(s).name(QColor::HexArgb)));
    m_export = new QPushButton(t("reports.common.export"), this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setCursor(Qt::PointingHandCursor);
    m_export->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                           " padding: 8px 20px; font-weight: 600; }"
                                           " QPushButton:disabled { background: %3; color: %4; }")
                                .arg(s.primary.name(), s.onPrimary.name(), s.outlineVariant.name(), s.outline.name()));
    // Goes through the reject() below and not straight to QDialog, so Cancel obeys the same rule
    // as Esc.
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_export, &QPushButton::clicked, this, [this] {
        // Started and left running; performExport catches its own failures.
        auto running = performExport();
        Q_UNUSED(running);
    });

    // A language switch while the dialog is open reaches it too.
    applyTexts(this, [this, title, select, hint, exportingLabel] {
        setWindowTitle(t("reports.export.dialog_title"));
        title->setText(t("reports.export.dialog_title"));
        select->setText(t("reports.export.select_format"));
        hint->setText(t("reports.export.desktop_save_hint"));
        exportingLabel->setText(t("reports.export.exporting"));
        m_cancel->setText(t("common.cancel"));
        m_export->setText(t("reports.common.export"));
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(dialogMargin, 24, dialogMargin, 18);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(select);
    column->addLayout(cardRow);
    column->addLayout(hintRow);
    column->addWidget(m_errorLabel);
    column->addWidget(m_progress);
    column->addSpacing(4);
    column->addLayout(buttons);
    // Hides the error line and the spinner, which were created above without being hidden. It has
    // to come last, since it touches the cards, the labels and both buttons.
    render();
}

ExportOptionsDialog::~ExportOptionsDialog() = default;

// The card does not mark itself when clicked. Only m_format changes here, and render() then
// selects the new card and clears the old one, so exactly one is marked.
void ExportOptionsDialog::selectFormat(ExportFormat format)
{
    if (m_exporting || format == m_format)
        return;
    m_format = format;
    render();
}

// QDialog also sends a window close through here and ignores the close if the dialog is still
// visible afterwards, so the window's close button is held back during an export as well.
void ExportOptionsDialog::reject()
{
    // Esc and Cancel close only while nothing is being written.
    if (m_exporting)
        return;
    QDialog::reject();
}

// Sets each widget from m_format, m_exporting and m_error, and can be called at any time after
// construction. Code that changes one of the three has to call it, or the dialog keeps showing the
// earlier state.
void ExportOptionsDialog::render()
{
    for (QWidget *widget : std::as_const(m_cards)) {
        auto *card = static_cast<FormatCard *>(widget);
        card->setSelected(card->format() == m_format, true);
        card->setEnabled(!m_exporting);
    }
    m_errorLabel->setText(m_error.value_or(QString()));
    // Hidden when there is no error, so that the layout leaves no empty row for it.
    m_errorLabel->setVisible(m_error.has_value());
    m_progress->setVisible(m_exporting);
    m_cancel->setEnabled(!m_exporting);
    m_export->setEnabled(!m_exporting);
}

Job<> ExportOptionsDialog::performExport()
{
    if (m_exporting) {
        m_error = t("reports.export.no_location_error");
        render();
        co_return;
    }
    // Set before the first co_await. While the coroutine is suspended the event loop goes on
    // running, and this flag is what keeps clicks and Esc from changing or closing the dialog.
    m_exporting = true;
    m_error.reset();
    render();
    // One copy serves both the file extension and the action, so the path and the content written
    // to it agree on the format.
    const ExportFormat format = m_format;
    try {
        const QString extension = exportFormatName(format);
        const std::optional<QString> mime = ReportExportLocationService::mimeTypeForExtension(extension);
        const std::optional<QString> path = co_await m_location->resolveExportPath(m_baseFileName, extension, mime);
        // No path means that none was chosen. The dialog goes back to its normal state without an
        // error, and the user can try again or cancel.
        if (!path) {
            m_exporting = false;
            render();
            co_return;
        }
        // The file is written by the caller's action; the dialog knows only the path and the
        // format. The action reports failure by throwing, and returning normally counts as
        // success.
        co_await m_action(*path, format);
        m_exporting = false;
        // Stored before done(), so that the path is already there when the dialog reports that it
        // was accepted.
        m_result = *path;
        render();
        done(QDialog::Accepted);
    } catch (const std::exception &e) {
        // The flag is cleared on failure too; otherwise the buttons would stay disabled and
        // reject() would keep the dialog open. The dialog remains up with the message, so another
        // format or a second try is possible.
        m_exporting = false;
        m_error = t("reports.export.export_failed", {{"error", QString::fromUtf8(e.what())}});
        render();
    } catch (...) {
        m_exporting = false;
        m_error = t("reports.export.export_failed", {{"error", QStringLiteral("unknown failure")}});
        render();
    }
}

// Turns a failure given as a value into an exception, which is how performExport learns of one.
// toStdString writes UTF-8 and performExport reads what() as UTF-8, so translated text comes
// through intact. An empty text still counts as a failure, as only a missing one returns quietly.
void raiseExportFailure(const std::optional<QString> &failure)
{
    if (failure)
        throw std::runtime_error(failure->toStdString());
}

// Does nothing when a dialog is already open for this flag or when there is no location service.
// The caller owns the flag and passes the same one each time, so that a second click on export
// does not open a second dialog.
void openReportExport(QWidget *tab, QString baseFileName, ExportOptionsDialog::ExportAction action,
                      std::shared_ptr<ReportExportLocationService> location, bool &open)
{
    if (open || !location)
        return;
    // Raised before the dialog is built and shown, so that any call made from then on is turned
    // away.
    open = true;
    auto *dialog = new ExportOptionsDialog(std::move(baseFileName), std::move(action), std::move(location), tab);
    // The dialog is made anew for each export and deletes itself when closed. Without this, closed
    // dialogs would pile up under the window until it was destroyed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The flag lives in the tab: it is cleared only while the tab is there.
    auto run = [](QPointer<QWidget> shownFrom, QDialog *shown, bool *flag) -> Job<> {
        co_await openDialog(shown);
        *flag = false;
    };
    (void)run(QPointer<QWidget>(tab), dialog, &open);
}

} // namespace zv
