/*
 * Drives the inventory, shipping, additional and review steps of product creation as a user would
 * and checks what they show and send. Data goes in through a step's constructor, setData or
 * setInputs; edits come back through a callback as key and value pairs, which StepLog keeps in
 * order. The tests play the holder of the data: they hand stored values back to a step and look at
 * its widgets by object name. An invalid QVariant sent under a key means that the field now holds
 * no value, which differs from sending nothing.
 */
#include "feature/product/presentation/pages/create/create_additional_step.h"
#include "feature/product/presentation/pages/create/create_inventory_step.h"
#include "feature/product/presentation/pages/create/create_review_step.h"
#include "feature/product/presentation/pages/create/create_shipping_step.h"
#include "feature/product/presentation/pages/create/create_fields.h"

#include "core/services/translator.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "support/applied_theme.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace zv::create_page {
namespace {

// What a step sent, in order.
struct StepLog {
    QList<std::pair<QString, QVariant>> sent;
    // The callback captures this, so the log must outlive the step and stay where it is. The tests
    // declare the log before the step, which destroys the step first.
    StepUpdate callback()
    {
        return [this](const QString &key, const QVariant &value) { sent.append({key, value}); };
    }
    // The last value sent under `key`; none (an invalid value) when none was sent.
    QVariant last(const QString &key) const
    {
        // Walks from the newest entry back, so a later value for the same key hides the earlier
        // ones.
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->first == key)
                return it->second;
        return {};
    }
    // Tells a cleared field from an untouched one: last gives an invalid value in both cases, but
    // only a cleared field has an entry here.
    bool sentKey(const QString &key) const
    {
        for (const auto &entry : sent)
            if (entry.first == key)
                return true;
        return false;
    }
};

class CreateLaterStepsTest : public ::testing::Test {
protected:
    // Runs before each test body, so the translator is loaded before a step builds its texts.
    void SetUp() override { Translator::instance().load(); }

    // Gives null when no child has that name and type; most callers use the result unchecked, so
    // renaming a widget crashes the test instead of failing it.
    template <class T> static T *named(QWidget *root, const QString &name)
    {
        return root->findChild<T *>(name);
    }
    // Sends real key events, because setText would not count as a user's edit and would not emit
    // textEdited. The old text is selected first, so the new text replaces it.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        // Typing an empty text would send no key at all, so Backspace deletes the selection
        // instead.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }
    // The inner edit has the same object name in each field, so the search must start from the
    // field and not from the step.
    static QLineEdit *editOf(QWidget *root, const QString &field)
    {
        return root->findChild<QWidget *>(field)->findChild<QLineEdit *>(QStringLiteral("createFieldEdit"));
    }
};

