/*
 * Translates analysis stages from their wire text and into a readable name. The two directions use
 * different spellings: the wire has "vision_cached" where toString() gives
 * "AnalysisStage.visionCached", so the output of one cannot be fed to the other.
 */
#include "feature/product/domain/entities/analysis_progress.h"

#include <array>
#include <utility>

namespace zv {

namespace {
// AnalysisStage::unknown has no entry, as it stands for every text not found here. A new stage
// needs a row and a larger array size.
constexpr std::array<std::pair<AnalysisStage, const char16_t *>, 11> kWire{{
    {AnalysisStage::queued, u"queued"},
    {AnalysisStage::preflight, u"preflight"},
    {AnalysisStage::rag, u"rag"},
    {AnalysisStage::visionCached, u"vision_cached"},
    {AnalysisStage::vision, u"vision"},
    {AnalysisStage::textEnhance, u"text_enhance"},
    {AnalysisStage::singleStage, u"single_stage"},
    {AnalysisStage::dbMatch, u"db_match"},
    {AnalysisStage::persist, u"persist"},
    {AnalysisStage::completed, u"completed"},
    {AnalysisStage::failed, u"failed"},
}};
} // namespace

AnalysisStage analysisStageFromWire(const QString &wire)
{
    for (const auto &[stage, text] : kWire)
        if (wire == QStringView(text))
            return stage;
    return AnalysisStage::unknown;
}

QString toString(AnalysisStage stage)
{
    // Indexed by the enum's number, so the names must stay in the declaration order of
    // AnalysisStage.
    static const char *const names[] = {"queued", "preflight", "rag",     "visionCached", "vision", "textEnhance",
                                        "singleStage", "dbMatch", "persist", "completed", "failed", "unknown"};
    return QStringLiteral("AnalysisStage.") + QString::fromLatin1(names[int(stage)]);
}

} // namespace zv
