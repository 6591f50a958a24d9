// Business locations of the demo store, the map tiles the console draws and the place search
// it asks, so that the map pages work with nothing leaving 127.0.0.1. The tiles are drawn
// here: land and water from a smooth pattern of the world position, a grid and the tile's
// own "z/x/y" in small block digits (the stand-in has no fonts).
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of the constant table below, filled by position, so a change in field order must be made
// in the table as well. Optional values are marked by an empty string or a zero latitude, and
// locationFromSeed turns those marks into absent keys.
struct LocationSeed {
    const char *name;
    const char *line1;
    const char *line2; // empty: none
    const char *city;
    const char *state;
    const char *postal;
    double latitude; // 0: none
    double longitude;
    const char *status;
    const char *contact;
    const char *phone;
};

// The rows differ on purpose in what they lack: one has no coordinates, one is inactive without a
// contact, one is pending without a phone. Order matters too, because the first active location in
// the list is served as the default.
const LocationSeed kLocationSeeds[] = {
    {"ហាងកណ្តាល Riverside Main Store", "12 Preah Sisowath Quay", "", "Phnom Penh", "Phnom Penh", "12204", 11.5706,
     104.9301, "active", "Sokha Chan", "012 345 678"},
    {"ឃ្លាំងទួលគោក Toul Kork Depot", "45 Street 289", "Boeung Kak 2", "Phnom Penh", "Phnom Penh", "12151", 11.5824,
     104.8990, "active", "Dara Kim", "015 222 333"},
    {"ហាងផ្សារទួលទំពូង Russian Market Kiosk", "Street 155", "", "Phnom Penh", "Phnom Penh", "12310", 11.5446, 104.9179,
     "inactive", "", ""},
    {"សាខាសៀមរាប Siem Reap Branch", "Pub Street", "Old Market area", "Siem Reap", "Siem Reap", "17252", 13.3546,
     103.8551, "active", "Vanna Sok", "017 444 555"},
    {"ឃ្លាំងបាត់ដំបង Battambang Warehouse", "Road 5, near Psar Nath", "", "Battambang", "Battambang", "02251", 0, 0,
     "active", "", "053 952 111"},
    {"ហាងកំពត Kampot Riverside Shop", "Riverside Road", "", "Kampot", "Kampot", "07201", 10.6104, 104.1815, "pending",
     "Srey Mom", ""},
};

