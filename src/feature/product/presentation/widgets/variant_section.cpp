/*
 * Keeps a product's variants as a list of records and shows them as cards under a header, a
 * selection bar and a generation bar. Edits find their record by local id, change it in m_variants
 * and hand the whole list to the owner; render() then redraws the widgets from the records, so the
 * widgets follow the data. Cards are made in batches over several turns of the event loop, so a
 * record can exist for a while without a row. Service calls run as coroutines that set upload
 * marks, and these marks, together with the bulk, adding and generation state, decide when
 * busyChanged goes out.
 */
#include "feature/product/presentation/widgets/variant_section.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "feature/product/presentation/widgets/variant_dialogs.h"
#include "feature/product/presentation/widgets/variant_row.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zv {

// Fills in whatever callbacks the caller left empty, gives the records usable ids, builds the
// widgets and only then draws. The currency settings are asked for last and not waited for, so the
// first drawing uses the default ones.
VariantManagementSection::VariantManagementSection(QList<VariantEditModel> variants, QString productId,
                                                   std::optional<Product> product, VariantSectionDeps deps,
                                                   QWidget *parent)
    : QWidget(parent), m_productId(std::move(productId)), m_product(std::move(product)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("variantSection"));
    if (!m_deps.notify)
        m_deps.notify = [](QWidget *context, AppMessageType type, const QString &text) {
            AppMessage::show(context, text, QString(), type);
        };
    // Milliseconds times 1000 give the microsecond scale that newLocalId expects; several calls
    // within one millisecond return the same value, and newLocalId sorts that out.
    if (!m_deps.nowMicros)
        m_deps.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
    if (!m_deps.confirm)
        m_deps.confirm = variantConfirm;
    if (!m_deps.askText)
        m_deps.askText = variantAskText;
    if (!m_deps.pickImage)
        m_deps.pickImage = variantPickImage;
    if (!m_deps.openAxisSheet)
        m_deps.openAxisSheet = variantOpenAxisSheet;
    if (!m_deps.openEditSheet)
        m_deps.openEditSheet = variantOpenEditSheet;
    m_variants = std::move(variants);
    // Rows, selection and marks are keyed by local id: a record without one gets one.
    QSet<QString> seen;
    // A repeated id is replaced as well as an empty one: of two records with the id "a", the first
    // keeps it and the second gets a new one. Without this both would share one entry in m_rows,
    // one selection and one price baseline.
    for (VariantEditModel &variant : m_variants) {
        if (variant.localId.isEmpty() || seen.contains(variant.localId))
            variant.localId = newLocalId();
        seen.insert(variant.localId);
        // This is the baseline commitPrice compares with: a record opened at 12.50 starts at 1250
        // cents, so committing it unchanged sends nothing to the service.
        m_committedCents.insert(variant.localId, money::centsFromDollars(variant.price));
    }

    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    // One sheet for every row: a sheet of its own per row and label would be parsed and
    // polished again for each of them.
    setStyleSheet(QStringLiteral("#variantRow { border: 1px solid %1; border-radius: 10px; }"
                                 "#variantRow[selected=\"true\"] { border: 2px solid %2; }"
                                 "#variantRowCoins { background: #FFF8E1; color: #B26A00; border-radius: 6px; padding: 1px 6px; }"
                                 "#variantRowFailed { color: %3; }"
                                 "#variantRowVeil[mark=\"uploading\"] { background: rgba(0,0,0,120); color: white; }"
                                 "#variantRowVeil[mark=\"failed\"] { background: rgba(0,0,0,120); }"
                                 "QLabel[look=\"plain\"] { font-style: italic; }"
                                 "QLabel[look=\"strong\"] { font-weight: 600; }"
                                 "QLabel[look=\"code\"] { font-family: monospace; }")
                      .arg(scheme.outlineVariant.name(), scheme.primary.name(), scheme.error.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *gridIcon = plainLabel(this);
    gridIcon->setPixmap(SvgIcon::icon(QStringLiteral("grid_view"), scheme.primary, 20).pixmap(20, 20));
    m_title = plainLabel(this);
    m_title->setObjectName(QStringLiteral("variantSectionTitle"));
    m_title->setFont(theme.font(TextRole::titleMedium));
    m_generate = new QPushButton(SvgIcon::icon(QStringLiteral("all_inclusive"), scheme.primary, 18),
                                 t("product.edit.variants.generate"), this);
    m_generate->setObjectName(QStringLiteral("variantSectionGenerate"));
    m_generate->setProperty("variant", QStringLiteral("outlined"));
    m_add = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimary, 18), t("common.add"), this);
    m_add->setObjectName(QStringLiteral("variantSectionAdd"));
    m_add->setProperty("variant", QStringLiteral("filled"));
    header->addWidget(gridIcon);
    header->addWidget(m_title, 1);
    header->addWidget(m_generate);
    header->addWidget(m_add);
    column->addLayout(header);

    m_selectionBar = new QFrame(this);
    m_selectionBar->setObjectName(QStringLiteral("variantSelectionBar"));
    m_selectionBar->setStyleSheet(QStringLiteral("#variantSelectionBar { background: %1; border-radius: 8px; }")
                                      .arg(scheme.primaryContainer.name()));
    auto *bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(10, 4, 6, 4);
    auto *spinner = new ArcSpinner(16, 2, 270, 900, m_selectionBar);
    spinner->setColor(scheme.primary);
    m_bulkSpinner = spinner;
    m_selectedCount = plainLabel(m_selectionBar);
    m_selectedCount->setObjectName(QStringLiteral("variantSelectedCount"));
    auto *bulkPrice = new QPushButton(SvgIcon::icon(QStringLiteral("home_monetization"), scheme.primary, 18),
                                      t("product.edit.variants.bulk_action_price"), m_selectionBar);
    bulkPrice->setObjectName(QStringLiteral("variantBulkPrice"));
    bulkPrice->setProperty("variant", QStringLiteral("text"));
    auto *bulkSku = new QPushButton(SvgIcon::icon(QStringLiteral("label"), scheme.primary, 18),
                                    t("product.edit.variants.bulk_action_sku"), m_selectionBar);
    bulkSku->setObjectName(QStringLiteral("variantBulkSku"));
    bulkSku->setProperty("variant", QStringLiteral("text"));
    QToolButton *bulkDelete = variantSectionIconButton(QStringLiteral("variantBulkDelete"), QStringLiteral("delete"),
                                                       scheme.error, t("product.edit.variants.delete_selected_tooltip"),
                                                       m_selectionBar);
    QToolButton *clear = variantSectionIconButton(QStringLiteral("variantClearSelection"), QStringLiteral("close"),
                                                  scheme.onSurfaceVariant,
                                                  t("product.edit.variants.clear_selection_tooltip"), m_selectionBar);
    bar->addWidget(m_bulkSpinner);
    bar->addWidget(m_selectedCount, 1);
    bar->addWidget(bulkPrice);
    bar->addWidget(bulkSku);
    bar->addWidget(bulkDelete);
    bar->addWidget(clear);
    // These are disabled together while a bulk action runs, so a second one cannot start over the
    // first and the selection cannot be cleared under it from here.
    m_bulkButtons = {bulkPrice, bulkSku, bulkDelete, clear};
    column->addWidget(m_selectionBar);

    // A long generation shows how far it is and can be stopped.
    m_generateBar = new QFrame(this);
    m_generateBar->setObjectName(QStringLiteral("variantGenerateBar"));
    auto *generateRow = new QHBoxLayout(m_generateBar);
    generateRow->setContentsMargins(10, 4, 6, 4);
    auto *generateSpinner = new ArcSpinner(16, 2, 270, 900, m_generateBar);
    generateSpinner->setColor(scheme.primary);
    m_generateProgress = plainLabel(m_generateBar);
    m_generateProgress->setObjectName(QStringLiteral("variantGenerateProgress"));
    auto *stopGenerate = new QPushButton(t("product.edit.variants.generate_stop"), m_generateBar);
    stopGenerate->setObjectName(QStringLiteral("variantGenerateStop"));
    stopGenerate->setProperty("variant", QStringLiteral("text"));
    generateRow->addWidget(generateSpinner);
    generateRow->addWidget(m_generateProgress, 1);
    generateRow->addWidget(stopGenerate);
    m_generateBar->hide();
    column->addWidget(m_generateBar);

    m_selectAll = new QCheckBox(t("product.edit.variants.select_all"), this);
    m_selectAll->setObjectName(QStringLiteral("variantSelectAll"));
    column->addWidget(m_selectAll);

    auto *empty = new QFrame(this);
    empty->setObjectName(QStringLiteral("variantSectionEmpty"));
    empty->setProperty("card", true);
    auto *emptyColumn = new QVBoxLayout(empty);
    auto *emptyIcon = plainLabel(empty);
    emptyIcon->setPixmap(SvgIcon::icon(QStringLiteral("home_tune"), scheme.onSurfaceVariant, 32).pixmap(32, 32));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto *emptyTitle = plainLabel(t("product.edit.variants.empty_title"), empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setFont(theme.font(TextRole::titleSmall));
    auto *emptyText = plainLabel(t("product.edit.variants.empty_subtitle"), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyTitle);
    emptyColumn->addWidget(emptyText);
    m_empty = empty;
    column->addWidget(m_empty);

    // Only variant rows may go into this layout, because placeRows uses its indexes as positions
    // in the list.
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(8);
    column->addLayout(m_rowsColumn);

    m_rowTimer = new QTimer(this);
    m_rowTimer->setSingleShot(true);
    // An interval of 0 fires as soon as the event loop is free. With a single shot, each batch has
    // to ask for the next one, and the chain ends by itself once no row is lacking.
    m_rowTimer->setInterval(0);
    // Passing false leaves the rows that already stand as they are, so a later batch costs only
    // its own new rows.
    connect(m_rowTimer, &QTimer::timeout, this, [this] { placeRows(false); });

    QPointer<VariantManagementSection> self(this);
    connect(m_generate, &QPushButton::clicked, this, [self] {
        if (self)
            (void)self->openAxisSheet();
    });
    connect(m_add, &QPushButton::clicked, this, [self] {
        if (self)
            (void)self->openAddVariantSheet();
    });
    connect(stopGenerate, &QPushButton::clicked, this, [self] {
        if (self)
            self->stopGenerating();
    });
    connect(bulkPrice, &QPushButton::clicked, this, [self] {
        if (self)
            (void)self->bulkEditPrice();
    });
    connect(bulkSku, &QPushButton::clicked, this, [self] {
        if (self)
            (void)self->bulkEditSku();
    });
    connect(bulkDelete, &QToolButton::clicked, this, [self] {
        if (self)
            (void)self->bulkDeleteSelected();
    });
    connect(clear, &QToolButton::clicked, this, [self] {
        if (!self)
            return;
        self->m_selected.clear();
        self->render();
    });
    // clicked comes from the user and not from setChecked, so renderHeader can set the box without
    // ending up here.
    connect(m_selectAll, &QCheckBox::clicked, this, [self] {
        if (!self)
            return;
        // The selection is asked and not the box, which has already flipped by the time clicked
        // arrives. With 2 of 3 selected this selects all 3; with 3 of 3 it clears them.
        const bool all = !self->m_variants.isEmpty() && self->m_selected.size() == self->m_variants.size();
        self->selectAll(!all);
    });

    // This has to come after every widget above is made, since renderHeader and placeRows use them
    // without a null check.
    render();
    (void)loadCurrencySettings();
}