TEST_F(CreateLaterStepsTest, InventoryStoresTheThresholdAsARealAndShowsItOnReturn)
{
    StepLog log;
    auto step = std::make_unique<CreateInventoryStep>(OrderedVariantMap{}, log.callback());
    step->resize(600, 600);
    step->show();
    // An empty map shows the defaults: tracking on, backorder off and no threshold. Building and
    // showing the step must not send them.
    EXPECT_TRUE(named<QCheckBox>(step.get(), QStringLiteral("createTrackInventorySwitch"))->isChecked());
    EXPECT_FALSE(named<QCheckBox>(step.get(), QStringLiteral("createAllowBackorderSwitch"))->isChecked());
    QLineEdit *threshold = editOf(step.get(), QStringLiteral("createLowStockThreshold"));
    EXPECT_TRUE(threshold->text().isEmpty());
    EXPECT_TRUE(log.sent.isEmpty());

    type(threshold, QStringLiteral("7"));
    EXPECT_EQ(log.last(QStringLiteral("low_stock_threshold")), QVariant(7.0));
    // Leaving and coming back builds the step again from the stored value.
    step = std::make_unique<CreateInventoryStep>(OrderedVariantMap{{QStringLiteral("low_stock_threshold"), 7.0}}, log.callback());
    // The edit is looked up again because the assignment above destroyed the old step, and the
    // threshold pointer with it.
    EXPECT_EQ(editOf(step.get(), QStringLiteral("createLowStockThreshold"))->text(), QStringLiteral("7.0"));

    step->show();
    // Emptied so that the sentKey check below can be met only by the coming edit, not by the 7
    // typed before.
    log.sent.clear();
    type(editOf(step.get(), QStringLiteral("createLowStockThreshold")), QStringLiteral("abc"));
    // Both checks are needed: the key must be sent, so that the holder drops the old 7.0, and its
    // value must be invalid.
    EXPECT_TRUE(log.sentKey(QStringLiteral("low_stock_threshold")));
    EXPECT_FALSE(log.last(QStringLiteral("low_stock_threshold")).isValid());
    // x-3 and -3 are refused under the field and kept as typed; nothing is stored for them.
    for (const char *bad : {"x-3", "-3"}) {
        type(editOf(step.get(), QStringLiteral("createLowStockThreshold")), QString::fromLatin1(bad));
        EXPECT_FALSE(log.last(QStringLiteral("low_stock_threshold")).isValid()) << bad;
        EXPECT_EQ(editOf(step.get(), QStringLiteral("createLowStockThreshold"))->text(), QString::fromLatin1(bad));
        EXPECT_FALSE(named<CField>(step.get(), QStringLiteral("createLowStockThreshold"))->message().isEmpty()) << bad;
    }
    // A good value after a refused one must be stored and must also take the message away.
    type(editOf(step.get(), QStringLiteral("createLowStockThreshold")), QStringLiteral("4"));
    EXPECT_EQ(log.last(QStringLiteral("low_stock_threshold")), QVariant(4.0));
    EXPECT_TRUE(named<CField>(step.get(), QStringLiteral("createLowStockThreshold"))->message().isEmpty());
}

TEST_F(CreateLaterStepsTest, TrackingOffHidesTheDependentControlsAndKeepsTheirValues)
{
    StepLog log;
    CreateInventoryStep step({{QStringLiteral("allow_backorder"), true}, {QStringLiteral("low_stock_threshold"), 3.0}}, log.callback());
    step.show();
    QTest::mouseClick(named<QCheckBox>(&step, QStringLiteral("createTrackInventorySwitch")), Qt::LeftButton);
    // Exactly one entry shows that hiding the dependent controls did not send cleared values for
    // them. The assert also guards the call to first below.
    ASSERT_EQ(log.sent.size(), 1);
    EXPECT_EQ(log.sent.first(), (std::pair<QString, QVariant>{QStringLiteral("track_inventory"), false}));
    // isVisible is true only for a widget whose parents are shown too, so this check has a meaning
    // only after step.show.
    EXPECT_FALSE(named<QCheckBox>(&step, QStringLiteral("createAllowBackorderSwitch"))->isVisible());
    EXPECT_FALSE(named<QWidget>(&step, QStringLiteral("createLowStockThreshold"))->isVisible());
    // The holder's next state carries the old values on.
    step.setData({{QStringLiteral("allow_backorder"), true}, {QStringLiteral("low_stock_threshold"), 3.0},
                  {QStringLiteral("track_inventory"), true}});
    // The values must show again once tracking is back on, although the controls were hidden in
    // between.
    EXPECT_TRUE(named<QCheckBox>(&step, QStringLiteral("createAllowBackorderSwitch"))->isChecked());
    EXPECT_EQ(editOf(&step, QStringLiteral("createLowStockThreshold"))->text(), QStringLiteral("3.0"));
}