// Builds the JSON form of a seed. n counts from 1 and makes the id unique, padded to five digits,
// so 3 becomes 00003. It is also the day in the timestamps, placed after a fixed 0, so the table
// must stay at nine rows or fewer.
QJsonObject locationFromSeed(const LocationSeed &seed, int n)
{
    QJsonObject o{{QStringLiteral("_id"), QStringLiteral("6820000000000000000%1").arg(n, 5, 10, QLatin1Char('0'))},
                  {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                  {QStringLiteral("address_line1"), QString::fromUtf8(seed.line1)},
                  {QStringLiteral("city"), QString::fromUtf8(seed.city)},
                  {QStringLiteral("state"), QString::fromUtf8(seed.state)},
                  {QStringLiteral("country"), QStringLiteral("Cambodia")},
                  {QStringLiteral("postal_code"), QString::fromLatin1(seed.postal)},
                  {QStringLiteral("status"), QString::fromLatin1(seed.status)},
                  {QStringLiteral("created_at"), QStringLiteral("2026-03-0%1T02:00:00.000Z").arg(n)},
                  {QStringLiteral("updated_at"), QStringLiteral("2026-03-0%1T02:00:00.000Z").arg(n)}};
    // Looks at the first character, which is the terminator for an empty string. The key is then
    // left out altogether instead of being sent as empty text.
    if (*seed.line2)
        o.insert(QStringLiteral("address_line2"), QString::fromUtf8(seed.line2));
    // Latitude alone decides for both coordinates, so a location has either the pair or neither.
    if (seed.latitude != 0) {
        o.insert(QStringLiteral("latitude"), seed.latitude);
        o.insert(QStringLiteral("longitude"), seed.longitude);
    }
    if (*seed.contact)
        o.insert(QStringLiteral("contact_person"), QString::fromUtf8(seed.contact));
    if (*seed.phone)
        o.insert(QStringLiteral("contact_phone"), QString::fromLatin1(seed.phone));
    return o;
}

// The state behind the location routes, shared by their handlers. List order is visible outside:
// it sets the paging order and which active location is the default.
struct LocationStore {
    QList<QJsonObject> locations;
    // Incremented before use, so the first location created gets 101. Created ids also start with
    // other digits than the seeded ones, so the two kinds cannot collide.
    int nextId = 100;
};

// Free text and filters work differently. search needs to occur in just one of five fields, as a
// part of it; country, city and status must each equal the whole field. So search=phnom finds
// Phnom Penh, while city=phnom finds nothing. Case is ignored in both, and blank parameters do not
// filter.
bool locationMatches(const QJsonObject &l, const FakeRequest &r)
{
    const QString search = r.queryValue(QStringLiteral("search")).trimmed();
    if (!search.isEmpty()) {
        bool hit = false;
        for (const char *key : {"name", "address_line1", "address_line2", "city", "state"})
            hit = hit || l.value(QLatin1String(key)).toString().contains(search, Qt::CaseInsensitive);
        if (!hit)
            return false;
    }
    for (const char *key : {"country", "city", "status"}) {
        const QString want = r.queryValue(QLatin1String(key)).trimmed();
        if (!want.isEmpty() && l.value(QLatin1String(key)).toString().compare(want, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Copies the keys the console may send; a null coordinate clears it.
void locationApplyBody(QJsonObject &l, const QJsonObject &body)
{
    // This list is what protects the other fields: _id and created_at are not in it, so a body
    // that contains them cannot change them.
    for (const char *key : {"name", "address_line1", "address_line2", "city", "state", "country", "postal_code",
                            "status", "contact_person", "contact_email", "contact_phone", "metadata", "latitude",
                            "longitude"}) {
        // An absent key keeps its old value, which is what lets PATCH send only the changed
        // fields.
        if (!body.contains(QLatin1String(key)))
            continue;
        const QJsonValue v = body.value(QLatin1String(key));
        if (v.isNull())
            l.remove(QLatin1String(key));
        else
            l.insert(QLatin1String(key), v);
    }
    // Set even when the body changed nothing. A newly created location also gets its first
    // updated_at here.
    l.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
}

// Returns the message for the first problem found, or nullopt if the body is acceptable. Creating
// requires name and address_line1; on an update they are checked only when sent, so they can be
// left out but not blanked. A non-string value reads as empty text and is refused the same way.
std::optional<QString> locationBodyProblem(const QJsonObject &body, bool creating)
{
    for (const char *key : {"name", "address_line1"})
        if ((creating || body.contains(QLatin1String(key))) && body.value(QLatin1String(key)).toString().trimmed().isEmpty())
            return QStringLiteral("Name and address line 1 are required");
    const QString status = body.value(QStringLiteral("status")).toString();
    // A null status reads as empty text and is refused, so a status can be changed but not
    // removed.
    if (body.contains(QStringLiteral("status")) && status != u"active" && status != u"inactive" && status != u"pending")
        return QStringLiteral("Unknown status");
    // Null has to pass here because locationApplyBody uses it to clear a coordinate.
    for (const char *key : {"latitude", "longitude"})
        if (body.contains(QLatin1String(key)) && !body.value(QLatin1String(key)).isDouble()
            && !body.value(QLatin1String(key)).isNull())
            return QStringLiteral("Coordinates must be numbers");
    return std::nullopt;
}

// Creates a store per call and fills it from the seeds. The handlers' captured pointers keep it
// alive after this function returns, so changes last as long as the handlers do.
void installLocationRoutes(zv::testing::FakeService &service)
{
    auto store = std::make_shared<LocationStore>();
    int n = 0;
    for (const LocationSeed &seed : kLocationSeeds)
        store->locations.append(locationFromSeed(seed, ++n));

    // Finds the location named by the second path segment: "locations/abc" gives "abc", with
    // percent escapes decoded. The result points into the live list, or to its end if nothing
    // matches, so it must be used before the list changes.
    auto find = [store](const FakeRequest &r) {
        const QString id = QUrl::fromPercentEncoding(r.path.section(u'/', 1, 1).toUtf8());
        return std::find_if(store->locations.begin(), store->locations.end(),
                            [&](const QJsonObject &l) { return l.value(QStringLiteral("_id")).toString() == id; });
    };

    service.onHandler(QStringLiteral("GET"), QStringLiteral("locations"), [store](const FakeRequest &r) {
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        // toInt gives 0 for a missing limit and clamp lifts that to 1, so a request without a
        // limit gets one location per page; 250 is cut to 100.
        const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 100);
        QList<QJsonObject> hits;
        for (const QJsonObject &l : store->locations)
            if (locationMatches(l, r))
                hits.append(l);
        QJsonArray data;
        // Page 2 with limit 4 covers indexes 4 to 7; with six hits it returns two locations.
        for (qsizetype i = qsizetype(page - 1) * limit; i < hits.size() && i < qsizetype(page) * limit; ++i)
            data.append(hits[i]);
        const int total = int(hits.size());
        return FakeResponse::body(
            200, QJsonObject{{QStringLiteral("success"), true},
                             {QStringLiteral("data"), data},
                             {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                                  {QStringLiteral("limit"), limit},
                                                                  {QStringLiteral("total"), total},
                                                                  {QStringLiteral("total_pages"), (total + limit - 1) / limit}}}});
    });

    // The default is not stored but found anew each time as the first active entry. New locations
    // are put at the front, so creating an active one makes it the default.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("locations/default"), [store](const FakeRequest &) {
        for (const QJsonObject &l : store->locations)
            if (l.value(QStringLiteral("status")).toString() == u"active")
                return FakeResponse::ok(l);
        return FakeResponse::failure(404, QStringLiteral("The store has no default location"));
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("locations"), [store](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // Checked before the id is drawn, so a refused request uses up no number.
        if (const auto problem = locationBodyProblem(body, true))
            return FakeResponse::failure(422, *problem);
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        // Starting values for fields the body may leave out, so that the answer still carries
        // them. locationApplyBody then overwrites them with what was sent, and a null there
        // removes the key again.
        QJsonObject l{{QStringLiteral("_id"), QStringLiteral("6821000000000000000%1").arg(++store->nextId, 5, 10, QLatin1Char('0'))},
                      {QStringLiteral("city"), QString()},
                      {QStringLiteral("state"), QString()},
                      {QStringLiteral("country"), QString()},
                      {QStringLiteral("postal_code"), QString()},
                      {QStringLiteral("status"), QStringLiteral("active")},
                      {QStringLiteral("created_at"), now}};
        locationApplyBody(l, body);
        // In front, so the new location appears on the first page of an unfiltered listing.
        store->locations.prepend(l);
        return FakeResponse::body(201, QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), l}});
    });

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("locations/*"), [store, find](const FakeRequest &r) {
        const auto it = find(r);
        if (it == store->locations.end())
            return FakeResponse::failure(404, QStringLiteral("Location not found"));
        const QJsonObject body = r.jsonObject();
        // The whole body is checked before anything is copied, so an update with one bad field
        // changes nothing.
        if (const auto problem = locationBodyProblem(body, false))
            return FakeResponse::failure(422, *problem);
        // The iterator refers to the stored object, so this edits the list in place.
        locationApplyBody(*it, body);
        return FakeResponse::ok(*it);
    });

    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("locations/*"), [store, find](const FakeRequest &r) {
        const auto it = find(r);
        if (it == store->locations.end())
            return FakeResponse::failure(404, QStringLiteral("Location not found"));
        // Invalidates the iterator, so it must not be used afterwards. A second DELETE of the same
        // id finds nothing and gets 404.
        store->locations.erase(it);
        return FakeResponse::ok(QJsonValue::Null);
    });
}