VariantManagementSection::~VariantManagementSection() = default;

// Fills the section only while it is empty; once it holds records, a later list is ignored and the
// edits made here stay. The owner is not told, as the list came from outside.
void VariantManagementSection::setVariants(const QList<VariantEditModel> &variants)
{
    if (!m_variants.isEmpty() || variants.isEmpty())
        return;
    m_variants = variants;
    for (VariantEditModel &variant : m_variants) {
        if (variant.localId.isEmpty())
            variant.localId = newLocalId();
        m_committedCents.insert(variant.localId, money::centsFromDollars(variant.price));
    }
    render();
}

// The price update reads m_productId when it makes its call, so a product that gets its id late
// has to pass it here before prices are committed.
void VariantManagementSection::setProductId(const QString &productId)
{
    if (productId == m_productId)
        return;
    m_productId = productId;
    render();
}

void VariantManagementSection::setOpeningStock(bool on)
{
    if (on == m_openingStock)
        return;
    m_openingStock = on;
    render();
}

// Counts a running bulk action, an added variant, a generation with a total above 0 and any upload
// mark that is on. The marks are tested by value, because an owner's map may hold entries set to
// false.
bool VariantManagementSection::busy() const
{
    if (m_bulkBusy || m_addingVariant || m_generateTotal > 0)
        return true;
    const QHash<QString, bool> &marks = m_ownerUploading ? *m_ownerUploading : m_uploading;
    return std::any_of(marks.cbegin(), marks.cend(), [](bool on) { return on; });
}

