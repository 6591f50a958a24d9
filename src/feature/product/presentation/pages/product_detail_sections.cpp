/*
 * Builds the read-only blocks of a product page: stat tiles, prices, overview, stock, shipping,
 * tags and SEO, marketplace listing, description and media. Each builder turns a Product into a
 * fresh widget tree for the caller to place, with the texts, prices and colours worked out by
 * product_detail helpers. No state is kept here between calls: the saving flag, the expanded flag
 * and the selected picture come from the caller, and clicks go back through callbacks. A changed
 * product or flag therefore shows once the section is built again. The description and media
 * builders return null when they have nothing to show.
 */
#include "feature/product/presentation/pages/product_detail_sections.h"

#include "core/theme/app_theme.h"
#include "core/services/translator.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/pages/product_detail_widgets.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/app_video_tile.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv {

namespace pd = product_detail;

namespace {

constexpr int kDetailDescriptionFadeMs = 250;

// A row of chips that wraps onto more rows where the card is narrower than the chips.
FlowLayout *detailWrapRow(QVBoxLayout *body, const QString &name)
{
    // The row starts without a parent and gets one through the card's layout. The object name goes
    // on this container, not on the chips, and the returned layout belongs to the container, so
    // callers add chips to it but must not delete it.
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *flow = new FlowLayout(row, 8, 8);
    body->addWidget(row);
    return flow;
}

// Gives an empty string both for a missing address and for one made of blanks alone, so callers
// need a single isEmpty() test to decide whether there is a video.
QString detailProductVideo(const Product &product)
{
    return product.videoUrl.value_or(QString()).trimmed();
}

} // namespace

