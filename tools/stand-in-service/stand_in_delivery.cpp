// The delivery configuration per platform and country (mobile in Cambodia seeded with area
// rules), and the districts and communes of Phnom Penh, Kandal and Siem Reap.
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The parent is held in the id itself, two digits a level: commune "120101" lies in district
// "1201", which lies in province "12". Ids are text because a leading zero counts, as in "0801".
struct AreaSeed {
    const char *id;
    const char *nameEn;
    const char *nameKm;
};

// District ids have four digits, the first two being the province. An id of another length would
// not be listed under its province by deliveryAreasUnder. Rows are answered in table order, as
// nothing sorts them.
const AreaSeed kDeliveryDistricts[] = {
    {"1201", "Chamkar Mon", "ចំការមន"},   {"1202", "Doun Penh", "ដូនពេញ"},
    {"1203", "Prampir Meakkakra", "៧មករា"}, {"1204", "Tuol Kouk", "ទួលគោក"},
    {"1205", "Dangkao", "ដង្កោ"},          {"1206", "Mean Chey", "មានជ័យ"},
    {"1207", "Russey Keo", "ឫស្សីកែវ"},    {"1208", "Sen Sok", "សែនសុខ"},
    {"0801", "Kandal Stueng", "កណ្ដាលស្ទឹង"}, {"0802", "Kien Svay", "កៀនស្វាយ"},
    {"0803", "Khsach Kandal", "ខ្សាច់កណ្ដាល"}, {"0804", "Kaoh Thum", "កោះធំ"},
    {"0805", "Leuk Daek", "លើកដែក"},       {"0806", "Lvea Aem", "ល្វាឯម"},
    {"0807", "Mukh Kampul", "មុខកំពូល"},    {"0808", "Angk Snuol", "អង្គស្នួល"},
    {"0809", "Ponhea Lueu", "ពញាឮ"},       {"0810", "S'ang", "ស្អាង"},
    {"0811", "Ta Khmau", "តាខ្មៅ"},         {"1701", "Angkor Chum", "អង្គរជុំ"},
    {"1702", "Angkor Thum", "អង្គរធំ"},     {"1703", "Banteay Srei", "បន្ទាយស្រី"},
    {"1704", "Chi Kraeng", "ជីក្រែង"},      {"1706", "Kralanh", "ក្រឡាញ់"},
    {"1707", "Puok", "ពួក"},               {"1709", "Prasat Bakong", "ប្រាសាទបាគង"},
    {"1710", "Siem Reap", "សៀមរាប"},       {"1711", "Soutr Nikom", "សូទ្រនិគម"},
};

// Commune ids have six digits, the first four being the district. Not every district above has
// rows here: "1203", for one, has none, so asking for its communes gives an empty array and not an
// error.
const AreaSeed kDeliveryCommunes[] = {
    {"120101", "Tonle Bassac", "ទន្លេបាសាក់"},   {"120102", "Boeng Keng Kang Muoy", "បឹងកេងកងទី១"},
    {"120103", "Boeng Keng Kang Pir", "បឹងកេងកងទី២"}, {"120104", "Boeng Trabaek", "បឹងត្របែក"},
    {"120105", "Tumnob Tuek", "ទំនប់ទឹក"},     {"120106", "Tuol Svay Prey Muoy", "ទួលស្វាយព្រៃទី១"},
    {"120201", "Srah Chak", "ស្រះចក"},         {"120202", "Wat Phnom", "វត្តភ្នំ"},
    {"120203", "Phsar Thmei Muoy", "ផ្សារថ្មីទី១"}, {"120204", "Chey Chumneah", "ជ័យជំនះ"},
    {"120401", "Boeng Kak Muoy", "បឹងកក់ទី១"},   {"120402", "Tuek L'ak Muoy", "ទឹកល្អក់ទី១"},
    {"120403", "Phsar Depou Muoy", "ផ្សារដេប៉ូទី១"}, {"080201", "Chheu Teal", "ឈើទាល"},
    {"080202", "Dei Edth", "ដីឥដ្ឋ"},           {"080203", "Kokir", "គគីរ"},
    {"081101", "Ta Khmau", "តាខ្មៅ"},           {"081102", "Prek Ruessey", "ព្រែករឫស្សី"},
    {"081103", "Doeum Mien", "ដើមមៀន"},        {"171001", "Sla Kram", "ស្លក្រាម"},
    {"171002", "Svay Dankum", "ស្វាយដង្គំ"},     {"171003", "Kouk Chak", "គោកចក"},
    {"171004", "Sala Kamraeuk", "សាលាកំរើក"},   {"171005", "Nokor Thum", "នគរធំ"},
    {"170301", "Khnar Sanday", "ខ្នារសណ្ដាយ"},  {"170302", "Khun Ream", "ឃុនរាម"},
    {"170303", "Preak Dak", "ព្រះដាក់"},
};