// Each map replaces the section's own one separately, and nullopt goes back to the section's own.
// They are held by value: marks set here go into this copy, do not reach the owner's map, and are
// lost when the next one is handed in.
void VariantManagementSection::setOwnerUploadMarks(std::optional<QHash<QString, double>> progress,
                                                   std::optional<QHash<QString, bool>> uploadingMarks,
                                                   std::optional<QHash<QString, bool>> failed)
{
    m_ownerProgress = std::move(progress);
    m_ownerUploading = std::move(uploadingMarks);
    m_ownerFailed = std::move(failed);
    render();
}

// The reference points into whichever map is in force now. Fetch it again after a co_await, since
// setOwnerUploadMarks can replace or drop that map in the meantime.
QHash<QString, double> &VariantManagementSection::progressMarks()
{
    return m_ownerProgress ? *m_ownerProgress : m_progress;
}

QHash<QString, bool> &VariantManagementSection::uploadingMarks()
{
    return m_ownerUploading ? *m_ownerUploading : m_uploading;
}

QHash<QString, bool> &VariantManagementSection::failedMarks()
{
    return m_ownerFailed ? *m_ownerFailed : m_failed;
}

// An id without a mark reads as 0.0, and looking it up adds no entry.
double VariantManagementSection::uploadProgress(const QString &localId) const
{
    return (m_ownerProgress ? *m_ownerProgress : m_progress).value(localId, 0.0);
}

