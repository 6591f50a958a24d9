/*
 * Describes one step of a photo analysis as a stage plus optional details, with helpers to read,
 * name and classify the stage.
 */
#pragma once

#include "feature/product/data/models/product_analysis_model.h"

#include <QString>

#include <optional>

namespace zv {

// The order counts: toString() uses the number of a stage as an index into its names.
enum class AnalysisStage {
    queued,
    preflight,
    rag,
    visionCached,
    vision,
    textEnhance,
    singleStage,
    dbMatch,
    persist,
    completed,
    failed,
    unknown,
};

// Exact, case-sensitive: "Completed" is unknown.
AnalysisStage analysisStageFromWire(const QString &wire);
// "AnalysisStage.visionCached".
QString toString(AnalysisStage stage);
// An unknown stage is not terminal, so an unrecognised wire text does not count as the end.
inline bool isTerminal(AnalysisStage stage)
{
    return stage == AnalysisStage::completed || stage == AnalysisStage::failed;
}

// One event of a photo analysis.
struct AnalysisProgress {
    AnalysisStage stage = AnalysisStage::unknown;
    std::optional<int> progress{};
    std::optional<QString> message{};
    std::optional<ProductAnalysisResult> result{};
    std::optional<QString> error{};

    bool operator==(const AnalysisProgress &) const = default;
};

} // namespace zv
