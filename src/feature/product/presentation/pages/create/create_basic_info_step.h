#pragma once

#include "core/utils/job.h"
#include "feature/brand/data/models/brand_model.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/data/models/product_analysis_model.h"
#include "feature/product/domain/entities/analysis_progress.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/pages/create/create_pricing_card.h"
#include "feature/product/presentation/pages/create/create_video_card.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QScrollArea>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QGridLayout;

namespace zv {
class PrimaryCategorySelector;
}

namespace zv::create_page {

class AnalysisDetailsCard;
class AnalysisProgressChecklist;
class BarcodeField;
class CField;
class CTextAreaField;
class CreateCard;
class MediaTileOverlay;

// Everything the first step shows, taken from the creation state at each change.
struct BasicInfoInputs {
    OrderedVariantMap data;
    QString draftId;
    QVariantList images;
    QHash<QString, double> progress;
    QHash<QString, bool> uploading;
    QHash<QString, bool> failed;
    bool isAnalyzing = false;
    bool isAnalysisApplied = false;
    std::optional<ProductAnalysisResult> analysisResult;
    std::optional<QString> analysisError;
    std::optional<AnalysisProgress> analysisProgress;
    QSet<QString> aiFilledKeys;
    QSet<QString> fieldErrors;
};

// What the first step reports; the page turns each into an event of the holder.
struct BasicInfoCallbacks {
    std::function<void()> onPickAnalysisPhoto;
    std::function<void()> onAddImages;
    std::function<void(int)> onRemoveImage;
    std::function<void()> onRetryAnalysis;
    std::function<void(int)> onRetryUpload;
    std::function<void(const QString &, const QVariant &)> onUpdate;
    std::function<void()> onAnalysisDismissed;
    std::function<void(const PickedFile &)> onVideoPicked;
    std::function<void(const QString &, const PickedFile &)> onVariantImage;
};

struct BasicInfoDeps {
    std::function<QCoro::Task<std::optional<QString>>(QWidget *)> scanBarcode;
    std::function<QCoro::Task<std::optional<Brand>>(QWidget *, std::optional<Brand>)> pickBrand;
    // The store's units (its own and the platform's) as id and shown name.
    std::function<QCoro::Task<QList<std::pair<QString, QString>>>()> loadUnits;
    CreateVideoDeps video;
    CreatePricingDeps pricing;
};

// The product photos: up to five tiles with upload marks, the first one the cover.
class BasicInfoImagesCard final : public QFrame {
    Q_OBJECT
public:
    BasicInfoImagesCard(std::function<void()> onAdd, std::function<void(int)> onRemove, std::function<void(int)> onRetry,
                        QWidget *parent = nullptr);
    void set(const QVariantList &images, bool hasError, const QHash<QString, double> &progress,
             const QHash<QString, bool> &uploading, const QHash<QString, bool> &failed);

private:
    void rebuild();

    std::function<void()> m_onAdd;
    std::function<void(int)> m_onRemove;
    std::function<void(int)> m_onRetry;
    QVariantList m_images;
    bool m_hasError = false;
    QHash<QString, double> m_progress;
    QHash<QString, bool> m_uploading;
    QHash<QString, bool> m_failed;
    bool m_built = false;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_errorIcon;
    QLabel *m_subtitle;
    QPushButton *m_addArea;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QLabel *m_count;
};

// The first creation step: photo analysis, identity, category, brand, details, photos, video
// and prices. It holds no business data; its fields are updated in place on each state, so
// focus, cursor and scroll survive.
class CreateBasicInfoStep final : public QScrollArea {
    Q_OBJECT
public:
    CreateBasicInfoStep(BasicInfoDeps deps, BasicInfoCallbacks callbacks, QWidget *parent = nullptr);
    void setInputs(const BasicInfoInputs &inputs);

    CreateVideoCard *videoCard() const { return m_video; }
    CreatePricingCard *pricingCard() const { return m_pricing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAiCard();
    void renderAiCard();
    Job<> openBrandSheet();
    Job<> loadUnits();
    void showUnit();
    void update(const QString &key, const QVariant &value);

    BasicInfoDeps m_deps;
    BasicInfoCallbacks m_callbacks;
    BasicInfoInputs m_in;

    QWidget *m_column;
    CreateCard *m_aiCard = nullptr;
    // Where the view is to stand once the scroll range has caught up with a card that grew.
    std::optional<int> m_keepScroll;
    QPushButton *m_aiTap;
    QWidget *m_aiPhotoBlock;
    QWidget *m_aiPhotoHost;
    QString m_aiShownKey;
    QPushButton *m_aiReplace;
    QPushButton *m_aiRemove;
    AnalysisProgressChecklist *m_checklist;
    QWidget *m_analysisErrorRow;
    QLabel *m_analysisErrorText;
    QPushButton *m_analysisRetry;
    AnalysisDetailsCard *m_details = nullptr;

    CField *m_name;
    CField *m_sku;
    BarcodeField *m_barcode;
    CField *m_hsCode;
    PrimaryCategorySelector *m_category;
    // What the selector shows; unset until it is first given a value.
    std::optional<std::optional<CategoryModel>> m_shownCategory;
    std::optional<QString> m_shownCategoryError;
    QPushButton *m_brandClear;
    QPushButton *m_brandPicker;
    // The unit is one of the store's units, sent by its id.
    QComboBox *m_unit;
    QLabel *m_unitProblem;
    QList<std::pair<QString, QString>> m_units;
    CTextAreaField *m_shortDescription;
    CTextAreaField *m_description;
    BasicInfoImagesCard *m_images;
    CreateVideoCard *m_video;
    CreatePricingCard *m_pricing;
};

} // namespace zv::create_page