namespace product_detail {

// Collects the four figures in a local table first and then builds identical tiles from it, so a
// new figure needs one more entry and no new layout code. The row is created without a parent, so
// the caller has to put it into a layout or give it one.
QWidget *detailStatsRow(const Product &product)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("productStatsRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Read once because the figure serves twice, as the text of the tile and as the choice of its
    // colour.
    const qint64 stock = pd::inStockTotal(product);
    struct Tile {
        // The name is the ending of the value label's object name, so "Sold" gives
        // productStatSold; labelKey is a translation key that is looked up while the tile is
        // built.
        QString name, icon, value, labelKey;
        QColor color;
    };
    // Missing figures count as 0. Sold and review counts drop their fraction, so 12.9 shows as 12,
    // while the rating keeps one decimal and 4.56 shows as 4.6. The stock tile is red below 1 and
    // green from 1 upwards, so a negative total is red as well.
    const QList<Tile> tiles{
        {QStringLiteral("Sold"), QStringLiteral("🏷"), QString::number(qint64(std::trunc(product.soldCount.value_or(0)))),
         QStringLiteral("product.detail.stats.sold"), QColor(0xFF1565C0)},
        {QStringLiteral("Rating"), QStringLiteral("★"), QString::number(product.ratingAvg.value_or(0), 'f', 1),
         QStringLiteral("product.detail.stats.rating"), QColor(0xFFFFB300)},
        {QStringLiteral("InStock"), QStringLiteral("📦"), QString::number(stock), QStringLiteral("product.detail.stats.in_stock"),
         stock < 1 ? QColor(0xFFE53935) : QColor(0xFF2E7D32)},
        {QStringLiteral("Reviews"), QStringLiteral("💬"), QString::number(qint64(std::trunc(product.ratingCount.value_or(0)))),
         QStringLiteral("product.detail.stats.reviews"), QColor(0xFF1E88E5)},
    };
    for (const Tile &tile : tiles) {
        auto *box = new QFrame(row);
        box->setObjectName(QStringLiteral("productStatTile"));
        // The id selector keeps the background and the rounded corners on the frame itself; a bare
        // rule would pass them on to the labels inside. HexArgb writes the alpha channel into the
        // colour text, so a translucent tint keeps its opacity.
        box->setStyleSheet(QStringLiteral("#productStatTile{background:%1;border-radius:10px;}").arg(detailPale(tile.color).name(QColor::HexArgb)));
        auto *col = new QVBoxLayout(box);
        col->addWidget(detailLabel(tile.icon, QString(), box, QStringLiteral("color:%1;").arg(detailCss(tile.color))));
        QLabel *value = detailLabel(tile.value, QStringLiteral("productStat") + tile.name, box,
                                    QStringLiteral("font-size:18px;font-weight:600;"));
        // The value text is not tinted by its style, so the full colour chosen for the tile is
        // attached as a property that can be read from the label.
        value->setProperty("tileColor", tile.color);
        col->addWidget(value);
        col->addWidget(detailLabel(t(tile.labelKey), QString(), box, QStringLiteral("font-size:11px;")));
        // Equal stretch shares the spare width evenly between the tiles.
        layout->addWidget(box, 1);
    }
    return row;
}

// Only the main price block on the left depends on the currency settings. The crossed-out price,
// cost, profit and base price go through dollarText, which takes no settings, so changing the
// settings leaves those figures as they are.
QWidget *detailPricingSection(const Product &product, const CurrencySettingsEntity &settings)
{
    DetailCard card = detailCard(QStringLiteral("pricing"), QStringLiteral("💳"), QStringLiteral("product.detail.sections.pricing"), nullptr);
    // The large line is always there; the smaller line and the rate line are optional and take no
    // space when they are absent.
    const pd::PriceLines lines = pd::priceLines(product.sellingPrice, settings);
    auto *row = new QHBoxLayout;
    auto *block = new QVBoxLayout;
    block->addWidget(detailLabel(lines.large, QStringLiteral("productPriceLarge"), nullptr, QStringLiteral("font-size:24px;font-weight:700;")));
    if (lines.small)
        block->addWidget(detailLabel(*lines.small, QStringLiteral("productPriceSmall"), nullptr, QStringLiteral("color:#616161;")));
    if (lines.rate)
        block->addWidget(detailLabel(*lines.rate, QStringLiteral("productPriceRate"), nullptr, QStringLiteral("color:#9E9E9E;font-size:11px;")));
    row->addLayout(block);
    row->addStretch(1);
    // The crossed-out price and the badge appear together or not at all. The dereference of
    // compareAtPrice relies on discountPercent giving no value when that price is missing; keep
    // that rule if the helper changes. A result of 20 reads "-20%".
    if (const auto discount = pd::discountPercent(product.sellingPrice, product.compareAtPrice)) {
        QLabel *was = detailLabel(pd::dollarText(*product.compareAtPrice), QStringLiteral("productCompareAt"), nullptr,
                                  QStringLiteral("color:#9E9E9E;text-decoration:line-through;"));
        row->addWidget(was, 0, Qt::AlignBottom);
        row->addWidget(detailPill(QStringLiteral("-%1%").arg(*discount), QStringLiteral("productDiscountBadge"),
                                  QColor(0xFFD32F2F), detailPale(QColor(0xFFD32F2F)), nullptr), 0, Qt::AlignBottom);
    }
    // The chip rounds to one decimal, so 33.33 reads 33.3, but its colour is picked from the
    // unrounded margin. Near a colour boundary two chips with the same text can therefore differ
    // in colour.
    const auto margin = pd::marginPercent(product.sellingPrice, product.costPrice);
    if (margin) {
        const QColor color = pd::marginColor(*margin);
        row->addWidget(detailPill(QStringLiteral("📈 ") + t("product.edit.pricing.margin_chip", {{"pct", QString::number(*margin, 'f', 1)}}),
                                  QStringLiteral("productMarginChip"), color, detailPale(color), nullptr), 0, Qt::AlignBottom);
    }
    card.body->addLayout(row);
    // showsCoinPrice has to be true only for a product that has a coinConfig, since the config is
    // dereferenced without another test. Coin price and earn rate are cut to whole numbers, not
    // rounded: 99.9 reads 99.
    if (pd::showsCoinPrice(product)) {
        const ProductCoinConfig &config = *product.coinConfig;
        QString text = QStringLiteral("🪙 ") + QString::number(qint64(std::trunc(config.coinPrice)));
        if (config.earnCoinsOnCash)
            text += QStringLiteral("  ·  ") + t("product.detail.pricing.earn_rate", {{"rate", QString::number(qint64(std::trunc(config.earnRate)))}});
        card.body->addWidget(detailPill(text, QStringLiteral("productCoinChip"), QColor(0xFF8D6E00), QColor(0xFFFFF8E1), nullptr), 0, Qt::AlignLeft);
    }
    // A missing, zero or negative cost leaves out the whole block, the base price included. Profit
    // is the selling price less the cost, so 12.50 against 8.00 gives 4.50, and it is worked out
    // here from the product's own figures rather than from the converted price lines.
    if (product.costPrice && *product.costPrice > 0) {
        detailDivider(card.body);
        auto *costs = new QHBoxLayout;
        // Adds one column with a small caption over its value. The layout pointer is captured by
        // value, and an empty colour leaves the value in the default text colour.
        const auto pair = [costs](const QString &key, const QString &value, const QString &name, const QString &color) {
            auto *col = new QVBoxLayout;
            col->addWidget(detailLabel(t(key), QString(), nullptr, QStringLiteral("color:#757575;font-size:11px;")));
            col->addWidget(detailLabel(value, name, nullptr, color.isEmpty() ? QString() : QStringLiteral("color:") + color + u';'));
            costs->addLayout(col);
        };
        pair(QStringLiteral("product.detail.pricing.cost"), pd::dollarText(*product.costPrice), QStringLiteral("productCost"), {});
        pair(QStringLiteral("product.detail.pricing.profit"), pd::dollarText(product.sellingPrice - *product.costPrice),
             QStringLiteral("productProfit"), QStringLiteral("#2E7D32"));
        if (product.basePrice)
            pair(QStringLiteral("product.detail.pricing.base"), pd::dollarText(*product.basePrice), QStringLiteral("productBase"), {});
        costs->addStretch(1);
        card.body->addLayout(costs);
    }
    // The rate is a fraction that is shown as a percentage. Rounding matters because of binary
    // fractions: 0.29 * 100 comes out slightly below 29, and cutting it off would show 28. Without
    // a rate the chip just says that the product is eligible.
    if (product.coinEligible.value_or(false)) {
        const QString text = product.coinDiscountRate
                                 ? t("product.detail.pricing.coin_eligible_discount",
                                     {{"pct", QString::number(qint64(std::round(*product.coinDiscountRate * 100)))}})
                                 : t("product.detail.pricing.coin_eligible");
        card.body->addWidget(detailPill(QStringLiteral("🪙 ") + text, QStringLiteral("productCoinEligible"), QColor(0xFFFF8F00),
                                        QColor(0xFFFFF8E1), nullptr), 0, Qt::AlignLeft);
    }
    return card.frame;
}

// The SKU, category and status rows are always present, while the others depend on the product.
// toastContext is the widget the "copied" message is shown on; it may be destroyed before the card
// is.
QWidget *detailOverviewSection(const Product &product, QWidget *toastContext)
{
    DetailCard card = detailCard(QStringLiteral("overview"), QStringLiteral("ℹ"), QStringLiteral("product.detail.sections.overview"), nullptr);
    auto *copy = new QToolButton;
    copy->setObjectName(QStringLiteral("productCopySku"));
    copy->setText(QStringLiteral("⧉"));
    // The click handler runs long after this function has returned, so it takes its own copy of
    // the SKU instead of holding on to the product reference. The guarded pointer turns null when
    // the context widget is destroyed; the copy to the clipboard then still happens, just without
    // a message.
    const QString sku = product.sku;
    QPointer<QWidget> context(toastContext);
    QObject::connect(copy, &QToolButton::clicked, copy, [sku, context] {
        QApplication::clipboard()->setText(sku);
        if (context)
            AppMessage::info(context, t("product.detail.overview.sku_copied"));
    });
    // Added directly and not through the helper below, because the first row must not have a
    // divider above it.
    detailInfoRow(card.body, QStringLiteral("product.edit.review.sku"), product.sku, QStringLiteral("productSku"), copy);
    // Puts the divider before its row, so optional rows can be left out without two dividers
    // meeting or one trailing at the end. It captures locals by reference and must not be kept
    // beyond this function.
    const auto row = [&](const QString &key, const QString &value, const QString &name, QWidget *trailing = nullptr) {
        detailDivider(card.body);
        detailInfoRow(card.body, key, value, name, trailing);
    };
    if (product.barcode && !product.barcode->isEmpty())
        row(QStringLiteral("product.edit.review.barcode"), *product.barcode, QStringLiteral("productBarcode"));
    // Falls back to the category's id when the category itself did not come with the product, and
    // to an empty value when neither is known; the row stays in all three cases.
    row(QStringLiteral("product.detail.overview.category"),
        product.primaryCategory ? product.primaryCategory->name : product.primaryCategoryId.value_or(QString()),
        QStringLiteral("productCategory"));
    if (product.brand)
        row(QStringLiteral("product.detail.overview.brand"), product.brand->name, QStringLiteral("productBrand"));
    // The symbol is optional: a unit named Kilogram with the symbol kg reads "Kilogram (kg)", and
    // without a symbol the name stands alone.
    if (product.unit)
        row(QStringLiteral("product.detail.overview.unit"),
            product.unit->symbol ? product.unit->name + QStringLiteral(" (") + *product.unit->symbol + u')' : product.unit->name,
            QStringLiteral("productUnit"));
    row(QStringLiteral("product.edit.review.status"), t(pd::statusLabelKey(product.status)), QStringLiteral("productStatusText"),
        detailLabel(QStringLiteral("●"), QString(), nullptr, QStringLiteral("color:%1;").arg(detailCss(pd::statusColor(product.status)))));
    // A draft gets no marketplace row even if it carries a marketplace status.
    if (product.ecommerceStatus && product.status != ProductStatus::draft)
        row(QStringLiteral("product.marketplace.title"), t(pd::ecommerceLabelKey(*product.ecommerceStatus)),
            QStringLiteral("productOverviewMarketplace"), detailEcommerceBadge(*product.ecommerceStatus, QString()));
    // Yes-only rows: a flag that is false and one that is missing both leave the row out, so there
    // is never a "no" to read here.
    if (product.hasVariants.value_or(false))
        row(QStringLiteral("product.edit.review.has_variants"), t("common.yes"), QStringLiteral("productHasVariants"));
    if (product.isFeatured.value_or(false))
        row(QStringLiteral("product.detail.overview.featured"), t("common.yes"), QStringLiteral("productFeatured"));
    return card.frame;
}

// Shows the stock twice over: first grouped by warehouse from the inventory entries, then the list
// of variants with their prices. The two parts have separate conditions, so either may appear
// without the other.
QWidget *detailInventorySection(const Product &product)
{
    DetailCard card = detailCard(QStringLiteral("inventory"), QStringLiteral("🏬"), QStringLiteral("product.detail.sections.inventory"), nullptr);
    FlowLayout *flags = detailWrapRow(card.body, QStringLiteral("productInventoryFlags"));
    // A product that says nothing about it counts as tracked, whereas backorders count as not
    // allowed until the product says so.
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.inventory.track_inventory_title"),
                                    product.trackInventory.value_or(true), QStringLiteral("productFlagTrack")));
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.inventory.allow_backorders_title"),
                                    product.allowBackorder.value_or(false), QStringLiteral("productFlagBackorder")));
    if (product.lowStockThreshold)
        detailInfoRow(card.body, QStringLiteral("product.detail.inventory.low_stock_alert"),
                      t("product.detail.inventory.low_stock_value", {{"value", QString::number(*product.lowStockThreshold, 'f', 0)}}),
                      QStringLiteral("productLowStock"));
    // This local copy must live until the rows are built, because the grouping below keeps
    // pointers to its elements. It is const, so nothing can make the list reallocate or detach
    // under those pointers.
    const QList<InventoryEmbed> inventories = product.inventories.value_or(QList<InventoryEmbed>{});
    if (!inventories.isEmpty()) {
        detailDivider(card.body);
        card.body->addWidget(detailLabel(t("product.detail.inventory.stock_by_warehouse"), QString(), nullptr, QStringLiteral("font-weight:600;")));
        // One row per warehouse with its whole stock; a product's variants are named under it.
        struct WarehouseStock {
            QString name;
            // The sum over all entries of the warehouse, with and without a variant.
            qint64 quantity = 0;
            // Points into the local inventories list and owns nothing; holds the entries that name
            // a variant, in the order they came.
            QList<const InventoryEmbed *> variants;
        };
        QList<WarehouseStock> warehouses;
        // Maps a warehouse key to its position in the list. Positions stay valid while the list
        // grows, where pointers to its elements would not.
        QHash<QString, qsizetype> byWarehouse;
        // Groups in one pass and keeps warehouses in order of first appearance. Entries of 3 for
        // variant A in Main, 2 in Shop and 4 for variant B in Main give Main with 7 and two
        // variant rows, then Shop with 2.
        for (const InventoryEmbed &entry : inventories) {
            const QString name = entry.warehouse && !entry.warehouse->name.isEmpty() ? entry.warehouse->name
                                                                                     : t("product.detail.inventory.warehouse_fallback");
            // Grouping goes by id, so two warehouses with the same name stay apart. Without an id
            // the shown name is the key, which means that entries with neither id nor name all
            // gather under the one fallback name.
            const QString key = entry.warehouse && !entry.warehouse->id.isEmpty() ? entry.warehouse->id : name;
            qsizetype at = byWarehouse.value(key, -1);
            if (at < 0) {
                at = warehouses.size();
                byWarehouse.insert(key, at);
                warehouses.append({name, 0, {}});
            }
            // Each quantity is cut to a whole number before it is added, the same way as in the
            // variant rows, so the total agrees with them: 2.7 and 2.7 give 4, not 5.
            warehouses[at].quantity += qint64(std::trunc(entry.quantity));
            // Stock that names no variant counts towards the total but gets no row of its own.
            if (entry.variantId && !entry.variantId->isEmpty())
                warehouses[at].variants.append(&entry);
        }
        const QList<ProductVariant> known = product.variants.value_or(QList<ProductVariant>{});
        // Runs on across warehouses instead of restarting in each, because it numbers object names
        // and the same variant may turn up in several warehouses.
        int variantRow = 0;
        for (qsizetype i = 0; i < warehouses.size(); ++i) {
            auto *line = new QHBoxLayout;
            line->addWidget(detailLabel(QStringLiteral("📍 ") + warehouses[i].name, QStringLiteral("productWarehouse%1").arg(i), nullptr), 1);
            line->addWidget(detailStockBadge(warehouses[i].quantity, QStringLiteral("productStockBadge%1").arg(i)));
            card.body->addLayout(line);
            for (const InventoryEmbed *entry : std::as_const(warehouses[i].variants)) {
                // An inventory entry carries only the variant's id, so the name is looked up among
                // the product's variants. A variant that is not in that list, or has no name,
                // still gets its row with a fallback text, so its stock stays visible.
                const auto variant = std::find_if(known.cbegin(), known.cend(), [&](const ProductVariant &v) { return v.id == *entry->variantId; });
                const QString name = variant != known.cend() && !variant->name().isEmpty() ? variant->name()
                                                                                          : t("product.detail.inventory.variant_fallback");
                auto *sub = new QHBoxLayout;
                sub->setContentsMargins(24, 0, 0, 0);
                sub->addWidget(detailLabel(name, QStringLiteral("productWarehouseVariant%1").arg(variantRow), nullptr), 1);
                sub->addWidget(detailStockBadge(qint64(std::trunc(entry->quantity)), QStringLiteral("productVariantStockBadge%1").arg(variantRow)));
                card.body->addLayout(sub);
                ++variantRow;
            }
        }
    }
    const QList<ProductVariant> variants = product.variants.value_or(QList<ProductVariant>{});
    // Needs the flag as well as a non-empty list. The warehouse rows above look names up without
    // asking for the flag.
    if (product.hasVariants.value_or(false) && !variants.isEmpty()) {
        detailDivider(card.body);
        card.body->addWidget(detailLabel(t("product.detail.inventory.variants_title", {{"count", QString::number(variants.size())}}),
                                         QString(), nullptr, QStringLiteral("font-weight:600;")));
        for (qsizetype i = 0; i < variants.size(); ++i) {
            const ProductVariant &variant = variants.at(i);
            auto *line = new QHBoxLayout;
            line->addWidget(detailLabel(variant.name(), QString(), nullptr), 1);
            line->addWidget(detailLabel(pd::dollarText(variant.price), QStringLiteral("productVariantPrice%1").arg(i), nullptr));
            // The coin chip is optional per variant, but its object name uses the variant's
            // position, so the numbers can have gaps.
            if (const auto coins = pd::variantCoins(product, variant))
                line->addWidget(detailPill(QStringLiteral("🪙 ") + QString::number(*coins), QStringLiteral("productVariantCoins%1").arg(i),
                                           QColor(0xFF8D6E00), QColor(0xFFFFF8E1), nullptr));
            card.body->addLayout(line);
        }
    }
    return card.frame;
}

