#include "feature/product/presentation/widgets/variant_section.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "feature/product/presentation/widgets/variant_dialogs.h"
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

// One variant's card. Its price and stock fields live as long as the variant does; the rest
// is redrawn from the record.
class VariantRow final : public QFrame {
public:
    VariantRow(VariantManagementSection *section, const VariantEditModel &variant);

    bool eventFilter(QObject *watched, QEvent *event) override;

    VariantManagementSection *section;
    QString localId;
    QCheckBox *check = nullptr;
    QToolButton *thumb = nullptr;
    QWidget *thumbImage = nullptr;
    QString thumbSource;
    QLabel *thumbVeil = nullptr;
    QWidget *details = nullptr;
    QVBoxLayout *detailsColumn = nullptr;
    QLabel *attributes = nullptr;
    QLabel *sku = nullptr;
    QLabel *barcode = nullptr;
    QLabel *failed = nullptr;
    QProgressBar *progress = nullptr;
    QToolButton *edit = nullptr;
    QToolButton *remove = nullptr;
    QLineEdit *price = nullptr;
    QLineEdit *stock = nullptr;
    QToolButton *currency = nullptr;
    QLabel *coins = nullptr;
};

namespace {

constexpr int kVariantThumbSize = 56;

bool variantSectionIsFile(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<PickedFile>();
}

// Drawing an icon parses its SVG twice (two pixel ratios): every row would pay it again.
QIcon variantSectionIcon(const QString &name, const QColor &color, int size)
{
    static QHash<QString, QIcon> icons;
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size);
    auto it = icons.constFind(key);
    if (it == icons.constEnd())
        it = icons.insert(key, SvgIcon::icon(name, color, size));
    return *it;
}