// ---- place search ----

struct PlaceSeed {
    // Both names are searched, and joined by a space they open the display name.
    const char *khmer;
    const char *latin;
    double latitude;
    double longitude;
    const char *houseNumber; // empty: none
    const char *road;        // empty: none
    // roadKey and cityKey hold names of address fields, not values: placeFromSeed uses them as
    // JSON keys, so a pedestrian street appears under "pedestrian" and a village under "village".
    const char *roadKey;     // "road", "pedestrian"
    const char *cityKey;     // "city", "town", "village"
    const char *city;
    const char *state;
    const char *postcode;
};

// Search results come in table order and stop at the limit, so earlier rows win when many match.
const PlaceSeed kPlaceSeeds[] = {
    {"វិមានឯករាជ្យ", "Independence Monument", 11.5564, 104.9282, "", "Norodom Boulevard", "road", "city", "Phnom Penh",
     "Phnom Penh", "12301"},
    {"វត្តភ្នំ", "Wat Phnom", 11.5762, 104.9230, "", "Street 96", "road", "city", "Phnom Penh", "Phnom Penh", "12202"},
    {"វត្តឧណ្ណាលោម", "Wat Ounalom", 11.5727, 104.9311, "", "Preah Sisowath Quay", "road", "city", "Phnom Penh",
     "Phnom Penh", "12204"},
    {"ផ្សារធំថ្មី", "Central Market", 11.5696, 104.9210, "130", "Street 130", "road", "city", "Phnom Penh", "Phnom Penh",
     "12203"},
    {"ព្រះបរមរាជវាំង", "Royal Palace", 11.5637, 104.9311, "", "Samdach Sothearos Boulevard", "road", "city",
     "Phnom Penh", "Phnom Penh", "12207"},
    {"ផ្សារទួលទំពូង", "Russian Market", 11.5446, 104.9179, "", "Street 155", "road", "city", "Phnom Penh", "Phnom Penh",
     "12310"},
    {"ទួលគោក", "Toul Kork", 11.5824, 104.8990, "45", "Street 289", "road", "city", "Phnom Penh", "Phnom Penh", "12151"},
    {"អង្គរវត្ត", "Angkor Wat", 13.4125, 103.8670, "", "Charles de Gaulle Road", "road", "city", "Siem Reap",
     "Siem Reap", "17000"},
    {"ផ្លូវ Pub Street", "Pub Street", 13.3546, 103.8551, "", "Pub Street", "pedestrian", "city", "Siem Reap",
     "Siem Reap", "17252"},
    {"ផ្សារណាត់", "Psar Nath", 13.1027, 103.1981, "", "Street 1", "road", "city", "Battambang", "Battambang", "02251"},
    {"មាត់ទន្លេកំពត", "Kampot Riverside", 10.6104, 104.1815, "", "Riverside Road", "pedestrian", "town", "Kampot",
     "Kampot", "07201"},
    {"ផ្សារក្តាមកែប", "Kep Crab Market", 10.4829, 104.3167, "", "", "road", "village", "Kep", "Kep", "21000"},
    {"ឆ្នេរអូរឈើទាល", "Ochheuteal Beach", 10.6035, 103.5270, "", "Ochheuteal Road", "road", "town", "Sihanoukville",
     "Preah Sihanouk", "18000"},
};