// Taking the table by reference to an array lets N be deduced, so tables of different lengths
// share this one function without a count being passed along.
template <std::size_t N> QJsonArray deliveryAreasUnder(const AreaSeed (&areas)[N], const QString &parent)
{
    QJsonArray out;
    // startsWith() is true for an empty prefix, so without this guard an empty parent would leave
    // only the length check to turn rows away.
    if (parent.isEmpty())
        return out;
    for (const AreaSeed &area : areas) {
        const QString id = QString::fromLatin1(area.id);
        // The length check keeps the match to direct children. With parent "12", "1201" passes
        // since 4 is 2 + 2; with parent "1", the same id has the right prefix but fails, as 4 is
        // not 3.
        if (id.startsWith(parent) && id.size() == parent.size() + 2)
            out.append(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("name_en"), QString::fromUtf8(area.nameEn)},
                                   {QStringLiteral("name_km"), QString::fromUtf8(area.nameKm)}});
    }
    return out;
}

// Builds just the fields shared by the rules. Callers insert estimated_days and cod_enabled where
// a rule has them, so a rule without its own setting lacks the key altogether instead of carrying
// a default.
QJsonObject deliveryRule(const char *type, const char *id, const char *name, double fee)
{
    return QJsonObject{{QStringLiteral("area_type"), QString::fromLatin1(type)},
                       {QStringLiteral("area_id"), QString::fromLatin1(id)},
                       {QStringLiteral("area_name"), QString::fromUtf8(name)},
                       {QStringLiteral("fee"), fee}};
}

// The rules overlap on purpose of the data: commune 120101 lies in district 1201 and province 12,
// which have fees of 0.5, 0.75 and 1.0. Nothing here picks between them; the reader of the
// configuration receives all three and has to choose.
QJsonObject seededDeliveryConfig()
{
    QJsonObject phnomPenh = deliveryRule("province", "12", "Phnom Penh", 1.0);
    phnomPenh.insert(QStringLiteral("estimated_days"), QStringLiteral("1"));
    QJsonObject kandal = deliveryRule("province", "08", "Kandal", 1.5);
    kandal.insert(QStringLiteral("estimated_days"), QStringLiteral("1-2"));
    QJsonObject kampongCham = deliveryRule("province", "03", "Kampong Cham", 2.5);
    // Cash on delivery is off for this province although the configuration as a whole has
    // cod_enabled set to true, so the two levels can be seen to disagree.
    kampongCham.insert(QStringLiteral("cod_enabled"), false);
    kampongCham.insert(QStringLiteral("estimated_days"), QStringLiteral("2-3"));
    QJsonObject siemReap = deliveryRule("province", "17", "Siem Reap", 3.0);
    siemReap.insert(QStringLiteral("estimated_days"), QStringLiteral("2-3"));
    QJsonObject chamkarMon = deliveryRule("district", "1201", "Chamkar Mon", 0.75);
    QJsonObject tonleBassac = deliveryRule("commune", "120101", "Tonle Bassac", 0.5);
    tonleBassac.insert(QStringLiteral("cod_enabled"), true);
    // This platform and country have to agree with the key installDeliveryRoutes stores the object
    // under, or a GET for mobile and KH would return a configuration naming another pair.
    return QJsonObject{{QStringLiteral("platform"), QStringLiteral("mobile")},
                       {QStringLiteral("country"), QStringLiteral("KH")},
                       {QStringLiteral("delivery_mode"), QStringLiteral("area")},
                       {QStringLiteral("base_delivery_fee"), 1.5},
                       {QStringLiteral("free_shipping_threshold"), 30.0},
                       {QStringLiteral("cod_enabled"), true},
                       {QStringLiteral("cod_fee"), 0.5},
                       {QStringLiteral("cod_min_order"), 5.0},
                       {QStringLiteral("cod_max_order"), 300.0},
                       {QStringLiteral("cod_available_provinces"), QJsonArray{}},
                       {QStringLiteral("area_price_rules"),
                        QJsonArray{phnomPenh, kandal, kampongCham, siemReap, chamkarMon, tonleBassac}}};
}

