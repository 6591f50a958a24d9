#include "feature/pos/presentation/widgets/cart_item_row.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/amount_label.h"
#include "shared/widgets/plain_label.h"
#include "core/utils/display_format.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextLayout>
#include <QStyle>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Keeps only the leading part of an edit that reads as up to three digits, a point and two.
class DiscountValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        static const QRegularExpression leading(QStringLiteral(R"(^\d{0,3}(\.\d{0,2})?)"));
        const QString kept = leading.match(input).captured(0);
        if (kept != input) {
            input = kept;
            pos = int(std::min<qsizetype>(pos, input.size()));
        }
        return Acceptable;
    }
};

// The line's discount percent: reported 350 ms after the last edit, at once on Enter and when
// focus leaves; never rewritten while focused.
class DiscountField final : public QLineEdit {
public:
    DiscountField(double percent, std::function<void(double)> onSettled, QWidget *parent)
        : QLineEdit(parent), m_percent(percent), m_onSettled(std::move(onSettled))
    {
        setObjectName(QStringLiteral("cartItemDiscount"));
        // Wide enough for the longest entry ("100.00") beside the suffix, so what is typed reads.
        const int room = fontMetrics().horizontalAdvance(QStringLiteral("100.00"));
        setFixedSize(std::max(52, room + 30), 28);
        setAlignment(Qt::AlignCenter);
        setPlaceholderText(QStringLiteral("0"));
        setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        setValidator(new DiscountValidator(this));
        // Its own padding whole, focused or not: the fields' usual padding leaves no room in 28 px.
        // A refused percentage shows in the theme's error colour, focused or not.
        setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { border: 1px solid #BDBDBD; border-radius: 6px;"
                                     " padding: 0px 12px 0px 2px; }"
                                     " QLineEdit[error=\"true\"], QLineEdit[error=\"true\"]:focus { border: 2px solid %1; }")
                          .arg(AppTheme::current().scheme().error.name()));
        auto *suffix = plainLabel(QStringLiteral("%"), this);
        suffix->setStyleSheet(QStringLiteral("color: palette(placeholder-text); font-size: 10px;"));
        suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
        suffix->setGeometry(width() - 14, 0, 12, 28);
        setText(CartItemRow::discountText(percent));
        m_lastText = text();

        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("cartItemDiscountTimer"));
        m_timer->setSingleShot(true);
        m_timer->setInterval(CartItemRow::discountSettleMs);
        connect(m_timer, &QTimer::timeout, this, [this] { report(m_pendingText); });
        connect(this, &QLineEdit::textEdited, this, [this](const QString &now) {
            if (now == m_lastText)
                return;
            m_lastText = now;
            m_pendingText = now;
            m_timer->start();
        });
        connect(this, &QLineEdit::returnPressed, this, [this] { report(text()); });
    }

    void setPercent(double percent)
    {
        if (percent == m_percent)
            return;
        m_percent = percent;
        if (hasFocus())
            return;
        const QString written = CartItemRow::discountText(percent);
        if (text() != written) {
            setText(written);
            m_lastText = written;
        }
    }

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        report(text());
    }

private:
    void report(const QString &value)
    {
        // Read through the number rule: empty (or a lone point) is no discount; more than 100 %
        // cannot be meant, so it is refused on the field and the line keeps its discount.
        const NumberReading reading = readNumber(value, numberRule(NumberKind::percent, false));
        const bool refused = !reading.ok() && value.trimmed() != QLatin1String(".");
        if (property("error").toBool() != refused) {
            setProperty("error", refused);
            style()->unpolish(this);
            style()->polish(this);
        }
        setToolTip(refused ? reading.problem : QString());
        if (refused)
            return;
        if (m_onSettled)
            m_onSettled(reading.value.value_or(0.0));
    }

    double m_percent;
    std::function<void(double)> m_onSettled;
    QTimer *m_timer = nullptr;
    QString m_lastText;
    QString m_pendingText;
};