// A look named by a property, drawn by the section's style sheet; a widget already polished
// is polished again only when its look changes.
void variantSectionSetLook(QWidget *widget, const char *property, const QString &look)
{
    if (widget->property(property).toString() == look && widget->property(property).isValid())
        return;
    widget->setProperty(property, look);
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

QLabel *variantSectionDetailLine(const QString &name, QWidget *parent, QVBoxLayout *column)
{
    auto *label = plainLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->hide();
    column->addWidget(label);
    return label;
}

QToolButton *variantSectionIconButton(const QString &name, const QString &icon, const QColor &color,
                                      const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(variantSectionIcon(icon, color, 20));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

QStringList variantSectionImageIds(const VariantEditModel &variant)
{
    QStringList ids;
    for (const QString &id : variant.imageIds.value_or(QStringList()))
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    if (ids.isEmpty() && variant.image.isValid() && !variant.image.toString().trimmed().isEmpty())
        ids.append(variant.image.toString().trimmed());
    return ids;
}

} // namespace

VariantRow::VariantRow(VariantManagementSection *owner, const VariantEditModel &variant)
    : QFrame(owner), section(owner), localId(variant.localId)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    setObjectName(QStringLiteral("variantRow"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto *upper = new QHBoxLayout;
    check = new QCheckBox(this);
    check->setObjectName(QStringLiteral("variantRowCheck"));
    upper->addWidget(check, 0, Qt::AlignTop);

    thumb = new QToolButton(this);
    thumb->setObjectName(QStringLiteral("variantRowImage"));
    thumb->setFixedSize(kVariantThumbSize, kVariantThumbSize);
    thumb->setIconSize(QSize(kVariantThumbSize - 6, kVariantThumbSize - 6));
    thumbVeil = plainLabel(thumb);
    thumbVeil->setObjectName(QStringLiteral("variantRowVeil"));
    thumbVeil->setAlignment(Qt::AlignCenter);
    thumbVeil->setGeometry(0, 0, kVariantThumbSize, kVariantThumbSize);
    thumbVeil->setAttribute(Qt::WA_TransparentForMouseEvents);
    upper->addWidget(thumb, 0, Qt::AlignTop);

    details = new QWidget(this);
    detailsColumn = new QVBoxLayout(details);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    detailsColumn->setSpacing(4);
    attributes = variantSectionDetailLine(QStringLiteral("variantRowAttributes"), details, detailsColumn);
    sku = variantSectionDetailLine(QStringLiteral("variantRowSku"), details, detailsColumn);
    barcode = variantSectionDetailLine(QStringLiteral("variantRowBarcode"), details, detailsColumn);
    variantSectionSetLook(barcode, "look", QStringLiteral("code"));
    failed = variantSectionDetailLine(QStringLiteral("variantRowFailed"), details, detailsColumn);
    failed->setText(QStringLiteral("Image upload failed — tap image to retry"));
    upper->addWidget(details, 1);

    auto *actions = new QVBoxLayout;
    edit = variantSectionIconButton(QStringLiteral("variantRowEdit"), QStringLiteral("edit"), scheme.onSurfaceVariant,
                                    t("common.edit"), this);
    remove = variantSectionIconButton(QStringLiteral("variantRowDelete"), QStringLiteral("delete"), scheme.error,
                                      t("common.delete"), this);
    actions->addWidget(edit);
    actions->addWidget(remove);
    actions->addStretch(1);
    upper->addLayout(actions);
    column->addLayout(upper);

    auto *lower = new QHBoxLayout;
    auto *priceColumn = new QVBoxLayout;
    auto *priceLabel = plainLabel(t("product.edit.variants.field_price"), this);
    price = new QLineEdit(section->priceText(variant.price), this);
    price->setObjectName(QStringLiteral("variantRowPrice"));
    price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter commits the row's field; the form around it must not move on.
    price->setProperty("takesEnter", true);
    currency = new QToolButton(this);
    currency->setObjectName(QStringLiteral("variantRowCurrency"));
    currency->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *priceLine = new QHBoxLayout;
    priceLine->addWidget(price, 1);
    priceLine->addWidget(currency);
    coins = plainLabel(this);
    coins->setObjectName(QStringLiteral("variantRowCoins"));
    priceColumn->addWidget(priceLabel);
    priceColumn->addLayout(priceLine);
    priceColumn->addWidget(coins, 0, Qt::AlignLeft);
    auto *stockColumn = new QVBoxLayout;
    auto *stockLabel = plainLabel(t("product.edit.variants.field_stock"), this);
    stock = new QLineEdit(QString::number(money::roundHalfUp(variant.stock)), this);
    stock->setObjectName(QStringLiteral("variantRowStock"));
    stock->setInputMethodHints(Qt::ImhDigitsOnly);
    stock->setProperty("takesEnter", true);
    stock->installEventFilter(this);
    stockColumn->addWidget(stockLabel);
    stockColumn->addWidget(stock);
    stockColumn->addStretch(1);
    lower->addLayout(priceColumn, 1);
    lower->addLayout(stockColumn, 1);
    column->addLayout(lower);

    const QString id = localId;
    QPointer<VariantManagementSection> held(section);
    connect(check, &QCheckBox::clicked, this, [held, id](bool on) {
        if (held)
            held->setSelected(id, on);
    });
    connect(thumb, &QToolButton::clicked, this, [held, id] {
        if (held)
            (void)held->pickAndUploadImage(id);
    });
    connect(edit, &QToolButton::clicked, this, [held, id] {
        if (held)
            (void)held->openEditVariantSheet(id);
    });
    connect(remove, &QToolButton::clicked, this, [held, id] {
        if (held)
            (void)held->confirmDelete(id);
    });
    connect(price, &QLineEdit::textEdited, this, [held, id](const QString &text) {
        if (held)
            held->priceEdited(id, text);
    });
    connect(price, &QLineEdit::editingFinished, this, [held, id] {
        if (held)
            held->commitPrice(id);
    });
    connect(stock, &QLineEdit::textEdited, this, [held, id](const QString &text) {
        if (held)
            held->stockEdited(id, text);
    });
    connect(currency, &QToolButton::clicked, this, [held] {
        if (held)
            (void)held->toggleInputCurrency();
    });
}

bool VariantRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == stock && event->type() == QEvent::MouseButtonPress && stock->isReadOnly())
        section->notify(AppMessageType::info, t("product.edit.variants.stock_managed_info"));
    return QFrame::eventFilter(watched, event);
}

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
    for (VariantEditModel &variant : m_variants) {
        if (variant.localId.isEmpty() || seen.contains(variant.localId))
            variant.localId = newLocalId();
        seen.insert(variant.localId);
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

    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(8);
    column->addLayout(m_rowsColumn);

    m_rowTimer = new QTimer(this);
    m_rowTimer->setSingleShot(true);
    m_rowTimer->setInterval(0);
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
    connect(m_selectAll, &QCheckBox::clicked, this, [self] {
        if (!self)
            return;
        const bool all = !self->m_variants.isEmpty() && self->m_selected.size() == self->m_variants.size();
        self->selectAll(!all);
    });

    render();
    (void)loadCurrencySettings();
}

VariantManagementSection::~VariantManagementSection() = default;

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

bool VariantManagementSection::busy() const
{
    if (m_bulkBusy || m_addingVariant || m_generateTotal > 0)
        return true;
    const QHash<QString, bool> &marks = m_ownerUploading ? *m_ownerUploading : m_uploading;
    return std::any_of(marks.cbegin(), marks.cend(), [](bool on) { return on; });
}

void VariantManagementSection::setOwnerUploadMarks(std::optional<QHash<QString, double>> progress,
                                                   std::optional<QHash<QString, bool>> uploadingMarks,
                                                   std::optional<QHash<QString, bool>> failed)
{
    m_ownerProgress = std::move(progress);
    m_ownerUploading = std::move(uploadingMarks);
    m_ownerFailed = std::move(failed);
    render();
}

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

