/*
 * Builds the widgets that the editing wizard's steps are put together from: a scrolling column,
 * titled cards, a labelled field with a message line, an info banner, a frame for ready-made
 * inputs and a set of status chips. A step adds cards to the column and fields to the cards. User
 * input leaves through the callbacks given at construction, while values set by the program come
 * in through setters that do not call them. Field messages and chip looks are each worked out in
 * one private method, which runs again whenever the state behind it changes.
 */
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/edit/edit_texts.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace zv::edit_wizard {

namespace {

// The opacity comes from the alpha argument alone, written with three decimals, so 0.08 gives
// 0.080. An alpha held by the colour itself is not used.
QString editKitRgba(const QColor &c, qreal alpha = 1.0)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha, 0, 'f', 3);
}

// The selector keeps the fill and border on the box itself; declarations without one would pass on
// to its children as well.
QString editKitBoxStyle(const QString &selector)
{
    const ColorScheme &s = AppTheme::current().scheme();
    return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
        .arg(selector, editKitRgba(s.surfaceContainerHighest), editKitRgba(s.outlineVariant));
}

// The order here is the order of the chips. EditStatusChipSelector pairs this array with m_chips
// by index, so entry i must belong to chip i.
const ProductStatus kEditKitStatuses[] = {ProductStatus::active, ProductStatus::inactive, ProductStatus::draft,
                                          ProductStatus::archived};

} // namespace

EditStepScrollView::EditStepScrollView(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto *host = new QWidget(this);
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(host);
    m_column->setObjectName(QStringLiteral("editStepColumn"));
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(16, 16, 16, 24);
    m_columnLayout->setSpacing(16);
    // This stretch has to stay the last item: it takes the spare height so that the cards keep to
    // the top, and addChild counts on it.
    m_columnLayout->addStretch(1);
    // The column takes the width up to its limit; the spacers share what is left, so it stays centred.
    row->addStretch(0);
    row->addWidget(m_column, 1);
    row->addStretch(0);
    // Comes after the host has its layout, as QScrollArea requires. From here on the scroll area
    // owns the host.
    setWidget(host);
}

void EditStepScrollView::addChild(QWidget *child)
{
    // Inserts before the closing stretch: with three cards the layout counts four items, so the
    // next card goes to index 3.
    m_columnLayout->insertWidget(m_columnLayout->count() - 1, child);
}

// Measures the window and not this view, because wideWidth is a window width and the step rail
// takes part of it. At a window width of 900 the column is limited to 920; at 899 the limit is
// lifted again.
void EditStepScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    const bool wide = window()->width() >= wideWidth;
    m_column->setMaximumWidth(wide ? contentMaxWidth : QWIDGETSIZE_MAX);
}