// Weight and dimensions appear when the product has them, while the three chips are always there
// and show their on or off state. Missing flags read as not fragile, no signature needed, and
// physical.
QWidget *detailShippingSection(const Product &product)
{
    DetailCard card = detailCard(QStringLiteral("shipping"), QStringLiteral("🚚"), QStringLiteral("product.detail.sections.shipping"), nullptr);
    if (product.weight)
        detailInfoRow(card.body, QStringLiteral("product.edit.shipping.weight_label"), pd::weightText(*product.weight, product.weightUnit),
                      QStringLiteral("productWeight"));
    if (product.dimensions) {
        detailDivider(card.body);
        const DimensionsEmbed &d = *product.dimensions;
        detailInfoRow(card.body, QStringLiteral("product.detail.shipping.dimensions"),
                      pd::dimensionsText(d.length, d.width, d.height, d.unit), QStringLiteral("productDimensions"));
    }
    detailDivider(card.body);
    FlowLayout *flags = detailWrapRow(card.body, QStringLiteral("productShippingFlags"));
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.shipping.fragile_title"), product.isFragile.value_or(false),
                                    QStringLiteral("productFlagFragile")));
    flags->addWidget(detailFlagChip(QStringLiteral("product.edit.shipping.signature_required_title"),
                                    product.requiresSignature.value_or(false), QStringLiteral("productFlagSignature")));
    flags->addWidget(detailFlagChip(QStringLiteral("product.detail.shipping.physical"), product.isPhysical.value_or(true),
                                    QStringLiteral("productFlagPhysical")));
    return card.frame;
}

