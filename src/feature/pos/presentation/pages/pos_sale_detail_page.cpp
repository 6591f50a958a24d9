/*
 * Loads one sale by its id and shows it as a scrolling column of read-only cards. The constructor
 * starts a load, which ends in either the detail view or an error view whose retry starts the next
 * load; both take the same slot in a stack, next to a loading view that stays there. The answer is
 * read leniently: a missing or mistyped field becomes a fallback text, a zero or a left-out row,
 * and does not make the page fail. The route at the end unpacks the arguments and puts the page
 * behind a permission gate.
 */
#include "feature/pos/presentation/pages/pos_sale_detail_page.h"

#include "core/di/service_locator.h"
#include "core/routing/app_router.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/sale_icons.h"
#include "feature/pos/presentation/pages/sale_receipt_answer.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/permission_page_gate.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Dates on this page are written in US English whatever the system locale is, in line with its
// fixed English captions. The locale is built once, on first use.
const QLocale &posSaleDetailPageEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

const QColor kPosSaleDetailPageGreen(0x2E, 0x7D, 0x32);
const QColor kPosSaleDetailPageOrange(0xEF, 0x6C, 0x00);
const QColor kPosSaleDetailPageRed(0xC6, 0x28, 0x28);

// Null, a missing key or a plain id string all give an empty object. Callers rely on this: they
// test isEmpty() to leave out a row, or read on and get undefined values.
QJsonObject mapOf(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// Counts JSON numbers alone; a missing, null or text value is written as zero dollars. Rows that
// should vanish in that case are tested by the caller first.
QString money(const QJsonValue &value)
{
    return dollarText(value.isDouble() ? value.toDouble() : 0.0);
}

// A missing key reads as undefined, which differs from an explicit null, so both are tested. Zero
// and the empty string count as present.
bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

// Numbers take the shortest form that reads back the same, so 1234.0 becomes "1234" and 0.5 stays
// "0.5". Null, arrays and objects give an empty text.
QString asText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// Reads a whole number and cuts fractions towards zero: 2.9 gives 2. The fallback covers a missing
// key, another type and a value that is not finite.
int quantityOf(const QJsonObject &line, const char *key, int fallback)
{
    const QJsonValue v = line.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return fallback;
    // Clamped to the range of int before the cast, since converting a double outside that range is
    // undefined behaviour.
    return int(std::clamp(std::trunc(v.toDouble()), -2147483648.0, 2147483647.0));
}

// Tries the full name, then the user name, then the phone number, and ends with a dash, so the row
// is not blank for a record without those fields.
QString personName(const QJsonObject &person)
{
    QStringList parts;
    for (const char *key : {"first_name", "last_name"}) {
        const QJsonValue v = person.value(QLatin1String(key));
        if (v.isString())
            parts.append(v.toString());
    }
    // Trimming drops the joining space when one part is empty, and leaves nothing when both are
    // blank, which leads on to the next choice.
    const QString joined = parts.join(QLatin1Char(' ')).trimmed();
    if (!joined.isEmpty())
        return joined;
    for (const char *key : {"user_name", "phone_number"}) {
        const QJsonValue v = person.value(QLatin1String(key));
        if (v.isString())
            return v.toString();
    }
    return QStringLiteral("\u2014");
}

// Status "open" with a readable opening time gives a text like "OPEN · opened Mar 4, 09:15". Each
// part is left out when its field is missing or unusable, so the result may be empty.
QString shiftLabel(const QJsonObject &shift)
{
    QStringList parts;
    const QJsonValue status = shift.value(QLatin1String("status"));
    if (status.isString() && !status.toString().isEmpty())
        parts.append(status.toString().toUpper());
    if (const std::optional<QDateTime> opened = localIsoDateTime(shift.value(QLatin1String("opened_at"))))
        parts.append(QString(QStringLiteral("\u00B7 opened ") + posSaleDetailPageEnglish().toString(*opened, QStringLiteral("MMM d, HH:mm"))));
    return parts.join(QLatin1Char(' '));
}

// A missing method reads as cash. A code that is not in the list is shown as it came, so a new
// method stays visible before it gets a caption here.
QString paymentMethodLabel(const QJsonObject &payment)
{
    const QJsonValue method = payment.value(QLatin1String("method"));
    const QString name = method.isString() ? method.toString() : QStringLiteral("cash");
    if (name == u"cash")
        return QStringLiteral("Cash");
    if (name == u"card")
        return QStringLiteral("Card");
    if (name == u"qr")
        return QStringLiteral("KHQR / Bakong");
    if (name == u"split")
        return QStringLiteral("Split payment");
    return name;
}

QLabel *posSaleDetailPageTextLabel(const QString &text, TextRole role, const QColor &color, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    return plainLabel(text, PlainLook{role, color, int(weight), false}, parent);
}

// The style is bound to the object name because labels are frames too: a bare QFrame rule would
// draw the border around every text in the card.
QFrame *posSaleDetailPageCard(QWidget *parent, const QString &objectName)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(objectName, scheme.surfaceContainerLowest.name(), scheme.outlineVariant.name()));
    return frame;
}

