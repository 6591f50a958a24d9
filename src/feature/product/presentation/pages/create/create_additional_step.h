#pragma once

#include "feature/product/data/models/product_analysis_model.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/presentation/pages/create/create_fields.h"

#include <QList>
#include <QScrollArea>
#include <QSet>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zv::create_page {

struct AdditionalInputs {
    OrderedVariantMap data;
    std::optional<ProductAnalysisResult> analysisResult;
    QSet<QString> aiFilledKeys;
};

// The creation wizard's key features and search texts, with the photo analysis's SEO
// suggestions on offer beside them.
class CreateAdditionalStep final : public QScrollArea {
    Q_OBJECT
public:
    CreateAdditionalStep(AdditionalInputs inputs, StepUpdate onUpdate, QWidget *parent = nullptr);
    void setInputs(const AdditionalInputs &inputs);

private:
    void send(const QString &key, const QVariant &value);
    QStringList features() const;
    void renderFeatures();
    void renderSeo();

    AdditionalInputs m_in;
    StepUpdate m_onUpdate;
    QVBoxLayout *m_featureRows;
    QList<CField *> m_featureFields;
    QWidget *m_bannerSlot;
    CField *m_title;
    CTextAreaField *m_description;
    CField *m_keywords;
    QWidget *m_chipsSlot;
    CField *m_altText;
    QWidget *m_altSuggestionSlot;
    // What the suggestion views were last built from, so a redraw that changes nothing keeps them.
    std::optional<SeoSuggestions> m_shownSeo;
    std::optional<QString> m_shownKeywords;
    bool m_seoBuilt = false;
};

} // namespace zv::create_page
