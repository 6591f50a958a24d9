#include "feature/promotion/presentation/widgets/flash_sale_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

QColor flashCardAlpha(QColor colour, double fraction)
{
    colour.setAlphaF(float(fraction));
    return colour;
}

// The status gradient behind the header row.
class FlashCardHeader final : public QWidget {
public:
    explicit FlashCardHeader(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("flashSaleCardHeader")); }
    void setColours(const FlashSaleColours &colours)
    {
        m_colours = colours;
        setProperty("from", colours.from);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, m_colours.from);
        g.setColorAt(1, m_colours.to);
        // Only the top corners follow the card's rounding.
        QPainterPath top;
        top.addRoundedRect(QRectF(0, 0, width(), height() + 16), 15, 15);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(rect());
        p.fillPath(top, g);
    }

private:
    FlashSaleColours m_colours;
};

// The time line: icon and text, in a tinted box when highlighted.
class FlashCardTime final : public QWidget {
public:
    explicit FlashCardTime(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("flashSaleTimeLine"));
        setFixedHeight(26);
    }
    void setLine(const FlashSaleTimeLine &line)
    {
        m_line = line;
        if (!m_line.colour.isValid())
            m_line.colour = AppTheme::current().scheme().onSurfaceVariant;
        setProperty("text", line.text);
        setProperty("ink", m_line.colour);
        setProperty("highlight", line.highlight);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(m_line.highlight ? QFont::DemiBold : QFont::Normal);
        const int textWidth = QFontMetrics(f).horizontalAdvance(m_line.text);
        if (m_line.highlight) {
            p.setPen(QPen(flashCardAlpha(m_line.colour, 0.25), 1));
            p.setBrush(flashCardAlpha(m_line.colour, 0.08));
            p.drawRoundedRect(QRectF(0.5, 0.5, std::min(width() - 1, textWidth + 34), height() - 1), 8, 8);
        }
        p.drawPixmap(8, (height() - 14) / 2, SvgIcon::pixmap(m_line.icon, m_line.colour, 14, devicePixelRatioF()));
        p.setFont(f);
        p.setPen(m_line.colour);
        p.drawText(QRect(28, 0, width() - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, m_line.text);
    }

private:
    FlashSaleTimeLine m_line;
};

class FlashCardBar final : public QWidget {
public:
    explicit FlashCardBar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("flashSaleProgressBar"));
        setFixedHeight(6);
    }
    void setProgress(double fraction, const QColor &colour)
    {
        m_fraction = fraction;
        m_colour = colour;
        setProperty("fraction", fraction);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::current().scheme().surfaceContainerHighest);
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(m_colour);
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
    }

private:
    double m_fraction = 0;
    QColor m_colour;
};

QPushButton *flashCardButton(const char *name, const QString &icon, const QString &label, const QColor &ink, QWidget *parent)
{
    auto *button = new QPushButton(SvgIcon::icon(icon, ink, 16), label, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px;"
                                         " border-radius: 8px; font-size: 12px; }"
                                         " QPushButton:hover { background: %2; }"
                                         " QPushButton:disabled { color: %3; }")
                              .arg(ink.name(), flashCardAlpha(ink, 0.08).name(QColor::HexArgb),
                                   flashCardAlpha(ink, 0.38).name(QColor::HexArgb)));
    return button;
}

} // namespace

