/*
 * Plays the till endpoints of the service in memory: listing and creating terminals, opening and
 * closing a shift, and summing a shift up. A single TillSeed, shared by the route handlers, holds
 * the terminals and shifts for as long as those handlers live. A shift is opened on a terminal,
 * found again there while its status is OPEN, and closed in place; later it is reached by id. The
 * summary is worked out afresh on each request from SalesStore, matching sales to the shift by
 * shift_id, so a refund shows up in the next summary without any bookkeeping here.
 */
#include "stand_in_catalogue.h"
#include "stand_in_routes.h"
#include "stand_in_sales_store.h"
#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The UTC time makes Qt end the text with Z, so a reader parses it back as UTC and not as local
// time.
QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The store's terminals and the shifts opened on them during this run.
struct TillSeed {
    // Created terminals come first, newest at the front, followed by the seeded ones in table
    // order.
    QJsonArray terminals;
    // Kept in opening order and never shortened, so a closed shift can still be summed up.
    // openShiftOn and shiftById return pointers into this list, which must not be used after an
    // append.
    QList<QJsonObject> shifts;
    // Both counters get their value before the constructor body runs, which the seeding loop
    // relies on. The 25 seeded terminals leave this one at 26.
    int nextTerminal = 1;
    int nextShift = 1;

    TillSeed()
    {
        // The first three are the counters the selling screen's demo walks through.
        const struct {
            // Names hold UTF-8 Khmer text and need fromUtf8 below; the codes are plain ASCII, so
            // fromLatin1 is enough for them.
            const char *name;
            const char *code;
            bool active;
        } seed[] = {
            {"Counter 1 · បញ្ជរ ១", "C01", true},
            {"Counter 2", "C02", true},
            {"Back office · ការិយាល័យក្រោយ", "BO1", false},
            {"Express lane · ផ្លូវរហ័ស", "EX1", true},
            {"Counter 3 · បញ្ជរ ៣", "C03", true},
            {"Counter 4 · បញ្ជរ ៤", "C04", true},
            {"Drive-through", "DT1", true},
            {"Café bar · បារកាហ្វេ", "CF1", true},
            {"Bakery corner · ជ្រុងនំ", "BK1", true},
            {"Pharmacy desk · តុឱសថ", "PH1", false},
            {"Self checkout 1", "SC1", true},
            {"Self checkout 2", "SC2", true},
            {"Self checkout 3", "SC3", false},
            {"Kiosk Riverside · តូបមាត់ទន្លេ", "KR1", true},
            {"Kiosk Toul Kork · តូបទួលគោក", "KT1", true},
            {"Mobile till Sokha", "MT1", true},
            {"Mobile till Dara · តារា", "MT2", true},
            {"Warehouse gate · ច្រកឃ្លាំង", "WG1", false},
            {"Event stand", "EV1", true},
            {"Counter 5 · បញ្ជរ ៥", "C05", true},
            {"Counter 6", "C06", true},
            {"Returns desk · តុប្តូរទំនិញ", "RD1", true},
            {"Night counter · បញ្ជរយប់", "NC1", false},
            {"Market stall Phsar Thmey · ផ្សារធំថ្មី", "PT1", true},
            {"Training till", "", true},
        };
        for (const auto &entry : seed) {
            QJsonObject terminal{{QStringLiteral("_id"), terminalId(nextTerminal++)},
                                 {QStringLiteral("name"), QString::fromUtf8(entry.name)},
                                 {QStringLiteral("status"), entry.active ? QStringLiteral("active")
                                                                         : QStringLiteral("inactive")},
                                 {QStringLiteral("created_at"), nowIso()}};
            // An empty code leaves the key out instead of storing an empty text; the training till
            // is seeded that way.
            if (*entry.code)
                terminal.insert(QStringLiteral("code"), QString::fromLatin1(entry.code));
            terminals.append(terminal);
        }
    }

    // Pads the number to two digits, so 7 gives an id ending in 07. From 100 on the id grows by
    // one character. It reads no counter: the caller advances nextTerminal.
    static QString terminalId(int n) { return QStringLiteral("66a0000000000000000000%1").arg(n, 2, 10, QLatin1Char('0')); }
    // Unlike terminalId this spends a number on each call, so it is called only once a shift is
    // certain to be opened.
    QString shiftId() { return QStringLiteral("66c0000000000000000000%1").arg(nextShift++, 2, 10, QLatin1Char('0')); }

