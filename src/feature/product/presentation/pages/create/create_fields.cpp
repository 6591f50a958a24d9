/*
 * Builds the input widgets of a product creation form, from the titled card and its text, barcode
 * and switch rows to the veil painted over a media tile. Values come in through constructors and
 * setters and go out through callbacks handed over at construction. The setters keep those
 * callbacks silent, so a page can push its data back after a change without starting a loop. In
 * CField, restyle turns the error and AI flags into a box look and a mark, while refreshMessage
 * picks the line under the box. Theme colours are written into style sheets and pixmaps at the
 * moment these are built.
 */
#include "feature/product/presentation/pages/create/create_fields.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/product/presentation/pages/create/create_rules.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSizePolicy>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace zv::create_page {

namespace {

// Gives the alpha as a fraction with three decimals, so QColor(0, 0, 0, 89) becomes
// rgba(0,0,0,0.349).
QString createFieldsRgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

// Moves each channel from base towards over by the given share: a base channel of 0.9 and an over
// channel of 0.7 with amount 0.08 give 0.9 - 0.2 * 0.08 = 0.884. The result is opaque whatever
// alpha the inputs have. Keep amount between 0 and 1 so the channels stay in range.
QColor createFieldsTint(const QColor &over, const QColor &base, qreal amount)
{
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * amount,
                            base.greenF() + (over.greenF() - base.greenF()) * amount,
                            base.blueF() + (over.blueF() - base.blueF()) * amount);
}

// 0 neutral, 1 AI tint, 2 error.
QString createFieldsBoxStyle(int look)
{
    const ColorScheme &s = AppTheme::current().scheme();
    const QColor neutral = s.surfaceContainerHighest;
    QColor fill = neutral;
    QString border = QStringLiteral("1px solid transparent");
    if (look == 2) {
        fill = createFieldsTint(s.error, neutral, 0.08);
        border = QStringLiteral("1.5px solid ") + createFieldsRgba(s.error);
    } else if (look == 1) {
        fill = createFieldsTint(s.primary, neutral, 0.12);
    }
    // The selector names one object, so the box look does not spread to the labels and editor
    // inside. CTextAreaField replaces this exact selector text to reuse the style, so a change
    // here must be made in its two replace calls as well.
    return QStringLiteral("QFrame#createFieldBox { background: %1; border: %2; border-radius: 12px; }")
        .arg(createFieldsRgba(fill), border);
}

QLabel *createFieldsMark(QWidget *parent)
{
    auto *mark = plainLabel(parent);
    mark->setObjectName(QStringLiteral("createFieldMark"));
    mark->hide();
    return mark;
}

void createFieldsShowSparkle(QLabel *mark)
{
    mark->setText(QStringLiteral("\u2728"));
    mark->setPixmap({});
    mark->setToolTip(t("product.create.ai_suggested"));
    mark->setProperty("mark", QStringLiteral("ai"));
    mark->show();
}

} // namespace

QIcon createIcon(const QString &name, const QColor &color, int size)
{
    return SvgIcon::icon(name, color, size);
}