TEST_F(CreateLaterStepsTest, ShippingWritesNothingUntilAnEditAndReadsOnlyDotDecimals)
{
    StepLog log;
    auto step = std::make_unique<CreateShippingStep>(OrderedVariantMap{}, log.callback());
    step->resize(700, 700);
    step->show();
    // Lets pending events run first, so that a value sent late, during layout or showing, would be
    // caught as well.
    QApplication::processEvents();
    EXPECT_TRUE(log.sent.isEmpty());
    EXPECT_EQ(named<QComboBox>(step.get(), QStringLiteral("createWeightUnit"))->currentText(), QStringLiteral("kg"));
    auto *dimensionUnit = named<QComboBox>(step.get(), QStringLiteral("createDimensionUnit"));
    EXPECT_EQ(dimensionUnit->currentText(), QStringLiteral("cm"));
    QStringList offered;
    for (int i = 0; i < dimensionUnit->count(); ++i)
        offered.append(dimensionUnit->itemText(i));
    // Compares the whole list, so a unit added, removed or moved fails the test.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("cm"), QStringLiteral("m"), QStringLiteral("in")}));

    QLineEdit *weight = editOf(step.get(), QStringLiteral("createWeight"));
    // An invalid stored value means that the text clears the weight. The comma, the negative
    // number and 999999 are refused, while the empty text clears the weight without a complaint.
    // The closing 2 shows that the field recovers after refusals.
    const struct {
        const char *text;
        QVariant stored;
    } cases[] = {{"2.5", 2.5}, {"", QVariant()}, {"1,5", QVariant()}, {"-0.6", QVariant()}, {"999999", QVariant()}, {"2", 2.0}};
    for (const auto &c : cases) {
        log.sent.clear();
        type(weight, QString::fromLatin1(c.text));
        EXPECT_TRUE(log.sentKey(QStringLiteral("weight"))) << c.text;
        // Takes the final value, so it does not matter what a half-typed text such as "2." sends
        // on the way to 2.5.
        EXPECT_EQ(log.last(QStringLiteral("weight")), c.stored) << c.text;
        // A text that is there but stores nothing says why under the field.
        const bool refused = *c.text && !c.stored.isValid();
        // For "1,5" refused is true and the message must be there; for "" the first character is
        // the terminator, so refused is false and the message must be empty.
        EXPECT_EQ(named<CField>(step.get(), QStringLiteral("createWeight"))->message().isEmpty(), !refused) << c.text;
    }
    // A stored 2.0 comes back with its decimal, not as the 2 that was typed. The weight pointer is
    // dead from here on, since the old step is destroyed.
    step = std::make_unique<CreateShippingStep>(OrderedVariantMap{{QStringLiteral("weight"), 2.0}}, log.callback());
    EXPECT_EQ(editOf(step.get(), QStringLiteral("createWeight"))->text(), QStringLiteral("2.0"));

    step->show();
    auto *unit = named<QComboBox>(step.get(), QStringLiteral("createWeightUnit"));
    const int lb = unit->findText(QStringLiteral("lb"));
    // QComboBox emits activated when a user picks an item, but not when code sets the index.
    // Emitting it stands for the pick without opening the popup.
    Q_EMIT unit->activated(lb);
    EXPECT_EQ(log.last(QStringLiteral("weight_unit")), QVariant(QStringLiteral("lb")));
}

