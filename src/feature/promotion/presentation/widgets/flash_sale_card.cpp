/*
 * Shows one flash sale as a card: a coloured header with name and badges, then prices, a time
 * line, sales progress and a row of actions. The constructor builds the widgets and wires the
 * buttons once, and setSale then fills them and can be called again for another sale or a later
 * time. The sale, its actions and the time are kept, so a language change can run setSale again
 * with the same values. The small painted widgets take their values from setSale, store them and
 * draw them at the next paint. Backgrounds come from shared pixmap helpers rather than style
 * sheets.
 */
#include "feature/promotion/presentation/widgets/flash_sale_card.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/promotion/presentation/widgets/promotion_card_paint.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "core/utils/display_format.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Replaces the alpha instead of scaling it, so a colour that is already translucent ends up at
// exactly this fraction. The colour comes in by value, which leaves the caller's scheme colour
// untouched.
QColor flashCardAlpha(QColor colour, double fraction)
{
    colour.setAlphaF(float(fraction));
    return colour;
}

// Both text roles: a label inside a scroll area's viewport inherits its Base background and
// so draws in Text.
void flashCardText(QWidget *widget, const QColor &colour, int pixels, QFont::Weight weight)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
    // Starts from the font the widget already has, so a strike-out or monospace family set
    // beforehand survives. It also makes repeated calls harmless, which setSale relies on when it
    // recolours the price and the percentage.
    QFont f = widget->font();
    // Zero means keep the current pixel or point size; Qt rejects a pixel size of zero or less.
    if (pixels > 0)
        f.setPixelSize(pixels);
    f.setWeight(weight);
    widget->setFont(f);
}

// A label on a painted rounded box, as a style sheet's background would be but without one.
class FlashCardBadge final : public QLabel {
public:
    FlashCardBadge(const QColor &fill, const QColor &border, double radius, QWidget *parent)
        : QLabel(parent), m_fill(fill), m_border(border), m_radius(radius)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own on the same widget,
            // since a widget may have only one active painter. The order matters too: the box goes
            // down first and the text lands on top of it.
            QPainter p(this);
            p.drawPixmap(0, 0, promotionBoxPixmap(size(), devicePixelRatioF(), m_fill, m_border, m_radius));
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill, m_border;
    double m_radius;
};

// The thin line above the actions, painted: an opaque child would cut the card's paint area
// into a region, and copying its frame into a region is slow.
class FlashCardRule final : public QWidget {
public:
    explicit FlashCardRule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The scheme is read at paint time, so a repaint after a theme change uses the new colour
        // without anything being stored here.
        p.fillRect(rect(), flashCardAlpha(AppTheme::current().scheme().outlineVariant, 0.5));
    }
};

// The status gradient behind the header row.
class FlashCardHeader final : public QWidget {
public:
    explicit FlashCardHeader(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("flashSaleCardHeader")); }
    void setColours(const FlashSaleColours &colours)
    {
        // Only stored here; update() queues the repaint, and the gradient is drawn from this copy
        // in paintEvent.
        m_colours = colours;
        setProperty("from", colours.from);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const FlashSaleColours colours = m_colours;
        // Both colours are part of the key because the cached drawing depends on them; leaving one
        // out would let two statuses share a gradient. Size and pixel ratio are passed on
        // separately.
        const QString key = QStringLiteral("zv-flash-header:%1:%2").arg(colours.from.rgba(), 8, 16).arg(colours.to.rgba(), 8, 16);
        const QPixmap drawn = promotionCachedShape(key, size(), devicePixelRatioF(), [&](QPainter &p, const QRectF &area) {
            QLinearGradient g(0, 0, area.width(), 0);
            g.setColorAt(0, colours.from);
            g.setColorAt(1, colours.to);
            // Only the top corners follow the card's rounding.
            QPainterPath top;
            // The shape is 16 pixels taller than the header, so its lower corners fall outside the
            // clip and the bottom edge stays square. With a header 46 high the shape ends at 62
            // and its lower curves start at 47, just out of sight. The radius of 15 is the card's
            // 16 less the one pixel margin around the header.
            top.addRoundedRect(QRectF(0, 0, area.width(), area.height() + 16), 15, 15);
            p.setClipRect(area);
            p.fillPath(top, g);
        });
        QPainter p(this);
        p.drawPixmap(0, 0, drawn);
        // The flash mark on its light square.
        p.drawPixmap(12, (height() - 30) / 2, promotionBoxPixmap(QSize(30, 30), devicePixelRatioF(), QColor(255, 255, 255, 56),
                                                                Qt::transparent, 8));
        // The 18 pixel mark is centred in the 30 pixel square: (30 - 18) / 2 = 6, and the square
        // starts at 12, which gives 18.
        p.drawPixmap(18, (height() - 18) / 2, SvgIcon::pixmap(QStringLiteral("flash_on"), Qt::white, 18, devicePixelRatioF()));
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
        // A line without a colour of its own falls back to the muted text colour. This has to
        // happen before the "ink" property is set, so that the property holds the colour really
        // painted.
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
        // The weight is set before the text is measured, because the heavier face can be wider and
        // the box below is sized from that measurement.
        f.setWeight(m_line.highlight ? QFont::DemiBold : QFont::Normal);
        const int textWidth = QFontMetrics(f).horizontalAdvance(m_line.text);
        // The 35 is the 28 pixels before the text plus 7 after it, so a text 100 wide gets a box
        // of 135. The box never grows past the widget. Without the highlight only the box is left
        // out; icon and text keep their places.
        if (m_line.highlight)
            p.drawPixmap(0, 0, promotionBoxPixmap(QSize(std::min(width(), textWidth + 35), height()), devicePixelRatioF(),
                                                  flashCardAlpha(m_line.colour, 0.08), flashCardAlpha(m_line.colour, 0.25), 8));
        p.drawPixmap(8, (height() - 14) / 2, SvgIcon::pixmap(m_line.icon, m_line.colour, 14, devicePixelRatioF()));
        p.setFont(f);
        p.setPen(m_line.colour);
        p.drawText(QRect(28, 0, width() - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, m_line.text);
    }

private:
    FlashSaleTimeLine m_line;
};

