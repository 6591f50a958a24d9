#pragma once

#include "core/utils/job.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/data/models/variant_edit_model.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "shared/widgets/app_message.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace zv {

class CurrencyRepository;
class VariantRow;

// What the axis sheet hands back: the axes in order, and the defaults in US dollars.
struct VariantAxisChoice {
    QList<std::pair<QString, QStringList>> axes;
    double defaultPrice = 0.0;
    double defaultStock = 0.0;
};

// What the edit sheet is opened with: an existing variant to edit, or none to add. The
// product id and repository are given together, only for a stored product.
struct VariantEditRequest {
    std::optional<VariantEditModel> existing;
    QString productId;
    std::shared_ptr<ProductRepository> repository;
    // The product is being created: a stored variant's stock is still its opening stock.
    bool openingStock = false;
};

// A one-line text asked in a dialog (bulk SKU prefix, bulk price).
struct VariantTextPrompt {
    QString title;
    QString label;
    QString prefix;
    bool decimal = false;
};

// The dialogs and pickers the section opens; the defaults open the real ones.
struct VariantSectionDeps {
    std::shared_ptr<ProductRepository> repository;
    // None: the default settings, and the currency switch stays off.
    std::shared_ptr<CurrencyRepository> currency;
    // Each is bound to the widget it is given: it ends with it.
    std::function<Job<bool>(QWidget *, QString title, QString message, QString yes)> confirm;
    std::function<Job<std::optional<QString>>(QWidget *, VariantTextPrompt)> askText;
    // The image source choice and the picker; none when the user cancels.
    std::function<Job<std::optional<PickedFile>>(QWidget *)> pickImage;
    std::function<Job<std::optional<VariantAxisChoice>>(QWidget *, std::shared_ptr<CurrencyRepository>)> openAxisSheet;
    std::function<Job<std::optional<VariantEditModel>>(QWidget *, VariantEditRequest, std::shared_ptr<CurrencyRepository>)>
        openEditSheet;
    // Shows a toast; AppMessage by default.
    std::function<void(QWidget *, AppMessageType, const QString &)> notify;
    // Microseconds since the epoch, for new local ids.
    std::function<qint64()> nowMicros;
    // Told after each change the service took as it was made (with a product id only), so that
    // the owner knows what a later discard cannot undo.
    std::function<void()> savedOnService;
};