std::optional<double> VariantManagementSection::priceToUsd(const QString &text) const
{
    // A price below 0 is never taken, also when its riel round to no cents ("-5" riel).
    if (const std::optional<QString> number = money::typedNumberText(text); number && number->startsWith(u'-'))
        return std::nullopt;
    return variantPriceToUsd(text, m_settings);
}

QString VariantManagementSection::newLocalId()
{
    // The clock can repeat a microsecond within one run; ids must not.
    const qint64 now = m_deps.nowMicros ? m_deps.nowMicros() : QDateTime::currentMSecsSinceEpoch() * 1000;
    m_lastLocalId = now > m_lastLocalId ? now : m_lastLocalId + 1;
    return QString::number(m_lastLocalId);
}

qsizetype VariantManagementSection::indexOf(const QString &localId) const
{
    for (qsizetype i = 0; i < m_variants.size(); ++i)
        if (m_variants[i].localId == localId)
            return i;
    return -1;
}

void VariantManagementSection::propagate()
{
    if (m_onChanged)
        m_onChanged(QList<VariantEditModel>(m_variants));
}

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
        m_lastBusy = nowBusy;
        Q_EMIT busyChanged(nowBusy);
    }
}

void VariantManagementSection::placeRows(bool renderExisting)
{
    // A screen of new rows at a time: a long generated list gets its further rows over the
    // next turns of the event loop instead of stalling one frame.
    int made = 0;
    int placed = 0;
    for (const VariantEditModel &variant : std::as_const(m_variants)) {
        VariantRow *row = m_rows.value(variant.localId);
        const bool fresh = !row;
        if (fresh) {
            if (!m_buildAllRows && made >= rowsPerTurn)
                continue;
            row = new VariantRow(this, variant);
            m_rows.insert(variant.localId, row);
            ++made;
        }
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

void VariantManagementSection::renderRow(VariantRow *row, const VariantEditModel &variant)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    const bool selected = m_selected.contains(variant.localId);
    variantSectionSetLook(row, "selected", selected ? QStringLiteral("true") : QStringLiteral("false"));
    row->check->setChecked(selected);
    row->check->setEnabled(!variant.localId.trimmed().isEmpty());

    // Thumbnail: the picked file, else the first image id (a product image's URL when it is one).
    const bool isUploading = uploading(variant.localId);
    const bool failed = uploadFailed(variant.localId);
    const double progress = uploadProgress(variant.localId);
    QString source;
    if (variantSectionIsFile(variant.imageFile)) {
        source = QStringLiteral("file:") + variant.imageFile.value<PickedFile>().path;
    } else if (const QStringList ids = variantSectionImageIds(variant); !ids.isEmpty()) {
        QString url = ids.first();
        if (m_product)
            for (const ImageEmbed &image : m_product->images)
                if ((image.imageId.value_or(QString()).trimmed() == ids.first() || image.url.trimmed() == ids.first())
                    && !image.url.trimmed().isEmpty()) {
                    url = image.url.trimmed();
                    break;
                }
        source = QStringLiteral("url:") + url;
    }
    if (source != row->thumbSource) {
        row->thumbSource = source;
        delete row->thumbImage;
        row->thumbImage = nullptr;
        row->thumb->setIcon(QIcon());
        if (source.startsWith(u"file:")) {
            const QPixmap pixmap(source.mid(5));
            row->thumb->setIcon(QIcon(pixmap.scaled(row->thumb->iconSize(), Qt::KeepAspectRatioByExpanding,
                                                    Qt::SmoothTransformation)));
        } else if (source.startsWith(u"url:")) {
            auto *image = new AppNetworkImage(source.mid(4), kVariantThumbSize, kVariantThumbSize, ImageFit::cover,
                                              nullptr, nullptr, row->thumb);
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            image->setGeometry(0, 0, kVariantThumbSize, kVariantThumbSize);
            image->show();
            row->thumbImage = image;
        } else {
            row->thumb->setIcon(variantSectionIcon(QStringLiteral("picture"), scheme.outline, 28));
        }
        row->thumbVeil->raise();
    }
    const QString mark = isUploading ? QStringLiteral("uploading") : failed ? QStringLiteral("failed") : QString();
    if (isUploading) {
        row->thumbVeil->setText(progress > 0 ? QStringLiteral("%1%").arg(qRound(progress * 100)) : QStringLiteral("…"));
    } else if (failed) {
        row->thumbVeil->setText(QString());
        row->thumbVeil->setPixmap(variantSectionIcon(QStringLiteral("refresh"), Qt::white, 22).pixmap(22, 22));
    } else if (!row->thumbVeil->text().isEmpty() || !row->thumbVeil->pixmap().isNull()) {
        row->thumbVeil->setPixmap(QPixmap());
        row->thumbVeil->setText(QString());
    }
    variantSectionSetLook(row->thumbVeil, "mark", mark);

    // Details: attributes, SKU, barcode, upload state.
    if (!variant.attributes || variant.attributes->isEmpty()) {
        row->attributes->setText(QStringLiteral("No attributes"));
        variantSectionSetLook(row->attributes, "look", QStringLiteral("plain"));
    } else {
        QStringList chips;
        for (const auto &[name, value] : variant.attributes->entries())
            chips.append(name + QStringLiteral(": ") + value.toString());
        row->attributes->setText(chips.join(QStringLiteral("   ")));
        variantSectionSetLook(row->attributes, "look", QStringLiteral("strong"));
    }
    row->attributes->show();
    const QString sku = variant.sku.value_or(QString());
    const bool stored = !variant.id.value_or(QString()).isEmpty();
    if (!sku.isEmpty()) {
        row->sku->setText(sku + QStringLiteral("  AUTO"));
        variantSectionSetLook(row->sku, "look", QStringLiteral("code"));
    } else if (!stored) {
        row->sku->setText(QStringLiteral("SKU auto-generated on save"));
        variantSectionSetLook(row->sku, "look", QStringLiteral("plain"));
    }
    row->sku->setVisible(!sku.isEmpty() || !stored);
    const QString barcode = variant.barcode.value_or(QString());
    row->barcode->setText(barcode);
    row->barcode->setVisible(!barcode.isEmpty());
    if (isUploading && !row->progress) {
        row->progress = new QProgressBar(row->details);
        row->progress->setObjectName(QStringLiteral("variantRowProgress"));
        row->progress->setRange(0, 1000);
        row->progress->setTextVisible(false);
        row->progress->setFixedHeight(4);
        row->detailsColumn->insertWidget(3, row->progress);
    }
    if (row->progress) {
        row->progress->setValue(int(progress * 1000));
        row->progress->setVisible(isUploading);
    }
    row->failed->setVisible(!isUploading && failed);

    row->edit->setEnabled(!isUploading && !m_bulkBusy);
    const bool locked = apiEnabled() && stored && !m_openingStock;
    row->stock->setReadOnly(locked);
    const bool canSwitch = m_currencyLoaded && !m_savingCurrency
                           && (variantInputIsRiel(m_settings) || variantRielUsable(m_settings));
    row->currency->setEnabled(canSwitch);
    row->currency->setText(variantCurrencySign(m_settings));
    row->currency->setIcon(variantSectionIcon(QStringLiteral("refresh"), canSwitch ? scheme.primary : scheme.outline, 14));
    const ProductCoinConfig *config = m_product && m_product->coinConfig ? m_product->coinConfig.get() : nullptr;
    const qint64 coins = variantCoinCount(variant, config);
    row->coins->setVisible(coins > 0);
    row->coins->setText(QStringLiteral("🪙 ") + QString::number(coins));
}

void VariantManagementSection::applyCurrencyToPriceFields()
{
    for (const VariantEditModel &variant : m_variants)
        if (VariantRow *row = m_rows.value(variant.localId))
            row->price->setText(priceText(variant.price));
}

void VariantManagementSection::dropRow(const QString &localId)
{
    m_selected.removeAll(localId);
    m_progress.remove(localId);
    m_uploading.remove(localId);
    m_failed.remove(localId);
    m_committedCents.remove(localId);
}

void VariantManagementSection::priceEdited(const QString &localId, const QString &text)
{
    const qsizetype i = indexOf(localId);
    const std::optional<double> usd = priceToUsd(text);
    if (i < 0 || !usd)
        return;
    m_variants[i].price = *usd;
    propagate();
}

void VariantManagementSection::stockEdited(const QString &localId, const QString &text)
{
    const qsizetype i = indexOf(localId);
    VariantRow *row = m_rows.value(localId);
    if (i < 0 || (row && row->stock->isReadOnly()))
        return;
    const std::optional<double> stock = money::readTypedNumber(text);
    if (!stock)
        return;
    m_variants[i].stock = *stock;
    propagate();
}

void VariantManagementSection::commitPrice(const QString &localId)
{
    const qsizetype i = indexOf(localId);
    VariantRow *row = m_rows.value(localId);
    if (i < 0 || !row)
        return;
    const std::optional<double> usd = priceToUsd(row->price->text().trimmed());
    if (!usd)
        return;
    m_variants[i].price = *usd;
    row->price->setText(priceText(*usd));
    propagate();
    const qint64 cents = money::centsFromDollars(*usd);
    const bool changed = m_committedCents.value(localId, -1) != cents;
    m_committedCents.insert(localId, cents);
    const QString backendId = m_variants[i].id.value_or(QString());
    if (changed && !backendId.isEmpty())
        (void)updatePriceOnService(localId, backendId, *usd);
}

void VariantManagementSection::notify(AppMessageType type, const QString &text)
{
    m_deps.notify(this, type, text);
}

void VariantManagementSection::setUploadingMark(const QString &localId, bool on)
{
    if (on)
        uploadingMarks().insert(localId, true);
    else
        uploadingMarks().remove(localId);
    render();
}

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
        failure = std::current_exception();
    }
    setUploadingMark(localId, false);
    if (failure)
        notify(AppMessageType::error, t("product.edit.variants.price_update_failed", {{"error", variantFailureText(failure)}}));
}

