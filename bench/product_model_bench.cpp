// Reading a page of 1,000 full product answers (every embed, three variants each) into
// Product, against parsing the same bytes with QJsonDocument alone.
#include "feature/product/data/models/product_model.h"

// The tests' full answer, so the benchmark reads exactly what the tests check.
#include "../tests/feature/product/product_fixture_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int productCount = 1000;

QByteArray thousandProducts()
{
    const QJsonObject product = zv::testing::fullProductObject();
    QJsonArray page;
    for (int i = 0; i < productCount; ++i) {
        QJsonObject p = product;
        p.insert(QStringLiteral("_id"), QStringLiteral("65f1c0ffee%1").arg(i, 14, 10, QLatin1Char('0')));
        p.insert(QStringLiteral("sku"), QStringLiteral("TEE-%1").arg(i));
        page.append(p);
    }
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// Parsing the bytes, and reading the parsed objects into Product, timed apart in one run: the
// read is held to twice the parse.
void BM_ReadThousandProducts(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray bytes = thousandProducts();
    Clock::duration parse{}, read{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const auto t1 = Clock::now();
        const QJsonArray page = doc.array();
        QList<zv::Product> products;
        products.reserve(page.size());
        for (const QJsonValue &v : page)
            products.append(zv::ProductModel::fromJson(v.toObject()).toEntity());
        benchmark::DoNotOptimize(products.data());
        const auto t2 = Clock::now();
        parse += t1 - t0;
        read += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    const double n = double(state.iterations()) * productCount;
    const double parseUs = std::chrono::duration<double, std::micro>(parse).count() / n;
    const double readUs = std::chrono::duration<double, std::micro>(read).count() / n;
    state.counters["parse_us_per_product"] = parseUs;
    state.counters["read_us_per_product"] = readUs;
    state.counters["read_to_parse"] = readUs / parseUs;
    state.counters["bytes_per_product"] = double(bytes.size()) / productCount;
    state.SetLabel("read time per 1,000 products");
}
BENCHMARK(BM_ReadThousandProducts)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