TEST_F(CreateLaterStepsTest, ShippingRowsBreakOnTheWidthTheCardGivesThem)
{
    CreateShippingStep step({}, {});
    step.show();
    // Each row is tried one pixel below its limit and on it: the weight row turns narrow below
    // 420, the dimension row below 480.
    const struct {
        const char *row;
        int width;
        bool narrow;
    } cases[] = {{"createWeightRow", 419, true},     {"createWeightRow", 420, false},
                 {"createDimensionRow", 479, true}, {"createDimensionRow", 480, false}};
    for (const auto &c : cases) {
        auto *row = named<CreateWidthSwitch>(&step, QString::fromLatin1(c.row));
        // Standing alone, the row takes exactly the width it is given.
        row->setParent(nullptr);
        row->resize(c.width, 200);
        // Changing the parent hides a widget, so it has to be shown again before its layout can be
        // measured.
        row->show();
        QApplication::processEvents();
        EXPECT_EQ(row->isNarrow(), c.narrow) << c.row << " at " << c.width;
        if (QString::fromLatin1(c.row) == u"createWeightRow") {
            QWidget *field = row->findChild<QWidget *>(QStringLiteral("createWeight"));
            // Positions are relative to a widget's parent, so the unit is measured by the widget
            // around the combo box and not by the combo box itself.
            QWidget *unit = row->findChild<QWidget *>(QStringLiteral("createWeightUnit"))->parentWidget();
            // At 420 the unit starts to the right of the weight field; at 419 it does not, and it
            // begins at or below the field's lower edge instead.
            EXPECT_EQ(unit->x() > field->x(), !c.narrow) << c.width;
            EXPECT_EQ(unit->y() >= field->y() + field->height(), c.narrow) << c.width;
        } else {
            QWidget *length = row->findChild<QWidget *>(QStringLiteral("createLength"));
            QWidget *height = row->findChild<QWidget *>(QStringLiteral("createHeight"));
            // At 480 height is no lower than length, so they share a line; at 479 it has moved
            // further down.
            EXPECT_EQ(height->y() > length->y(), c.narrow) << c.width;
        }
        // Hands the row back, so that the next case finds it under the step by name and the step
        // deletes it at the end.
        row->setParent(&step);
    }
}

TEST_F(CreateLaterStepsTest, TheDimensionUnitShowsItsWholeTextUnderTheTheme)
{
    // Declared before the step, so the theme is still there while the step is destroyed.
    testing::AppliedTheme theme;
    CreateShippingStep step({}, {});
    step.resize(1000, 700);
    step.show();
    QApplication::processEvents();
    auto *row = named<CreateWidthSwitch>(&step, QStringLiteral("createDimensionRow"));
    // The check below is about the wide layout, so a step that came out narrow at this size stops
    // the test here.
    ASSERT_FALSE(row->isNarrow());
    auto *unit = named<QComboBox>(&step, QStringLiteral("createDimensionUnit"));
    // The size hint covers the combo box's contents under the current style, so a smaller width
    // would cut the text.
    EXPECT_GE(unit->width(), unit->sizeHint().width());
}

// Gives each case a suggestion: Bag repeats a keyword that the test's data already has, Sale is
// new, and the blank one must be skipped although it has the highest number.
ProductAnalysisResult laterStepsAnalysis()
{
    ProductAnalysisResult result;
    result.seo.title = AiTextSuggestion{QStringLiteral("Iced Milk Coffee"), 72};
    result.seo.altText = AiTextSuggestion{QStringLiteral("A glass of iced coffee"), 59};
    result.seo.keywords = {AiTextSuggestion{QStringLiteral("Bag"), 70}, AiTextSuggestion{QStringLiteral("Sale"), 30},
                           AiTextSuggestion{QStringLiteral("  "), 90}};
    return result;
}