QWidget *detailAdditionalSection(const Product &product)
{
    DetailCard card = detailCard(QStringLiteral("additional"), QStringLiteral("🏷"), QStringLiteral("product.detail.sections.additional"), nullptr);
    // Lets divide() draw lines between blocks but none above the first one, whichever block that
    // turns out to be. With features and SEO but no tags, the first call draws nothing and the
    // second draws one line.
    bool first = true;
    const auto divide = [&] {
        if (!first)
            detailDivider(card.body);
        first = false;
    };
    const QStringList tags = product.tags.value_or(QStringList{});
    if (!tags.isEmpty()) {
        divide();
        card.body->addWidget(detailLabel(t("product.detail.additional.tags"), QString(), nullptr, QStringLiteral("font-weight:600;")));
        FlowLayout *flow = detailWrapRow(card.body, QStringLiteral("productTags"));
        // Taken from the theme once, when the card is built, so chips that already exist keep
        // their outline colour until the section is built again.
        const QColor outline = AppTheme::current().scheme().outlineVariant;
        for (const QString &tag : tags) {
            auto *chip = plainLabel(tag, flow->parentWidget());
            chip->setObjectName(QStringLiteral("productTagChip"));
            chip->setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;border-radius:8px;padding:4px 10px;background:transparent;}")
                                    .arg(outline.name()));
            flow->addWidget(chip);
        }
    }
    const QStringList features = product.keyFeatures.value_or(QStringList{});
    if (!features.isEmpty()) {
        divide();
        card.body->addWidget(detailLabel(t("product.edit.additional.key_features_title"), QString(), nullptr, QStringLiteral("font-weight:600;")));
        for (const QString &feature : features)
            card.body->addWidget(detailLabel(QStringLiteral("✔ ") + feature, QString(), nullptr));
    }
    // The heading depends on the SEO record being there, and each row below it on its own text
    // being non-empty.
    if (product.seo) {
        divide();
        card.body->addWidget(detailLabel(t("product.edit.additional.seo_section_title"), QStringLiteral("productSeoHeading"), nullptr,
                                         QStringLiteral("font-weight:600;")));
        const SEOEmbed &seo = *product.seo;
        if (seo.title && !seo.title->isEmpty())
            detailInfoRow(card.body, QStringLiteral("product.create.seo.meta_title_label"), *seo.title, QStringLiteral("productSeoTitle"));
        if (seo.description && !seo.description->isEmpty())
            detailInfoRow(card.body, QStringLiteral("product.create.seo.meta_description_label"), *seo.description,
                          QStringLiteral("productSeoDescription"));
        if (seo.keywords && !seo.keywords->isEmpty())
            detailInfoRow(card.body, QStringLiteral("product.create.seo.keywords_label"), seo.keywords->join(QStringLiteral(", ")),
                          QStringLiteral("productSeoKeywords"));
    }
    return card.frame;
}