// The block of a product form that holds its variants: one row each with attributes, codes,
// image, price and stock; Generate and Add; a selection bar for bulk actions. With a product
// id, changes reach the service as they are made; without, the owner saves the list it gets
// through onChanged.
class VariantManagementSection final : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QList<VariantEditModel> &)>;
    using OnUploadImage = std::function<void(const QString &localId, const PickedFile &file)>;

    VariantManagementSection(QList<VariantEditModel> variants, QString productId, std::optional<Product> product,
                             VariantSectionDeps deps, QWidget *parent = nullptr);
    ~VariantManagementSection() override;

    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }
    void setOnUploadImage(OnUploadImage onUploadImage) { m_onUploadImage = std::move(onUploadImage); }
    // The owner's list; taken only while the section holds none.
    void setVariants(const QList<VariantEditModel> &variants);
    // The product id is read when a change needs it: a draft found after the first render counts.
    void setProductId(const QString &productId);
    const QString &productId() const { return m_productId; }
    // A product being created: each variant's stock is its opening stock, typed here even once
    // the variant is stored on the draft.
    void setOpeningStock(bool on);
    // Work that reaches the service is running: generation, bulk actions, uploads, price updates.
    bool busy() const;
    // Above this many new variants, generating asks first.
    static constexpr int generateAskAbove = 100;
    // Variants made by one generation run reach the owner this many at a time (and at the end).
    static constexpr int generateReportEvery = 20;
    bool generating() const { return m_generateTotal > 0; }
    void stopGenerating() { m_stopGenerating = true; }
    // Upload marks kept by the owner replace the section's own when given.
    void setOwnerUploadMarks(std::optional<QHash<QString, double>> progress, std::optional<QHash<QString, bool>> uploading,
                             std::optional<QHash<QString, bool>> failed);

    const QList<VariantEditModel> &variants() const { return m_variants; }
    const QStringList &selectedLocalIds() const { return m_selected; }
    bool bulkBusy() const { return m_bulkBusy; }
    bool addingVariant() const { return m_addingVariant; }
    bool currencyLoaded() const { return m_currencyLoaded; }
    const CurrencySettingsEntity &currencySettings() const { return m_settings; }
    double uploadProgress(const QString &localId) const;
    bool uploading(const QString &localId) const;
    bool uploadFailed(const QString &localId) const;
    // Rows are made a screen at a time (see rowsPerTurn); asking for a field makes the rest.
    static constexpr int rowsPerTurn = 8;
    bool allRowsBuilt() const;
    QLineEdit *priceField(const QString &localId);
    QLineEdit *stockField(const QString &localId);
    QString priceText(double usd) const;
    std::optional<double> priceToUsd(const QString &text) const;

    void setSelected(const QString &localId, bool selected);
    void selectAll(bool selected);

    // The operations behind the section's buttons; each completes when it is done.
    Job<> loadCurrencySettings();
    Job<> generateVariants(VariantAxisChoice choice);
    Job<> openAxisSheet();
    Job<> openAddVariantSheet();
    Job<> openEditVariantSheet(QString localId);
    Job<> toggleInputCurrency();
    Job<> setPriceInputCurrency(SupportedCurrency currency);
    Job<> bulkDeleteSelected();
    Job<> bulkEditSku();
    Job<> bulkEditPrice();
    Job<> confirmDelete(QString localId);
    Job<> deleteVariant(QString localId);
    Job<> pickAndUploadImage(QString localId);
    Job<> uploadVariantImage(QString localId, PickedFile file);
    // A price field's text committed (Enter, or leaving the field).
    void commitPrice(const QString &localId);

    // Rows are found by local id; every record the section makes gets one no other holds.
    QString newLocalId();

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    friend class VariantRow;

    bool apiEnabled() const { return !m_productId.isEmpty(); }
    qsizetype indexOf(const QString &localId) const;
    void propagate();
    void render();
    void renderHeader();
    void placeRows(bool renderExisting);
    void buildAllRows();
    void renderRow(VariantRow *row, const VariantEditModel &variant);
    void applyCurrencyToPriceFields();
    void dropRow(const QString &localId);
    void priceEdited(const QString &localId, const QString &text);
    void stockEdited(const QString &localId, const QString &text);
    Job<> updatePriceOnService(QString localId, QString backendId, double price);
    void setUploadingMark(const QString &localId, bool on);
    void notify(AppMessageType type, const QString &text);
    // A change the service took: "Saved" where it happened (unless `quiet`: its own message
    // says so), and the owner is told.
    void savedOnService(bool quiet = false);
    QHash<QString, double> &progressMarks();
    QHash<QString, bool> &uploadingMarks();
    QHash<QString, bool> &failedMarks();

    QList<VariantEditModel> m_variants;
    QString m_productId;
    std::optional<Product> m_product;
    VariantSectionDeps m_deps;
    OnChanged m_onChanged;
    OnUploadImage m_onUploadImage;
    QStringList m_selected;
    QHash<QString, double> m_progress;
    QHash<QString, bool> m_uploading;
    QHash<QString, bool> m_failed;
    std::optional<QHash<QString, double>> m_ownerProgress;
    std::optional<QHash<QString, bool>> m_ownerUploading;
    std::optional<QHash<QString, bool>> m_ownerFailed;
    // The price each row last committed; an equal commit sends nothing.
    QHash<QString, qint64> m_committedCents;
    bool m_bulkBusy = false;
    bool m_addingVariant = false;
    bool m_openingStock = false;
    bool m_lastBusy = false;
    int m_generateDone = 0;
    int m_generateTotal = 0;
    bool m_stopGenerating = false;
    CurrencySettingsEntity m_settings{};
    bool m_currencyLoaded = false;
    bool m_savingCurrency = false;
    qint64 m_lastLocalId = 0;
    bool m_buildAllRows = false;
    QTimer *m_rowTimer = nullptr;

    QLabel *m_title = nullptr;
    QPushButton *m_generate = nullptr;
    QPushButton *m_add = nullptr;
    QFrame *m_selectionBar = nullptr;
    QLabel *m_selectedCount = nullptr;
    QWidget *m_bulkSpinner = nullptr;
    QList<QWidget *> m_bulkButtons;
    QCheckBox *m_selectAll = nullptr;
    QWidget *m_generateBar = nullptr;
    QLabel *m_generateProgress = nullptr;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QHash<QString, VariantRow *> m_rows;
};

} // namespace zv