FlashSaleCard::FlashSaleCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flashSaleCard"));
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 4);
    column->setSpacing(0);

    auto *header = new FlashCardHeader(this);
    m_header = header;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->setSpacing(8);
    auto *flash = new QLabel(header);
    flash->setFixedSize(30, 30);
    flash->setAlignment(Qt::AlignCenter);
    flash->setPixmap(SvgIcon::pixmap(QStringLiteral("flash_on"), Qt::white, 18));
    flash->setStyleSheet(QStringLiteral("background: rgba(255,255,255,56); border-radius: 8px;"));
    headerRow->addWidget(flash);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(t("promotion.flash_sale.card.title"), header);
    title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,204); font-size: 11px;"));
    titles->addWidget(title);
    m_product = new QLabel(header);
    m_product->setObjectName(QStringLiteral("flashSaleProduct"));
    m_product->setStyleSheet(QStringLiteral("color: white; font-family: monospace; font-weight: 700;"));
    m_product->setMinimumWidth(20);
    titles->addWidget(m_product);
    headerRow->addLayout(titles, 1);
    auto *boost = new QLabel(header);
    boost->setObjectName(QStringLiteral("flashSaleBoostBadge"));
    boost->setText(t("promotion.flash_sale.card.boosted"));
    boost->setStyleSheet(QStringLiteral("background: rgba(255,193,7,230); color: white; font-weight: 700; font-size: 11px;"
                                        " border-radius: 9px; padding: 2px 8px;"));
    m_boost = boost;
    headerRow->addWidget(boost);
    m_status = new QLabel(header);
    m_status->setObjectName(QStringLiteral("flashSaleStatusBadge"));
    m_status->setStyleSheet(QStringLiteral("background: rgba(255,255,255,56); border: 1px solid rgba(255,255,255,102); color: white;"
                                           " font-weight: 600; font-size: 11px; border-radius: 9px; padding: 2px 8px;"));
    headerRow->addWidget(m_status);
    column->addWidget(header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(6);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(8);
    m_price = new QLabel(this);
    m_price->setObjectName(QStringLiteral("flashSalePrice"));
    m_original = new QLabel(this);
    m_original->setObjectName(QStringLiteral("flashSaleOriginalPrice"));
    QFont struck = m_original->font();
    struck.setStrikeOut(true);
    m_original->setFont(struck);
    m_original->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    m_discount = new QLabel(this);
    m_discount->setObjectName(QStringLiteral("flashSaleDiscount"));
    m_discount->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: 800; background: #FFEBEE; border: 1px solid #EF9A9A;"
                                             " border-radius: 6px; padding: 1px 6px;"));
    prices->addWidget(m_price, 0, Qt::AlignBottom);
    prices->addWidget(m_original, 0, Qt::AlignBottom);
    prices->addStretch();
    prices->addWidget(m_discount, 0, Qt::AlignBottom);
    body->addLayout(prices);
    m_time = new FlashCardTime(this);
    body->addWidget(m_time);
    auto *soldRow = new QHBoxLayout;
    auto *box = new QLabel(this);
    box->setPixmap(SvgIcon::pixmap(QStringLiteral("home_inventory"), s.onSurfaceVariant, 14));
    soldRow->addWidget(box);
    m_sold = new QLabel(this);
    m_sold->setObjectName(QStringLiteral("flashSaleSold"));
    m_sold->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(s.onSurfaceVariant.name()));
    soldRow->addWidget(m_sold, 1);
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("flashSalePercent"));
    soldRow->addWidget(m_percent);
    body->addLayout(soldRow);
    auto *bar = new FlashCardBar(this);
    m_bar = bar;
    body->addWidget(bar);
    body->addStretch(1);
    auto *rule = new QFrame(this);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(flashCardAlpha(s.outlineVariant, 0.5).name(QColor::HexArgb)));
    body->addWidget(rule);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(2);
    m_buttons[0] = flashCardButton("flashSaleAnalytics", QStringLiteral("home_bar_chart"), t("promotion.flash_sale.actions.analytics"),
                                   s.primary, this);
    m_buttons[1] = flashCardButton("flashSaleBoost", QStringLiteral("rocket"), t("promotion.flash_sale.actions.boost"),
                                   QColor(0xFFFFA000), this);
    m_buttons[2] = flashCardButton("flashSaleEdit", QStringLiteral("edit"), t("common.edit"), s.primary, this);
    m_buttons[3] = flashCardButton("flashSaleStop", QStringLiteral("stop_circle"), t("promotion.flash_sale.actions.stop"),
                                   QColor(0xFFE53935), this);
    m_buttons[4] = flashCardButton("flashSaleDelete", QStringLiteral("delete"), t("common.delete"), QColor(0xFFE53935), this);
    actions->addWidget(m_buttons[0]);
    actions->addWidget(m_buttons[1]);
    actions->addWidget(m_buttons[2]);
    actions->addStretch();
    actions->addWidget(m_buttons[3]);
    actions->addWidget(m_buttons[4]);
    body->addLayout(actions);
    column->addLayout(body, 1);

    std::function<void()> FlashSaleCardActions::*which[] = {&FlashSaleCardActions::onAnalytics, &FlashSaleCardActions::onBoost,
                                                            &FlashSaleCardActions::onEdit, &FlashSaleCardActions::onStop,
                                                            &FlashSaleCardActions::onDelete};
    for (int i = 0; i < 5; ++i) {
        const auto member = which[i];
        connect(m_buttons[i], &QPushButton::clicked, this, [this, member] {
            const std::function<void()> action = m_actions.*member;
            if (action)
                action();
        });
    }
}

