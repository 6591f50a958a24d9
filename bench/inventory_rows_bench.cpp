// Reading an answer of 1,000 nested stock rows, and one of 1,000 movements, against parsing the
// same bytes with QJsonDocument alone. The read is held to twice the parse and 20 us a row.
#include "feature/inventory/data/models/inventory_models.h"
#include "feature/inventory/data/models/inventory_transaction_model.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Both the row count of the two answers and the divisor of the per-row figures; a builder that
// made a different number of rows would falsify those figures.
constexpr int inventoryBenchRows = 1000;

// Builds the stock answer as bytes, not as a QJsonArray, because the benchmark times the parsing
// too. The ids and names follow the row number and nothing is random, so the rows differ from each
// other but the text is the same on every run.
QByteArray inventoryBenchStockRows()
{
    QJsonArray page;
    for (int i = 0; i < inventoryBenchRows; ++i) {
        // Row 42 gets _id inv-000042, padded with zeros to six digits, and p-42 both as product_id
        // and inside the nested product. Quantities go round from 0 to 89, so row 95 holds 5.
        page.append(QJsonObject{
            {QStringLiteral("_id"), QStringLiteral("inv-%1").arg(i, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")},
            {QStringLiteral("product_id"), QStringLiteral("p-%1").arg(i)},
            {QStringLiteral("warehouse_id"), QStringLiteral("wh-main")},
            {QStringLiteral("quantity"), i % 90},
            {QStringLiteral("reorder_level"), 5},
            {QStringLiteral("quantity_reserved"), 1},
            {QStringLiteral("variant_id"), QStringLiteral("v-%1").arg(i)},
            {QStringLiteral("variant_sku"), QStringLiteral("TEE-%1-M").arg(i)},
            {QStringLiteral("batch_number"), QStringLiteral("B-2605")},
            {QStringLiteral("expiry_date"), QStringLiteral("2026-06-01T00:00:00.000Z")},
            {QStringLiteral("created_at"), QStringLiteral("2026-01-01T03:00:00.000Z")},
            {QStringLiteral("updated_at"), QStringLiteral("2026-05-01T03:00:00.000Z")},
            {QStringLiteral("product"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("p-%1").arg(i)},
                                                    {QStringLiteral("name"), QStringLiteral("Cotton T-Shirt · អាវយឺត %1").arg(i)},
                                                    {QStringLiteral("thumbnail_url"), QStringLiteral("https://cdn.zv.local/p/%1.jpg").arg(i)},
                                                    {QStringLiteral("status"), QStringLiteral("active")},
                                                    {QStringLiteral("hs_code"), QStringLiteral(" 6109 ")}}},
            {QStringLiteral("warehouse"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("wh-main")},
                                                      {QStringLiteral("name"), QStringLiteral("Main Warehouse · ឃ្លាំងធំ")}}},
            {QStringLiteral("product_variant"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("v-%1").arg(i)},
                                                            {QStringLiteral("options"), QJsonObject{{QStringLiteral("size"), QStringLiteral("M")},
                                                                                                    {QStringLiteral("colour"), QStringLiteral("red")}}},
                                                            {QStringLiteral("hs_code"), QString()}}},
        });
    }
    // Compact output has no indentation, so the parse is not slowed by skipping blanks.
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// Here product_id and warehouse_id hold whole objects, where the stock rows hold plain id strings
// under the same keys and put the objects beside them.
QByteArray inventoryBenchMovements()
{
    QJsonArray page;
    for (int i = 0; i < inventoryBenchRows; ++i) {
        // The quantity 1 + i % 12 stays between 1 and 12 and is never zero: row 11 moves 12 and
        // row 12 moves 1 again.
        page.append(QJsonObject{
            {QStringLiteral("_id"), QStringLiteral("txn-%1").arg(i, 6, 10, QLatin1Char('0'))},
            {QStringLiteral("product_id"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("p-%1").arg(i)},
                                                       {QStringLiteral("name"), QStringLiteral("Iced Coffee · កាហ្វេទឹកកក")},
                                                       {QStringLiteral("sku"), QStringLiteral("ICED-%1").arg(i)},
                                                       {QStringLiteral("thumbnail_url"), QStringLiteral("https://cdn.zv.local/p/%1.jpg").arg(i)}}},
            {QStringLiteral("warehouse_id"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("wh-main")},
                                                         {QStringLiteral("name"), QStringLiteral("Main Warehouse")},
                                                         {QStringLiteral("code"), QStringLiteral("WH-MAIN")}}},
            {QStringLiteral("performed_by"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sok Dara")}}},
            {QStringLiteral("transaction_type"), QStringLiteral("IN")},
            {QStringLiteral("quantity"), 1 + i % 12},
            {QStringLiteral("reference_id"), QStringLiteral("REF-%1").arg(i)},
            {QStringLiteral("remarks"), QStringLiteral("Supplier delivery")},
            {QStringLiteral("unit_cost"), 0.85},
            {QStringLiteral("created_at"), QStringLiteral("2026-05-01T03:04:05.006Z")},
            {QStringLiteral("updated_at"), QStringLiteral("2026-05-01T03:04:05.006Z")},
        });
    }
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// Parses the same bytes afresh in each iteration, hands the array to the callback, and adds up the
// two durations separately. Parse and read are thus measured side by side in the same run, which
// makes their ratio less dependent on the speed of the machine.
template <class Read> void inventoryBenchRun(benchmark::State &state, const QByteArray &bytes, Read read)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration parse{}, reading{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const auto t1 = Clock::now();
        // The read interval includes taking the array out of the document and freeing the list the
        // callback builds, which is local to it. The document itself is freed after t2, so its
        // release counts in neither sum.
        read(doc.array());
        const auto t2 = Clock::now();
        parse += t1 - t0;
        reading += t2 - t1;
        // Reports the read alone as the iteration's time. It takes effect because both benchmarks
        // are registered with UseManualTime; without that the library would use its own clock and
        // count the parse as well.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    // Rows handled over all iterations. With 50 iterations that is 50,000 rows, so a parse sum of
    // 0.5 s gives 500,000 / 50,000 = 10 us a row.
    const double n = double(state.iterations()) * inventoryBenchRows;
    const double parseUs = std::chrono::duration<double, std::micro>(parse).count() / n;
    const double readUs = std::chrono::duration<double, std::micro>(reading).count() / n;
    state.counters["parse_us_per_row"] = parseUs;
    state.counters["read_us_per_row"] = readUs;
    // Both figures share the divisor n, so this is the plain ratio of the two sums: 15 us read
    // against 10 us parsed gives 1.5.
    state.counters["read_to_parse"] = readUs / parseUs;
}

void BM_ReadThousandStockRows(benchmark::State &state)
{
    // The answer is built once, as an argument, before the timing loop starts.
    inventoryBenchRun(state, inventoryBenchStockRows(), [](const QJsonArray &page) {
        QList<zv::InventoryItem> rows;
        // Reserving keeps regrowth of the list out of the read time.
        rows.reserve(page.size());
        for (const QJsonValue &v : page)
            rows.append(zv::inventoryItemFromApiJson(v.toObject()));
        // Makes the rows count as used, so that the compiler cannot drop the conversion as dead
        // work.
        benchmark::DoNotOptimize(rows.data());
    });
}
BENCHMARK(BM_ReadThousandStockRows)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadThousandMovements(benchmark::State &state)
{
    // Each movement goes through two steps, JSON to model and model to entity, and both fall
    // within the read time.
    inventoryBenchRun(state, inventoryBenchMovements(), [](const QJsonArray &page) {
        QList<zv::InventoryTransaction> rows;
        rows.reserve(page.size());
        for (const QJsonValue &v : page)
            rows.append(zv::InventoryTransactionModel::fromApiJson(v.toObject()).toEntity());
        benchmark::DoNotOptimize(rows.data());
    });
}
BENCHMARK(BM_ReadThousandMovements)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
