#include "stand_in_routes.h"
#include "support/fake_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The store's terminals and the shifts opened on them during this run.
struct TillSeed {
    QJsonArray terminals;
    QList<QJsonObject> shifts;
    int nextTerminal = 1;
    int nextShift = 1;

    TillSeed()
    {
        // The first three are the counters the selling screen's demo walks through.
        const struct {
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
            if (*entry.code)
                terminal.insert(QStringLiteral("code"), QString::fromLatin1(entry.code));
            terminals.append(terminal);
        }
    }

    static QString terminalId(int n) { return QStringLiteral("66a0000000000000000000%1").arg(n, 2, 10, QLatin1Char('0')); }
    QString shiftId() { return QStringLiteral("66c0000000000000000000%1").arg(nextShift++, 2, 10, QLatin1Char('0')); }

    QJsonObject *openShiftOn(const QString &terminal)
    {
        for (QJsonObject &shift : shifts)
            if (shift.value(QStringLiteral("terminal_id")).toString() == terminal
                && shift.value(QStringLiteral("status")).toString() == QStringLiteral("OPEN"))
                return &shift;
        return nullptr;
    }
    const QJsonObject *shiftById(const QString &id) const
    {
        for (const QJsonObject &shift : shifts)
            if (shift.value(QStringLiteral("_id")).toString() == id)
                return &shift;
        return nullptr;
    }
};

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

// A Z report of a believable market day, with hourly sales from 8h to 20h.
QJsonObject summaryOf(const QJsonObject &shift)
{
    const double openingFloat = shift.value(QStringLiteral("opening_float")).toDouble();
    QJsonArray hourly;
    double revenue = 0;
    int count = 0;
    // A market day: quiet mornings, a lunch peak and an evening rush.
    const double pattern[] = {12.5, 18.0, 26.75, 31.0, 58.5, 64.25, 33.0, 22.5, 19.75, 28.0, 46.5, 52.0, 24.25};
    for (int hour = 8; hour <= 20; ++hour) {
        const double r = pattern[hour - 8];
        const int c = int(std::lround(r / 4.5));
        hourly.append(QJsonObject{{QStringLiteral("hour"), hour}, {QStringLiteral("count"), c},
                                  {QStringLiteral("revenue"), r}});
        revenue += r;
        count += c;
    }
    const double cash = std::round(revenue * 0.55 * 100) / 100;
    const double card = std::round(revenue * 0.15 * 100) / 100;
    const double qr = std::round((revenue - cash - card) * 100) / 100;
    return QJsonObject{{QStringLiteral("total_sales_count"), count},
                       {QStringLiteral("total_revenue"), revenue},
                       {QStringLiteral("cash_sales"), cash},
                       {QStringLiteral("card_sales"), card},
                       {QStringLiteral("qr_sales"), qr},
                       {QStringLiteral("total_discounts_given"), 7.25},
                       {QStringLiteral("total_tax_collected"), 0},
                       {QStringLiteral("opening_float"), openingFloat},
                       {QStringLiteral("closing_cash"), 0},
                       {QStringLiteral("cash_variance"), -0.5},
                       {QStringLiteral("top_products"), QJsonArray{}},
                       {QStringLiteral("hourly_sales"), hourly}};
}

void installShiftRoutes(zv::testing::FakeService &service)
{
    auto seed = std::make_shared<TillSeed>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST");

    service.onHandler(get, QStringLiteral("pos/terminals"), [seed](const FakeRequest &request) {
        const QJsonArray all = filteredTerminals(*seed, request);
        bool ok = false;
        int page = request.queryValue(QStringLiteral("page")).toInt(&ok);
        if (!ok || page < 1)
            page = 1;
        int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1)
            limit = 20;
        QJsonArray slice;
        for (qsizetype i = qsizetype(page - 1) * limit; i < all.size() && i < qsizetype(page) * limit; ++i)
            slice.append(all.at(i));
        const int total = int(all.size());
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
        QJsonObject terminal{{QStringLiteral("_id"), TillSeed::terminalId(seed->nextTerminal++)},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("status"), body.value(QStringLiteral("status")).toString() == QStringLiteral("inactive")
                                                            ? QStringLiteral("inactive")
                                                            : QStringLiteral("active")},
                             {QStringLiteral("created_at"), nowIso()}};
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
        return FakeResponse::ok(QJsonObject{{QStringLiteral("shift"), shift ? QJsonValue(*shift) : QJsonValue()}});
    });

    service.onHandler(post, QStringLiteral("pos/shifts/open"), [seed](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString terminal = body.value(QStringLiteral("terminal_id")).toString().trimmed();
        const QString cashier = body.value(QStringLiteral("cashier_id")).toString().trimmed();
        if (terminal.isEmpty() || cashier.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("terminal_id and cashier_id are required"));
        if (seed->openShiftOn(terminal))
            return FakeResponse::failure(409, QStringLiteral("A shift is already open on this terminal"));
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
        shift->insert(QStringLiteral("status"), QStringLiteral("CLOSED"));
        shift->insert(QStringLiteral("closing_cash"), body.value(QStringLiteral("closing_cash")).toDouble());
        shift->insert(QStringLiteral("closed_at"), nowIso());
        if (body.contains(QStringLiteral("notes")))
            shift->insert(QStringLiteral("notes"), body.value(QStringLiteral("notes")));
        return FakeResponse::ok(*shift);
    });

    service.onHandler(get, QStringLiteral("pos/shifts/*/summary"), [seed](const FakeRequest &request) {
        const QString id = request.path.section(QLatin1Char('/'), 2, 2);
        const QJsonObject *shift = seed->shiftById(id);
        if (!shift)
            return FakeResponse::failure(404, QStringLiteral("Shift not found"));
        return FakeResponse::ok(summaryOf(*shift));
    });
}

const RouteArea area{"shifts", installShiftRoutes};

} // namespace

} // namespace zv::standin