// Shows the listing state and lets the user ask for a listing, never withdraw one. onRequest is
// called when the switch is turned on, and statusNow must give the product's status at that
// moment. Both have to be callable, since calling an empty std::function throws.
QWidget *detailMarketplaceSection(const Product &product, bool saving, bool publishAllowed, QObject *context,
                                  std::function<void()> onRequest, std::function<std::optional<EcommerceStatus>()> statusNow)
{
    DetailCard card = detailCard(QStringLiteral("marketplace"), QStringLiteral("🏪"), QStringLiteral("product.marketplace.title"), nullptr);
    const std::optional<EcommerceStatus> ecommerce = product.ecommerceStatus;
    const bool listed = pd::isListed(ecommerce);
    // All three must hold: the product's own rule, no save under way, and the permission. Leaving
    // out the saving test would let a second request start while the first is still running.
    const bool switchable = product.canRequestMarketplaceListing() && !saving && publishAllowed;
    auto *top = new QHBoxLayout;
    top->addWidget(detailLabel(t(pd::marketplaceSubtitleKey(ecommerce)), QStringLiteral("productMarketplaceSubtitle"), nullptr), 1);
    if (ecommerce)
        top->addWidget(detailEcommerceBadge(*ecommerce, QStringLiteral("productMarketplaceBadge")));
    card.body->addLayout(top);
    if (product.ecommerceRejectionReason && !product.ecommerceRejectionReason->isEmpty())
        card.body->addWidget(detailLabel(*product.ecommerceRejectionReason, QStringLiteral("productMarketplaceReason"), nullptr,
                                         QStringLiteral("color:#C62828;background:#FFEBEE;border-radius:8px;padding:8px;")));
    auto *switchRow = new QHBoxLayout;
    // While saving, the icon turns into a progress mark; its colour keeps following the listing
    // state.
    switchRow->addWidget(detailLabel(saving ? QStringLiteral("◌") : QStringLiteral("🌐"), QStringLiteral("productMarketplaceIcon"), nullptr,
                                     listed ? QStringLiteral("color:#1565C0;") : QStringLiteral("color:#9E9E9E;")));
    auto *switchTexts = new QVBoxLayout;
    switchTexts->addWidget(detailLabel(t("product.marketplace.list_on_mall"), QString(), nullptr, QStringLiteral("font-weight:600;")));
    switchTexts->addWidget(detailLabel(t(pd::marketplaceHelperKey(product.status, ecommerce)), QStringLiteral("productMarketplaceHelper"),
                                       nullptr, QStringLiteral("color:#757575;font-size:11px;")));
    switchRow->addLayout(switchTexts, 1);
    auto *toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("productMarketplaceSwitch"));
    // Set before the handler is connected; the other way round, building the card for a listed
    // product would emit toggled(true) and send a request.
    toggle->setChecked(listed);
    toggle->setEnabled(switchable);
    // The context object bounds the connection: once it is destroyed the callbacks are no longer
    // called, so they may refer to it.
    QObject::connect(toggle, &QCheckBox::toggled, context, [toggle, onRequest = std::move(onRequest), statusNow = std::move(statusNow)](bool on) {
        if (!on) {
            // Turning the listing off is not offered; the switch follows the product.
            QSignalBlocker block(toggle);
            // The status is read at the time of the click because the one seen while building may
            // be out of date. Without the blocker, putting a listed product's switch back on would
            // emit toggled(true) and run onRequest, turning an attempt to unlist into a new
            // request.
            toggle->setChecked(pd::isListed(statusNow()));
            return;
        }
        onRequest();
    });
    switchRow->addWidget(toggle);
    card.body->addLayout(switchRow);
    if (product.status != ProductStatus::active)
        card.body->addWidget(detailLabel(t("product.marketplace.requires_active"), QStringLiteral("productMarketplaceRequiresActive"),
                                         nullptr, QStringLiteral("color:#B00020;")));
    return card.frame;
}