// The name as shown in `width`: at most two lines, the second cut with an ellipsis at its end
// when the name runs on. Lines break between words, or anywhere in a word longer than a line
// (Khmer writes no spaces between words).
QString cartItemNameLines(const QString &name, const QFont &font, int width)
{
    if (width <= 0 || name.isEmpty())
        return name;
    return elidedLines(name, font, width, 2).join(u'\n');
}

// The line's name: it takes the width the row leaves it (never widening the row) and asks
// for the height of the lines it shows; the whole name is its tooltip when it is cut.
class CartItemNameLabel final : public QLabel {
public:
    explicit CartItemNameLabel(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextFormat(Qt::PlainText);
    }

    void setName(const QString &name)
    {
        m_name = name;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            fit();
    }

private:
    void fit()
    {
        // A pixel to spare: the label measures its lines rounded up.
        const QString shown = cartItemNameLines(m_name, font(), contentsRect().width() - 1);
        if (shown != text())
            setText(shown);
        const QString tip = QString(shown).replace(u'\n', u' ') == m_name ? QString() : m_name;
        if (tip != toolTip())
            setToolTip(plainToolTip(tip));
    }

    QString m_name;
};

// The glyph in the container's own text colour: the strong colour on its faint tint read at about 4:1.
QToolButton *stepButton(QWidget *parent, const QString &name, const QString &glyph, const QColor &colour,
                        const QColor &tint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setFixedSize(26, 26);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                         "font-weight: bold; font-size: 15px; }")
                              .arg(tint.name(), colour.name()));
    return button;
}

} // namespace

QString CartItemRow::displayName(const PosCartItemEntity &item)
{
    if (item.variantName && !item.variantName->isEmpty())
        return item.name + u'(' + *item.variantName + u')';
    return item.name;
}

QString CartItemRow::discountNoteText(const PosCartItemEntity &item)
{
    QString percent = QString::number(item.discountPct, 'f', 2);
    while (percent.endsWith(u'0'))
        percent.chop(1);
    if (percent.endsWith(u'.'))
        percent.chop(1);
    return QStringLiteral("\u2212%1% \u00B7 \u2212%2").arg(percent, money::usdText(item.discountCents()));
}

QString CartItemRow::discountText(double percent)
{
    if (!(percent > 0))
        return {};
    return QString::number(qint64(std::floor(percent + 0.5)));
}