// Stacks a header row, the subtitle and an empty body layout. Only the body grows later, which
// keeps the header and subtitle on top whatever the step adds.
CreateCard::CreateCard(const QString &title, const QString &icon, const QString &subtitle, QWidget *parent)
    : QFrame(parent)
{
    const AppTheme &theme = AppTheme::current();
    setObjectName(QStringLiteral("createCard"));
    // Tied to the object name because a bare QFrame rule would also draw this border around nested
    // frames and labels, as QLabel is a QFrame too.
    setStyleSheet(QStringLiteral("QFrame#createCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(createFieldsRgba(theme.scheme().surfaceContainerLowest),
                           createFieldsRgba(theme.scheme().outlineVariant)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *iconLabel = plainLabel(this);
    iconLabel->setPixmap(SvgIcon::pixmap(icon, theme.primaryText(), 20, devicePixelRatioF()));
    auto *titleLabel = plainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("createCardTitle"));
    titleLabel->setFont(theme.text(TextRole::titleSmall).withWeight(600).font());
    titleLabel->setWordWrap(true);
    header->addWidget(iconLabel);
    header->addWidget(titleLabel, 1);
    column->addLayout(header);
    m_subtitle = plainLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("createCardSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(theme.font(TextRole::bodySmall));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(createFieldsRgba(theme.scheme().onSurfaceVariant)));
    column->addWidget(m_subtitle);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    column->addLayout(m_body);
}

void CreateCard::addChild(QWidget *child)
{
    // The body layout belongs to the card's own layout, so the child is reparented to the card and
    // deleted with it.
    m_body->addWidget(child);
}

void CreateCard::setSubtitle(const QString &subtitle)
{
    if (m_subtitle->text() != subtitle)
        m_subtitle->setText(subtitle);
}

// The row is laid out as icon, prefix, editor and mark, with the icon, prefix and mark hidden
// until a setter needs them. The editor alone has a stretch, so it takes the width that hidden
// parts leave free.
CField::CField(const QString &label, const QString &hint, const QString &value,
               std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged))
{
    const AppTheme &theme = AppTheme::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = plainLabel(label, this);
    m_label->setObjectName(QStringLiteral("createFieldLabel"));
    m_label->setFont(theme.font(TextRole::labelMedium));
    m_label->setWordWrap(true);
    column->addWidget(m_label);
    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("createFieldBox"));
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(6);
    m_icon = plainLabel(m_box);
    m_icon->hide();
    m_prefix = plainLabel(m_box);
    m_prefix->setObjectName(QStringLiteral("createFieldPrefix"));
    m_prefix->hide();
    m_edit = new QLineEdit(m_box);
    m_edit->setObjectName(QStringLiteral("createFieldEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(hint);
    m_edit->setText(value);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; min-height: 32px; }"));
    m_mark = createFieldsMark(m_box);
    row->addWidget(m_icon);
    row->addWidget(m_prefix);
    row->addWidget(m_edit, 1);
    row->addWidget(m_mark);
    column->addWidget(m_box);
    m_message = plainLabel(this);
    m_message->setObjectName(QStringLiteral("createFieldMessage"));
    m_message->setFont(theme.font(TextRole::bodySmall));
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);
    // textEdited fires for user edits and not for setText, which keeps setValue from calling back.
    // The typing flag is set before the refresh so that the very first keystroke can already show
    // the validator's message, and that message is up to date before the owner hears of the
    // change.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_interacted = true;
        refreshMessage();
        if (m_onChanged)
            m_onChanged(text);
    });
    // m_look starts at -1, which matches no look, so this first call sets the box style even for
    // the neutral look 0.
    restyle();
}

// A value that arrives during focus is dropped, not kept for later, so the owner has to send it
// again once the focus is gone. The message is refreshed by hand because setText does not reach
// the textEdited handler.
void CField::setValue(const QString &value)
{
    if (m_edit->hasFocus() || m_edit->text() == value)
        return;
    m_edit->setText(value);
    refreshMessage();
}

void CField::setLabel(const QString &label)
{
    if (m_label->text() != label)
        m_label->setText(label);
}

void CField::setIcon(const QString &icon)
{
    m_icon->setPixmap(SvgIcon::pixmap(icon, AppTheme::current().iconColor(), 18, devicePixelRatioF()));
    m_icon->show();
}

void CField::setPrefixText(const QString &prefix)
{
    // isVisibleTo asks whether the prefix would show inside the box, so the check also works
    // before the page is on screen, when isVisible would be false for everything.
    if (m_prefix->text() == prefix && m_prefix->isVisibleTo(m_box) == !prefix.isEmpty())
        return;
    m_prefix->setText(prefix);
    m_prefix->setVisible(!prefix.isEmpty());
}

// Replaces the earlier validator, and an empty function turns checking off. The current text is
// checked at once if the user has already typed; otherwise the first check waits for an edit.
void CField::setValidator(Validator validator)
{
    m_validator = std::move(validator);
    refreshMessage();
}

void CField::setAiFilled(bool on)
{
    if (m_aiFilled == on)
        return;
    m_aiFilled = on;
    restyle();
}

void CField::setHasError(bool on)
{
    if (m_hasError == on)
        return;
    m_hasError = on;
    restyle();
}

// An error from the validator hides the helper but does not erase it: the stored text comes back
// as soon as the error is gone. Passing nullopt removes it.
void CField::setHelper(const std::optional<QString> &helper)
{
    if (m_helper == helper)
        return;
    m_helper = helper;
    refreshMessage();
}

void CField::setKeepsMessagePlace(bool keep)
{
    // sizePolicy returns a copy, so the changed policy has to be set back on the label to take
    // effect.
    QSizePolicy policy = m_message->sizePolicy();
    if (policy.retainSizeWhenHidden() == keep)
        return;
    policy.setRetainSizeWhenHidden(keep);
    m_message->setSizePolicy(policy);
}

