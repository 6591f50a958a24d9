/*
 * Supplies the colours, text labels and small composite widgets that the spin pages are built
 * from. The colour helpers read the current theme on each call, while the widgets copy those
 * colours into style sheets, palettes and pixmaps as they are built. A widget therefore shows the
 * theme it was constructed under. Input comes back to the page through SpinCard's tapped() signal
 * or the callback given to SpinRetry, and the page in turn tells SpinResponsiveRow when to change
 * direction.
 */
#include "feature/spin/presentation/widgets/spin_shared.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zv {

QColor spinHex(const QString &text)
{
    QString digits = text;
    // The '#' goes before the trim, so blanks on either side of it are dropped too; "# 4CAF50"
    // becomes "4CAF50" and then "FF4CAF50".
    digits.remove(u'#');
    digits = digits.trimmed();
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok, 16);
    if (!ok || digits.isEmpty())
        return QColor::fromRgba(0xFFFFB300u);
    // fromRgba keeps the alpha, which the QColor constructor taking a QRgb would ignore:
    // "804CAF50" gives alpha 0x80. The mask leaves the low 32 bits, so of nine to sixteen digits
    // the last eight count.
    return QColor::fromRgba(QRgb(number & 0xFFFFFFFFull));
}

void spinDec(CustomTextField *field)
{
    // The label is looked up by object name, so renaming it in the field makes this do nothing.
    // The field itself must not be null.
    if (auto *label = field->findChild<QLabel *>(QStringLiteral("customTextFieldLabel")))
        label->setStyleSheet(QStringLiteral("color: %1;").arg(spinPrimary().name()));
}

QString spinTypeName(const QString &type)
{
    // The type is joined to the key unchecked, so a new reward type needs a matching translation
    // entry.
    const QString key = QStringLiteral("spin_admin.type_") + type;
    return t(key);
}

QColor spinPrimary()
{
    return AppTheme::current().scheme().primary;
}

QColor spinOnPrimary()
{
    return AppTheme::current().scheme().onPrimary;
}

QColor spinMutedText()
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

QColor spinPrimaryContainer()
{
    QColor tint = spinPrimary();
    // The tint is translucent and takes on what lies behind it. Put into a style sheet it needs
    // name(QColor::HexArgb), because plain name() drops the alpha.
    tint.setAlphaF(0.12f);
    return tint;
}

QLabel *spinText(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour)
{
    auto *label = plainLabel(text, parent);
    // font() and palette() hand out values, so changes to them reach the label only through
    // setFont and setPalette.
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    const QColor shown = colour.isValid() ? colour : AppTheme::current().scheme().onSurface;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shown);
    label->setPalette(palette);
    return label;
}

// Takes the same size, weight and colour fallback as spinText, but hands the text over with
// setFullText once the font is in place.
ElidedLabel *spinLine(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour)
{
    auto *label = new ElidedLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour.isValid() ? colour : AppTheme::current().scheme().onSurface);
    label->setPalette(palette);
    label->setFullText(text);
    return label;
}

SpinCard::SpinCard(QWidget *parent, bool tappable) : QFrame(parent), m_column(new QVBoxLayout(this)), m_tappable(tappable)
{
    setObjectName(QStringLiteral("spinCard"));
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme &scheme = AppTheme::current().scheme();
    // Qt style sheets write the namespace separator "::" as "--". Naming the class keeps the
    // border and radius off the labels and other children inside the card.
    setStyleSheet(QStringLiteral("zv--SpinCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
}

void SpinCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside does not count as a tap. The base
    // handler still runs after the signal, so a slot that closes the card must use deleteLater()
    // rather than delete it.
    if (m_tappable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

SpinStatTile::SpinStatTile(const QString &label, const QString &value, const QString &icon, const QColor &accent,
                           QWidget *parent)
    : QFrame(parent), m_accent(accent.isValid() ? accent : spinPrimary())
{
    setObjectName(QStringLiteral("spinStatTile"));
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor tint = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
    // HexArgb keeps any transparency of the container colour. The fallback to the primary colour
    // covers schemes without a container colour.
    setStyleSheet(QStringLiteral("zv--SpinStatTile { background: %1; border-radius: 14px; }").arg(tint.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    // This stretch and the one at the end share the spare height, which centres the content
    // vertically.
    column->addStretch();
    auto *glyph = plainLabel(this);
    glyph->setObjectName(QStringLiteral("spinStatIcon"));
    glyph->setPixmap(SvgIcon::pixmap(icon, m_accent, 22, devicePixelRatioF()));
    column->addWidget(glyph);
    m_value = spinText(value, 20, true, this);
    m_value->setObjectName(QStringLiteral("spinStatValue"));
    column->addWidget(m_value);
    auto *caption = spinText(label, 12, false, this, spinMutedText());
    caption->setObjectName(QStringLiteral("spinStatLabel"));
    column->addWidget(caption);
    column->addStretch();
}

SpinRetry::SpinRetry(const QString &message, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spinRetry"));
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *glyph = plainLabel(this);
    glyph->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), AppTheme::current().scheme().error, 56, devicePixelRatioF()));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    m_message = spinText(message, 15, false, this);
    m_message->setObjectName(QStringLiteral("spinRetryMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    auto *button = new QPushButton(t("common.retry"), this);
    button->setObjectName(QStringLiteral("spinRetryButton"));
    button->setProperty("variant", QStringLiteral("filled"));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    // The callback lives in the connection and can run on every click; an empty function makes the
    // button do nothing. With this widget as context, the connection ends when the widget is
    // destroyed.
    connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
}

void SpinRetry::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString SpinRetry::message() const
{
    return m_message->text();
}

// The direction, stretch and alignment set here must match m_phone being false, since
// setPhone(false) returns early on a new row and would not correct them.
SpinResponsiveRow::SpinResponsiveRow(const QList<QWidget *> &children, int spacing, QWidget *parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    for (QWidget *child : children)
        m_layout->addWidget(child, 1, Qt::AlignTop);
}

void SpinResponsiveRow::setPhone(bool phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone;
    m_layout->setDirection(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stretch works along the layout's direction: 1 shares the width in a row, but in a column it
    // would share out the height, so it becomes 0 there.
    for (int i = 0; i < m_layout->count(); ++i)
        m_layout->setStretch(i, phone ? 0 : 1);
    // Top alignment keeps children of unequal height level in a row; clearing it lets each child
    // fill its cell in the column.
    for (int i = 0; i < m_layout->count(); ++i)
        if (QLayoutItem *item = m_layout->itemAt(i))
            item->setAlignment(phone ? Qt::Alignment() : Qt::AlignTop);
}

} // namespace zv