EditCard::EditCard(const QString &title, const QString &icon, QWidget *parent) : QFrame(parent)
{
    const AppTheme &theme = AppTheme::current();
    setObjectName(QStringLiteral("editCard"));
    // Selecting by object name keeps the border off the labels inside, since QLabel is itself a
    // QFrame and a plain QFrame rule would match it.
    setStyleSheet(QStringLiteral("QFrame#editCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(editKitRgba(theme.scheme().surfaceContainerLowest), editKitRgba(theme.scheme().outlineVariant)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *iconLabel = plainLabel(this);
    iconLabel->setPixmap(SvgIcon::pixmap(icon, theme.primaryText(), 20, devicePixelRatioF()));
    auto *titleLabel = plainLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("editCardTitle"));
    titleLabel->setFont(theme.text(TextRole::titleSmall).withWeight(600).font());
    titleLabel->setWordWrap(true);
    header->addWidget(iconLabel);
    header->addWidget(titleLabel, 1);
    column->addLayout(header);
    // Children get a layout of their own, so whatever comes in through addChild or body() stays
    // below the title.
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    column->addLayout(m_body);
}

void EditCard::addChild(QWidget *child)
{
    m_body->addWidget(child);
}

// Stacks the label, the box and the message line; inside the box stand the icon, prefix, editor
// and suffix. The options are kept as a member because refreshMessage reads the number rule,
// validator and helper text from them on every run.
EField::EField(const QString &label, const QString &text, std::function<void(const QString &)> onChanged,
               EFieldOptions options, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_options(std::move(options))
{
    const AppTheme &theme = AppTheme::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *labelText = plainLabel(label, this);
    labelText->setObjectName(QStringLiteral("editFieldLabel"));
    labelText->setFont(theme.font(TextRole::labelMedium));
    column->addWidget(labelText);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("editFieldBox"));
    box->setStyleSheet(editKitBoxStyle(QStringLiteral("QFrame#editFieldBox")));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 2, 6, 2);
    row->setSpacing(6);
    if (!m_options.icon.isEmpty()) {
        auto *icon = plainLabel(box);
        icon->setPixmap(SvgIcon::pixmap(m_options.icon, theme.iconColor(), 18, devicePixelRatioF()));
        row->addWidget(icon);
    }
    m_prefix = plainLabel(m_options.prefixText, box);
    m_prefix->setObjectName(QStringLiteral("editFieldPrefix"));
    m_prefix->setVisible(!m_options.prefixText.isEmpty());
    row->addWidget(m_prefix);
    m_edit = new QLineEdit(box);
    m_edit->setObjectName(QStringLiteral("editFieldEdit"));
    m_edit->setFrame(false);
    m_edit->setText(text);
    m_edit->setPlaceholderText(m_options.hint);
    // A read-only field is a disabled editor, so it takes neither focus nor typing.
    m_edit->setEnabled(!m_options.readOnly);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; min-height: 34px; }"));
    // A number rule outranks the decimal flag. The hints only suggest an input method and filter
    // no characters; the text is judged in refreshMessage.
    if (m_options.number)
        m_edit->setInputMethodHints(m_options.number->wholeOnly ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    else if (m_options.decimal)
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->addWidget(m_edit, 1);
    if (m_options.suffix) {
        // The box becomes the parent and deletes the suffix with itself, so one suffix widget can
        // serve only one field.
        m_options.suffix->setParent(box);
        row->addWidget(m_options.suffix);
    }
    column->addWidget(box);
    m_message = plainLabel(this);
    m_message->setObjectName(QStringLiteral("editFieldMessage"));
    m_message->setFont(theme.font(TextRole::bodySmall));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    // textEdited fires for the user's typing but not for QLineEdit::setText, which keeps setText
    // from reporting. The message is renewed first, so a callback that reads message() gets the
    // result for the new text. Text that fails the check is still reported.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &value) {
        m_interacted = true;
        refreshMessage();
        if (m_onChanged)
            m_onChanged(value);
    });
    // Nothing has been typed yet, so this can show the helper text but no error, even for a start
    // text the rule would refuse.
    refreshMessage();
}

void EField::setText(const QString &text)
{
    // QLineEdit::setText moves the cursor to the end and clears the undo history. Skipping equal
    // text spares the user that when a change just typed comes back through here.
    if (m_edit->text() == text)
        return;
    m_edit->setText(text);
    refreshMessage();
}

void EField::setPrefixText(const QString &prefix)
{
    if (m_prefix->text() == prefix)
        return;
    m_prefix->setText(prefix);
    // The layout skips a hidden label, so an empty prefix leaves no gap before the editor.
    m_prefix->setVisible(!prefix.isEmpty());
}

// The new helper text is stored even while an error covers it, and appears once the text passes
// the check.
void EField::setHelperText(const std::optional<QString> &helper)
{
    if (m_options.helperText == helper)
        return;
    m_options.helperText = helper;
    refreshMessage();
}

// The mark stays set afterwards, so text put in later by setText is checked too.
void EField::showCheck()
{
    m_interacted = true;
    refreshMessage();
}

QString EField::message() const
{
    // isVisibleTo asks whether the label would show if the field did, so the message can be read
    // while the field's page is hidden. Errors and helper texts are both returned; the label's
    // "kind" property tells them apart.
    return m_message->isVisibleTo(const_cast<EField *>(this)) ? m_message->text() : QString();
}

// Picks one message: the number rule's problem, else the validator's, else the helper text, else
// none. Both checks wait for m_interacted, so an untouched field shows no error.
void EField::refreshMessage()
{
    const ColorScheme &s = AppTheme::current().scheme();
    std::optional<QString> error;
    if (m_options.number && m_interacted) {
        const NumberReading reading = readNumber(m_edit->text(), *m_options.number);
        if (!reading.ok())
            error = reading.problem;
    }
    // Where there is a number rule, the validator sees only text that rule has accepted. Its
    // returning none means the text passes.
    if (!error && m_options.validator && m_interacted)
        error = m_options.validator(m_edit->text());
    if (error) {
        m_message->setText(*error);
        m_message->setProperty("kind", QStringLiteral("error"));
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(editKitRgba(s.error)));
        m_message->show();
    } else if (m_options.helperText) {
        m_message->setText(*m_options.helperText);
        m_message->setProperty("kind", QStringLiteral("helper"));
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(editKitRgba(s.onSurfaceVariant)));
        m_message->show();
    } else {
        m_message->clear();
        m_message->hide();
    }
}

