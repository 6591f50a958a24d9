/*
 * Exercises two sheets through their widgets: one turns named axes into variant combinations, the
 * other edits a single variant. A fixture gives them a shown host widget and an in-memory currency
 * repository, and waits for the currency control to become enabled before a test touches the
 * sheet. Tests then fill fields, call generate() or submit(), and read the outcome from choice()
 * or result(), which stay empty after a refusal. Currency switches and submits return tasks that
 * have to finish before their effects are checked. Where a product id is given, the fixture's
 * repository is passed too, and the recorded requests show what was sent or that nothing was.
 */
#include "core/services/translator.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/variant_axis_sheet.h"
#include "feature/product/presentation/widgets/variant_edit_sheet.h"
#include "feature/product/data/product_repository_fixture.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {
namespace {

// Keeps the settings in memory, so a value the sheet saves can be read back from the same object.
// The coroutines never co_await, so each one runs to its end without suspending.
class VariantSheetsCurrency final : public CurrencyRepository {
public:
    // Starts default-constructed, so the amounts expected in the currency switch test depend on
    // the default rates of CurrencySettingsEntity.
    CurrencySettingsEntity settings{};

    QCoro::Task<CurrencySettingsEntity> getSettings() override { co_return settings; }
    QCoro::Task<> saveSettings(CurrencySettingsEntity next) override
    {
        settings = next;
        co_return;
    }
    QCoro::Task<> recordRateChange(QString, SupportedCurrency, bool, double, double) override { co_return; }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override { co_return {}; }
};

// A sheet is created with host as its first argument but owned by a unique_ptr in the test body,
// so it is destroyed before TearDown() runs.
class VariantSheetsTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        // Some tests compare with literal English such as "Add Variant", so the texts are loaded
        // before a sheet is built.
        Translator::instance().load();
        // A new repository per test keeps a currency saved by one test from changing the start of
        // the next.
        currency = std::make_shared<VariantSheetsCurrency>();
        host = std::make_unique<QWidget>();
        host->resize(900, 800);
        host->show();
    }
    void TearDown() override
    {
        // The widgets go before the base fixture is torn down, because a sheet may hold its repo.
        host.reset();
        ProductRepositoryFixture::TearDown();
    }

    // The caller owns the returned sheet and wraps it in a unique_ptr.
    VariantAxisSheet *axisSheet()
    {
        auto *sheet = new VariantAxisSheet(host.get(), currency);
        // Tests read choice() after generate() has accepted the input. If closing deleted the
        // sheet, that read would touch freed memory and the unique_ptr would delete it a second
        // time.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->open();
        // Typing before the control is enabled could run ahead of the loaded currency settings.
        // EXPECT is used because ASSERT only compiles in a function returning void.
        EXPECT_TRUE(waitUntil([&] { return sheet->findChild<QWidget *>(QStringLiteral("variantAxisCurrency"))->isEnabled(); }));
        return sheet;
    }

    // The arguments decide where submit() goes. Without a product id the result is built locally,
    // and the same holds for an existing variant that has no id, even under a product. An existing
    // variant with an id is sent as PATCH, and no existing variant under a product id is sent as
    // POST.
    VariantEditSheet *editSheet(std::optional<VariantEditModel> existing, const QString &productId = {})
    {
        VariantEditRequest request;
        request.existing = std::move(existing);
        // The product id and the repository are set together or not at all, so a request never has
        // one without the other.
        if (!productId.isEmpty()) {
            request.productId = productId;
            request.repository = repo;
        }
        auto *sheet = new VariantEditSheet(host.get(), request, currency);
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->open();
        EXPECT_TRUE(waitUntil([&] { return sheet->findChild<QWidget *>(QStringLiteral("variantEditCurrency"))->isEnabled(); }));
        return sheet;
    }

    // Waits until the task is done. A temporary such as sheet->submit() lives until the end of the
    // calling statement, so the reference stays valid during the wait. ASSERT returns only from
    // this helper: after a timeout the test is marked failed but its next lines still run.
    template <class Task> void finish(Task &&task)
    {
        ASSERT_TRUE(waitUntil([&] { return task.isDone(); }));
    }

    std::shared_ptr<VariantSheetsCurrency> currency;
    std::unique_ptr<QWidget> host;
};