// Returns null when there is no description, even if a short one exists, so the caller must test
// the result before adding it. The button only calls onToggle; its text and the height limit are
// fixed here, so the other state appears when the section is built again with expanded changed.
QWidget *detailDescriptionSection(const Product &product, bool expanded, QObject *context, std::function<void()> onToggle)
{
    if (!product.description || product.description->isEmpty())
        return nullptr;
    DetailCard card = detailCard(QStringLiteral("description"), QStringLiteral("📄"), QStringLiteral("product.detail.sections.description"), nullptr);
    if (product.shortDescription && !product.shortDescription->isEmpty()) {
        card.body->addWidget(detailLabel(*product.shortDescription, QStringLiteral("productShortDescription"), nullptr,
                                         QStringLiteral("font-style:italic;")));
        detailDivider(card.body);
    }
    const QString text = *product.description;
    QLabel *body = detailLabel(text, QStringLiteral("productDescription"), nullptr);
    // Collapsed, the text is cut below its first four lines; a label centres what does not
    // fit, which would show lines from the middle.
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With a line spacing of 16 pixels the limit is 64. The label still holds the whole text; only
    // its height is held back.
    if (!expanded)
        body->setMaximumHeight(body->fontMetrics().lineSpacing() * 4);
    card.body->addWidget(body);
    // The height limit above applies whatever this helper answers, so its idea of a long text has
    // to fit four lines; otherwise text would be cut with no button to open it.
    if (pd::descriptionNeedsToggle(text)) {
        auto *toggle = new QPushButton(expanded ? t("product.detail.description.show_less")
                                                             : t("product.detail.description.show_more"));
        toggle->setObjectName(QStringLiteral("productDescriptionToggle"));
        toggle->setFlat(true);
        QObject::connect(toggle, &QPushButton::clicked, context, std::move(onToggle));
        card.body->addWidget(toggle, 0, Qt::AlignLeft);
        auto *fade = new QVariantAnimation(card.frame);
        fade->setObjectName(QStringLiteral("productDescriptionFade"));
        fade->setDuration(kDetailDescriptionFadeMs);
    }
    return card.frame;
}