    // Returns the stored shift itself, not a copy, so that closing can edit it in place. The open
    // handler refuses a second open shift on a terminal, so the first match is the only one.
    QJsonObject *openShiftOn(const QString &terminal)
    {
        for (QJsonObject &shift : shifts)
            if (shift.value(QStringLiteral("terminal_id")).toString() == terminal
                && shift.value(QStringLiteral("status")).toString() == QStringLiteral("OPEN"))
                return &shift;
        return nullptr;
    }
    // Looks at open and closed shifts alike, since a summary may be asked for in either state.
    const QJsonObject *shiftById(const QString &id) const
    {
        for (const QJsonObject &shift : shifts)
            if (shift.value(QStringLiteral("_id")).toString() == id)
                return &shift;
        return nullptr;
    }
};

// Both filters must pass when both are given, and an empty one lets everything through. The status
// has to match exactly, while q may be any part of the name or the code in any letter case: "c0"
// finds C01 to C06 among the seeded terminals.
QJsonArray filteredTerminals(const TillSeed &seed, const FakeRequest &request)
{
    const QString q = request.queryValue(QStringLiteral("q")).trimmed();
    const QString status = request.queryValue(QStringLiteral("status")).trimmed();
    QJsonArray out;
    for (const QJsonValue &value : seed.terminals) {
        const QJsonObject terminal = value.toObject();
        if (!status.isEmpty() && terminal.value(QStringLiteral("status")).toString() != status)
            continue;
        if (!q.isEmpty() && !terminal.value(QStringLiteral("name")).toString().contains(q, Qt::CaseInsensitive)
            && !terminal.value(QStringLiteral("code")).toString().contains(q, Qt::CaseInsensitive))
            continue;
        out.append(terminal);
    }
    return out;
}

// Rounded to the cent, as the service sums money.
double shiftCents(double amount)
{
    // For example 12.346 becomes 1234.6, rounds to 1235 and comes back as 12.35. Halves round away
    // from zero.
    return std::round(amount * 100.0) / 100.0;
}

// Falls back to the id itself, so a product that is not among the seeded ones still has a label in
// the report.
QString shiftProductName(const QString &productId)
{
    for (const QJsonValue &value : seededPosProducts()) {
        const QJsonObject product = value.toObject();
        if (product.value(QStringLiteral("_id")).toString() == productId)
            return product.value(QStringLiteral("name")).toString();
    }
    return productId;
}