TEST_F(VariantSheetsTest, PicturesOfBothSheets)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        // Gives for example "480x860", so the pictures of the two window sizes do not overwrite
        // each other.
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        host->resize(size);
        host->show();
        {
            // The inner scope destroys the axis sheet before the edit sheet is opened on the same
            // host.
            std::unique_ptr<VariantAxisSheet> sheet(axisSheet());
            sheet->addAxis(QStringLiteral("Size"));
            sheet->axisValues(0)->setText(QStringLiteral("S, M, L"));
            sheet->addAxis(QStringLiteral("ពណ៌ Colour"));
            sheet->axisValues(1)->setText(QStringLiteral("Red, Blue"));
            // Three sizes times two colours.
            EXPECT_EQ(sheet->comboCount(), 6);
            testing::saveScreenshot(sheet.get(), QStringLiteral("variant_axis_sheet_") + tag);
        }
        VariantEditModel stored{QStringLiteral("v1")};
        // The braces above fill localId. It is id that marks the variant as stored, which makes
        // the stock read-only and sends a submit to the service.
        stored.id = QStringLiteral("v1");
        stored.sku = QStringLiteral("TS-M-RED");
        stored.barcode = QStringLiteral("8851235003418");
        stored.price = 12.5;
        stored.stock = 8;
        stored.attributes = OrderedVariantMap{{QStringLiteral("Size"), QStringLiteral("M")}};
        std::unique_ptr<VariantEditSheet> sheet(editSheet(stored, QStringLiteral("p1")));
        testing::saveScreenshot(sheet.get(), QStringLiteral("variant_edit_sheet_") + tag);
    }
}

