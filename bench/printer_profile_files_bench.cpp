// Encoding and decoding a file of 100 printer profiles (the thirty-element default receipt
// layout each) in every format, against a bare QJsonDocument parse of the JSON file in the
// same run.
#include "feature/printing/data/services/printer_profile_serializer.h"

#include <QJsonDocument>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <chrono>

#include <time.h>

namespace {

using zv::ProfileExportFormat;

// Times three steps over the same hundred profiles in each iteration: a bare JSON parse, encoding
// to the chosen format and decoding a file of that format. The time stamps are CPU time of the
// calling thread, and the parse serves as a yardstick, so the ratios say more than the
// milliseconds on machines of different speed. The benchmark argument selects the format, and the
// results are reported as counters with no limit applied.
constexpr int profileCount = 100;

QList<zv::PrinterProfileEntity> hundredProfiles()
{
    QList<zv::PrinterProfileEntity> out;
    for (int i = 0; i < profileCount; ++i) {
        zv::PrinterConfig config = zv::PrinterConfig::forRole(zv::PrinterProfile::receipt);
        // The remainder keeps the last part of the address between 1 and 250 however many profiles
        // are asked for.
        config.ipAddress = QStringLiteral("127.0.0.%1").arg(i % 250 + 1);
        zv::PrinterProfileEntity p = zv::PrinterProfileEntity::create(config, QStringLiteral("ហាង Counter %1").arg(i));
        // Quotes, a comma and Khmer letters make the formats deal with escaping and multi-byte
        // text. The default receipt layout must have at least two elements for this index.
        p.receiptTemplate.elements[1].inputValue = QStringLiteral("Front \"A\", ហាងលក់");
        out.append(p);
    }
    return out;
}

// CPU time of this thread: the figures hold on a machine busy with builds.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    // Work done on another thread would not show in this clock. Seconds are widened before the
    // multiplication, so 2 s and 5 ns become 2,000,000,005 without overflow.
    static time_point now()
    {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec));
    }
};

void BM_ProfileFile(benchmark::State &state)
{
    // Silences info messages of the default category, whose output would otherwise count as
    // encoding or decoding time.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    const auto format = ProfileExportFormat(state.range(0));
    const QList<zv::PrinterProfileEntity> profiles = hundredProfiles();
    // The yardstick is the JSON file whatever format is measured, so the ratios of all formats
    // share one base.
    const QByteArray jsonFile = zv::PrinterProfileSerializer::encodeNow(profiles, ProfileExportFormat::json).bytes;
    const QByteArray file = zv::PrinterProfileSerializer::encodeNow(profiles, format).bytes;
    Clock::duration parse{}, encode{}, decode{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const QJsonDocument doc = QJsonDocument::fromJson(jsonFile);
        // Using the result keeps the optimiser from dropping the parse.
        benchmark::DoNotOptimize(doc.isArray());
        const auto t1 = Clock::now();
        const zv::ProfileEncodeResult written = zv::PrinterProfileSerializer::encodeNow(profiles, format);
        benchmark::DoNotOptimize(written.bytes.size());
        const auto t2 = Clock::now();
        const zv::ProfileDecodeResult read = zv::PrinterProfileSerializer::decodeNow(file);
        if (read.profiles.size() != profileCount || read.hasErrors())
            state.SkipWithError("the file did not read back");
        const auto t3 = Clock::now();
        parse += t1 - t0;
        encode += t2 - t1;
        decode += t3 - t2;
        // The reported time runs from t1 to t3, encoding plus decoding; the yardstick parse is
        // left out.
        state.SetIterationTime(std::chrono::duration<double>(t3 - t1).count());
    }
    const double n = double(state.iterations());
    const auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["json_parse_ms"] = ms(parse);
    state.counters["encode_ms"] = ms(encode);
    state.counters["decode_ms"] = ms(decode);
    // With a mean encode of 30 ms and a mean parse of 10 ms this reads 3.
    state.counters["encode_to_parse"] = ms(encode) / ms(parse);
    state.counters["decode_to_parse"] = ms(decode) / ms(parse);
    state.counters["file_kib"] = double(file.size()) / 1024.0;
    state.SetLabel(zv::enumName(format).toStdString());
}
// The arguments 0 to 4 are cast straight to ProfileExportFormat, so they must stay in step with
// the enum's values.
BENCHMARK(BM_ProfileFile)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