// The box becomes the parent and therefore the owner of the widget. It is appended after the mark,
// at the far end of the row, and restyle then hides a mark that was already showing.
void CField::setTrailing(QWidget *trailing)
{
    m_trailing = trailing;
    trailing->setParent(m_box);
    static_cast<QHBoxLayout *>(m_box->layout())->addWidget(trailing);
    restyle();
}

void CField::setDecimalKeyboard(bool decimal)
{
    // These are hints for an on-screen keyboard and do not filter what a hardware keyboard or a
    // paste puts in, so the validator still has to check the text.
    m_edit->setInputMethodHints(decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
}

// Installs its own validator, so a later setValidator call replaces the number check. The rule is
// captured by copy and need not outlive this call.
void CField::setNumberRule(const NumberRule &rule)
{
    setDecimalKeyboard(!rule.wholeOnly);
    setValidator([rule](const QString &text) -> std::optional<QString> {
        const NumberReading reading = readNumber(text, rule);
        if (reading.ok())
            return std::nullopt;
        return reading.problem;
    });
}

// Returns the error or helper now under the field, or an empty string if there is none. Visibility
// is judged relative to the field, so the answer holds even while the whole page is hidden.
QString CField::message() const
{
    return m_message->isVisibleTo(const_cast<CField *>(this)) ? m_message->text() : QString();
}

void CField::restyle()
{
    // An error outranks the AI tint. With both flags on the look is 2, and when the error is
    // cleared it falls back to 1 because m_aiFilled was left untouched.
    const int look = m_hasError ? 2 : (m_aiFilled ? 1 : 0);
    // A new style sheet makes Qt restyle the box and its children, so it is set only when the look
    // really changes.
    if (look != m_look) {
        m_look = look;
        m_box->setStyleSheet(createFieldsBoxStyle(look));
    }
    // The trailing widget stands in place of the marks; the outline and fill still show.
    if (m_trailing) {
        m_mark->hide();
    } else if (m_hasError) {
        m_mark->setPixmap(SvgIcon::pixmap(QStringLiteral("error"), AppTheme::current().scheme().error, 18,
                                          devicePixelRatioF()));
        // The same label serves both marks, so the AI tooltip must be removed or it would stay on
        // the error icon.
        m_mark->setToolTip({});
        m_mark->setProperty("mark", QStringLiteral("error"));
        m_mark->show();
    } else if (m_aiFilled) {
        createFieldsShowSparkle(m_mark);
    } else {
        m_mark->setProperty("mark", QString());
        m_mark->hide();
    }
}

// Chooses one line in a fixed order: the validator's error, then the helper, then nothing. The
// validator is not asked before the first edit, so a fresh form with empty fields opens without
// complaints. An error set through setHasError plays no part here; it changes only the box and
// mark.
void CField::refreshMessage()
{
    const ColorScheme &s = AppTheme::current().scheme();
    std::optional<QString> error;
    if (m_validator && m_interacted)
        error = m_validator(m_edit->text());
    if (error) {
        m_message->setText(*error);
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(createFieldsRgba(s.error)));
        m_message->setProperty("kind", QStringLiteral("error"));
        m_message->show();
    } else if (m_helper) {
        m_message->setText(*m_helper);
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(createFieldsRgba(s.onSurfaceVariant)));
        m_message->setProperty("kind", QStringLiteral("helper"));
        m_message->show();
    } else {
        m_message->clear();
        m_message->hide();
    }
}