TEST_F(VariantSheetsTest, AxisSheetCountsCombinationsAndHandsOverTrimmedAxes)
{
    std::unique_ptr<VariantAxisSheet> sheet(axisSheet());
    // Without an axis there is nothing to combine, so the button is disabled and carries its plain
    // text without a count.
    EXPECT_FALSE(sheet->generateButton()->isEnabled());
    EXPECT_EQ(sheet->generateButton()->text(), t("product.edit.variants.generate"));
    sheet->addAxis(QStringLiteral("Size"));
    sheet->axisValues(0)->setText(QStringLiteral("S, M, L"));
    sheet->addAxis(QString());
    sheet->addAxis(QString()); // a second unnamed axis is not added
    EXPECT_EQ(sheet->axisCount(), 2);
    // The blanks stay in the field while editing and are removed only when the axes are handed
    // over, where the name is expected as "Color".
    sheet->axisName(1)->setText(QStringLiteral(" Color "));
    // Values are split at the comma, with or without a blank after it. Two values here times three
    // sizes give the 6 in the button text.
    sheet->axisValues(1)->setText(QStringLiteral("Red,Blue"));
    EXPECT_EQ(sheet->comboCount(), 6);
    EXPECT_EQ(sheet->generateButton()->text(),
              t("product.edit.variants.axis_sheet.generate_variants", {{"count", QStringLiteral("6")}, {"suffix", QStringLiteral("s")}}));
    // The comparison ignores case but not blanks, so "size" matches "Size". The same rule makes
    // addAxis() ignore "SIZE" below, and the count stays at 2.
    EXPECT_TRUE(sheet->presetTaken(QStringLiteral("size")));
    EXPECT_FALSE(sheet->presetTaken(QStringLiteral("Color"))); // " Color " is not "color"
    sheet->addAxis(QStringLiteral("SIZE"));
    EXPECT_EQ(sheet->axisCount(), 2);

    // A comma before a group of three digits is a thousands separator, so this is read as 1250.5.
    sheet->priceField()->setText(QStringLiteral("1,250.5"));
    // A default stock of -3 or abc is refused under the field and kept as typed, never made 0.
    for (const char *bad : {"-3", "abc", "x-3"}) {
        // Price and axes are already valid at this point, so the stock alone can be the reason for
        // the refusal.
        sheet->stockField()->setText(QString::fromLatin1(bad));
        sheet->generate();
        EXPECT_FALSE(sheet->choice().has_value()) << bad;
        EXPECT_FALSE(sheet->stockMessage()->isHidden()) << bad;
        EXPECT_EQ(sheet->stockField()->text(), QString::fromLatin1(bad));
    }
    // An empty stock is accepted and becomes 0, unlike a text that is no number.
    sheet->stockField()->clear();
    sheet->generate();
    ASSERT_TRUE(sheet->choice().has_value());
    const VariantAxisChoice &choice = *sheet->choice();
    ASSERT_EQ(choice.axes.size(), 2);
    EXPECT_EQ(choice.axes[1].first, QStringLiteral("Color"));
    EXPECT_EQ(choice.axes[0].second, QStringList({QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")}));
    EXPECT_EQ(choice.defaultPrice, 1250.5);
    EXPECT_EQ(choice.defaultStock, 0);
}

TEST_F(VariantSheetsTest, AxisSheetMovesNothingAboveTheAxesWhenTheFirstAxisComes)
{
    std::unique_ptr<VariantAxisSheet> sheet(axisSheet());
    // Lets the pending layout work run first, so that both positions are taken from a settled
    // layout.
    QApplication::processEvents();
    const int priceY = sheet->priceField()->mapTo(sheet.get(), QPoint()).y();
    sheet->addAxis(QStringLiteral("Color"));
    QApplication::processEvents();
    // Proves that the combinations label has really appeared. Without this check an unchanged
    // price position would prove nothing.
    EXPECT_TRUE(sheet->findChild<QLabel *>(QStringLiteral("variantAxisCombos"))->isVisible());
    EXPECT_EQ(sheet->priceField()->mapTo(sheet.get(), QPoint()).y(), priceY);
}

TEST_F(VariantSheetsTest, AxisSheetFitsANarrowWindow)
{
    // At 480 px the quick-add chips, the value chips and the stock field stay inside the sheet:
    // they wrap and stack instead of widening it past the window.
    host->resize(480, 860);
    std::unique_ptr<VariantAxisSheet> sheet(axisSheet());
    sheet->addAxis(QStringLiteral("Size"));
    sheet->axisValues(0)->setText(QStringLiteral("XS, S, M, L, XL, XXL, 3XL, 4XL"));
    sheet->resize(480, sheet->height());
    // Positions and widths mean something only once the layout has run, so the loop keeps
    // processing events until the stock field has a real size.
    ASSERT_TRUE(waitUntil([&] {
        QApplication::processEvents();
        return sheet->stockField()->isVisible() && sheet->stockField()->width() > 0;
    }));
    QList<QWidget *> parts{sheet->stockField(), sheet->priceField()};
    for (auto *w : sheet->findChildren<QPushButton *>(QStringLiteral("variantAxisPreset")))
        parts.append(w);
    for (auto *w : sheet->findChildren<QPushButton *>(QStringLiteral("variantAxisValueChip")))
        parts.append(w);
    // findChildren() returns an empty list for a name that matches nothing, and the loop below
    // would then pass with only the two fields. The eight values typed above should give eight
    // chips on top of those two.
    ASSERT_GT(parts.size(), 8);
    for (QWidget *w : parts) {
        // A widget's own position is relative to its parent, so it is mapped into sheet
        // coordinates before being compared with the sheet's width.
        const QRect inSheet(w->mapTo(sheet.get(), QPoint(0, 0)), w->size());
        EXPECT_LE(inSheet.right(), sheet->width()) << qPrintable(w->objectName() + u' ' + w->property("text").toString());
    }
    // A visible horizontal bar would mean that some content is still wider than its view, even if
    // the parts checked above fit.
    for (auto *scroll : sheet->findChildren<QScrollArea *>())
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

TEST_F(VariantSheetsTest, AxisSheetValidatesThePrice)
{
    std::unique_ptr<VariantAxisSheet> sheet(axisSheet());
    sheet->addAxis(QStringLiteral("Size"));
    sheet->axisValues(0)->setText(QStringLiteral("S, M, S"));
    // valuesOf() keeps duplicates, so "S, M, S" counts as three values.
    EXPECT_EQ(VariantAxisSheet::valuesOf(sheet->axisValues(0)->text()).size(), 3);
    // Only the first match is removed and the rest is joined again with a comma and a blank.
    // Removing the last S would have left "S, M".
    sheet->removeValue(0, QStringLiteral("S"));
    EXPECT_EQ(sheet->axisValues(0)->text(), QStringLiteral("M, S"));
    struct Case {
        const char *price;
        const char *error;
    };
    // An empty price has its own message, while zero and unreadable text share another. "1,5" is
    // refused rather than guessed as 1.5 or 15, because its comma does not stand before a group of
    // three digits.
    for (const Case &c : {Case{"", "product.edit.variants.axis_sheet.price_required_error"},
                          Case{"0", "product.edit.variants.axis_sheet.price_gt_zero_error"},
                          Case{"abc", "product.edit.variants.axis_sheet.price_gt_zero_error"},
                          Case{"1,5", "product.edit.variants.axis_sheet.price_gt_zero_error"}}) {
        sheet->priceField()->setText(QString::fromLatin1(c.price));
        sheet->generate();
        EXPECT_FALSE(sheet->choice().has_value()) << c.price;
        EXPECT_EQ(sheet->priceError()->text(), t(c.error)) << c.price;
    }
    // With values but no name nothing is generated and the sheet stays.
    sheet->axisName(0)->clear();
    // The price is valid now, so only the missing axis name can stop generate().
    sheet->priceField()->setText(QStringLiteral("2"));
    sheet->generate();
    EXPECT_FALSE(sheet->choice().has_value());
}

TEST_F(VariantSheetsTest, AxisSheetKeepsThePriceAcrossACurrencySwitch)
{
    std::unique_ptr<VariantAxisSheet> sheet(axisSheet());
    sheet->addAxis(QStringLiteral("Size"));
    sheet->axisValues(0)->setText(QStringLiteral("S"));
    // keyClicks() sends real key events and so also raises textEdited, which setText() does not.
    QTest::keyClicks(sheet->priceField(), QStringLiteral("2.50"));
    finish(sheet->toggleInputCurrency());
    // The switch is stored through the repository, not just kept in the sheet.
    EXPECT_EQ(currency->settings.priceInputCurrency, SupportedCurrency::khr);
    // The riel text is a rounded figure. If 10300 were exact, the rate would be 4120 and the 10000
    // riel typed below would give 2.43 at that rate, not the expected 2.44.
    EXPECT_EQ(sheet->priceField()->text(), QStringLiteral("10300"));
    finish(sheet->toggleInputCurrency());
    // Switching back restores the typed text with its trailing zero, so the rounding of the riel
    // text does not leak into the price.
    EXPECT_EQ(sheet->priceField()->text(), QStringLiteral("2.50"));
    // The third switch leaves the field in riel, so the 10000 typed next is a riel amount, while
    // defaultPrice is still expected in dollars.
    finish(sheet->toggleInputCurrency());
    sheet->priceField()->clear();
    QTest::keyClicks(sheet->priceField(), QStringLiteral("10000"));
    sheet->generate();
    ASSERT_TRUE(sheet->choice().has_value());
    EXPECT_DOUBLE_EQ(sheet->choice()->defaultPrice, 2.44); // whole cents of 10000 riel
}

TEST_F(VariantSheetsTest, EditSheetAddsLocallyWithoutAProductId)
{
    std::unique_ptr<VariantEditSheet> sheet(editSheet(std::nullopt));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Add Variant"));
    EXPECT_EQ(sheet->submitButton()->text(), t("product.edit.variants.edit_sheet.add"));
    EXPECT_FALSE(sheet->stockField()->isReadOnly());
    EXPECT_TRUE(sheet->activeRow()->isHidden());

    for (const char *bad : {"0", "   ", "-3", "abc"}) {
        sheet->priceField()->setText(QString::fromLatin1(bad));
        finish(sheet->submit());
        EXPECT_FALSE(sheet->priceError()->isHidden()) << bad;
        EXPECT_FALSE(sheet->result().has_value());
    }
    // A blank also works as a thousands separator, so this is read as 1000.
    sheet->priceField()->setText(QStringLiteral("1 000"));
    // Stock may be a fraction, unlike the sort order.
    sheet->stockField()->setText(QStringLiteral("2.5"));
    // A SKU made only of blanks ends up as no value rather than as an empty string.
    sheet->skuField()->setText(QStringLiteral("  "));
    sheet->addPreset(QStringLiteral("Color"));
    sheet->addPreset(QStringLiteral("color")); // taken
    EXPECT_EQ(sheet->attributeCount(), 1);
    EXPECT_TRUE(sheet->swatchesShown(0));
    sheet->chooseSwatch(0, QStringLiteral("Blue"));
    sheet->addCustom();
    // The trailing blank keeps the name from matching for the swatches, but submit() trims it.
    // Both rows then become "Color", and the later value Navy replaces Blue.
    sheet->attributeName(1)->setText(QStringLiteral("Color "));
    EXPECT_FALSE(sheet->swatchesShown(1));
    sheet->attributeValue(1)->setText(QStringLiteral("Navy")); // same trimmed name: replaces at the first place
    // This row gets a value but no name, so submit() leaves it out of the attributes.
    sheet->addCustom();
    sheet->attributeValue(2)->setText(QStringLiteral("dropped"));
    finish(sheet->submit());
    ASSERT_TRUE(sheet->result().has_value());
    const VariantEditModel &r = *sheet->result();
    EXPECT_EQ(r.price, 1000);
    EXPECT_EQ(r.stock, 2.5);
    EXPECT_FALSE(r.sku.has_value());
    EXPECT_EQ(r.attributes, (OrderedVariantMap{{QStringLiteral("Color"), QStringLiteral("Navy")}}));
    EXPECT_TRUE(service.requests().isEmpty());
}

// Each row has one bad number among valid ones, so a refusal can be traced to a single field. An
// empty expected message means that the label must not be shown.
TEST_F(VariantSheetsTest, EditSheetRefusesANumberThatCannotBeMeantUnderItsField)
{
    struct Case {
        const char *price, *stock, *coins;
        const char *stockMessage, *coinMessage;
        bool priceRefused;
    };
    // Stock is accepted from 0 to 1000000, so -4 and 99999999999 fail at opposite ends with
    // different messages. For the price, 2.755 has more than two decimals and 99999999999 is too
    // large.
    const Case cases[] = {
        {"5", "-4", "", "Enter 0 or more", "", false},
        {"5", "abc", "", "Enter a number, digits only", "", false},
        {"5", "99999999999", "", "Enter 1000000 or less", "", false},
        {"5", "3", "abc", "", "Enter a number, digits only", false},
        {"5", "3", "-5", "", "Enter 0 or more", false},
        {"2.755", "3", "", "", "", true},
        {"99999999999", "3", "", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.price) + "|" + c.stock + "|" + c.coins);
        // A new sheet per row keeps a message left by one row from showing up in the next.
        std::unique_ptr<VariantEditSheet> sheet(editSheet(std::nullopt));
        sheet->priceField()->setText(QString::fromLatin1(c.price));
        sheet->stockField()->setText(QString::fromLatin1(c.stock));
        // The switch is turned on only when the row has a coin text. With it off, an empty coin
        // price is not checked.
        sheet->coinSwitch()->setChecked(*c.coins != 0);
        if (auto *coins = sheet->findChild<QLineEdit *>(QStringLiteral("variantEditCoinPrice")))
            coins->setText(QString::fromLatin1(c.coins));
        finish(sheet->submit());
        EXPECT_FALSE(sheet->result().has_value());
        EXPECT_EQ(!sheet->priceError()->isHidden(), c.priceRefused);
        // isVisibleTo() also counts hidden parents between label and sheet, and does not depend on
        // the sheet itself being on screen. A missing or hidden label gives a null QString, which
        // compares equal to the empty text in the table.
        const auto shown = [&](const char *name) {
            auto *label = sheet->findChild<QLabel *>(QString::fromLatin1(name));
            return label && label->isVisibleTo(sheet.get()) ? label->text() : QString();
        };
        EXPECT_EQ(shown("variantEditStockMessage"), QString::fromLatin1(c.stockMessage));
        EXPECT_EQ(shown("variantEditCoinPriceMessage"), QString::fromLatin1(c.coinMessage));
        EXPECT_EQ(sheet->stockField()->text(), QString::fromLatin1(c.stock));
    }
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(VariantSheetsTest, EditSheetReadsStockAndSortOrder)
{
    // Has a localId but no id, so it is saved locally although a product id is given.
    VariantEditModel local{QStringLiteral("l1")};
    local.price = 3;
    std::unique_ptr<VariantEditSheet> sheet(editSheet(local, QStringLiteral("p1")));
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Edit Variant"));
    EXPECT_FALSE(sheet->stockField()->isReadOnly()); // not stored: editable, no service call
    sheet->stockField()->clear();
    QTest::keyClicks(sheet->stockField(), QStringLiteral("12"));
    // The coin price field is left empty. With the switch on, that is stored as 0.0 and not as a
    // missing value.
    sheet->coinSwitch()->setChecked(true);
    finish(sheet->submit());
    ASSERT_TRUE(sheet->result().has_value());
    EXPECT_EQ(sheet->result()->stock, 12);
    EXPECT_EQ(sheet->result()->coinPrice, 0.0);
    EXPECT_EQ(sheet->result()->localId, QStringLiteral("l1"));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(VariantSheetsTest, EditSheetUpdatesAStoredVariantOnTheService)
{
    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("products/p1/variants/v1"), [](const FakeRequest &) {
        // The reply differs from the input on purpose of the checks below: size is L where the
        // sheet sends M, the SKU is still OLD, and stock and barcode are absent.
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("v1")},
                                            {QStringLiteral("sku"), QStringLiteral("OLD")},
                                            {QStringLiteral("price"), 4.0},
                                            {QStringLiteral("options"), QJsonObject{{QStringLiteral("size"), QStringLiteral("L")}}}});
    });
    VariantEditModel stored{QStringLiteral("v1")};
    stored.id = QStringLiteral("v1");
    stored.sku = QStringLiteral("OLD");
    stored.barcode = QStringLiteral("885");
    stored.price = 3;
    stored.stock = 7.6;
    stored.attributes = OrderedVariantMap{{QStringLiteral("Size"), QStringLiteral("M")}};
    std::unique_ptr<VariantEditSheet> sheet(editSheet(stored, QStringLiteral("p1")));
    EXPECT_TRUE(sheet->stockField()->isReadOnly());
    // The field shows 7.6 rounded to 8. The result must still hold 7.6, so the rounded text is not
    // read back into the model.
    EXPECT_EQ(sheet->stockField()->text(), QStringLiteral("8"));
    EXPECT_FALSE(sheet->activeRow()->isHidden());
    sheet->skuField()->clear();
    sheet->barcodeField()->clear();
    sheet->priceField()->clear();
    QTest::keyClicks(sheet->priceField(), QStringLiteral("4"));
    // A fraction cannot be a place in the list: refused under the field, nothing sent.
    sheet->sortOrderField()->setText(QStringLiteral("1.5"));
    finish(sheet->submit());
    EXPECT_FALSE(sheet->result().has_value());
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("variantEditSortOrderMessage"))->text(), QStringLiteral("Enter a whole number"));
    EXPECT_TRUE(service.requests().isEmpty());
    sheet->sortOrderField()->clear();
    // The task is kept in a variable instead of being passed straight to finish(), so the sheet
    // can be checked while the request is still running.
    auto task = sheet->submit();
    EXPECT_TRUE(sheet->saving());
    sheet->reject(); // no closing while the service stores it
    EXPECT_TRUE(sheet->isVisible());
    finish(task);
    const FakeRequest patch = service.requests().last();
    // A cleared barcode is sent as an empty string, while a cleared SKU is left out. The price
    // travels as text with two decimals, the attribute name in lower case, and the read-only stock
    // not at all.
    EXPECT_EQ(patch.jsonObject(), obj(R"({"barcode":"","price":"4.00","attributes":{"size":"M"},"coin_enabled":false,"cash_enabled":true,"is_active":true})"));
    ASSERT_TRUE(sheet->result().has_value());
    const VariantEditModel &r = *sheet->result();
    EXPECT_EQ(r.stock, 7.6);
    // The cleared SKU comes back as OLD because the result takes it from the reply.
    EXPECT_EQ(r.sku, QStringLiteral("OLD"));
    EXPECT_FALSE(r.barcode.has_value());
    // Taken from the reply's options, not from the M that was sent.
    EXPECT_EQ(r.attributes, (OrderedVariantMap{{QStringLiteral("size"), QStringLiteral("L")}}));
    EXPECT_FALSE(r.sortOrder.has_value());
}