// The Z report of a shift from the sales recorded on it, less those refunded: takings by method, the drawer's
// expected cash (float plus cash takings) and, once closed, the counted cash against it.
QJsonObject summaryOf(const QJsonObject &shift)
{
    const QString id = shift.value(QStringLiteral("_id")).toString();
    const double openingFloat = shift.value(QStringLiteral("opening_float")).toDouble();
    double revenue = 0, cash = 0, card = 0, qr = 0, discounts = 0, tax = 0;
    int count = 0;
    // Maps an hour to its sale count and revenue. A key seen for the first time starts at zero for
    // both, which the += lines below depend on.
    QMap<int, std::pair<int, double>> hours;
    QMap<QString, std::pair<qint64, double>> products;
    for (const QJsonValue &value : SalesStore::shared().sales()) {
        const QJsonObject sale = value.toObject();
        // A refunded sale's money went back to the customer: it is no takings of the shift.
        if (sale.value(QStringLiteral("shift_id")).toString() != id || sale.value(QStringLiteral("status")).toString() == u"refunded")
            continue;
        const double total = sale.value(QStringLiteral("total")).toDouble();
        ++count;
        revenue += total;
        const QString method = sale.value(QStringLiteral("payment_method")).toString();
        // A split sale adds its two parts to cash and card, and whatever is not cash, card or
        // split counts as qr. Only the cash share may reach the cash figure, because the drawer's
        // expected amount is built from it.
        if (method == u"cash")
            cash += total;
        else if (method == u"card")
            card += total;
        else if (method == u"split") {
            cash += sale.value(QStringLiteral("split_cash")).toDouble();
            card += sale.value(QStringLiteral("split_card")).toDouble();
        } else
            qr += total;
        // The *_total keys win; the *_amount keys are read only where the first is absent or not a
        // number.
        discounts += sale.value(QStringLiteral("discount_total")).toDouble(sale.value(QStringLiteral("discount_amount")).toDouble());
        tax += sale.value(QStringLiteral("tax_total")).toDouble(sale.value(QStringLiteral("tax_amount")).toDouble());
        // Hours of the store's day, in Phnom Penh.
        const QDateTime at = QDateTime::fromString(sale.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs);
        // The offset is added to the UTC time by hand, so the machine's own time zone plays no
        // part. A sale at 18:30 UTC is 01:30 the next day and counts under hour 1; an unreadable
        // time counts under hour 0.
        const int hour = at.isValid() ? at.toUTC().addSecs(7 * 3600).time().hour() : 0;
        hours[hour].first += 1;
        hours[hour].second += total;
        for (const QJsonValue &line : sale.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = line.toObject();
            const QString productId = item.value(QStringLiteral("product_id")).toString();
            // Takes quantity where it holds a whole number and qty otherwise.
            const qint64 qty = item.value(QStringLiteral("quantity")).toInteger(item.value(QStringLiteral("qty")).toInteger());
            const double price = item.value(QStringLiteral("unit_price")).toDouble();
            const double pct = item.value(QStringLiteral("item_discount_pct")).toDouble();
            products[productId].first += qty;
            // Each line is rounded before it is added: 3 pieces at 4.00 with 10 percent off give 4
            // * 3 * 90 / 100 = 10.80. This is the line's own discount only; a discount on the
            // whole sale does not lower product revenue.
            products[productId].second += shiftCents(price * double(qty) * (100.0 - pct) / 100.0);
        }
    }
    QJsonArray hourly;
    // QMap iterates by key, so the hours come out in ascending order, and hours without a sale are
    // absent.
    for (auto it = hours.cbegin(); it != hours.cend(); ++it)
        hourly.append(QJsonObject{{QStringLiteral("hour"), it.key()},
                                  {QStringLiteral("count"), it.value().first},
                                  {QStringLiteral("revenue"), shiftCents(it.value().second)}});
    // The map is ordered by product id, so its entries are copied to a list that can be sorted by
    // revenue.
    QList<std::pair<QString, std::pair<qint64, double>>> ranked;
    for (auto it = products.cbegin(); it != products.cend(); ++it)
        ranked.append({it.key(), it.value()});
    // Highest revenue first. Products with equal revenue may come in either order, as std::sort
    // does not keep ties in place.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second.second > b.second.second; });
    QJsonArray top;
    for (qsizetype i = 0; i < ranked.size() && i < 5; ++i)
        top.append(QJsonObject{{QStringLiteral("product_id"), ranked[i].first},
                               {QStringLiteral("product_name"), shiftProductName(ranked[i].first)},
                               {QStringLiteral("qty_sold"), ranked[i].second.first},
                               {QStringLiteral("revenue"), shiftCents(ranked[i].second.second)}});
    const bool closed = shift.value(QStringLiteral("status")).toString() == u"CLOSED";
    // An open shift has not been counted yet, so both the counted cash and the variance are
    // reported as 0.
    const double counted = closed ? shift.value(QStringLiteral("closing_cash")).toDouble() : 0.0;
    // With a float of 50.00 and cash takings of 120.50 the drawer should hold 170.50; counting
    // 168.00 gives a variance of -2.50, so a negative figure means cash is short.
    const double expected = shiftCents(openingFloat + cash);
    return QJsonObject{{QStringLiteral("total_sales_count"), count},
                       {QStringLiteral("total_revenue"), shiftCents(revenue)},
                       {QStringLiteral("cash_sales"), shiftCents(cash)},
                       {QStringLiteral("card_sales"), shiftCents(card)},
                       {QStringLiteral("qr_sales"), shiftCents(qr)},
                       {QStringLiteral("total_discounts_given"), shiftCents(discounts)},
                       {QStringLiteral("total_tax_collected"), shiftCents(tax)},
                       {QStringLiteral("opening_float"), openingFloat},
                       {QStringLiteral("closing_cash"), counted},
                       {QStringLiteral("cash_variance"), closed ? shiftCents(counted - expected) : 0.0},
                       {QStringLiteral("top_products"), top},
                       {QStringLiteral("hourly_sales"), hourly}};
}