CartItemRow::CartItemRow(PosCartItemEntity item, qsizetype index, CurrencySettingsEntity settings, QtyChanged onQty,
                         DiscountChanged onDiscount, Removed onRemove, QWidget *parent)
    : QWidget(parent), m_item(std::move(item)), m_index(index), m_settings(std::move(settings)),
      m_onQty(std::move(onQty)), m_onDiscount(std::move(onDiscount)), m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("cartItemRow"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setStyleSheet(QStringLiteral("#cartItemRow { border-bottom: 1px solid #EEEEEE; }"));

    m_name = new CartItemNameLabel(this);
    m_name->setObjectName(QStringLiteral("cartItemName"));
    m_name->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    m_sku = plainLabel(this);
    m_sku->setObjectName(QStringLiteral("cartItemSku"));
    m_sku->setStyleSheet(QStringLiteral("font-size: 10px; color: palette(placeholder-text);"));
    m_discountNote = plainLabel(this);
    m_discountNote->setObjectName(QStringLiteral("cartItemDiscountNote"));
    m_discountNote->setTextFormat(Qt::PlainText);
    m_discountNote->setStyleSheet(QStringLiteral("font-size: 10px; color: #2E7D32;"));
    auto *nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(1);
    nameBlock->addWidget(m_name);
    nameBlock->addWidget(m_sku);
    nameBlock->addWidget(m_discountNote);
    nameBlock->addStretch();

    const ColorScheme &scheme = AppTheme::current().scheme();
    QToolButton *minus = stepButton(this, QStringLiteral("cartItemMinus"), QStringLiteral("\u2212"),
                                    scheme.onErrorContainer, scheme.errorContainer);
    m_qty = plainLabel(this);
    m_qty->setObjectName(QStringLiteral("cartItemQty"));
    m_qty->setAlignment(Qt::AlignCenter);
    m_qty->setMinimumWidth(26);
    m_qty->setStyleSheet(QStringLiteral("font-weight: bold;"));
    QToolButton *plus = stepButton(this, QStringLiteral("cartItemPlus"), QStringLiteral("+"),
                                   scheme.onPrimaryContainer, scheme.primaryContainer);

    m_discount = new DiscountField(m_item.discountPct, [this](double percent) {
        if (m_onDiscount && !m_retired)
            m_onDiscount(m_index, percent);
    }, this);

    m_amount = plainLabel(this);
    m_amount->setObjectName(QStringLiteral("cartItemAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_amount->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_amountKhr = new AmountLabel(this);
    m_amountKhr->setObjectName(QStringLiteral("cartItemAmountKhr"));
    m_amountKhr->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_amountKhr->setStyleSheet(QStringLiteral("font-size: 10px; color: palette(placeholder-text);"));
    auto *amountHolder = new QWidget(this);
    amountHolder->setFixedWidth(72);
    auto *amountBlock = new QVBoxLayout(amountHolder);
    amountBlock->setContentsMargins(0, 0, 0, 0);
    amountBlock->setSpacing(1);
    amountBlock->addWidget(m_amount);
    amountBlock->addWidget(m_amountKhr);
    amountBlock->addStretch();

    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("cartItemRemove"));
    remove->setText(QStringLiteral("\u2715"));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QToolButton { color: #D32F2F; border: none; }"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(6);
    row->addLayout(nameBlock, 1);
    row->addWidget(minus, 0, Qt::AlignTop);
    row->addWidget(m_qty, 0, Qt::AlignTop);
    row->addWidget(plus, 0, Qt::AlignTop);
    row->addWidget(m_discount, 0, Qt::AlignTop);
    row->addWidget(amountHolder, 0, Qt::AlignTop);
    row->addWidget(remove, 0, Qt::AlignTop);

    connect(minus, &QToolButton::clicked, this, [this] {
        if (m_onQty && !m_retired)
            m_onQty(m_index, m_item.qty - 1);
    });
    connect(plus, &QToolButton::clicked, this, [this] {
        if (m_onQty && !m_retired)
            m_onQty(m_index, m_item.qty + 1);
    });
    connect(remove, &QToolButton::clicked, this, [this] {
        if (m_onRemove && !m_retired)
            m_onRemove(m_index);
    });
    refresh();
}

CartItemRow::~CartItemRow() = default;

void CartItemRow::setLine(const PosCartItemEntity &item, qsizetype index, const CurrencySettingsEntity &settings)
{
    m_item = item;
    m_index = index;
    m_settings = settings;
    static_cast<DiscountField *>(m_discount)->setPercent(item.discountPct);
    refresh();
}

void CartItemRow::refresh()
{
    static_cast<CartItemNameLabel *>(m_name)->setName(displayName(m_item));
    m_sku->setVisible(m_item.sku.has_value() && !m_item.sku->isEmpty());
    m_sku->setText(m_item.sku.value_or(QString()));
    m_qty->setText(QString::number(m_item.qty));
    m_amount->setText(fmt::usd(m_item.lineTotalCents));
    // The line tells its own discount, exactly, whatever the field's text.
    const bool discounted = m_item.discountPct > 0;
    m_discountNote->setVisible(discounted);
    m_discountNote->setText(discounted ? discountNoteText(m_item) : QString());
    const bool dual = m_settings.khrEnabled && m_settings.showDualCurrency;
    m_amountKhr->setVisible(dual);
    // Each line's riel is rounded to the riel step on its own, so the lines need not add up to
    // the riel total: they read as the approximations they are.
    m_amountKhr->setText(dual ? QStringLiteral("\u2248 ") + m_settings.formatRielOfCents(m_item.lineTotalCents) : QString());
}

} // namespace zv
