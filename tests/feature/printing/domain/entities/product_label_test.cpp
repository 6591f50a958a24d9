/*
 * Covers what goes on a product label: fitting a barcode text to the chosen symbology, margins and
 * sizes, and reading, writing, copying and comparing the label configuration. The barcode rules
 * are run through ProductLabelData, which returns either the text to encode or nothing. For
 * ProductLabelConfig the tests separate three groups of values: defaults of a new design,
 * fallbacks used when reading JSON, and per-print texts that are neither stored nor compared.
 */
#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/product_label_data.h"

#include "feature/printing/esc_pos_test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

using BT = BarcodeLabelType;

QJsonObject labelJson(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Sets only the barcode, so the result depends on that text and the type alone.
std::optional<QString> effective(const QString &barcode, BT type)
{
    ProductLabelData data;
    data.barcode = barcode;
    return data.effectiveBarcodeData(type);
}

TEST(EffectiveBarcodeData, FitsTheTextToEachSymbology)
{
    struct Case {
        const char *barcode;
        BT type;
        std::optional<QString> expected;
    };
    const std::optional<QString> none;
    // The same 12 digits differ by type: as EAN-13 they lack a check digit, as UPC-A they are
    // complete. For EAN-13, 26 + 3 * 22 = 92, so 8 is appended; for UPC-A the first 11 digits give
    // 3 * 26 + 20 = 98, so the last must be 2. Dashes are dropped before counting, and a wrong
    // check digit gives nothing. Code 39 raises letters to upper case but refuses an underscore;
    // Code 128 refuses a tab and an accented letter; QR takes the text as it is.
    const Case cases[] = {
        {"123456789012", BT::ean13, QStringLiteral("1234567890128")},
        {"1234567890128", BT::ean13, QStringLiteral("1234567890128")},
        {"1234567890127", BT::ean13, none},
        {"1234-5678-9012", BT::ean13, QStringLiteral("1234567890128")},
        {"12345", BT::ean13, none},
        {"123456789012", BT::upcA, QStringLiteral("123456789012")},
        {"123456789013", BT::upcA, none},
        {"12345678901", BT::upcA, QStringLiteral("123456789012")},
        {"1-23456-78901-2", BT::upcA, QStringLiteral("123456789012")},
        {"sku-001", BT::code39, QStringLiteral("SKU-001")},
        {"A B.$/+%", BT::code39, QStringLiteral("A B.$/+%")},
        {"sku_001", BT::code39, none},
        {"sku_001", BT::code128, QStringLiteral("sku_001")},
        {"a\tb", BT::code128, none},
        {"caf\u00e9", BT::code128, none},
        {"any text \u2713", BT::qrCode, QStringLiteral("any text \u2713")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(effective(QString::fromUtf8(c.barcode), c.type), c.expected)
            << c.barcode << " as " << enumName(c.type).toStdString();
}

TEST(EffectiveBarcodeData, AnEmptyBarcodeGivesNothingForEveryType)
{
    // Walks the enumeration by its count, so a type added later is tested without editing this
    // loop.
    for (std::size_t i = 0; i < enumCount<BT>(); ++i)
        EXPECT_FALSE(effective(QString(), BT(i))) << i;
}

TEST(LabelSize, SuggestsAMarginByHeight)
{
    // The margin follows height, not width: 50 mm wide labels get 1.0 at 80 mm high but 0.5 at 25
    // mm. The lowest height with 1.0 here is 48 mm.
    const std::pair<LabelSize, double> cases[] = {
        {LabelSize::size50x80, 1.0}, {LabelSize::size3x2, 1.0},   {LabelSize::size48x48, 1.0},
        {LabelSize::size38x25, 0.5}, {LabelSize::size32x25, 0.5}, {LabelSize::size50x25, 0.5},
        {LabelSize::size32x19, 0.5},
    };
    for (const auto &[size, margin] : cases)
        EXPECT_EQ(defaultMarginMm(size), margin) << enumName(size).toStdString();
    EXPECT_EQ(labelSizeLabel(LabelSize::size3x2), QStringLiteral("3\u00D72 in (76\u00D751 mm)"));
    EXPECT_EQ(labelWidthMm(LabelSize::size3x2), 76.2);
}

TEST(ProductLabelConfigJson, AnEmptyObjectGivesTheReadingFallbacks)
{
    const ProductLabelConfig read = ProductLabelConfig::fromJson(QJsonObject());
    const ProductLabelConfig design;
    EXPECT_NE(read, design);
    // Starts from a new design and changes just the five fields whose reading fallback differs,
    // for example a margin of 3.0 against 2.0. Making the two sets of defaults the same would
    // change how stored labels with missing keys are read.
    ProductLabelConfig expected = design;
    expected.showBarcodeText = true;
    expected.showSku = true;
    expected.showStoreName = true;
    expected.showAlignmentGuides = true;
    expected.marginMm = 3.0;
    EXPECT_EQ(read, expected);
    // Equality ignores these texts, so the comparison above cannot show that they are unset.
    EXPECT_FALSE(read.barcodeData || read.priceText || read.productName);
}

TEST(ProductLabelConfigJson, UnknownNamesFallBackAndWrongKindsFail)
{
    // Names of the wrong case or unknown ones fall back, while the whole number 4 is accepted for
    // a decimal field.
    const auto c = ProductLabelConfig::fromJson(labelJson(R"({"size":"SIZE38x25","barcodeType":"pdf417","marginMm":4})"));
    EXPECT_EQ(c.size, LabelSize::size50x80);
    EXPECT_EQ(c.barcodeType, BT::qrCode);
    EXPECT_EQ(c.marginMm, 4.0);
    EXPECT_EQ(ProductLabelConfig::fromJson(labelJson(R"({"size":"size38x25"})")).size, LabelSize::size38x25);

    // A fraction is refused for a line count, and 1 does not stand for true.
    for (const char *json : {R"({"marginMm":"3"})", R"({"nameMaxLines":2.5})", R"({"showPrice":1})",
                             R"({"barcodeHeightDots":"80"})"}) {
        EXPECT_THROW(ProductLabelConfig::fromJson(labelJson(json)), json::JsonReadError) << json;
    }
}

TEST(ProductLabelConfigJson, WritesTheStoredFieldsInOrderWithDecimalFractions)
{
    ProductLabelConfig c;
    c.priceText = QStringLiteral("$1.00");
    c.productName = QStringLiteral("Tea");
    const QStringList keys = c.toJson().keys();
    // The two texts set above are not among the 28 keys, since they belong to a single print.
    ASSERT_EQ(keys.size(), 28);
    EXPECT_EQ(keys.first(), QStringLiteral("size"));
    EXPECT_EQ(keys.at(8), QStringLiteral("usdToKhrRate"));
    EXPECT_EQ(keys.last(), QStringLiteral("manualVerticalOffsetMm"));
    EXPECT_FALSE(keys.contains(QStringLiteral("priceText")));

    const QByteArray text = c.toJson().toJsonText();
    // Decimal fields keep a fraction even when whole, as in 4100.0, while integer fields such as
    // nameMaxLines are written without one.
    EXPECT_TRUE(text.contains(R"("usdToKhrRate":4100.0)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("marginMm":2.0)")) << text.constData();
    EXPECT_TRUE(text.contains(R"("manualVerticalOffsetMm":0.0})")) << text.constData();
    EXPECT_TRUE(text.contains(R"("nameMaxLines":2,)")) << text.constData();

    const ProductLabelConfig back = ProductLabelConfig::fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_EQ(back, c);
    // The equality above holds although c has a price text and the configuration read back has
    // none, so its absence needs its own check.
    EXPECT_FALSE(back.priceText);
}

TEST(ProductLabelConfig, PerPrintTextsTakeNoPartInEqualityAndCanBeCleared)
{
    const ProductLabelConfig a = ProductLabelConfig().copyWith({.priceText = QStringLiteral("$1.00")});
    const ProductLabelConfig b = a.copyWith({.priceText = QStringLiteral("$2.00"), .productName = QStringLiteral("X")});
    // Price and product name both differ here, yet the configurations are equal. Code that must
    // notice a changed price cannot rely on this comparison.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b.productName, QStringLiteral("X"));
    // Giving std::nullopt clears a text, while leaving the argument out, as on the next line,
    // keeps it.
    EXPECT_FALSE(b.copyWith({.productName = std::nullopt}).productName);
    EXPECT_EQ(b.copyWith({}).priceText, QStringLiteral("$2.00"));
    EXPECT_NE(a, a.copyWith({.marginMm = 1.5}));
}

TEST(ProductLabelData, CopyReplacesBarcodeAndClearsSku)
{
    ProductLabelData d;
    d.name = QStringLiteral("Tea");
    d.barcode = QStringLiteral("1");
    d.sku = QStringLiteral("T-1");
    // The barcode is replaced while the SKU, which is optional, is cleared by std::nullopt; the
    // name was not given and stays.
    const ProductLabelData c = d.copyWith({.barcode = QStringLiteral("2"), .sku = std::nullopt});
    EXPECT_EQ(c.barcode, QStringLiteral("2"));
    EXPECT_FALSE(c.sku);
    EXPECT_EQ(c.name, d.name);
    EXPECT_EQ(d.copyWith(), d);
}

} // namespace
} // namespace zv