struct InfoRow {
    QString label;
    QString value;
};

// The top card: receipt number, status badge, amount and, if known, the time of the sale.
QWidget *HeaderCard(const QString &amount, const QString &status, const std::optional<QString> &receiptNumber,
                    const std::optional<QDateTime> &createdAt, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QFrame *frame = posSaleDetailPageCard(parent, QStringLiteral("saleDetailHeader"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);

    // Completed is the starting value; the two other states replace both text and colour.
    QString badgeText = QStringLiteral("COMPLETED");
    QColor badgeColour = kPosSaleDetailPageGreen;
    if (status == u"voided") {
        badgeText = QStringLiteral("VOIDED");
        badgeColour = kPosSaleDetailPageRed;
    } else if (status == u"refunded") {
        badgeText = QStringLiteral("REFUNDED");
        badgeColour = kPosSaleDetailPageOrange;
    }
    auto *badge = posSaleDetailPageTextLabel(badgeText, TextRole::labelMedium, badgeColour, frame, QFont::Bold);
    badge->setObjectName(QStringLiteral("saleDetailStatus"));
    // HexArgb keeps the alpha part, which the plain colour name would drop, leaving a solid badge
    // with text of the same colour.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 3px 10px;")
                             .arg(withOpacity(badgeColour, 0.12).name(QColor::HexArgb)));
    auto *title = posSaleDetailPageTextLabel(receiptNumber ? QString(QLatin1Char('#') + *receiptNumber) : QStringLiteral("POS Sale"),
                            TextRole::titleMedium, scheme.onSurfaceVariant, frame, QFont::DemiBold);
    title->setObjectName(QStringLiteral("saleDetailTitle"));
    auto *amountLabel = posSaleDetailPageTextLabel(amount, TextRole::headlineMedium, scheme.onSurface, frame, QFont::Bold);
    amountLabel->setObjectName(QStringLiteral("saleDetailAmount"));
    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(badge);
    column->addLayout(top);
    column->addWidget(amountLabel);
    // Without a readable creation time the row is left out and the card gets shorter.
    if (createdAt) {
        auto *time = posSaleDetailPageTextLabel(posSaleDetailPageEnglish().toString(*createdAt, QStringLiteral("ddd, MMM d, yyyy \u00B7 HH:mm")),
                               TextRole::bodyMedium, scheme.onSurfaceVariant, frame);
        time->setObjectName(QStringLiteral("saleDetailTime"));
        column->addWidget(time);
    }
    return frame;
}

// Returns a card whose vertical layout already holds the heading; callers add their rows below it
// through layout().
QFrame *SectionCard(const QString &title, SaleIcon icon, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QFrame *frame = posSaleDetailPageCard(parent, QStringLiteral("saleDetailSection"));
    // The section cards share one object name, so the title is kept as a property to tell them
    // apart.
    frame->setProperty("title", title);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *heading = new QHBoxLayout;
    auto *iconLabel = plainLabel(frame);
    // Drawn for the screen's pixel ratio, so the icon stays sharp on a scaled display.
    iconLabel->setPixmap(saleIcon(icon, scheme.primary, 20, frame->devicePixelRatioF()));
    auto *titleLabel = posSaleDetailPageTextLabel(title, TextRole::titleSmall, scheme.onSurface, frame, QFont::Bold);
    titleLabel->setObjectName(QStringLiteral("saleDetailSectionTitle"));
    heading->addWidget(iconLabel);
    heading->addWidget(titleLabel, 1);
    column->addLayout(heading);
    return frame;
}