Job<> VariantManagementSection::loadCurrencySettings()
{
    if (!m_deps.currency)
        co_return;
    std::shared_ptr<CurrencyRepository> currency = m_deps.currency;
    CurrencySettingsEntity settings;
    try {
        settings = co_await currency->getSettings();
    } catch (...) {
        co_return; // the defaults stay and the switch stays off
    }
    m_settings = settings;
    m_currencyLoaded = true;
    render();
    applyCurrencyToPriceFields();
}

Job<> VariantManagementSection::toggleInputCurrency()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    co_await setPriceInputCurrency(variantInputIsRiel(m_settings) ? SupportedCurrency::usd : SupportedCurrency::khr);
}

Job<> VariantManagementSection::setPriceInputCurrency(SupportedCurrency currency)
{
    const std::optional<QString> failure = co_await price_input::switchInputCurrency(
        this, {&m_settings, &m_savingCurrency, m_deps.currency, [this] { render(); }}, currency);
    if (failure)
        notify(AppMessageType::error, *failure);
    render();
    applyCurrencyToPriceFields();
}

VariantEditModel VariantManagementSection::fromCreated(const ProductVariant &created, const OrderedVariantMap &fallback,
                                                       double stock) const
{
    VariantEditModel record;
    record.localId = created.id;
    record.id = created.id;
    if (!created.sku.isEmpty())
        record.sku = created.sku;
    record.price = created.price;
    record.stock = created.stockQuantity.value_or(stock);
    if (created.options && !created.options->isEmpty()) {
        OrderedVariantMap options;
        for (auto it = created.options->begin(); it != created.options->end(); ++it)
            options.insert(it.key(), it.value().toVariant());
        record.attributes = options;
    } else {
        record.attributes = fallback;
    }
    record.imageIds = created.imageIds.value_or(QStringList());
    if (record.imageIds && !record.imageIds->isEmpty())
        record.image = record.imageIds->first();
    return record;
}