TEST_F(VariantSheetsTest, EditSheetKeepsInputsWhenTheServiceFails)
{
    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("products/p1/variants/v1"), [](const FakeRequest &) {
        return FakeResponse::failure(404, QStringLiteral("variant not found"));
    });
    VariantEditModel stored{QStringLiteral("v1")};
    stored.id = QStringLiteral("v1");
    stored.price = 3;
    std::unique_ptr<VariantEditSheet> sheet(editSheet(stored, QStringLiteral("p1")));
    sheet->skuField()->setText(QStringLiteral("NEW"));
    finish(sheet->submit());
    EXPECT_FALSE(sheet->result().has_value());
    // A failed save must end the saving state and enable the button again, with the typed SKU
    // kept, so the user can retry without entering it anew.
    EXPECT_FALSE(sheet->saving());
    EXPECT_EQ(sheet->submitError()->text(), QStringLiteral("variant not found"));
    EXPECT_EQ(sheet->skuField()->text(), QStringLiteral("NEW"));
    EXPECT_TRUE(sheet->submitButton()->isEnabled());
}

TEST_F(VariantSheetsTest, EditSheetCreatesANewVariantUnderAProductId)
{
    service.onHandler(QStringLiteral("POST"), QStringLiteral("products/p1/variants"), [](const FakeRequest &) {
        // The reply has neither stock nor options, so the result has to keep those from the typed
        // input.
        return FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("n1")},
                                            {QStringLiteral("sku"), QStringLiteral("SKU-9")},
                                            {QStringLiteral("price"), 2.0}});
    });
    std::unique_ptr<VariantEditSheet> sheet(editSheet(std::nullopt, QStringLiteral("p1")));
    sheet->priceField()->setText(QStringLiteral("2"));
    QTest::keyClicks(sheet->stockField(), QStringLiteral("4"));
    sheet->addPreset(QStringLiteral("Size"));
    sheet->attributeValue(0)->setText(QStringLiteral("M"));
    finish(sheet->submit());
    // On creation the attribute name is sent as typed, whereas the PATCH body has it in lower
    // case.
    EXPECT_EQ(service.requests().last().jsonObject().value(QStringLiteral("attributes")).toObject(),
              obj(R"({"Size":"M"})"));
    ASSERT_TRUE(sheet->result().has_value());
    const VariantEditModel &r = *sheet->result();
    // A new variant has no identity before it is stored, so the id from the reply fills both
    // localId and id.
    EXPECT_EQ(r.localId, QStringLiteral("n1"));
    EXPECT_EQ(r.id, QStringLiteral("n1"));
    EXPECT_EQ(r.stock, 4);
    EXPECT_EQ(r.imageIds, QStringList());
    EXPECT_FALSE(r.image.isValid());
    // The name is in lower case in the result, although "Size" was sent and the reply contained no
    // options.
    EXPECT_EQ(r.attributes, (OrderedVariantMap{{QStringLiteral("size"), QStringLiteral("M")}}));
}