// Coordinates go out as text with seven decimals, so 11.5564 becomes "11.5564000". The address
// leaves out an empty house number or road.
QJsonObject placeFromSeed(const PlaceSeed &seed)
{
    QJsonObject address{{QLatin1String(seed.cityKey), QString::fromUtf8(seed.city)},
                        {QStringLiteral("state"), QString::fromUtf8(seed.state)},
                        {QStringLiteral("country"), QStringLiteral("Cambodia")},
                        {QStringLiteral("country_code"), QStringLiteral("kh")},
                        {QStringLiteral("postcode"), QString::fromLatin1(seed.postcode)}};
    if (*seed.houseNumber)
        address.insert(QStringLiteral("house_number"), QString::fromLatin1(seed.houseNumber));
    if (*seed.road)
        address.insert(QLatin1String(seed.roadKey), QString::fromUtf8(seed.road));
    // Parts are joined by commas, with a missing road skipped: the Latin part of one entry reads
    // "Wat Phnom, Street 96, Phnom Penh, 12202, Cambodia". The house number appears only in the
    // address.
    QStringList display{QString::fromUtf8(seed.khmer) + u' ' + QString::fromUtf8(seed.latin)};
    if (*seed.road)
        display << QString::fromUtf8(seed.road);
    display << QString::fromUtf8(seed.city) << QString::fromLatin1(seed.postcode) << QStringLiteral("Cambodia");
    return QJsonObject{{QStringLiteral("lat"), QString::number(seed.latitude, 'f', 7)},
                       {QStringLiteral("lon"), QString::number(seed.longitude, 'f', 7)},
                       {QStringLiteral("display_name"), display.join(QStringLiteral(", "))},
                       {QStringLiteral("address"), address}};
}