void FlashSaleCard::setSale(const FlashSale &sale, FlashSaleCardActions actions, const QDateTime &now)
{
    m_sale = sale;
    m_actions = std::move(actions);
    const FlashSaleColours colours = flashSaleColours(sale.status);
    static_cast<FlashCardHeader *>(m_header)->setColours(colours);
    m_product->setText(flashSaleTruncateId(sale.productName));
    m_product->setToolTip(sale.productName);
    const bool boosted = sale.boostedUntil && *sale.boostedUntil > now;
    m_boost->setVisible(boosted);
    if (boosted)
        m_boost->setToolTip(t("promotion.flash_sale.card.boosted_until",
                              {{"date", QLocale().toString(sale.boostedUntil->toLocalTime(), QStringLiteral("MMM d"))}}));
    static const char *statusKeys[] = {"promotion.flash_sale.status.scheduled", "promotion.flash_sale.status.active",
                                       "promotion.flash_sale.status.ended", "promotion.flash_sale.status.cancelled"};
    m_status->setText(t(statusKeys[int(sale.status)]));
    m_price->setText(promotionMoney(sale.salePrice));
    m_price->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 800;").arg(colours.price.name()));
    m_price->setProperty("ink", colours.price);
    m_original->setText(promotionMoney(sale.originalPrice));
    m_discount->setText(u'-' + QString::number(std::llround(sale.discountPercentage)) + u'%');
    static_cast<FlashCardTime *>(m_time)->setLine(flashSaleTimeLine(sale, now));
    m_sold->setText(t("promotion.flash_sale.card.sold",
                      {{"sold", QString::number(sale.quantitySold)}, {"limit", QString::number(sale.quantityLimit)}}));
    const FlashSaleProgress progress = flashSaleProgress(sale.quantitySold, sale.quantityLimit);
    m_percent->setText(QString::number(progress.percent) + u'%');
    m_percent->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(progress.colour.name()));
    m_percent->setProperty("ink", progress.colour);
    static_cast<FlashCardBar *>(m_bar)->setProgress(progress.fraction, progress.colour);

    const bool active = sale.status == FlashSaleStatus::active;
    const bool scheduled = sale.status == FlashSaleStatus::scheduled;
    const bool shown[] = {!scheduled, active, scheduled, active, scheduled};
    const bool given[] = {bool(m_actions.onAnalytics), bool(m_actions.onBoost), bool(m_actions.onEdit), bool(m_actions.onStop),
                          bool(m_actions.onDelete)};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i]->setVisible(shown[i]);
        m_buttons[i]->setEnabled(given[i]);
    }
    update();
}

void FlashSaleCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(shape, s.surface);
    p.setPen(QPen(flashCardAlpha(s.outlineVariant, 0.5), 1));
    p.drawPath(shape);
}

} // namespace zv
