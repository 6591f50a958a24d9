/*
 * Draws the frames that sections sit in: a white card with a soft shadow, a title beside a
 * coloured bar, a grey block with a spinner, and an error row with a retry button. The error row
 * is itself placed in a CardContainer, and the skeleton borrows the card's corner radius, so a
 * change to the card's constants reaches them too. The card reads its shadow colour at each paint,
 * while the header and the error row take theme colours and fonts once, in their constructors.
 */
#include "feature/analytics/presentation/widgets/overview_section_frames.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

// The margins are the padding plus the room kept for the shadow. Top is one less and bottom one
// more because paintEvent draws the card one pixel higher than centred; the two must change
// together, or the content sits off-centre in the card.
CardContainer::CardContainer(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(padding + shadowMargin, padding + shadowMargin - 1, padding + shadowMargin,
                               padding + shadowMargin + 1);
    if (child)
        setChild(child);
}

void CardContainer::setChild(QWidget *child)
{
    // Without this check, passing the current child again would retire it and then put it back
    // into the layout.
    if (m_child == child)
        return;
    if (m_child) {
        layout()->removeWidget(m_child);
        retireWidget(m_child);
    }
    // Null is allowed and leaves an empty card. Adding the widget to the layout also makes it a
    // child of this card, which then owns it.
    m_child = child;
    if (m_child)
        layout()->addWidget(m_child);
}

void CardContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A soft shadow of a few widening rings, a little below the card; cheap enough to paint
    // with the card, and no graphics effect re-rendering the content.
    const QRectF card = QRectF(rect()).adjusted(shadowMargin, shadowMargin - 1, -shadowMargin, -shadowMargin - 1);
    QColor shadow = AppTheme::current().scheme().shadow;
    // Goes from the widest ring inwards. Each is a filled shape, so the tints pile up towards the
    // card: the outermost has alpha 0.018 × 1, the innermost 0.018 × shadowMargin. The offset of 2
    // pushes them downwards.
    for (int ring = shadowMargin; ring >= 1; --ring) {
        shadow.setAlphaF(0.018 * (shadowMargin + 1 - ring));
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.adjusted(-ring, -ring + 2, ring, ring + 2), cornerRadius + ring, cornerRadius + ring);
    }
    // The card comes last because it has to cover the middle of the filled rings.
    painter.setBrush(QColor(Qt::white));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

SectionHeader::SectionHeader(const QString &title, QWidget *parent) : QWidget(parent), m_title(plainLabel(title, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("sectionHeaderBar"));
    bar->setFixedSize(4, 18);
    // QColor::name() gives "#rrggbb", a form style sheets accept; any alpha in the theme colour is
    // dropped.
    bar->setStyleSheet(QStringLiteral("background:%1;border-radius:2px;")
                           .arg(AppTheme::current().scheme().primary.name()));
    QFont font = AppTheme::current().font(TextRole::titleMedium);
    font.setBold(true);
    m_title->setFont(font);
    m_title->setObjectName(QStringLiteral("sectionHeaderTitle"));
    layout->addWidget(bar);
    layout->addWidget(m_title, 1);
}

// The header stores the finished text and no translation key, so a caller with a translated title
// has to pass the new text after a language change.
void SectionHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString SectionHeader::title() const
{
    return m_title->text();
}

SectionSkeleton::SectionSkeleton(int height, QWidget *parent) : QWidget(parent)
{
    // Only the height is fixed; the width is left to the surrounding layout.
    setFixedHeight(height);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    auto *spinner = new ArcSpinner(22, 2, 270, 900, this);
    spinner->setObjectName(QStringLiteral("sectionSkeletonSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
}

void SectionSkeleton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xEE, 0xEE, 0xEE));
    // Fills the whole widget, whereas a card of equal size is drawn inset by shadowMargin, so the
    // block looks slightly larger than the card.
    painter.drawRoundedRect(QRectF(rect()), CardContainer::cornerRadius, CardContainer::cornerRadius);
}

SectionError::SectionError(const QString &message, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent on purpose of order: the card built at the end of this constructor
    // adopts it, along with the icon, message and button inside.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *icon = plainLabel(content);
    icon->setObjectName(QStringLiteral("sectionErrorIcon"));
    icon->setPixmap(SvgIcon::icon(QStringLiteral("warning"), AppTheme::current().scheme().error, 24).pixmap(24, 24));
    icon->setFixedSize(24, 24);
    m_icon = icon;
    m_message = plainLabel(message, content);
    m_message->setObjectName(QStringLiteral("sectionErrorMessage"));
    m_message->setWordWrap(true);
    m_message->setFont(AppTheme::current().font(TextRole::bodyMedium));
    // The message takes the width between the icon and the button, never pushing them out.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_message->setMinimumWidth(0);
    m_retry = new QPushButton(content);
    m_retry->setObjectName(QStringLiteral("sectionErrorRetry"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_retry->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:6px 10px;font-weight:600;}")
                               .arg(AppTheme::current().scheme().primary.name()));
    // The closure asks the translator each time it runs, so running it again picks up the current
    // language. It captures the button itself and needs nothing else from this object.
    applyTexts(m_retry, [button = m_retry] {
        button->setText(Translator::instance().translate(QStringLiteral("common.retry")));
    });
    // The callback is moved into the connection, so the parameter must not be used after this
    // point. The check matters because calling an empty std::function throws; without a callback
    // the button still shows but a click does nothing.
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_message, 1);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    outer->addWidget(new CardContainer(content, this));
}

} // namespace zv