TEST_F(VariantSheetsTest, EditSheetRefusesPicturesItCannotSend)
{
    std::unique_ptr<VariantEditSheet> sheet(editSheet(std::nullopt));
    // The contents are just the three letters GIF, since the refusal goes by the file name's
    // extension.
    const QString gif = writeFile(QStringLiteral("photo.GIF"), "GIF");
    sheet->acceptImage(PickedFile{gif, QStringLiteral("photo.GIF")});
    EXPECT_EQ(sheet->imageError()->text(), t("product.edit.variants.image_ext_not_allowed"));
    // One byte more than 5 MiB, that is 5242881 bytes, with an allowed extension, so only the size
    // can be the reason for the refusal.
    const QString big = writeFile(QStringLiteral("big.jpg"), QByteArray(5 * 1024 * 1024 + 1, 'x'));
    sheet->acceptImage(PickedFile{big, QStringLiteral("big.jpg")});
    EXPECT_EQ(sheet->imageError()->text(), t("product.edit.variants.image_too_large"));
    // A refused picture leaves no file behind in the sheet.
    EXPECT_FALSE(sheet->imageFile().has_value());
    // The extension check ignores case, so .JPG is accepted, and accepting it also hides the
    // message left by the picture before.
    const QString ok = writeFile(QStringLiteral("photo.JPG"), "jpeg");
    sheet->acceptImage(PickedFile{ok, QStringLiteral("photo.JPG")});
    EXPECT_TRUE(sheet->imageError()->isHidden());
    EXPECT_EQ(sheet->imageFile()->name, QStringLiteral("photo.JPG"));
}

} // namespace
} // namespace zv::testing