// Keeps no state: both handlers only read the constant table. Their answers are a bare array or
// object, without the success and data wrapper of the location list.
void installGeocoderRoutes(zv::testing::FakeService &service)
{
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/geo/search"), [](const FakeRequest &r) {
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 50);
        QJsonArray out;
        for (const PlaceSeed &seed : kPlaceSeeds) {
            if (out.size() >= limit)
                break;
            // The fields are searched as one text, so a query may run across two of them: "Phnom
            // Street 96" matches a name followed by its road.
            const QString words = QString::fromUtf8(seed.khmer) + u' ' + QString::fromUtf8(seed.latin) + u' '
                                  + QString::fromUtf8(seed.road) + u' ' + QString::fromUtf8(seed.city);
            // The test for an empty query is needed because every string contains the empty
            // string; without it a blank search would return places up to the limit.
            if (!q.isEmpty() && words.contains(q, Qt::CaseInsensitive))
                out.append(placeFromSeed(seed));
        }
        return FakeResponse::body(200, out);
    });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/geo/reverse"), [](const FakeRequest &r) {
        bool latOk = false, lonOk = false;
        // The flags tell a missing or unreadable coordinate, which is an error, from a real 0.
        const double lat = r.queryValue(QStringLiteral("lat")).toDouble(&latOk);
        const double lon = r.queryValue(QStringLiteral("lon")).toDouble(&lonOk);
        if (!latOk || !lonOk)
            return FakeResponse::body(400, QJsonObject{{QStringLiteral("error"), QStringLiteral("lat and lon are required")}});
        const PlaceSeed *nearest = nullptr;
        double best = 0;
        for (const PlaceSeed &seed : kPlaceSeeds) {
            // Flat distance in degrees of latitude. A degree of longitude shrinks with the cosine
            // of the latitude, so at 60 degrees north it counts half. A degree of latitude is
            // about 111 km, which makes the limit of 0.27 below roughly 30 km.
            const double d = std::hypot(seed.latitude - lat, (seed.longitude - lon) * std::cos(lat * std::numbers::pi / 180));
            // best means nothing until a first place is taken, hence the pointer test. On equal
            // distance the earlier row stays.
            if (!nearest || d < best) {
                nearest = &seed;
                best = d;
            }
        }
        // Farther than about 30 km from every known place, the service knows nothing.
        if (!nearest || best > 0.27)
            return FakeResponse::body(200, QJsonObject{});
        // The address and name come from the nearest known place, but the coordinates are replaced
        // by the ones asked for, so the answer sits on the requested point.
        QJsonObject place = placeFromSeed(*nearest);
        place.insert(QStringLiteral("lat"), QString::number(lat, 'f', 7));
        place.insert(QStringLiteral("lon"), QString::number(lon, 'f', 7));
        return FakeResponse::body(200, place);
    });
}

// ---- tiles ----

// Glyphs of 3 x 5 blocks, one row per three bits, top first.
const quint16 kTileGlyphs[11] = {
    0b111101101101111, 0b010110010010111, 0b111001111100111, 0b111001111001111, 0b101101111001001, 0b111100111001111,
    0b111100111101111, 0b111001001010010, 0b111101111101111, 0b111101111001111, 0b001001010100100, // '/'
};

// Draws digits and slashes as filled squares, with at as the top left corner. Another character
// draws nothing but still takes up its width.
void tileDrawText(QPainter &p, const QString &text, QPoint at, int block, const QColor &colour)
{
    int x = at.x();
    for (const QChar c : text) {
        // The value of a digit is its index in the glyph table, and the slash sits after them at
        // index 10.
        const int glyph = c == u'/' ? 10 : (c.isDigit() ? c.digitValue() : -1);
        if (glyph >= 0)
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (kTileGlyphs[glyph] & (1 << (14 - (row * 3 + col))))
                        p.fillRect(x + col * block, at.y() + row * block, block, block, colour);
        // Three columns of glyph and one of gap. With block 2 that is 8 pixels per character,
        // which the label box in tilePng relies on.
        x += 4 * block;
    }
}

// Above zero: water. Smooth in the world position, so neighbouring tiles meet.
double tileWater(double wx, double wy)
{
    // Shifts the whole sum towards land; raising it spreads the water.
    double v = -0.55;
    double amplitude = 1;
    double frequency = 2 * std::numbers::pi;
    // Sums waves that get finer and weaker: amplitudes 1, 0.55, 0.3025 and so on, while the
    // frequency grows 2.1 times per step. The first ones shape the large areas, the later ones
    // roughen the coast at high zoom. Using octave as a phase offset keeps the waves from lining
    // up at the origin.
    for (int octave = 0; octave < 9; ++octave) {
        v += amplitude * std::sin(wx * frequency * 1.7 + octave) * std::cos(wy * frequency * 1.3 - octave * 0.7);
        amplitude *= 0.55;
        frequency *= 2.1;
    }
    return v;
}