EditInfoBanner::EditInfoBanner(const QString &message, QWidget *parent) : QFrame(parent)
{
    const AppTheme &theme = AppTheme::current();
    setObjectName(QStringLiteral("editInfoBanner"));
    setStyleSheet(QStringLiteral("QFrame#editInfoBanner { background: %1; border-radius: 10px; }")
                      .arg(editKitRgba(theme.scheme().primary, 0.08)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    auto *icon = plainLabel(this);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("info"), theme.primaryText(), 18, devicePixelRatioF()));
    auto *text = plainLabel(message, this);
    text->setObjectName(QStringLiteral("editInfoBannerText"));
    text->setWordWrap(true);
    text->setFont(theme.font(TextRole::bodySmall));
    // Top alignment keeps the icon beside the first line when the message wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
}

// Takes the input over: it becomes a child of the returned column and is destroyed with it. The
// column has no parent yet, so the caller must place it in a layout or give it one.
QWidget *editInputDeco(QWidget *input, const QString &label, const QString &hint)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *labelText = plainLabel(label, column);
    labelText->setObjectName(QStringLiteral("editFieldLabel"));
    labelText->setFont(AppTheme::current().font(TextRole::labelMedium));
    layout->addWidget(labelText);
    if (auto *line = qobject_cast<QLineEdit *>(input)) {
        line->setPlaceholderText(hint);
        line->setMinimumHeight(40);
        input->setStyleSheet(editKitBoxStyle(QStringLiteral("QLineEdit")) + QStringLiteral(" QLineEdit { padding: 0 10px; }"));
    } else if (auto *area = qobject_cast<QPlainTextEdit *>(input)) {
        area->setPlaceholderText(hint);
        input->setStyleSheet(editKitBoxStyle(QStringLiteral("QPlainTextEdit")));
    } else {
        // Any other input is selected by its class name, such as QComboBox, and the hint is not
        // used.
        input->setStyleSheet(editKitBoxStyle(QString::fromLatin1(input->metaObject()->className())));
    }
    input->setParent(column);
    layout->addWidget(input);
    return column;
}

// A click only reports the status. The marked chip changes when the owner answers with setCurrent,
// so a choice the owner turns down leaves the chips as they were.
EditStatusChipSelector::EditStatusChipSelector(std::optional<ProductStatus> current, std::function<void(ProductStatus)> onChosen,
                                               QWidget *parent)
    : QWidget(parent), m_current(current), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("editStatusChips"));
    auto *flow = new FlowLayout(this, 8);
    for (ProductStatus status : kEditKitStatuses) {
        auto *chip = new QPushButton(t(product_detail::statusLabelKey(status)), this);
        chip->setObjectName(QStringLiteral("editStatusChip_") + identifierOf(status));
        chip->setCursor(Qt::PointingHandCursor);
        // The status is captured by value because the loop variable is gone by the time of a
        // click.
        connect(chip, &QPushButton::clicked, this, [this, status] {
            if (m_onChosen)
                m_onChosen(status);
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    render();
}

void EditStatusChipSelector::setCurrent(std::optional<ProductStatus> current)
{
    if (current == m_current)
        return;
    m_current = current;
    render();
}

// Null for a status that is not in kEditKitStatuses.
QPushButton *EditStatusChipSelector::chip(ProductStatus status) const
{
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        if (kEditKitStatuses[i] == status)
            return m_chips[i];
    return nullptr;
}

void EditStatusChipSelector::render()
{
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const ProductStatus status = kEditKitStatuses[i];
        QPushButton *chip = m_chips[i];
        // An empty m_current equals no status, so no chip is marked then.
        const bool selected = m_current == status;
        const QColor color = statusChipColor(status);
        chip->setProperty("selected", selected);
        chip->setIcon(selected ? SvgIcon::icon(QStringLiteral("check"), color, 16) : QIcon());
        // Each pass sets a complete style sheet, so a chip that loses its mark keeps nothing of
        // the coloured look.
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { color: %1; font-weight: 700; background: %2; border: 1px solid %1;"
                                                      " border-radius: 16px; padding: 6px 14px; }")
                                           .arg(color.name(), editKitRgba(color, 0.15))
                                     : QStringLiteral("QPushButton { border: 1px solid #E0E0E0; border-radius: 16px; padding: 6px 14px;"
                                                      " background: transparent; }"));
    }
}

} // namespace zv::edit_wizard