Job<> VariantManagementSection::generateVariants(VariantAxisChoice choice)
{
    if (choice.axes.isEmpty() || m_generateTotal > 0)
        co_return;
    QList<OrderedVariantMap> fresh;
    for (const OrderedVariantMap &combo : variantCombinations(choice.axes)) {
        bool known = false;
        for (const VariantEditModel &variant : m_variants)
            known = known || variantAttrsEqual(variant.attributes, combo);
        if (!known)
            fresh.append(combo);
    }
    if (fresh.isEmpty())
        co_return;
    if (fresh.size() > generateAskAbove) {
        const bool yes = co_await m_deps.confirm(
            this, t("product.edit.variants.generate_many_title"),
            t("product.edit.variants.generate_many_message", {{"count", QString::number(fresh.size())}}),
            t("product.edit.variants.generate_many_yes"));
        if (!yes)
            co_return;
    }
    if (!apiEnabled()) {
        for (const OrderedVariantMap &combo : fresh) {
            VariantEditModel record;
            record.localId = newLocalId();
            record.price = choice.defaultPrice;
            record.stock = choice.defaultStock;
            record.attributes = combo;
            record.imageIds = QStringList();
            m_committedCents.insert(record.localId, money::centsFromDollars(record.price));
            m_variants.append(record);
        }
        render();
        propagate();
        co_return;
    }
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    m_bulkBusy = true;
    m_stopGenerating = false;
    m_generateDone = 0;
    m_generateTotal = int(fresh.size());
    render();
    int unreported = 0;
    for (const OrderedVariantMap &combo : fresh) {
        if (m_stopGenerating)
            break;
        std::optional<ProductVariant> created;
        std::exception_ptr failure;
        try {
            json::OrderedObject attributes;
            for (const auto &[name, value] : combo.entries())
                attributes.insert(name, QJsonValue::fromVariant(value));
            created = co_await repository->createVariant(attributes, productId, choice.defaultPrice, choice.defaultStock);
        } catch (...) {
            failure = std::current_exception();
        }
        ++m_generateDone;
        if (failure) {
            notify(AppMessageType::error, t("product.edit.variants.create_failed", {{"error", variantFailureText(failure)}}));
            renderHeader();
            continue;
        }
        const VariantEditModel record = fromCreated(*created, combo, choice.defaultStock);
        m_committedCents.insert(record.localId, money::centsFromDollars(record.price));
        m_variants.append(record);
        // Only the new row is drawn; the others have not changed.
        renderHeader();
        placeRows(false);
        if (++unreported >= generateReportEvery) {
            unreported = 0;
            propagate();
        }
    }
    m_bulkBusy = false;
    m_generateDone = 0;
    m_generateTotal = 0;
    m_stopGenerating = false;
    render();
    if (unreported > 0)
        propagate();
}