bool VariantManagementSection::uploading(const QString &localId) const
{
    return (m_ownerUploading ? *m_ownerUploading : m_uploading).value(localId, false);
}

bool VariantManagementSection::uploadFailed(const QString &localId) const
{
    return (m_ownerFailed ? *m_ownerFailed : m_failed).value(localId, false);
}

// A row may still be waiting for its batch, so asking for its field builds the remaining rows at
// once. The result is null only when no row has this id even then.
QLineEdit *VariantManagementSection::priceField(const QString &localId)
{
    if (!m_rows.contains(localId))
        buildAllRows();
    VariantRow *row = m_rows.value(localId);
    return row ? row->price : nullptr;
}

QLineEdit *VariantManagementSection::stockField(const QString &localId)
{
    if (!m_rows.contains(localId))
        buildAllRows();
    VariantRow *row = m_rows.value(localId);
    return row ? row->stock : nullptr;
}

QString VariantManagementSection::priceText(double usd) const
{
    return variantPriceText(usd, m_settings);
}

// Returns nullopt for a text that gives no usable price, and callers then keep the stored one. The
// sign is looked at before the conversion, because rounding can lose it.
std::optional<double> VariantManagementSection::priceToUsd(const QString &text) const
{
    // A price below 0 is never taken, also when its riel round to no cents ("-5" riel).
    if (const std::optional<QString> number = money::typedNumberText(text); number && number->startsWith(u'-'))
        return std::nullopt;
    return variantPriceToUsd(text, m_settings);
}

// Ids only ever grow: after 1000, a clock still at 1000 gives 1001, and a clock that has gone back
// to 990 gives 1002.
QString VariantManagementSection::newLocalId()
{
    // The clock can repeat a microsecond within one run; ids must not.
    const qint64 now = m_deps.nowMicros ? m_deps.nowMicros() : QDateTime::currentMSecsSinceEpoch() * 1000;
    m_lastLocalId = now > m_lastLocalId ? now : m_lastLocalId + 1;
    return QString::number(m_lastLocalId);
}