// Gives "mobile|KH" for the seeded entry. GET and PUT both build their keys here, so they agree;
// the comparison is case-sensitive, and "kh" would be a different entry.
QString deliveryKey(const QString &platform, const QString &country)
{
    return platform + u'|' + country;
}

void installDeliveryRoutes(zv::testing::FakeService &service)
{
    // Both configuration handlers capture this pointer by value. That keeps the hash alive after
    // the function returns and lets a GET see what an earlier PUT stored. It lives in memory only,
    // so a new installation starts from the seed again.
    auto configs = std::make_shared<QHash<QString, QJsonObject>>();
    configs->insert(deliveryKey(QStringLiteral("mobile"), QStringLiteral("KH")), seededDeliveryConfig());
    const QString get = QStringLiteral("GET");

    service.onHandler(get, QStringLiteral("admin/delivery-config"), [configs](const FakeRequest &request) {
        const QString key = deliveryKey(request.queryValue(QStringLiteral("platform")),
                                        request.queryValue(QStringLiteral("country")));
        // The lookup uses constFind and not operator[], which on a non-const hash would add an
        // empty entry for each unknown pair asked about.
        const auto it = configs->constFind(key);
        // A pair with no configuration is a success with a JSON null, not a failure, so callers
        // have to handle null as well as an object.
        return FakeResponse::ok(it == configs->constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(*it));
    });
    service.onHandler(QStringLiteral("PUT"), QStringLiteral("admin/delivery-config"), [configs](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString platform = body.value(QStringLiteral("platform")).toString();
        const QString country = body.value(QStringLiteral("country")).toString();
        // toString() gives an empty string for a missing or non-string value, so a numeric country
        // is refused here too. The check runs before the insert, so a refused request leaves the
        // stored configurations as they were.
        if (platform.isEmpty() || country.isEmpty())
            return FakeResponse::failure(400, QStringLiteral("platform and country are required"));
        // The body replaces the stored object whole; nothing is merged. A PUT holding just
        // platform, country and cod_fee would drop the area_price_rules stored before.
        configs->insert(deliveryKey(platform, country), body);
        return FakeResponse::ok(body);
    });
    service.onHandler(get, QStringLiteral("addresses/districts"), [](const FakeRequest &request) {
        return FakeResponse::ok(deliveryAreasUnder(kDeliveryDistricts, request.queryValue(QStringLiteral("province_id"))));
    });
    service.onHandler(get, QStringLiteral("addresses/communes"), [](const FakeRequest &request) {
        return FakeResponse::ok(deliveryAreasUnder(kDeliveryCommunes, request.queryValue(QStringLiteral("district_id"))));
    });
}

const RouteArea kDeliveryArea{"delivery", installDeliveryRoutes};

} // namespace

} // namespace zv::standin