QFrame *infoSection(const QString &title, SaleIcon icon, const QList<InfoRow> &rows, QWidget *parent)
{
    // No rows means no card at all: a caller whose list can be empty has to check for null.
    if (rows.isEmpty())
        return nullptr;
    const ColorScheme &scheme = AppTheme::current().scheme();
    QFrame *frame = SectionCard(title, icon, parent);
    // The cast holds because SectionCard installs a QVBoxLayout; the plain QLayout type offers no
    // addLayout().
    auto *column = static_cast<QVBoxLayout *>(frame->layout());
    for (const InfoRow &row : rows) {
        auto *line = new QHBoxLayout;
        auto *label = posSaleDetailPageTextLabel(row.label, TextRole::bodyMedium, scheme.onSurfaceVariant, frame);
        auto *value = posSaleDetailPageTextLabel(row.value, TextRole::bodyMedium, scheme.onSurface, frame, QFont::DemiBold);
        // The label is copied before its spaces are removed, as remove() edits in place: "Cash
        // received" gives saleDetailValue_Cashreceived.
        value->setObjectName(QStringLiteral("saleDetailValue_") + QString(row.label).remove(QLatin1Char(' ')));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A long value wraps within the width that its stretch gives it, while the caption keeps
        // its own size.
        value->setWordWrap(true);
        line->addWidget(label);
        line->addWidget(value, 1);
        column->addLayout(line);
    }
    return frame;
}

// One line of the summary; emphasised is meant for the grand total and raises both the size and
// the weight.
QWidget *PosSaleDetailPageTotalRow(const QString &label, const QString &value, bool emphasised, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const TextRole role = emphasised ? TextRole::titleMedium : TextRole::bodyMedium;
    line->addWidget(posSaleDetailPageTextLabel(label, role, emphasised ? scheme.onSurface : scheme.onSurfaceVariant, row,
                              emphasised ? QFont::Bold : QFont::Normal),
                    1);
    auto *valueLabel = posSaleDetailPageTextLabel(value, role, scheme.onSurface, row, emphasised ? QFont::Bold : QFont::DemiBold);
    // Named after the caption without its spaces, so renaming a caption also changes the name a
    // lookup has to use.
    valueLabel->setObjectName(QStringLiteral("saleDetailTotal_") + QString(label).remove(QLatin1Char(' ')));
    line->addWidget(valueLabel);
    return row;
}