// Gives -1 for an unknown id, which callers must test before indexing. Look the index up anew
// after any wait, as records may have come or gone, while the local id stays valid.
qsizetype VariantManagementSection::indexOf(const QString &localId) const
{
    for (qsizetype i = 0; i < m_variants.size(); ++i)
        if (m_variants[i].localId == localId)
            return i;
    return -1;
}

// The callback must not remove records from this section while it runs: commitPrice goes on using
// its index after this call.
void VariantManagementSection::propagate()
{
    if (m_onChanged)
        m_onChanged(QList<VariantEditModel>(m_variants));
}

// Removing before appending keeps an id in the selection at most once, which the select-all
// handler relies on when it compares sizes. Selecting an id again moves it to the end.
void VariantManagementSection::setSelected(const QString &localId, bool selected)
{
    if (localId.trimmed().isEmpty())
        return;
    m_selected.removeAll(localId);
    if (selected)
        m_selected.append(localId);
    render();
}

void VariantManagementSection::selectAll(bool selected)
{
    m_selected.clear();
    if (selected)
        for (const VariantEditModel &variant : m_variants)
            if (!variant.localId.trimmed().isEmpty())
                m_selected.append(variant.localId.trimmed());
    render();
}

// Brings the widgets in line with the records. Rows are matched by local id, so a variant that
// stays keeps its widget and its input fields.
void VariantManagementSection::render()
{
    renderHeader();
    // Rows of removed variants go; new ones are made; all stand in list order.
    QSet<QString> present;
    for (const VariantEditModel &variant : m_variants)
        present.insert(variant.localId);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!present.contains(it.key())) {
            m_rowsColumn->removeWidget(it.value());
            it.value()->hide();
            // Deletion waits for the event loop because this can run inside a signal sent by the
            // row itself. Hiding it first keeps it off the screen until then.
            it.value()->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    placeRows(true);
}

void VariantManagementSection::renderHeader()
{
    // This is narrower than busy(): an upload mark or a generation total alone does not disable
    // the two buttons below.
    const bool busy = m_bulkBusy || m_addingVariant;
    m_title->setText(t("product.detail.inventory.variants_title", {{"count", QString::number(m_variants.size())}}));
    m_generate->setEnabled(!busy);
    m_add->setEnabled(!busy);
    m_selectionBar->setVisible(!m_selected.isEmpty());
    m_bulkSpinner->setVisible(m_bulkBusy);
    m_selectedCount->setText(t("product.edit.variants.selected_count", {{"count", QString::number(m_selected.size())}}));
    for (QWidget *button : m_bulkButtons)
        button->setEnabled(!m_bulkBusy);
    m_selectAll->setVisible(!m_variants.isEmpty());
    // Starting from false for an empty list matters, since the loop would otherwise leave the box
    // checked with nothing to select.
    bool all = !m_variants.isEmpty();
    for (const VariantEditModel &variant : m_variants)
        all = all && m_selected.contains(variant.localId);
    m_selectAll->setChecked(all);
    m_empty->setVisible(m_variants.isEmpty());
    m_generateBar->setVisible(m_generateTotal > 0);
    if (m_generateTotal > 0)
        m_generateProgress->setText(t("product.edit.variants.generate_progress",
                                      {{"done", QString::number(m_generateDone)}, {"total", QString::number(m_generateTotal)}}));
    const bool nowBusy = this->busy();
    if (nowBusy != m_lastBusy) {
        // The new state is stored before the signal goes out, so a slot that causes another render
        // does not get the same change twice. The signal comes last, when the header already shows
        // the new state.
        m_lastBusy = nowBusy;
        Q_EMIT busyChanged(nowBusy);
    }
}