void installShiftRoutes(zv::testing::FakeService &service)
{
    // Each handler captures this pointer by value, which keeps the seed alive after the function
    // returns and lets all of them see the same terminals and shifts.
    auto seed = std::make_shared<TillSeed>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");

    service.onHandler(get, QStringLiteral("pos/terminals"), [seed](const FakeRequest &request) {
        const QJsonArray all = filteredTerminals(*seed, request);
        bool ok = false;
        // A missing, unreadable or non-positive page falls back to 1 and such a limit to 20, so
        // the slice start is never negative and the division below never has a zero divisor.
        int page = request.queryValue(QStringLiteral("page")).toInt(&ok);
        if (!ok || page < 1)
            page = 1;
        int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1)
            limit = 20;
        QJsonArray slice;
        // The products are computed as qsizetype so that large page numbers do not overflow int.
        // Page 2 with limit 20 over 25 terminals yields indexes 20 to 24; a page past the end
        // yields an empty list.
        for (qsizetype i = qsizetype(page - 1) * limit; i < all.size() && i < qsizetype(page) * limit; ++i)
            slice.append(all.at(i));
        const int total = int(all.size());
        // The total counts the filtered terminals, not the slice. Pages are rounded up: 25
        // terminals at 20 a page give 44 / 20 = 2, and none give 0.
        return FakeResponse::body(
            200, QJsonObject{{QStringLiteral("success"), true},
                             {QStringLiteral("data"), slice},
                             {QStringLiteral("meta"),
                              QJsonObject{{QStringLiteral("page"), page},
                                          {QStringLiteral("limit"), limit},
                                          {QStringLiteral("total"), total},
                                          {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
    });

    service.onHandler(post, QStringLiteral("pos/terminals"), [seed](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Terminal name is required"));
        // The number is taken only after the name check, so a refused request uses up no id. Any
        // status other than "inactive" is stored as active.
        QJsonObject terminal{{QStringLiteral("_id"), TillSeed::terminalId(seed->nextTerminal++)},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("status"), body.value(QStringLiteral("status")).toString() == QStringLiteral("inactive")
                                                            ? QStringLiteral("inactive")
                                                            : QStringLiteral("active")},
                             {QStringLiteral("created_at"), nowIso()}};
        // Optional keys are stored only when they hold text, in line with the seeded terminal that
        // has no code.
        for (const char *key : {"code", "warehouse_id"}) {
            const QString value = body.value(QLatin1String(key)).toString().trimmed();
            if (!value.isEmpty())
                terminal.insert(QLatin1String(key), value);
        }
        // Newest first, as the service lists them.
        seed->terminals.prepend(terminal);
        return FakeResponse::ok(terminal);
    });

    service.onHandler(get, QStringLiteral("pos/shifts/current"), [seed](const FakeRequest &request) {
        const QJsonObject *shift = seed->openShiftOn(request.queryValue(QStringLiteral("terminal_id")));
        // Having no open shift is a normal answer here, given as a null shift and not as a
        // failure.
        return FakeResponse::ok(QJsonObject{{QStringLiteral("shift"), shift ? QJsonValue(*shift) : QJsonValue()}});
    });

    service.onHandler(post, QStringLiteral("pos/shifts/open"), [seed](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString terminal = body.value(QStringLiteral("terminal_id")).toString().trimmed();
        const QString cashier = body.value(QStringLiteral("cashier_id")).toString().trimmed();
        if (terminal.isEmpty() || cashier.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("terminal_id and cashier_id are required"));
        // Keeps the rule of one open shift per terminal that openShiftOn builds on.
        if (seed->openShiftOn(terminal))
            return FakeResponse::failure(409, QStringLiteral("A shift is already open on this terminal"));
        // A missing or non-numeric float reads as 0 and is accepted; only a negative or non-finite
        // number is refused.
        const double openingFloat = body.value(QStringLiteral("opening_float")).toDouble();
        if (!std::isfinite(openingFloat) || openingFloat < 0)
            return FakeResponse::failure(422, QStringLiteral("opening_float must be zero or more"));
        QJsonObject shift{{QStringLiteral("_id"), seed->shiftId()},
                          {QStringLiteral("terminal_id"), terminal},
                          {QStringLiteral("cashier_id"), cashier},
                          {QStringLiteral("opening_float"), openingFloat},
                          {QStringLiteral("status"), QStringLiteral("OPEN")},
                          {QStringLiteral("opened_at"), nowIso()}};
        seed->shifts.append(shift);
        return FakeResponse::ok(shift);
    });

    service.onHandler(post, QStringLiteral("pos/shifts/close"), [seed](const FakeRequest &request) {
        QJsonObject *shift = seed->openShiftOn(request.queryValue(QStringLiteral("terminal_id")));
        if (!shift)
            return FakeResponse::failure(404, QStringLiteral("No open shift on this terminal"));
        const QJsonObject body = request.jsonObject();
        // From here on openShiftOn no longer finds this shift, so the terminal can open a new one
        // and a second close gets 404. The pointer stays valid because nothing is appended to the
        // list meanwhile.
        shift->insert(QStringLiteral("status"), QStringLiteral("CLOSED"));
        shift->insert(QStringLiteral("closing_cash"), body.value(QStringLiteral("closing_cash")).toDouble());
        shift->insert(QStringLiteral("closed_at"), nowIso());
        // Stored only when sent, so a shift closed without notes has no such key.
        if (body.contains(QStringLiteral("notes")))
            shift->insert(QStringLiteral("notes"), body.value(QStringLiteral("notes")));
        return FakeResponse::ok(*shift);
    });

    service.onHandler(get, QStringLiteral("pos/shifts/*/summary"), [seed](const FakeRequest &request) {
        // Sections count from 0: in pos/shifts/ID/summary the id is section 2.
        const QString id = request.path.section(QLatin1Char('/'), 2, 2);
        const QJsonObject *shift = seed->shiftById(id);
        if (!shift)
            return FakeResponse::failure(404, QStringLiteral("Shift not found"));
        return FakeResponse::ok(summaryOf(*shift));
    });
}

// The installer has internal linkage, so it is handed out through this object alone.
const RouteArea area{"shifts", installShiftRoutes};

} // namespace

} // namespace zv::standin