CTextAreaField::CTextAreaField(const QString &label, const QString &hint, const QString &value, int maxLines,
                               int maxLength, std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), m_maxLength(maxLength), m_onChanged(std::move(onChanged))
{
    const AppTheme &theme = AppTheme::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    m_label = plainLabel(label, this);
    m_label->setObjectName(QStringLiteral("createTextAreaLabel"));
    m_label->setFont(theme.font(TextRole::labelMedium));
    m_mark = createFieldsMark(this);
    header->addWidget(m_label, 1);
    header->addWidget(m_mark);
    column->addLayout(header);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("createTextAreaEdit"));
    m_edit->setPlaceholderText(hint);
    // The limit counts QChar units, so an emoji outside the basic plane uses two of them. This
    // text is set before the handler is connected, so the owner gets no callback for it.
    m_edit->setPlainText(value.left(m_maxLength));
    const int lineHeight = m_edit->fontMetrics().lineSpacing();
    // The height is fixed and longer text scrolls. With 4 lines and a line spacing of 17 it is 4 *
    // 17 + 20 = 88 pixels, and a maxLines of zero or less still gives one line.
    m_edit->setFixedHeight(lineHeight * std::max(1, maxLines) + 20);
    m_edit->setStyleSheet(createFieldsBoxStyle(0).replace(QStringLiteral("QFrame#createFieldBox"),
                                                          QStringLiteral("QPlainTextEdit")));
    column->addWidget(m_edit);
    m_counter = plainLabel(this);
    m_counter->setObjectName(QStringLiteral("createTextAreaCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    m_counter->setFont(theme.font(TextRole::bodySmall));
    column->addWidget(m_counter);
    refreshCounter();
    // Unlike textEdited, textChanged also fires for changes made by code, so m_applying marks the
    // writes this class makes itself and stops them from being reported.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_applying)
            return;
        QString text = m_edit->toPlainText();
        // Cuts after the fact, since QPlainTextEdit has no length limit of its own. With a limit
        // of 500, a paste that brings the text to 520 is cut to 500, and counter and callback both
        // see the 500. Setting the text puts the cursor at the start, so it is moved to the end.
        if (text.size() > m_maxLength) {
            m_applying = true;
            text.truncate(m_maxLength);
            m_edit->setPlainText(text);
            m_edit->moveCursor(QTextCursor::End);
            m_applying = false;
        }
        refreshCounter();
        if (m_onChanged)
            m_onChanged(text);
    });
}

void CTextAreaField::setValue(const QString &value)
{
    if (m_edit->hasFocus() || m_edit->toPlainText() == value)
        return;
    // The flag silences the handler completely, including its counter update, which is why the
    // counter is refreshed separately below.
    m_applying = true;
    m_edit->setPlainText(value.left(m_maxLength));
    m_applying = false;
    refreshCounter();
}

void CTextAreaField::setLabel(const QString &label)
{
    if (m_label->text() != label)
        m_label->setText(label);
}

void CTextAreaField::setAiFilled(bool on)
{
    if (m_aiFilled == on)
        return;
    m_aiFilled = on;
    const QString style = createFieldsBoxStyle(on ? 1 : 0);
    m_edit->setStyleSheet(QString(style).replace(QStringLiteral("QFrame#createFieldBox"), QStringLiteral("QPlainTextEdit")));
    if (on)
        createFieldsShowSparkle(m_mark);
    else
        m_mark->hide();
}

void CTextAreaField::refreshCounter()
{
    m_counter->setText(QString::number(m_edit->toPlainText().size()) + QLatin1Char('/') + QString::number(m_maxLength));
}

// Has no error or AI look, so the box keeps the neutral style it gets here. An empty scan function
// is accepted; the button then does nothing.
BarcodeField::BarcodeField(const QString &value, std::function<void(const QString &)> onChanged, Scan scan,
                           QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_scanner(std::move(scan))
{
    const AppTheme &theme = AppTheme::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = plainLabel(t("product.create.barcode.auto_label"), this);
    label->setFont(theme.font(TextRole::labelMedium));
    column->addWidget(label);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("createFieldBox"));
    box->setStyleSheet(createFieldsBoxStyle(0));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 4, 4, 4);
    auto *icon = plainLabel(box);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("scan"), theme.iconColor(), 18, devicePixelRatioF()));
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(QStringLiteral("createBarcodeEdit"));
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(t("common.optional"));
    m_edit->setText(value);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; min-height: 32px; }"));
    m_scan = new QToolButton(box);
    m_scan->setObjectName(QStringLiteral("createBarcodeScan"));
    m_scan->setIcon(createIcon(QStringLiteral("camera"), theme.primaryText(), 20));
    m_scan->setToolTip(t("product.create.barcode.scan_tooltip"));
    m_scan->setAutoRaise(true);
    row->addWidget(icon);
    row->addWidget(m_edit, 1);
    row->addWidget(m_scan);
    column->addWidget(box);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_onChanged)
            m_onChanged(text);
    });
    connect(m_scan, &QToolButton::clicked, this, [this] {
        (void)runScan();
    });
}

// Sets the text even while the user is typing. The comparison matters for that: setText moves the
// cursor to the end, so an echo of the user's own edit must not reach it.
void BarcodeField::setValue(const QString &value)
{
    if (m_edit->text() != value)
        m_edit->setText(value);
}

// Waits for the scanner without blocking the interface. A missing scanner, an exception or a
// result without a code all end quietly and leave the text as it was.
Job<> BarcodeField::runScan()
{
    if (!m_scanner)
        co_return;
    std::optional<QString> code;
    try {
        code = co_await m_scanner(this);
    } catch (...) {
        co_return;
    }
    if (!code)
        co_return;
    // setText does not emit textEdited, so the owner has to be told directly or the scanned code
    // would stay in the editor alone.
    m_edit->setText(*code);
    if (m_onChanged)
        m_onChanged(*code);
}