// Makes missing rows and puts all rows in list order; renderExisting says whether rows that
// already stood are redrawn too. If rowsPerTurn were 20, 50 new variants would take three turns of
// 20, 20 and 10 rows.
void VariantManagementSection::placeRows(bool renderExisting)
{
    // A screen of new rows at a time: a long generated list gets its further rows over the
    // next turns of the event loop instead of stalling one frame.
    int made = 0;
    // Counts the rows that exist, not the variants passed, so positions have no gaps. With rows
    // for A and C but none yet for B between them, C stands at 1; once B is made it goes in at 1
    // and C ends up at 2.
    int placed = 0;
    for (const VariantEditModel &variant : std::as_const(m_variants)) {
        VariantRow *row = m_rows.value(variant.localId);
        const bool fresh = !row;
        if (fresh) {
            // Goes on instead of stopping, because variants further down may already have rows
            // that still need placing.
            if (!m_buildAllRows && made >= rowsPerTurn)
                continue;
            row = new VariantRow(this, variant);
            m_rows.insert(variant.localId, row);
            ++made;
        }
        // A new row has index -1 and is therefore always inserted. Rows already in place are not
        // touched, which spares the layout work; moving one takes it out of the layout but does
        // not destroy the widget.
        if (m_rowsColumn->indexOf(row) != placed) {
            m_rowsColumn->removeWidget(row);
            m_rowsColumn->insertWidget(placed, row);
        }
        ++placed;
        if (fresh || renderExisting)
            renderRow(row, variant);
    }
    // A timer, not a queued call: the event loop takes one turn (and paints) between batches.
    if (placed < m_variants.size() && !m_rowTimer->isActive())
        m_rowTimer->start();
}

// Lifts the batch limit for this one call. A timer still pending afterwards does no harm: it finds
// every row made and does not start again.
void VariantManagementSection::buildAllRows()
{
    if (m_rows.size() >= m_variants.size())
        return;
    m_buildAllRows = true;
    placeRows(false);
    m_buildAllRows = false;
}

bool VariantManagementSection::allRowsBuilt() const
{
    for (const VariantEditModel &variant : m_variants)
        if (!m_rows.contains(variant.localId))
            return false;
    return true;
}

// Reprints the fields from the stored dollar amounts, so that digits in the former currency do not
// stay behind to be read in the new one. Typed text that was not accepted is replaced by the
// stored price.
void VariantManagementSection::applyCurrencyToPriceFields()
{
    for (const VariantEditModel &variant : m_variants)
        if (VariantRow *row = m_rows.value(variant.localId))
            row->price->setText(priceText(variant.price));
}

// Forgets what the section itself keeps under this id. The record is not removed here, nor are an
// owner's marks; the row widget goes at the next render once the record has left m_variants.
void VariantManagementSection::dropRow(const QString &localId)
{
    m_selected.removeAll(localId);
    m_progress.remove(localId);
    m_uploading.remove(localId);
    m_failed.remove(localId);
    m_committedCents.remove(localId);
}

// Takes the price into the record while the user types, and leaves the field's text alone so it is
// not reformatted under the cursor. The service and the committed baseline are commitPrice's
// business.
void VariantManagementSection::priceEdited(const QString &localId, const QString &text)
{
    const qsizetype i = indexOf(localId);
    if (VariantRow *row = m_rows.value(localId); row && row->priceCheck && !row->priceCheck->check().ok())
        return;
    const std::optional<double> usd = priceToUsd(text);
    if (i < 0 || !usd)
        return;
    m_variants[i].price = *usd;
    propagate();
}

// Changes only the record and tells the owner; nothing goes to the service from here. A read-only
// field is skipped, so text put there by the program cannot become a stock edit.
void VariantManagementSection::stockEdited(const QString &localId, const QString &text)
{
    const qsizetype i = indexOf(localId);
    VariantRow *row = m_rows.value(localId);
    if (i < 0 || (row && row->stock->isReadOnly()))
        return;
    // A refused stock (a sign, a fraction, letters) is shown as refused and never stored.
    if (row && row->stockCheck && !row->stockCheck->check().ok())
        return;
    const std::optional<double> stock = money::readTypedNumber(text);
    if (!stock)
        return;
    m_variants[i].stock = *stock;
    propagate();
}

