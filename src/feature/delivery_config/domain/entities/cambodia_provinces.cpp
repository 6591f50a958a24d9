/*
 * Holds the built-in province table and cuts area ids down to their province and district parts.
 * The raw rows are turned into Qt strings once, on the first call of khProvinces(), and
 * findProvinceById() searches that same list. The id helpers work on the text alone and do not
 * check that the result is in the table.
 */
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"

namespace zv {

namespace {

struct ProvinceSeedRow {
    const char *code;
    const char *nameEn;
    const char *nameKm;
    int distanceKm;
};

// Keep the rows in code order, since khProvinces() copies them as they stand.
const ProvinceSeedRow kProvinceRows[] = {
    {"01", "Banteay Meanchey", "បន្ទាយមានជ័យ", 287}, {"02", "Battambang", "បាត់ដំបង", 255},
    {"03", "Kampong Cham", "កំពង់ចាម", 69},          {"04", "Kampong Chhnang", "កំពង់ឆ្នាំង", 91},
    {"05", "Kampong Speu", "កំពង់ស្ពឺ", 47},          {"06", "Kampong Thom", "កំពង់ធំ", 138},
    {"07", "Kampot", "កំពត", 143},                  {"08", "Kandal", "កណ្ដាល", 18},
    {"09", "Koh Kong", "កោះកុង", 181},               {"10", "Kratie", "ក្រចេះ", 156},
    {"11", "Mondul Kiri", "មណ្ឌលគីរី", 242},          {"12", "Phnom Penh", "ភ្នំពេញ", 0},
    {"13", "Preah Vihear", "ព្រះវិហារ", 281},         {"14", "Prey Veng", "ព្រៃវែង", 80},
    {"15", "Pursat", "ពោធិ៍សាត់", 160},               {"16", "Ratanak Kiri", "រតនគីរី", 335},
    {"17", "Siem Reap", "សៀមរាប", 225},             {"18", "Sihanoukville", "ព្រះសីហនុ", 193},
    {"19", "Stung Treng", "ស្ទឹងត្រែង", 311},          {"20", "Svay Rieng", "ស្វាយរៀង", 135},
    {"21", "Takeo", "តាកែវ", 86},                   {"22", "Otdar Meanchey", "អូឌ្ឍមានជ័យ", 338},
    {"23", "Kep", "កែប", 153},                      {"24", "Pailin", "បៃលិន", 298},
    {"25", "Tboung Khmum", "ត្បូងឃ្មុំ", 97},
};

} // namespace

const QList<KhProvinceItem> &khProvinces()
{
    // A function-local static is built once, even with several threads calling, so the returned
    // reference stays valid while the program runs.
    static const QList<KhProvinceItem> table = [] {
        QList<KhProvinceItem> rows;
        for (const ProvinceSeedRow &row : kProvinceRows)
            rows.append(KhProvinceItem{QString::fromLatin1(row.code), QString::fromUtf8(row.nameEn),
                                       QString::fromUtf8(row.nameKm), row.distanceKm});
        return rows;
    }();
    return table;
}

std::optional<KhProvinceItem> findProvinceById(const QString &code)
{
    // Codes compare as text: "01" is found, "1" is not.
    for (const KhProvinceItem &row : khProvinces())
        if (row.code == code)
            return row;
    return std::nullopt;
}

QString provinceIdOf(const QString &areaId)
{
    // "120304" gives "12".
    return areaId.left(2);
}

QString districtIdOf(const QString &areaId)
{
    // "120304" gives "1203", and "12" stays "12".
    return areaId.left(4);
}

} // namespace zv