TEST_F(CreateLaterStepsTest, WithoutAnAnalysisNoSuggestionShowsAndFeaturesFollowTheirPositions)
{
    StepLog log;
    CreateAdditionalStep step({{}, std::nullopt, {}}, log.callback());
    step.show();
    EXPECT_EQ(step.findChild<QWidget *>(QStringLiteral("createSeoBanner")), nullptr);
    EXPECT_EQ(step.findChild<QWidget *>(QStringLiteral("createKeywordChip")), nullptr);
    EXPECT_EQ(step.findChild<QWidget *>(QStringLiteral("createAltSuggestion")), nullptr);
    // The star marks a label whose suggestion waits to be used, so without an analysis no label
    // may carry it.
    for (QLabel *label : step.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("\u2726")));

    QTest::mouseClick(named<QPushButton>(&step, QStringLiteral("createAddFeature")), Qt::LeftButton);
    // The step sends the whole list after each change, not the single row: one new row is a list
    // with one empty text.
    EXPECT_EQ(log.last(QStringLiteral("features")), QVariant(QStringList{QString()}));
    ASSERT_EQ(step.findChildren<QWidget *>(QStringLiteral("createFeatureRow")).size(), 1);
    QTest::mouseClick(named<QToolButton>(&step, QStringLiteral("createFeatureRemove")), Qt::LeftButton);
    // Removing the last row sends an empty list, which is still a value and not a cleared key.
    EXPECT_EQ(log.last(QStringLiteral("features")), QVariant(QStringList{}));
    QApplication::processEvents();
    // A widget given to deleteLater stays a child until its DeferredDelete event is delivered.
    // Sending it by hand makes the row count below reliable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(step.findChildren<QWidget *>(QStringLiteral("createFeatureRow")).isEmpty());

    // Removing the first of three leaves rows showing the second and third.
    step.setInputs({{{QStringLiteral("features"), QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}}, {}, {}});
    QTest::mouseClick(step.findChildren<QToolButton *>(QStringLiteral("createFeatureRemove")).first(), Qt::LeftButton);
    EXPECT_EQ(log.last(QStringLiteral("features")), QVariant(QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList shown;
    for (QWidget *row : step.findChildren<QWidget *>(QStringLiteral("createFeatureRow")))
        shown.append(row->findChild<QLineEdit *>(QStringLiteral("createFieldEdit"))->text());
    // Checks the rows themselves as well as the sent list, because a row tied to the wrong
    // position could send b and c while still showing a.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("b"), QStringLiteral("c")}));

    auto *description = named<QWidget>(&step, QStringLiteral("createSeoDescription"))->findChild<QPlainTextEdit *>();
    description->setFocus();
    QTest::keyClicks(description, QString(510, u'x'));
    // Of the 510 characters typed, 500 stay in the field, and the sent value must be cut at the
    // same length.
    EXPECT_EQ(description->toPlainText().size(), 500);
    EXPECT_EQ(log.last(QStringLiteral("seo_description")).toString().size(), 500);
}

TEST_F(CreateLaterStepsTest, SuggestionsMarkTheLabelsAndChipsAddKeywords)
{
    StepLog log;
    const QSet<QString> filled{QStringLiteral("seo_title")};
    // The keywords hold a repeat in another case, stray spaces and a blank entry on purpose;
    // adding a chip has to tidy them.
    const OrderedVariantMap data{{QStringLiteral("seo_title"), QStringLiteral("Iced Milk Coffee")},
                                 {QStringLiteral("seo_keywords"), QStringLiteral("Shoes, shoes , , Bag")}};
    CreateAdditionalStep step({data, laterStepsAnalysis(), filled}, log.callback());
    step.resize(700, 900);
    step.show();
    const auto label = [&](const char *field) {
        return named<QWidget>(&step, QString::fromLatin1(field))->findChild<QLabel *>(QStringLiteral("createFieldLabel"))->text();
    };
    // A check mark shows that the suggestion was filled in, as seo_title is in the filled set; a
    // star shows that one still waits. The other two fields are not in the set and get the star.
    EXPECT_TRUE(label("createSeoTitle").endsWith(QStringLiteral(" \u2713")));
    EXPECT_TRUE(label("createSeoKeywords").endsWith(QStringLiteral(" \u2726")));
    EXPECT_TRUE(label("createSeoAltText").endsWith(QStringLiteral(" \u2726")));
    EXPECT_NE(step.findChild<QWidget *>(QStringLiteral("createSeoBanner")), nullptr);

    // Typing takes the key out of the filled list; the suggestion still waits.
    step.setInputs({data, laterStepsAnalysis(), {}});
    EXPECT_TRUE(label("createSeoTitle").endsWith(QStringLiteral(" \u2726")));

    const QList<QPushButton *> chips = step.findChildren<QPushButton *>(QStringLiteral("createKeywordChip"));
    // Bag and Sale remain of three suggestions. The assert guards the indexes below.
    ASSERT_EQ(chips.size(), 2) << "a blank suggestion has no chip";
    EXPECT_FALSE(chips[0]->isEnabled()) << "bag is already a keyword";
    QTest::mouseClick(chips[0], Qt::LeftButton);
    // The click on the disabled chip sends nothing, and neither did the setInputs call above.
    EXPECT_TRUE(log.sent.isEmpty());
    QTest::mouseClick(chips[1], Qt::LeftButton);
    // Shoes stays, shoes is dropped as a repeat regardless of case, the blank entry goes, Bag
    // stays and Sale is appended, joined by a comma and a space.
    EXPECT_EQ(log.last(QStringLiteral("seo_keywords")), QVariant(QStringLiteral("Shoes, Bag, Sale")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The field shows the new text by itself, without the holder passing the data back through
    // setInputs.
    EXPECT_EQ(editOf(&step, QStringLiteral("createSeoKeywords"))->text(), QStringLiteral("Shoes, Bag, Sale"));

    auto *alt = named<QWidget>(&step, QStringLiteral("createAltSuggestion"));
    ASSERT_NE(alt, nullptr);
    EXPECT_TRUE(alt->property("low").toBool()) << "59 is low";
    QTest::mouseClick(named<QPushButton>(&step, QStringLiteral("createAltSuggestionUse")), Qt::LeftButton);
    EXPECT_EQ(log.last(QStringLiteral("seo_alt_text")), QVariant(QStringLiteral("A glass of iced coffee")));
    EXPECT_EQ(editOf(&step, QStringLiteral("createSeoAltText"))->text(), QStringLiteral("A glass of iced coffee"));
    testing::saveScreenshot(&step, QStringLiteral("create_step_3_suggestions_700x900"));
}

TEST_F(CreateLaterStepsTest, ThreePhotosAreCountedAndOnlyTheFirstIsTheCover)
{
    // Four entries with one blank: the blank must get no tile and must not be counted, which
    // leaves three.
    const QVariantList images{QStringLiteral("http://127.0.0.1:1/a.png"), QStringLiteral("http://127.0.0.1:1/b.png"),
                              QStringLiteral(" "), QStringLiteral("http://127.0.0.1:1/c.png")};
    CreateReviewStep step({{QStringLiteral("name"), QStringLiteral("Iced Coffee")}}, images);
    step.show();
    // The expected text comes from the same translation key, so the check does not depend on the
    // wording.
    EXPECT_EQ(named<QLabel>(&step, QStringLiteral("createReviewImagesLabel"))->text(),
              t("product.create.review.images_label", {{"count", QStringLiteral("3")}}));
    const QList<QWidget *> tiles = step.findChildren<QWidget *>(QStringLiteral("createReviewImageTile"));
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_NE(tiles[0]->findChild<QLabel *>(QStringLiteral("createReviewCoverBadge")), nullptr);
    EXPECT_EQ(tiles[1]->findChild<QLabel *>(QStringLiteral("createReviewCoverBadge")), nullptr);
    EXPECT_EQ(tiles[2]->findChild<QLabel *>(QStringLiteral("createReviewCoverBadge")), nullptr);

    // With nothing to show, the photo label and the basic and seo groups go away, while the
    // inventory group stays. No deferred deletion is delivered here, so the old widgets must leave
    // the step at once.
    step.setInputs({}, {});
    EXPECT_EQ(step.findChild<QLabel *>(QStringLiteral("createReviewImagesLabel")), nullptr);
    EXPECT_EQ(step.findChild<QWidget *>(QStringLiteral("createReviewGroup_basic")), nullptr);
    EXPECT_NE(step.findChild<QWidget *>(QStringLiteral("createReviewGroup_inventory")), nullptr);
    EXPECT_EQ(step.findChild<QWidget *>(QStringLiteral("createReviewGroup_seo")), nullptr);
}

} // namespace
} // namespace zv::create_page