// Finishes a price edit: stores it, rewrites the field in the standard form, and sends it to the
// service if the amount differs in cents. With 1250 committed, typing 12.5 sends nothing, while 13
// becomes 1300 and is sent.
void VariantManagementSection::commitPrice(const QString &localId)
{
    const qsizetype i = indexOf(localId);
    VariantRow *row = m_rows.value(localId);
    if (i < 0 || !row)
        return;
    // Enter on a price it cannot read says so under the field.
    if (row->priceCheck && !row->priceCheck->check().ok())
        return;
    const std::optional<double> usd = priceToUsd(row->price->text().trimmed());
    if (!usd)
        return;
    m_variants[i].price = *usd;
    row->price->setText(priceText(*usd));
    propagate();
    const qint64 cents = money::centsFromDollars(*usd);
    // Without a baseline the default -1 counts as a change, since an accepted price is never below
    // 0.
    const bool changed = m_committedCents.value(localId, -1) != cents;
    // The baseline moves before the service answers, so committing the same price again in the
    // meantime does not send it twice.
    m_committedCents.insert(localId, cents);
    const QString backendId = m_variants[i].id.value_or(QString());
    // A variant without a backend id has nothing to update on the service; its price has already
    // reached the owner through propagate().
    if (changed && !backendId.isEmpty())
        (void)updatePriceOnService(localId, backendId, *usd);
}

void VariantManagementSection::notify(AppMessageType type, const QString &text)
{
    m_deps.notify(this, type, text);
}

// quiet drops only the message; the owner's callback is still called.
void VariantManagementSection::savedOnService(bool quiet)
{
    if (!quiet)
        notify(AppMessageType::success, t("product.edit.variants.saved_now"));
    if (m_deps.savedOnService)
        m_deps.savedOnService();
}

void VariantManagementSection::setUploadingMark(const QString &localId, bool on)
{
    // Switching off removes the entry instead of storing false, so the map does not grow with
    // finished uploads. The render that follows is also what lets busyChanged go out.
    if (on)
        uploadingMarks().insert(localId, true);
    else
        uploadingMarks().remove(localId);
    render();
}

// The strings are taken by value because the coroutine goes on after its caller has returned, and
// references to the caller's locals would dangle. Without an API or a repository it ends before
// setting any mark.
Job<> VariantManagementSection::updatePriceOnService(QString localId, QString backendId, double price)
{
    if (!apiEnabled() || !m_deps.repository)
        co_return;
    setUploadingMark(localId, true);
    std::exception_ptr failure;
    try {
        VariantChanges changes;
        changes.price = price;
        co_await m_deps.repository->updateVariant(m_productId, backendId, changes);
    } catch (...) {
        // The failure is kept for later so that both outcomes pass through the one line that
        // clears the mark; a mark left on would keep busy() true.
        failure = std::current_exception();
    }
    setUploadingMark(localId, false);
    if (failure)
        notify(AppMessageType::error, t("product.edit.variants.price_update_failed", {{"error", variantFailureText(failure)}}));
    else
        savedOnService();
}

Job<> VariantManagementSection::loadCurrencySettings()
{
    if (!m_deps.currency)
        co_return;
    // The local shared pointer keeps the repository alive for the length of the wait.
    std::shared_ptr<CurrencyRepository> currency = m_deps.currency;
    CurrencySettingsEntity settings;
    try {
        settings = co_await currency->getSettings();
    } catch (...) {
        co_return; // the defaults stay and the switch stays off
    }
    // Assigned only after the load has succeeded, so a failed one leaves the defaults whole. The
    // fields drawn before this are then reprinted, as the input currency may differ.
    m_settings = settings;
    m_currencyLoaded = true;
    render();
    applyCurrencyToPriceFields();
}

Job<> VariantManagementSection::toggleInputCurrency()
{
    // Losing focus makes a line edit report that editing is finished, and this has to happen
    // before the switch: 4000 typed as riel would otherwise be read as 4000 dollars. Focus outside
    // this section is left alone.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    co_await setPriceInputCurrency(variantInputIsRiel(m_settings) ? SupportedCurrency::usd : SupportedCurrency::khr);
}

Job<> VariantManagementSection::setPriceInputCurrency(SupportedCurrency currency)
{
    // The helper gets pointers to the section's own settings and saving flag, and a callback to
    // redraw while it works. What it returns is an error text to show, or nothing on success.
    const std::optional<QString> failure = co_await price_input::switchInputCurrency(
        this, {&m_settings, &m_savingCurrency, m_deps.currency, [this] { render(); }}, currency);
    if (failure)
        notify(AppMessageType::error, *failure);
    // Runs after a failure too, so the fields and the switch show the currency the settings really
    // hold at that point.
    render();
    applyCurrencyToPriceFields();
}

} // namespace zv