// One sold item. The keys product_id and variant_id are expected to hold whole objects; with a
// bare id mapOf() gives an empty object, and the tile falls back to "Product" and the empty
// picture.
QWidget *LineTile(const QJsonObject &line, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QJsonObject product = mapOf(line.value(QLatin1String("product_id")));
    const QJsonObject variant = mapOf(line.value(QLatin1String("variant_id")));
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("saleDetailLine"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);

    const QJsonValue thumbnail = product.value(QLatin1String("thumbnail_url"));
    if (thumbnail.isString() && !thumbnail.toString().isEmpty())
        row->addWidget(new AppNetworkImage(thumbnail.toString(), 48, 48, ImageFit::cover, nullptr, new NoImage(48, 20), tile),
                       0, Qt::AlignTop);
    else
        row->addWidget(new NoImage(48, 20, tile), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QJsonValue name = product.value(QLatin1String("name"));
    auto *nameLabel = posSaleDetailPageTextLabel(name.isString() ? name.toString() : QStringLiteral("Product"), TextRole::bodyLarge,
                                scheme.onSurface, tile, QFont::DemiBold);
    nameLabel->setObjectName(QStringLiteral("saleDetailLineName"));
    nameLabel->setWordWrap(true);
    // Limits the name to about two lines: at a line spacing of 20 the label may be 42 pixels high.
    nameLabel->setMaximumHeight(nameLabel->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(nameLabel);
    QJsonValue sku = variant.value(QLatin1String("sku"));
    // The variant's own code goes before the product's, and an empty text counts as missing in
    // both places.
    if (!sku.isString() || sku.toString().isEmpty())
        sku = product.value(QLatin1String("sku"));
    if (sku.isString() && !sku.toString().isEmpty()) {
        auto *skuLabel = posSaleDetailPageTextLabel(QStringLiteral("SKU: ") + sku.toString(), TextRole::bodySmall, scheme.onSurfaceVariant, tile);
        skuLabel->setObjectName(QStringLiteral("saleDetailLineSku"));
        texts->addWidget(skuLabel);
    }
    // A line without a quantity counts as one piece.
    QString quantity = QString::number(quantityOf(line, "quantity", 1)) + QStringLiteral(" \u00D7 ")
                       + money(line.value(QLatin1String("unit_price")));
    const QJsonValue pct = line.value(QLatin1String("item_discount_pct"));
    // Shown for a positive number alone. The percentage is rounded to a whole one, halves away
    // from zero, so 12.5 reads "-13%"; the exact figure is not shown.
    if (pct.isDouble() && pct.toDouble() > 0)
        quantity += QStringLiteral("  \u00B7  -") + QString::number(std::round(pct.toDouble()), 'f', 0) + QLatin1Char('%');
    auto *quantityLabel = posSaleDetailPageTextLabel(quantity, TextRole::bodyMedium, scheme.onSurfaceVariant, tile);
    quantityLabel->setObjectName(QStringLiteral("saleDetailLineQty"));
    texts->addWidget(quantityLabel);
    // Falls back to 0, not to 1 as the quantity does, so a line without the field shows no refund
    // note.
    const int refunded = quantityOf(line, "refunded_quantity", 0);
    if (refunded > 0) {
        auto *refundedLabel = posSaleDetailPageTextLabel(QStringLiteral("Refunded: ") + QString::number(refunded), TextRole::bodySmall, kPosSaleDetailPageOrange, tile);
        refundedLabel->setObjectName(QStringLiteral("saleDetailLineRefunded"));
        texts->addWidget(refundedLabel);
    }
    row->addLayout(texts, 1);
    // No fallback to quantity times price: the service's own line total or nothing.
    auto *total = posSaleDetailPageTextLabel(money(line.value(QLatin1String("line_total"))), TextRole::bodyLarge, scheme.onSurface, tile, QFont::Bold);
    total->setObjectName(QStringLiteral("saleDetailLineTotal"));
    row->addWidget(total, 0, Qt::AlignTop);
    return tile;
}

// The scrolling body of a loaded sale.
QWidget *SaleDetailBody(const QJsonObject &detail, QWidget *parent)
{
    // Each part goes through mapOf(), so a missing one is an empty object and the code below needs
    // no null checks.
    const QJsonObject sale = mapOf(detail.value(QLatin1String("sale")));
    const QJsonObject cashier = mapOf(detail.value(QLatin1String("cashier")));
    const QJsonObject terminal = mapOf(detail.value(QLatin1String("terminal")));
    const QJsonObject shift = mapOf(detail.value(QLatin1String("shift")));
    const QJsonObject customer = mapOf(detail.value(QLatin1String("customer")));
    const QJsonObject payment = mapOf(detail.value(QLatin1String("payment")));
    const QJsonValue linesValue = detail.value(QLatin1String("lines"));
    const QJsonArray lines = linesValue.isArray() ? linesValue.toArray() : QJsonArray();

    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("saleDetailBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent until setWidget() at the end hands it to the scroll area.
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    const QJsonValue status = sale.value(QLatin1String("status"));
    const QJsonValue receipt = sale.value(QLatin1String("receipt_number"));
    // The total is shown here and again at the foot of the summary, both times read from the same
    // field.
    column->addWidget(HeaderCard(money(sale.value(QLatin1String("total"))),
                                 status.isString() ? status.toString() : QStringLiteral("completed"),
                                 present(receipt) ? std::optional<QString>(asText(receipt)) : std::nullopt,
                                 localIsoDateTime(sale.value(QLatin1String("created_at"))), inner));

    QList<InfoRow> info;
    if (!cashier.isEmpty())
        info.append({QStringLiteral("Cashier"), personName(cashier)});
    if (!terminal.isEmpty()) {
        // A name "Front" with the code "T1" gives "Front (T1)"; either part can stand alone.
        QStringList parts;
        if (const QJsonValue name = terminal.value(QLatin1String("name")); present(name))
            parts.append(asText(name));
        if (const QJsonValue code = terminal.value(QLatin1String("code")); present(code))
            parts.append(QString(QLatin1Char('(') + asText(code) + QLatin1Char(')')));
        info.append({QStringLiteral("Terminal"), parts.join(QLatin1Char(' '))});
    }
    if (!shift.isEmpty())
        info.append({QStringLiteral("Shift"), shiftLabel(shift)});
    if (!customer.isEmpty())
        info.append({QStringLiteral("Customer"), personName(customer)});
    // Null when the answer names no cashier, terminal, shift or customer, and then there is no
    // such card.
    if (QFrame *section = infoSection(QStringLiteral("Sale Info"), SaleIcon::receipt, info, inner))
        column->addWidget(section);

    if (!lines.isEmpty()) {
        // Counts lines and not pieces: two lines of three pieces each read "Items (2)".
        QFrame *items = SectionCard(QStringLiteral("Items (%1)").arg(lines.size()), SaleIcon::receipt, inner);
        for (const QJsonValue &line : lines)
            items->layout()->addWidget(LineTile(mapOf(line), items));
        column->addWidget(items);
    }

    // The method row is always there, so infoSection() cannot return null for this list and its
    // result is added without a check.
    QList<InfoRow> paid{{QStringLiteral("Method"), paymentMethodLabel(payment)}};
    if (const QJsonValue v = payment.value(QLatin1String("cash_received")); present(v))
        paid.append({QStringLiteral("Cash received"), money(v)});
    // Tested for presence and not for a positive amount, so change of zero is still listed.
    if (const QJsonValue v = payment.value(QLatin1String("change_given")); present(v))
        paid.append({QStringLiteral("Change given"), money(v)});
    // Four bullets stand for the hidden digits in front of the ones the answer carries.
    if (const QJsonValue v = payment.value(QLatin1String("card_last4")); present(v))
        paid.append({QStringLiteral("Card"), QStringLiteral("\u2022\u2022\u2022\u2022 ") + asText(v)});
    if (const QJsonValue v = payment.value(QLatin1String("payment_status")); present(v))
        paid.append({QStringLiteral("Status"), asText(v)});
    column->addWidget(infoSection(QStringLiteral("Payment"), SaleIcon::card, paid, inner));

    QFrame *summary = SectionCard(QStringLiteral("Summary"), SaleIcon::receipt, inner);
    QLayout *rows = summary->layout();
    rows->addWidget(PosSaleDetailPageTotalRow(QStringLiteral("Subtotal"), money(sale.value(QLatin1String("subtotal"))), false, summary));
    // Discount, tax and coins appear when they are numbers above zero; a zero would only add an
    // empty-looking row.
    if (const QJsonValue v = sale.value(QLatin1String("discount_total")); v.isDouble() && v.toDouble() > 0)
        rows->addWidget(PosSaleDetailPageTotalRow(QStringLiteral("Discount"), QLatin1Char('-') + money(v), false, summary));
    if (const QJsonValue v = sale.value(QLatin1String("tax_total")); v.isDouble() && v.toDouble() > 0)
        rows->addWidget(PosSaleDetailPageTotalRow(QStringLiteral("Tax"), money(v), false, summary));
    if (const QJsonValue v = sale.value(QLatin1String("coupon_code")); present(v))
        rows->addWidget(PosSaleDetailPageTotalRow(QStringLiteral("Coupon"), asText(v), false, summary));
    auto *divider = new QFrame(summary);
    divider->setProperty("divider", true);
    divider->setFrameShape(QFrame::HLine);
    rows->addWidget(divider);
    rows->addWidget(PosSaleDetailPageTotalRow(QStringLiteral("Total"), money(sale.value(QLatin1String("total"))), true, summary));
    // Coins are a count, so they are written as a plain number and not through money().
    if (const QJsonValue v = sale.value(QLatin1String("coins_earned")); v.isDouble() && v.toDouble() > 0)
        rows->addWidget(PosSaleDetailPageTotalRow(QStringLiteral("Coins earned"), asText(v), false, summary));
    column->addWidget(summary);
    column->addStretch(1);
    // Set after the layout is in place, as QScrollArea asks for; from here on the scroll area owns
    // the column.
    scroll->setWidget(inner);
    return scroll;
}

} // namespace

// The repository may be null, and reload() then looks one up. The load is started last, since it
// switches the stack and its loading view, which must exist by then.
PosSaleDetailPage::PosSaleDetailPage(QString saleId, std::optional<QString> receiptNumber, QWidget *parent,
                                     std::shared_ptr<PosRepository> repository)
    : QWidget(parent), m_saleId(std::move(saleId)), m_receiptNumber(std::move(receiptNumber)), m_repository(std::move(repository))
{
    setObjectName(QStringLiteral("posSaleDetailPage"));
    auto *appBar = new CustomAppBar(m_receiptNumber ? QStringLiteral("Receipt #") + *m_receiptNumber : QStringLiteral("Sale Detail"), this);
    m_body = new QStackedWidget(this);
    m_loading = new LoadingWidget(QStringLiteral("Loading sale\u2026"), m_body);
    // Added once and kept for the page's life; the other view in the stack is replaced each time.
    m_body->addWidget(m_loading);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar);
    column->addWidget(m_body, 1);
    reload();
}

PosSaleDetailPage::~PosSaleDetailPage() = default;

// Starts a load from scratch, for the first showing as well as for a retry. It ends in one call to
// showError() or showDetail(), and on the early exits that happens before it returns.
void PosSaleDetailPage::reload()
{
    // An answer still on its way belongs to an earlier load.
    m_loads.drop();
    m_body->setCurrentWidget(m_loading);
    // A blank id names no sale: nothing to ask for.
    if (m_saleId.trimmed().isEmpty()) {
        showError();
        return;
    }
    // Looked up on the first load that needs it and then kept. If the lookup throws, the member
    // stays null, so the retry button tries the lookup again.
    if (!m_repository) {
        try {
            m_repository = sl().get<PosRepository>();
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[PosSaleDetailPage] no repository: ") + QString::fromUtf8(e.what());
            showError();
            return;
        }
    }
    // The coroutine takes what it needs as parameters and captures nothing: parameters are copied
    // into its frame, while captures would die with the lambda object when reload() returns.
    auto run = [](QPointer<PosSaleDetailPage> page, std::shared_ptr<PosRepository> repository, QString id) -> Job<> {
        // Stays empty when the request throws, which is how the code after the catch tells failure
        // from an answer.
        std::optional<QJsonObject> detail;
        try {
            QJsonObject answer = co_await page->m_loads.join(repository->getSaleDetail(id));
            detail = std::move(answer);
        } catch (const std::exception &e) {
            qWarning().noquote() << QStringLiteral("[PosSaleDetailPage] getSaleDetail error: ") + QString::fromUtf8(e.what());
        }
        if (detail)
            page->showDetail(*detail);
        else
            page->showError();
    };
    (void)run(this, m_repository, m_saleId);
}

// Puts a new error view into the slot of the current one and brings it to the front.
void PosSaleDetailPage::showError()
{
    // The retry callback holds a guarded pointer, so it does nothing once the page is gone.
    QPointer<PosSaleDetailPage> self(this);
    auto *error = new ErrorView(QStringLiteral("Could not load this sale. Please try again."),
                                [self] {
                                    if (self)
                                        self->reload();
                                },
                                m_body);
    // Null on the first result. removeWidget() takes the old view out of the stack without
    // deleting it. It is deleted later and not at once because its retry button may still be
    // handling the click that led here, as with a blank id, where reload() fails immediately.
    if (m_current) {
        m_body->removeWidget(m_current);
        m_current->deleteLater();
    }
    m_current = error;
    m_body->addWidget(error);
    m_body->setCurrentWidget(error);
}

// The new body is built in full before the old view is taken out, then swapped in the same way as
// an error view.
void PosSaleDetailPage::showDetail(const QJsonObject &detail)
{
    QWidget *body = SaleDetailBody(detail, m_body);
    if (m_current) {
        m_body->removeWidget(m_current);
        m_current->deleteLater();
    }
    m_current = body;
    m_body->addWidget(body);
    m_body->setCurrentWidget(body);
}

// The permission source is a function and is called each time the page is opened, not once at
// registration. An empty function is allowed and gives the gate a null pointer.
void registerPosSaleDetailRoute(AppRouter &router, std::function<PermissionCubit *()> permissions)
{
    router.registerPage(AppPage::posSaleDetail, [permissions](const QVariant &argument) -> QWidget * {
        const QVariantMap arguments = argument.toMap();
        // A missing id turns into an empty text, which reload() answers with the error view.
        const QString saleId = arguments.value(QStringLiteral("saleId")).toString();
        const QVariant receipt = arguments.value(QStringLiteral("receiptNumber"));
        // A missing key stays apart from an empty number: without the key the page is titled "Sale
        // Detail".
        const std::optional<QString> receiptNumber =
            receipt.isValid() ? std::optional<QString>(receipt.toString()) : std::nullopt;
        // The gate receives a function that makes the page, not a finished page, because
        // constructing the page already sends the request. Id and receipt number are captured by
        // value, as the argument map ends with this call.
        return new PermissionPageGate([saleId, receiptNumber] { return new PosSaleDetailPage(saleId, receiptNumber); },
                                      QStringLiteral("sale"), QStringLiteral("view"),
                                      permissions ? permissions() : nullptr);
    });
}

} // namespace zv