CSwitchRow::CSwitchRow(const QString &title, const QString &subtitle, const QString &switchName, bool on,
                       std::function<void(bool)> onToggled, QWidget *parent)
    : QFrame(parent)
{
    const AppTheme &theme = AppTheme::current();
    setObjectName(QStringLiteral("createSwitchRow"));
    setStyleSheet(QStringLiteral("QFrame#createSwitchRow { border: 1px solid %1; border-radius: 12px; }")
                      .arg(createFieldsRgba(theme.scheme().outlineVariant)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = plainLabel(title, this);
    titleLabel->setFont(theme.text(TextRole::bodyMedium).withWeight(600).font());
    titleLabel->setWordWrap(true);
    auto *subtitleLabel = plainLabel(subtitle, this);
    subtitleLabel->setFont(theme.font(TextRole::bodySmall));
    subtitleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(switchName);
    m_switch->setChecked(on);
    row->addLayout(texts, 1);
    row->addWidget(m_switch);
    // clicked fires when the user flips the box and not on setChecked, so setOn can follow the
    // data without reporting back. The callback lives in this connection and is not kept as a
    // member.
    connect(m_switch, &QCheckBox::clicked, this, [onToggled = std::move(onToggled)](bool checked) {
        if (onToggled)
            onToggled(checked);
    });
}

void CSwitchRow::setOn(bool on)
{
    if (m_switch->isChecked() != on)
        m_switch->setChecked(on);
}

bool CSwitchRow::isOn() const
{
    return m_switch->isChecked();
}

MediaTileOverlay::MediaTileOverlay(std::optional<double> progress, bool failed, std::function<void()> onRetry,
                                   qreal radius, QWidget *parent)
    : QWidget(parent), m_progress(progress), m_failed(failed), m_radius(radius)
{
    setObjectName(QStringLiteral("mediaTileOverlay"));
    m_retry = new QToolButton(this);
    m_retry->setObjectName(QStringLiteral("mediaTileRetry"));
    m_retry->setIcon(createIcon(QStringLiteral("refresh"), Qt::white, 26));
    m_retry->setIconSize(QSize(26, 26));
    m_retry->setAutoRaise(true);
    m_retry->setVisible(failed);
    // A retry click leaves the overlay in its failed state; the button goes away only when the
    // owner calls set with failed false.
    connect(m_retry, &QToolButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
}

// Repeated progress reports with the same values cost no repaint. The button is a child widget and
// update repaints the veil and ring, so both steps are needed when the failed state changes.
void MediaTileOverlay::set(std::optional<double> progress, bool failed)
{
    if (m_progress == progress && m_failed == failed)
        return;
    m_progress = progress;
    m_failed = failed;
    m_retry->setVisible(failed);
    update();
}

QString MediaTileOverlay::percentText() const
{
    return QString::number(percentOf(m_progress)) + QLatin1Char('%');
}

void MediaTileOverlay::resizeEvent(QResizeEvent *)
{
    // Centres the 36 pixel button by moving its corner 18 pixels up and left from the middle. In a
    // 100 by 100 tile the centre is (49, 49), which puts the corner at (31, 31).
    m_retry->setGeometry(QRect(QPoint(0, 0), QSize(36, 36)).translated(rect().center() - QPoint(18, 18)));
}

void MediaTileOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath veil;
    veil.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(veil, QColor(0, 0, 0, 89));
    // After a failure only the veil is painted, and the retry button, being a child widget,
    // appears on top of it.
    if (m_failed)
        return;
    const QRectF ring(QPointF(width() / 2.0 - 17, height() / 2.0 - 17), QSizeF(34, 34));
    // Half the pen width is taken off each side, so the 3 pixel stroke stays within the 34 pixel
    // square instead of spilling over its edge.
    const QRectF inner = ring.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(QColor(255, 255, 255, 51), 3));
    p.drawEllipse(inner);
    p.setPen(QPen(AppTheme::current().scheme().primary, 3, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree, from three o'clock and counterclockwise. The
    // start of 90 * 16 is therefore the top and the negative span runs clockwise: 25 percent gives
    // -1440, a quarter turn.
    p.drawArc(inner, 90 * 16, -int(percentOf(m_progress) / 100.0 * 360 * 16));
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.drawText(ring, Qt::AlignCenter, percentText());
}

} // namespace zv::create_page
