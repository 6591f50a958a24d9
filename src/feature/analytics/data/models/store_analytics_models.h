#pragma once

#include "feature/analytics/domain/entities/store_analytics_entities.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// Wire records of the analytics answers. Readers are strict about kinds: a value of the wrong
// JSON kind throws json::JsonReadError and rejects the whole answer; missing keys and nulls
// give the defaults.

struct SummaryCardModel {
    double income = 0;
    qint64 orders = 0;
    double aov = 0;
    double refundRate = 0;

    static SummaryCardModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    SummaryCard toEntity() const;
    bool operator==(const SummaryCardModel &) const = default;
};

struct ComparisonBlockModel {
    double income = 0;
    qint64 orders = 0;
    double avgOrderValue = 0;

    static ComparisonBlockModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonBlockModel &) const = default;
};

struct ComparisonChangesModel {
    double incomePct = 0;
    double ordersPct = 0;
    double aovPct = 0;

    static ComparisonChangesModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonChangesModel &) const = default;
};

struct ComparisonPeriodRangeModel {
    QString from;
    QString to;

    static ComparisonPeriodRangeModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonPeriodRangeModel &) const = default;
};

struct ComparisonPeriodModel {
    std::optional<ComparisonPeriodRangeModel> current;
    std::optional<ComparisonPeriodRangeModel> previous;

    static ComparisonPeriodModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const ComparisonPeriodModel &) const = default;
};

struct ComparisonDataModel {
    ComparisonBlockModel current;
    ComparisonBlockModel previous;
    std::optional<ComparisonChangesModel> changes;
    std::optional<ComparisonPeriodModel> period;

    static ComparisonDataModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Deltas of current over previous; the service's percentages when it sent them, else
    // computed from the two blocks.
    PeriodComparison toEntity() const;
    bool operator==(const ComparisonDataModel &) const = default;
};

struct RevenuePointModel {
    QString label;
    double value = 0;

    static RevenuePointModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    RevenuePoint toEntity() const;
    bool operator==(const RevenuePointModel &) const = default;
};

struct RevenueDataModel {
    QString groupBy;
    QList<RevenuePointModel> data;

    static RevenueDataModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const RevenueDataModel &) const = default;
};

struct RevenueForecastModel {
    double next7Days = 0;
    double next30Days = 0;
    qint64 basedOnDays = 0;
    qint64 daysWithSales = 0;

    static RevenueForecastModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    RevenueForecast toEntity() const;
    bool operator==(const RevenueForecastModel &) const = default;
};

// A forecast total sent as one number, a list of daily numbers or points, or one point; never
// fails (anything unusable counts 0).
double forecastTotalFromJson(const QJsonValue &value);

// The percentage change of x over y: 100 from a previous 0 when x is above 0, else 0.
double percentChange(double current, double previous);

} // namespace zv