// The sold share as a rounded track with a filled part over it.
class FlashCardBar final : public QWidget {
public:
    explicit FlashCardBar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("flashSaleProgressBar"));
        setFixedHeight(6);
    }
    void setProgress(double fraction, const QColor &colour)
    {
        // The fraction is used as given, without clamping, so the caller has to keep it between 0
        // and 1.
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
        // Drawn over the full track from the left: a fraction of 0.4 on a bar 200 wide fills 80
        // pixels, and zero leaves just the track.
        p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
    }

private:
    double m_fraction = 0;
    QColor m_colour;
};

} // namespace

// Sets up everything that does not depend on a sale. Prices, status, time and progress have no
// content until the first setSale, which also decides which buttons show.
FlashSaleCard::FlashSaleCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("flashSaleCard"));
    const ColorScheme &s = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    // The one pixel at the left, top and right keeps the header off the card's painted edge.
    column->setContentsMargins(1, 1, 1, 4);
    column->setSpacing(0);

    auto *header = new FlashCardHeader(this);
    // Stored under a general widget type, since the painted classes are local to this source file.
    // setSale casts this, m_time and m_bar back without a check, so each must go on holding the
    // class created here.
    m_header = header;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 8);
    headerRow->setSpacing(8);
    // The header paints the flash mark in this room.
    headerRow->addSpacing(30);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = plainLabel(header);
    applyTexts(title, [title] { title->setText(t("promotion.flash_sale.card.title")); });
    flashCardText(title, QColor(255, 255, 255, 204), 11, QFont::Normal);
    titles->addWidget(title);
    auto *product = new ElidedLabel(header);
    applyPlainLook(product, {});
    m_product = product;
    m_product->setObjectName(QStringLiteral("flashSaleProduct"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_product->setFont(mono);
    flashCardText(m_product, Qt::white, 0, QFont::Bold);
    // An explicit minimum replaces the label's own minimum hint, so a long name can give way to
    // the badges instead of widening the card.
    m_product->setMinimumWidth(20);
    titles->addWidget(m_product);
    headerRow->addLayout(titles, 1);
    auto *boost = new FlashCardBadge(QColor(255, 193, 7, 230), Qt::transparent, 9, header);
    boost->setObjectName(QStringLiteral("flashSaleBoostBadge"));
    applyTexts(boost, [boost] { boost->setText(t("promotion.flash_sale.card.boosted")); });
    boost->setContentsMargins(8, 2, 8, 2);
    flashCardText(boost, Qt::white, 11, QFont::Bold);
    m_boost = boost;
    headerRow->addWidget(boost);
    m_status = new FlashCardBadge(QColor(255, 255, 255, 56), QColor(255, 255, 255, 102), 9, header);
    m_status->setObjectName(QStringLiteral("flashSaleStatusBadge"));
    m_status->setContentsMargins(8, 2, 8, 2);
    flashCardText(m_status, Qt::white, 11, QFont::DemiBold);
    headerRow->addWidget(m_status);
    column->addWidget(header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(6);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(8);
    m_price = plainLabel(this);
    m_price->setObjectName(QStringLiteral("flashSalePrice"));
    m_original = plainLabel(this);
    m_original->setObjectName(QStringLiteral("flashSaleOriginalPrice"));
    QFont struck = m_original->font();
    struck.setStrikeOut(true);
    // The strike-out must be on the label before flashCardText, which reads the font back and
    // changes only its weight here.
    m_original->setFont(struck);
    flashCardText(m_original, s.onSurfaceVariant, 0, QFont::Normal);
    // A colour built from a single number is opaque whatever its leading byte says. A translucent
    // fill needs the four-value form used for the header badges.
    m_discount = new FlashCardBadge(QColor(0xFFFFEBEE), QColor(0xFFEF9A9A), 6, this);
    m_discount->setObjectName(QStringLiteral("flashSaleDiscount"));
    m_discount->setContentsMargins(6, 1, 6, 1);
    flashCardText(m_discount, QColor(0xFFD32F2F), 0, QFont::ExtraBold);
    prices->addWidget(m_price, 0, Qt::AlignBottom);
    prices->addWidget(m_original, 0, Qt::AlignBottom);
    prices->addStretch();
    prices->addWidget(m_discount, 0, Qt::AlignBottom);
    body->addLayout(prices);
    m_time = new FlashCardTime(this);
    body->addWidget(m_time);
    auto *soldRow = new QHBoxLayout;
    auto *box = plainLabel(this);
    box->setPixmap(SvgIcon::pixmap(QStringLiteral("home_inventory"), s.onSurfaceVariant, 14));
    soldRow->addWidget(box);
    m_sold = plainLabel(this);
    m_sold->setObjectName(QStringLiteral("flashSaleSold"));
    flashCardText(m_sold, s.onSurfaceVariant, 12, QFont::Normal);
    soldRow->addWidget(m_sold, 1);
    m_percent = plainLabel(this);
    m_percent->setObjectName(QStringLiteral("flashSalePercent"));
    soldRow->addWidget(m_percent);
    body->addLayout(soldRow);
    auto *bar = new FlashCardBar(this);
    m_bar = bar;
    body->addWidget(bar);
    // Takes up spare height, so the rule and the actions stay at the bottom when cards are
    // stretched.
    body->addStretch(1);
    body->addWidget(new FlashCardRule(this));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(2);
    m_buttons[0] = new PromotionActionButton(QStringLiteral("flashSaleAnalytics"), QStringLiteral("home_bar_chart"), "promotion.flash_sale.actions.analytics",
                                   s.primary, this);
    m_buttons[1] = new PromotionActionButton(QStringLiteral("flashSaleBoost"), QStringLiteral("rocket"), "promotion.flash_sale.actions.boost",
                                   QColor(0xFFFFA000), this);
    m_buttons[2] = new PromotionActionButton(QStringLiteral("flashSaleEdit"), QStringLiteral("edit"), "common.edit", s.primary, this);
    m_buttons[3] = new PromotionActionButton(QStringLiteral("flashSaleStop"), QStringLiteral("stop_circle"), "promotion.flash_sale.actions.stop",
                                   QColor(0xFFE53935), this);
    m_buttons[4] = new PromotionActionButton(QStringLiteral("flashSaleDelete"), QStringLiteral("delete"), "common.delete", QColor(0xFFE53935), this);
    actions->addWidget(m_buttons[0]);
    actions->addWidget(m_buttons[1]);
    actions->addWidget(m_buttons[2]);
    actions->addStretch();
    actions->addWidget(m_buttons[3]);
    actions->addWidget(m_buttons[4]);
    body->addLayout(actions);
    column->addLayout(body, 1);

    // Follows the order of m_buttons: entry i is the callback for button i. The arrays in setSale
    // use the same order, so a new or moved button has to change in all of them.
    std::function<void()> FlashSaleCardActions::*which[] = {&FlashSaleCardActions::onAnalytics, &FlashSaleCardActions::onBoost,
                                                            &FlashSaleCardActions::onEdit, &FlashSaleCardActions::onStop,
                                                            &FlashSaleCardActions::onDelete};
    for (int i = 0; i < 5; ++i) {
        const auto member = which[i];
        // The member pointer is captured by value because the array is gone once the constructor
        // returns. The callback itself is looked up at click time, so one connection serves every
        // later setSale.
        connect(m_buttons[i], &QPushButton::clicked, this, [this, member] {
            // Works on a copy, so a handler that calls setSale on this card does not destroy the
            // function while it is still running.
            const std::function<void()> action = m_actions.*member;
            if (action)
                action();
        });
    }
    // The sale's texts in a new interface language.
    onLanguageChange(this, [this] {
        // The time is invalid until setSale has been given one, so a language change before that
        // does not fill the card from an empty sale.
        if (m_now.isValid())
            setSale(m_sale, m_actions, m_now);
    });
}

void FlashSaleCard::setSale(const FlashSale &sale, FlashSaleCardActions actions, const QDateTime &now)
{
    // On a language change the argument is m_sale itself, so this is a self-assignment. The
    // actions arrive by value and are therefore already a separate copy when they are moved into
    // place.
    m_sale = sale;
    m_actions = std::move(actions);
    m_now = now;
    const FlashSaleColours colours = flashSaleColours(sale.status);
    static_cast<FlashCardHeader *>(m_header)->setColours(colours);
    // Shortened by its rule, then cut with an ellipsis where the header leaves less room.
    m_product->setFullText(flashSaleTruncateId(sale.productName));
    m_product->setSteadyToolTip(sale.productName);
    // Tests that an end time exists before reading it. A boost ending exactly at the given time no
    // longer counts, and the badge is not hidden by itself later: it takes another setSale with a
    // newer time.
    const bool boosted = sale.boostedUntil && *sale.boostedUntil > now;
    m_boost->setVisible(boosted);
    if (boosted)
        m_boost->setToolTip(t("promotion.flash_sale.card.boosted_until",
                              {{"date", fmt::shortDate(sale.boostedUntil->toLocalTime())}}));
    static const char *statusKeys[] = {"promotion.flash_sale.status.scheduled", "promotion.flash_sale.status.active",
                                       "promotion.flash_sale.status.ended", "promotion.flash_sale.status.cancelled"};
    // The status number is the index, so the keys must stay in the order of the enum's values, and
    // a new status needs a key here.
    m_status->setText(t(statusKeys[int(sale.status)]));
    m_price->setText(promotionMoney(sale.salePrice));
    flashCardText(m_price, colours.price, 22, QFont::ExtraBold);
    m_price->setProperty("ink", colours.price);
    m_original->setText(promotionMoney(sale.originalPrice));
    // Rounds to the nearest whole percent, halves away from zero: 24.6 shows as -25% and 12.5 as
    // -13%.
    m_discount->setText(u'-' + QString::number(std::llround(sale.discountPercentage)) + u'%');
    static_cast<FlashCardTime *>(m_time)->setLine(flashSaleTimeLine(sale, now));
    m_sold->setText(t("promotion.flash_sale.card.sold",
                      {{"sold", QString::number(sale.quantitySold)}, {"limit", QString::number(sale.quantityLimit)}}));
    // Percentage, colour and bar length all come from this one result, so the text and the bar
    // agree.
    const FlashSaleProgress progress = flashSaleProgress(sale.quantitySold, sale.quantityLimit);
    m_percent->setText(QString::number(progress.percent) + u'%');
    flashCardText(m_percent, progress.colour, 0, QFont::Bold);
    m_percent->setProperty("ink", progress.colour);
    static_cast<FlashCardBar *>(m_bar)->setProgress(progress.fraction, progress.colour);

    const bool active = sale.status == FlashSaleStatus::active;
    const bool scheduled = sale.status == FlashSaleStatus::scheduled;
    // In button order: analytics, boost, edit, stop, delete. A scheduled sale offers edit and
    // delete, an active one analytics, boost and stop, and an ended or cancelled one analytics
    // alone.
    const bool shown[] = {!scheduled, active, scheduled, active, scheduled};
    const bool given[] = {bool(m_actions.onAnalytics), bool(m_actions.onBoost), bool(m_actions.onEdit), bool(m_actions.onStop),
                          bool(m_actions.onDelete)};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i]->setVisible(shown[i]);
        // Status decides whether a button shows, the callback whether it can be pressed. A fitting
        // action without a callback stays visible but disabled.
        m_buttons[i]->setEnabled(given[i]);
    }
    update();
}

void FlashSaleCard::paintEvent(QPaintEvent *)
{
    // Drawn once per size and theme: the cards of a list share both.
    const ColorScheme &s = AppTheme::current().scheme();
    QPainter p(this);
    p.drawPixmap(0, 0, promotionBoxPixmap(size(), devicePixelRatioF(), s.surface, flashCardAlpha(s.outlineVariant, 0.5), 16));
}

} // namespace zv