Job<> VariantManagementSection::openAxisSheet()
{
    const std::optional<VariantAxisChoice> choice = co_await m_deps.openAxisSheet(this, m_deps.currency);
    if (!choice)
        co_return;
    co_await generateVariants(*choice);
}

Job<> VariantManagementSection::bulkDeleteSelected()
{
    if (m_selected.isEmpty())
        co_return;
    const bool yes = co_await m_deps.confirm(
        this, t("product.edit.variants.delete_variants_title"),
        t("product.edit.variants.delete_variants_message", {{"count", QString::number(m_selected.size())}}),
        t("product.edit.variants.delete_all"));
    if (!yes)
        co_return;
    QList<std::pair<QString, QString>> remote;
    QStringList local;
    for (const QString &localId : QStringList(m_selected)) {
        const qsizetype i = indexOf(localId);
        const QString id = i < 0 ? QString() : m_variants[i].id.value_or(QString());
        if (id.isEmpty())
            local.append(localId);
        else
            remote.append({localId, id});
    }
    for (const QString &localId : local) {
        m_variants.removeIf([&localId](const VariantEditModel &v) { return v.localId == localId; });
        dropRow(localId);
    }
    render();
    propagate();
    if (remote.isEmpty())
        co_return;
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    m_bulkBusy = true;
    render();
    for (const auto &[localId, id] : remote) {
        std::exception_ptr failure;
        try {
            co_await repository->deleteVariant(productId, id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            notify(AppMessageType::error, t("product.edit.variants.delete_failed_generic", {{"error", variantFailureText(failure)}}));
            continue;
        }
        const QString gone = localId;
        m_variants.removeIf([&gone](const VariantEditModel &v) { return v.localId == gone; });
        dropRow(gone);
        render();
    }
    propagate();
    m_bulkBusy = false;
    render();
}

Job<> VariantManagementSection::bulkEditSku()
{
    if (m_selected.isEmpty())
        co_return;
    const std::optional<QString> typed = co_await m_deps.askText(
        this, VariantTextPrompt{t("product.edit.variants.bulk_set_sku_title", {{"count", QString::number(m_selected.size())}}),
                                t("product.edit.variants.bulk_sku_prefix_label"), QString(), false});
    if (!typed || typed->trimmed().isEmpty())
        co_return;
    const QString prefix = typed->trimmed().toUpper();
    const bool one = m_selected.size() == 1;
    int counter = 0;
    for (VariantEditModel &variant : m_variants)
        if (m_selected.contains(variant.localId))
            variant.sku = one ? prefix : prefix + QStringLiteral("-") + QString::number(++counter);
    render();
    propagate();
    if (!apiEnabled())
        co_return;
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    m_bulkBusy = true;
    render();
    int failed = 0;
    QStringList failedIds;
    for (const VariantEditModel &variant : QList<VariantEditModel>(m_variants)) {
        const QString id = variant.id.value_or(QString());
        if (!m_selected.contains(variant.localId) || id.isEmpty())
            continue;
        try {
            VariantChanges changes;
            changes.sku = variant.sku.value_or(QString());
            co_await repository->updateVariant(productId, id, changes);
        } catch (...) {
            ++failed;
            failedIds.append(variant.localId);
        }
    }
    m_bulkBusy = false;
    if (failed == 0) {
        notify(AppMessageType::success, t("product.edit.variants.skus_updated", {{"count", QString::number(m_selected.size())}}));
        m_selected.clear();
    } else {
        // The ones that failed stay selected, for another try.
        m_selected = failedIds;
        notify(AppMessageType::error, t("product.edit.variants.bulk_update_failed", {{"count", QString::number(failed)}}));
    }
    render();
}

Job<> VariantManagementSection::bulkEditPrice()
{
    if (m_selected.isEmpty()) {
        notify(AppMessageType::info, t("product.edit.variants.select_one_first"));
        co_return;
    }
    const std::optional<QString> typed = co_await m_deps.askText(
        this, VariantTextPrompt{t("product.edit.variants.bulk_set_price_title", {{"count", QString::number(m_selected.size())}}),
                                t("product.edit.variants.bulk_new_price_label"), variantCurrencyPrefix(m_settings), true});
    if (!typed)
        co_return;
    const std::optional<double> usd = priceToUsd(*typed);
    if (!usd || *usd < 0)
        co_return;
    for (VariantEditModel &variant : m_variants)
        if (m_selected.contains(variant.localId)) {
            variant.price = *usd;
            m_committedCents.insert(variant.localId, money::centsFromDollars(*usd));
            if (VariantRow *row = m_rows.value(variant.localId))
                row->price->setText(priceText(*usd));
        }
    render();
    propagate();
    if (!apiEnabled())
        co_return;
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    int failed = 0;
    QStringList failedIds;
    for (const QString &localId : QStringList(m_selected)) {
        const qsizetype i = indexOf(localId);
        const QString id = i < 0 ? QString() : m_variants[i].id.value_or(QString());
        if (id.isEmpty())
            continue;
        setUploadingMark(localId, true);
        try {
            VariantChanges changes;
            changes.price = *usd;
            co_await repository->updateVariant(productId, id, changes);
        } catch (...) {
            ++failed;
            failedIds.append(localId);
        }
        setUploadingMark(localId, false);
    }
    if (failed == 0) {
        notify(AppMessageType::success, t("product.edit.variants.prices_updated"));
        m_selected.clear();
    } else {
        m_selected = failedIds;
        notify(AppMessageType::error, t("product.edit.variants.bulk_update_failed", {{"count", QString::number(failed)}}));
    }
    render();
}

Job<> VariantManagementSection::confirmDelete(QString localId)
{
    const qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    const bool yes = co_await m_deps.confirm(
        this, t("product.edit.variants.delete_variant_title"),
        t("product.edit.variants.delete_variant_message", {{"name", variantAttrString(m_variants[i].attributes)}}),
        t("common.delete"));
    if (!yes)
        co_return;
    co_await deleteVariant(localId);
}

Job<> VariantManagementSection::deleteVariant(QString localId)
{
    qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    const QString id = m_variants[i].id.value_or(QString());
    if (!id.isEmpty()) {
        setUploadingMark(localId, true);
        std::exception_ptr failure;
        try {
            co_await m_deps.repository->deleteVariant(m_productId, id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            setUploadingMark(localId, false);
            notify(AppMessageType::error, t("product.edit.variants.delete_failed", {{"error", variantFailureText(failure)}}));
            co_return;
        }
    }
    m_variants.removeIf([&localId](const VariantEditModel &v) { return v.localId == localId; });
    dropRow(localId);
    render();
    propagate();
}

Job<> VariantManagementSection::pickAndUploadImage(QString localId)
{
    std::optional<PickedFile> file;
    try {
        file = co_await m_deps.pickImage(this);
    } catch (...) {
        notify(AppMessageType::info, QStringLiteral("Could not pick image."));
        co_return;
    }
    if (!file)
        co_return;
    if (!variantImageExtensionAllowed(file->name)) {
        notify(AppMessageType::info, QStringLiteral("Only JPEG, PNG and WebP images are allowed."));
        co_return;
    }
    // Found again by local id: the list may have changed while the picker was open.
    const qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    m_variants[i].imageFile = QVariant::fromValue(*file);
    render();
    propagate();
    // Only a stored variant's picture is uploaded; the toast says so rather than promise a later upload.
    if (apiEnabled()) {
        if (!m_variants[i].id.value_or(QString()).trimmed().isEmpty())
            co_await uploadVariantImage(localId, *file);
        else
            notify(AppMessageType::info, t("product.edit.variants.image_kept_not_uploaded"));
        co_return;
    }
    if (m_onUploadImage && !localId.isEmpty()) {
        // The owner's handler runs here and then, not after an await: it may take the section down.
        QPointer<VariantManagementSection> alive(this);
        m_onUploadImage(localId, *file);
        if (!alive)
            co_return;
    }
    notify(AppMessageType::info, t("product.edit.variants.image_kept_not_uploaded"));
}

Job<> VariantManagementSection::uploadVariantImage(QString localId, PickedFile file)
{
    if (!apiEnabled())
        co_return;
    qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    const QString backendId = m_variants[i].id.value_or(QString()).trimmed();
    // The size is checked before the file is read, so a huge file is never loaded.
    const QFileInfo info(file.path);
    if (info.exists() && info.size() > kVariantImageMaxBytes) {
        notify(AppMessageType::error, t("product.edit.variants.image_too_large"));
        co_return;
    }
    QByteArray bytes;
    QFile handle(file.path);
    if (!handle.open(QIODevice::ReadOnly)) {
        notify(AppMessageType::error, QStringLiteral("Upload failed: ") + handle.errorString());
        co_return;
    }
    bytes = handle.read(kVariantImageMaxBytes + 1);
    handle.close();
    if (bytes.size() > kVariantImageMaxBytes) {
        notify(AppMessageType::error, t("product.edit.variants.image_too_large"));
        co_return;
    }
    if (backendId.isEmpty()) {
        notify(AppMessageType::error, t("product.edit.variants.image_upload_no_id"));
        co_return;
    }
    m_variants[i].imageFile = QVariant::fromValue(file);
    uploadingMarks().insert(localId, true);
    progressMarks().insert(localId, 0.0);
    failedMarks().remove(localId);
    render();

    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    std::exception_ptr failure;
    QString fileId;
    try {
        const qint64 chunks = variantChunkCount(bytes.size());
        const QString uploadId = co_await repository->initVariantUpload(variantContentType(file.name), file.name,
                                                                          productId, chunks, bytes.size(), backendId);
        for (qint64 c = 0; c < chunks; ++c) {
            co_await repository->uploadVariantChunk(bytes.mid(c * kVariantChunkBytes, kVariantChunkBytes), c, productId,
                                                    uploadId, backendId);
            progressMarks().insert(localId, double(c + 1) / double(chunks));
            render();
        }
        fileId = co_await repository->completeVariantUpload(productId, uploadId, backendId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        uploadingMarks().remove(localId);
        failedMarks().insert(localId, true);
        render();
        notify(AppMessageType::error, QStringLiteral("Upload failed: ") + variantFailureText(failure));
        co_return;
    }
    uploadingMarks().remove(localId);
    progressMarks().insert(localId, 1.0);
    i = indexOf(localId);
    if (i < 0) {
        render();
        co_return; // deleted meanwhile
    }
    VariantEditModel &variant = m_variants[i];
    variant.image = fileId;
    variant.imageIds = QStringList{fileId};
    variant.uploadProgress = 1.0;
    variant.isUploading = false;
    variant.imageFile = QVariant::fromValue(file);
    render();
    propagate();
}

Job<> VariantManagementSection::openAddVariantSheet()
{
    VariantEditRequest request;
    if (apiEnabled()) {
        request.productId = m_productId;
        request.repository = m_deps.repository;
    }
    request.openingStock = m_openingStock;
    const std::optional<VariantEditModel> returned = co_await m_deps.openEditSheet(this, request, m_deps.currency);
    if (!returned)
        co_return;
    VariantEditModel record = *returned;
    if (!apiEnabled()) {
        record.localId = newLocalId();
        record.imageIds = QStringList();
    } else if (record.localId.isEmpty() || indexOf(record.localId) >= 0) {
        // The sheet stored it: its id is the local id, unless another row holds that already.
        record.localId = newLocalId();
    }
    m_committedCents.insert(record.localId, money::centsFromDollars(record.price));
    m_variants.append(record);
    render();
    propagate();
    const bool hasFile = variantSectionIsFile(record.imageFile);
    if (!hasFile)
        co_return;
    const PickedFile file = record.imageFile.value<PickedFile>();
    if (apiEnabled()) {
        m_addingVariant = true;
        render();
        co_await uploadVariantImage(record.localId, file);
        m_addingVariant = false;
        render();
    } else if (m_onUploadImage) {
        m_onUploadImage(record.localId, file);
    }
}

Job<> VariantManagementSection::openEditVariantSheet(QString localId)
{
    qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    VariantEditRequest request;
    request.existing = m_variants[i];
    if (apiEnabled()) {
        request.productId = m_productId;
        request.repository = m_deps.repository;
    }
    request.openingStock = m_openingStock;
    const std::optional<VariantEditModel> returned = co_await m_deps.openEditSheet(this, request, m_deps.currency);
    if (!returned)
        co_return;
    i = indexOf(localId);
    if (i < 0)
        co_return;
    // What the sheet returned is what the row shows, cleared fields too.
    VariantEditModel &variant = m_variants[i];
    const QString pictureBefore =
        variantSectionIsFile(variant.imageFile) ? variant.imageFile.value<PickedFile>().path : QString();
    variant.price = returned->price;
    variant.stock = returned->stock;
    variant.isActive = returned->isActive;
    variant.attributes = returned->attributes;
    variant.sku = returned->sku;
    variant.barcode = returned->barcode;
    variant.hsCode = returned->hsCode;
    variant.imageFile = returned->imageFile;
    if (returned->imageIds)
        variant.imageIds = returned->imageIds;
    variant.coinEnabled = returned->coinEnabled;
    if (returned->coinPrice)
        variant.coinPrice = returned->coinPrice;
    if (returned->cashEnabled)
        variant.cashEnabled = returned->cashEnabled;
    if (returned->sortOrder)
        variant.sortOrder = returned->sortOrder;
    m_committedCents.insert(localId, money::centsFromDollars(variant.price));
    if (VariantRow *row = m_rows.value(localId)) {
        row->price->setText(priceText(variant.price));
        row->stock->setText(QString::number(money::roundHalfUp(variant.stock)));
    }
    render();
    propagate();
    // The picture the variant already had was handed on when it was picked: only a new one goes.
    if (!variantSectionIsFile(variant.imageFile) || variant.imageFile.value<PickedFile>().path == pictureBefore)
        co_return;
    const PickedFile file = variant.imageFile.value<PickedFile>();
    if (apiEnabled() && !variant.id.value_or(QString()).trimmed().isEmpty())
        co_await uploadVariantImage(localId, file);
    else if (m_onUploadImage && !localId.isEmpty())
        m_onUploadImage(localId, file);
}

} // namespace zv
