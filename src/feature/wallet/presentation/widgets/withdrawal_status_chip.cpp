/*
 * Turns a withdrawal status text into colours, an icon and a label, and paints them as a small
 * pill. The constructor resolves the look and the translated text once; layout and painting then
 * read those stored values. sizeHint and paintEvent share the padding constants and the font
 * helper, so a change to the geometry in one has to be made in the other, or the label no longer
 * fits.
 */
#include "feature/wallet/presentation/widgets/withdrawal_status_chip.h"

#include "core/services/translator.h"
#include "shared/widgets/svg_icon.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace zv {

namespace {

constexpr int kChipIconSize = 14;
constexpr int kChipPaddingX = 10;
constexpr int kChipPaddingY = 4;
constexpr int kChipGap = 4;

QFont withdrawalChipFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

WithdrawalStatusLook withdrawalStatusLook(const QString &status)
{
    // Built before the status is checked, so an unlisted status still gets a key ending in its own
    // text.
    const QString key = QStringLiteral("wallet.withdraw.status.") + status;
    if (status == QLatin1String("pending"))
        return {QColor(0xFF, 0xF3, 0xE0), QColor(0xE6, 0x51, 0x00), QStringLiteral("hourglass"), key};
    if (status == QLatin1String("approved"))
        return {QColor(0xE3, 0xF2, 0xFD), QColor(0x15, 0x65, 0xC0), QStringLiteral("qr_code"), key};
    if (status == QLatin1String("paid"))
        return {QColor(0xE8, 0xF5, 0xE9), QColor(0x2E, 0x7D, 0x32), QStringLiteral("check_circle"), key};
    if (status == QLatin1String("rejected"))
        return {QColor(0xFF, 0xEB, 0xEE), QColor(0xC6, 0x28, 0x28), QStringLiteral("cancel"), key};
    if (status == QLatin1String("cancelled"))
        return {QColor(0xEC, 0xEF, 0xF1), QColor(0x54, 0x6E, 0x7A), QStringLiteral("block"), key};
    // Any other text, including an empty or differently cased one, shares the grey of "cancelled"
    // but shows the help icon.
    return {QColor(0xEC, 0xEF, 0xF1), QColor(0x54, 0x6E, 0x7A), QStringLiteral("help"), key};
}

// m_text reads m_look, which works because the header declares m_look first.
WithdrawalStatusChip::WithdrawalStatusChip(const QString &status, QWidget *parent)
    : QWidget(parent), m_look(withdrawalStatusLook(status)), m_text(t(m_look.labelKey))
{
    setObjectName(QStringLiteral("withdrawalStatusChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WithdrawalStatusChip::sizeHint() const
{
    const QFontMetrics metrics(withdrawalChipFont(font()));
    const int height = std::max(kChipIconSize, metrics.height()) + 2 * kChipPaddingY;
    // With a 40 px label: 20 + 14 + 4 + 40 = 78 px wide.
    return {kChipPaddingX * 2 + kChipIconSize + kChipGap + metrics.horizontalAdvance(m_text), height};
}

void WithdrawalStatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(pill, m_look.background);
    const QPixmap icon = SvgIcon::pixmap(m_look.icon, m_look.foreground, kChipIconSize, devicePixelRatioF());
    const int iconTop = (height() - kChipIconSize) / 2;
    painter.drawPixmap(QRect(kChipPaddingX, iconTop, kChipIconSize, kChipIconSize), icon);
    painter.setFont(withdrawalChipFont(font()));
    painter.setPen(m_look.foreground);
    // At that width the text starts at x = 28 and gets the same 40 px back.
    const QRect textBox(kChipPaddingX + kChipIconSize + kChipGap, 0, width() - kChipPaddingX * 2 - kChipIconSize - kChipGap,
                        height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace zv