// The picture depends on z, x and y alone, so the same tile can be drawn again at any time with
// the same result.
QByteArray tilePng(int z, int x, int y)
{
    constexpr int size = 256;
    constexpr int block = 4;
    // QImage starts with undefined pixels. The block loops cover it completely, because 256 is a
    // multiple of 4.
    QImage image(size, size, QImage::Format_RGB32);
    // Tiles along one side of the world, 2 to the power z: 8 at zoom 3.
    const double worldTiles = std::ldexp(1.0, z);
    const QColor land(0xF0, 0xEB, 0xDF), water(0xA8, 0xD1, 0xE0), shore(0xDD, 0xE6, 0xCF);
    QPainter p(&image);
    for (int by = 0; by < size; by += block)
        for (int bx = 0; bx < size; bx += block) {
            // World position from 0 to 1, taken at the middle of the block. For z 1, x 1 and the
            // first block it is (1 + 2 / 256) / 2 = 0.50390625. Because the position is global and
            // not relative to the tile, the pattern continues across tile edges and zoom levels.
            const double wx = (x + (bx + block / 2.0) / size) / worldTiles;
            const double wy = (y + (by + block / 2.0) / size) / worldTiles;
            const double w = tileWater(wx, wy);
            // Values above 0 up to 0.05 form a thin shore band between land and water.
            p.fillRect(bx, by, block, block, w > 0.05 ? water : (w > 0 ? shore : land));
        }
    p.setPen(QColor(0xD8, 0xCF, 0xBD));
    for (int i = 64; i < size; i += 64) {
        p.drawLine(i, 0, i, size);
        p.drawLine(0, i, size, i);
    }
    p.setPen(QColor(0xB8, 0xAE, 0x9A));
    // A one-pixel outline covers one pixel more than the given width and height, so size - 1 keeps
    // the right and bottom edges inside the image.
    p.drawRect(0, 0, size - 1, size - 1);
    const QString label = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    // Sized for block 2: 8 pixels per character plus 4, so "3/4/5" gets 44. The height of 14 holds
    // 10 pixels of glyph with 2 above and below, and the slight transparency lets the map show
    // through.
    p.fillRect(4, 4, int(label.size()) * 8 + 4, 14, QColor(255, 255, 255, 170));
    tileDrawText(p, label, QPoint(6, 6), 2, QColor(0x6D, 0x64, 0x55));
    // Painting must be finished before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The cache belongs to the handler through its captured pointer and maps a request path to
// finished PNG bytes, so a repeated request skips the drawing.
void installTileRoutes(zv::testing::FakeService &service)
{
    auto cache = std::make_shared<QHash<QString, QByteArray>>();
    service.onHandler(QStringLiteral("GET"), QStringLiteral("/tiles/*/*/*"), [cache](const FakeRequest &r) {
        // The path starts with a slash, so "/tiles/3/4/5.png" splits into an empty part, "tiles",
        // "3", "4" and "5.png", and z is at index 2. value() returns an empty string for a missing
        // part, which then fails to parse.
        const QStringList parts = r.path.split(u'/');
        bool zOk = false, xOk = false, yOk = false;
        const int z = parts.value(2).toInt(&zOk);
        const int x = parts.value(3).toInt(&xOk);
        QString last = parts.value(4);
        const bool png = last.endsWith(QStringLiteral(".png"));
        // Removes four characters whatever they are, so the ending is tested first and remembered
        // in png, which the range check below includes.
        last.chop(4);
        const int y = last.toInt(&yOk);
        // The order matters: z is known to be 0 to 19 before 1 << z is evaluated, so the shift
        // stays within int. At zoom 3, x and y may run from 0 to 7.
        const bool inRange = zOk && xOk && yOk && png && z >= 0 && z <= 19 && x >= 0 && y >= 0 && x < (1 << z) && y < (1 << z);
        if (!inRange)
            return FakeResponse::body(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("No such tile")}});
        const QString key = r.path;
        if (!cache->contains(key)) {
            // Bounds the memory by dropping everything at once, so the cache holds at most 513
            // tiles. Dropped ones are simply drawn again.
            if (cache->size() > 512)
                cache->clear();
            cache->insert(key, tilePng(z, x, y));
        }
        FakeResponse answer;
        // The image travels as raw bytes, and json is set to Undefined so that the answer holds no
        // JSON value beside them.
        answer.raw = cache->value(key);
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = "image/png";
        return answer;
    });
}

// The three installers share no state, so their order here does not matter.
void installMapRoutes(zv::testing::FakeService &service)
{
    installLocationRoutes(service);
    installGeocoderRoutes(service);
    installTileRoutes(service);
}

// Puts the map routes under a single area name, "locations", so the place search and the tiles
// come with the locations.
const RouteArea kLocationArea{"locations", installMapRoutes};

} // namespace

} // namespace zv::standin