// Returns null when there is neither a picture nor a video. selectedIndex belongs to the caller
// and is corrected in place, so it must refer to a variable that lives on if the choice is to be
// remembered. onSelect must be callable, and page bounds the thumbnail connections and becomes the
// parent of the full-screen dialog.
QWidget *detailMediaSection(const Product &product, int &selectedIndex, QWidget *page, std::function<void(int)> onSelect,
                            const std::function<std::optional<QString>()> &accessToken, const VideoTileDeps &videoTile)
{
    const QList<ImageEmbed> &images = product.images;
    const QString video = detailProductVideo(product);
    if (images.isEmpty() && video.isEmpty())
        return nullptr;
    DetailCard card = detailCard(QStringLiteral("media"), QStringLiteral("🖼"), QStringLiteral("product.detail.sections.media"), nullptr);
    if (!images.isEmpty()) {
        // The remembered index may come from a longer list: 4 with three pictures left becomes 2.
        // The check for an empty list has to come first, since clamp needs an upper bound that is
        // not below the lower one.
        selectedIndex = std::clamp(selectedIndex, 0, int(images.size()) - 1);
        auto *selected = new AppNetworkImage(images.at(selectedIndex).url, std::nullopt, std::nullopt, ImageFit::cover);
        selected->setObjectName(QStringLiteral("productMediaSelected"));
        selected->setMinimumHeight(180);
        card.body->addWidget(selected);
        FlowLayout *thumbs = detailWrapRow(card.body, QStringLiteral("productMediaThumbs"));
        // One cover, whatever the answer marks: the first picture marked so.
        const auto cover = std::find_if(images.cbegin(), images.cend(),
                                        [](const ImageEmbed &image) { return image.isCover.value_or(false); });
        // -1 matches no thumbnail, so without a marked picture no badge is drawn.
        const qsizetype coverAt = cover == images.cend() ? -1 : qsizetype(cover - images.cbegin());
        for (qsizetype i = 0; i < images.size(); ++i) {
            auto *thumb = new QPushButton;
            thumb->setObjectName(QStringLiteral("productMediaThumb%1").arg(i));
            thumb->setFixedSize(64, 64);
            thumb->setStyleSheet(i == selectedIndex ? QStringLiteral("border:2px solid #1565C0;border-radius:8px;")
                                                      : QStringLiteral("border:1px solid #E0E0E0;border-radius:8px;"));
            auto *thumbLayout = new QVBoxLayout(thumb);
            thumbLayout->setContentsMargins(2, 2, 2, 2);
            auto *picture = new AppNetworkImage(images.at(i).url, 60, 60, ImageFit::cover);
            // Lets clicks pass through to the button underneath; otherwise the picture covering it
            // would receive them and the thumbnail could not be selected.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            thumbLayout->addWidget(picture);
            if (i == coverAt)
                thumbLayout->addWidget(detailLabel(t("product.edit.media.cover_badge"), QStringLiteral("productMediaCover"), thumb,
                                                   QStringLiteral("color:white;background:rgba(0,0,0,140);font-size:9px;")));
            const int index = int(i);
            // The callback is copied into every thumbnail's handler because all of them need it
            // after this function has returned. The borders are not touched on a click; they
            // follow selectedIndex at the next build.
            QObject::connect(thumb, &QPushButton::clicked, page, [onSelect, index] { onSelect(index); });
            thumbs->addWidget(thumb);
        }
        // The plural ending is handed to the translated text as its own value: empty for exactly
        // one picture, "s" for more.
        card.body->addWidget(detailLabel(t("product.detail.media.images_count",
                                           {{"count", QString::number(images.size())},
                                            {"suffix", images.size() == 1 ? QString() : QStringLiteral("s")}}),
                                         QStringLiteral("productMediaCount"), nullptr));
    }
    if (!video.isEmpty()) {
        if (!images.isEmpty())
            detailDivider(card.body);
        // Asked for once, while building, and then shared by the small tile and the full-screen
        // one. Opening the video later uses this same token, so a newer one is picked up only when
        // the section is built again.
        const std::optional<QString> token = accessToken ? accessToken() : std::nullopt;
        // The tile's callback may run after the page has gone, so it checks a guarded pointer
        // before using the page as a parent.
        QPointer<QWidget> self(page);
        // A copy of its own, because the callback outlives this call and must not hold the
        // caller's reference.
        const VideoTileDeps videoDeps = videoTile;
        auto *tile = new AppVideoTile(video, std::nullopt, 12, [self, video, token, videoDeps] {
            if (!self)
                return;
            auto *full = new QDialog(self);
            full->setObjectName(QStringLiteral("productVideoFullScreen"));
            // The dialog is shown without blocking and no pointer to it is kept, so it has to
            // delete itself. The back button's reject() counts as closing for this attribute, and
            // the widgets inside go with the dialog.
            full->setAttribute(Qt::WA_DeleteOnClose);
            full->setStyleSheet(QStringLiteral("background:black;"));
            auto *col = new QVBoxLayout(full);
            auto *top = new QHBoxLayout;
            auto *close = new QToolButton(full);
            close->setText(QStringLiteral("←"));
            close->setStyleSheet(QStringLiteral("color:white;"));
            QObject::connect(close, &QToolButton::clicked, full, &QDialog::reject);
            top->addWidget(close);
            top->addWidget(detailLabel(t("product.detail.media.product_video"), QString(), full, QStringLiteral("color:white;")), 1);
            col->addLayout(top);
            // The big tile gets an empty callback, so it does not open a further full-screen
            // dialog from within this one.
            auto *big = new AppVideoTile(video, std::nullopt, 0, {}, token, full, videoDeps);
            col->addWidget(big, 1);
            full->showFullScreen();
        }, token, nullptr, videoDeps);
        tile->setObjectName(QStringLiteral("productMediaVideo"));
        card.body->addWidget(tile);
    }
    return card.frame;
}

} // namespace product_detail
} // namespace zv
