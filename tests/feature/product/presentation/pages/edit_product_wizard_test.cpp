/*
 * These tests open the whole edit wizard on a given ProductDetailState and check its layout, its
 * buttons and the callbacks it makes. The wizard does not move between steps by itself: a click
 * reports the wanted step, and the view follows when a new state is passed to setState. Field
 * edits are reported as key and value pairs, and WizardLog records them with the step, save and
 * discard calls. The fixture's open method builds a fresh wizard each time but keeps the same log,
 * so tests that open more than once clear the parts they compare. The last test covers the
 * registry that creates the editor.
 */
#include "feature/product/presentation/pages/edit_product_wizard.h"

#include "core/services/translator.h"
#include "feature/product/presentation/pages/edit/edit_basic_info_step.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"
#include "feature/product/presentation/pages/edit/edit_texts.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

using namespace edit_wizard;
using testing::waitUntil;

// Every callback the wizard made, in order.
struct WizardLog {
    QList<std::pair<QString, QVariant>> written;
    QList<int> steps;
    int saves = 0;
    int discards = 0;
    // Each callback captures this, so the log must stay in place and outlive the wizard that holds
    // them.
    ProductEditorCallbacks callbacks()
    {
        ProductEditorCallbacks c;
        c.onFieldWritten = [this](const QString &key, const QVariant &value) { written.append({key, value}); };
        c.onStepChosen = [this](int step) { steps.append(step); };
        c.onSave = [this] { ++saves; };
        c.onDiscard = [this] { ++discards; };
        return c;
    }
    QStringList keys() const
    {
        QStringList out;
        for (const auto &entry : written)
            out.append(entry.first);
        return out;
    }
};

// The brand sits on the product only and is not repeated in the default edit data, which is what
// lets the brand test see the product's own brand stand in.
Product wizardProduct()
{
    Product p;
    p.id = QStringLiteral("p-1");
    p.name = QStringLiteral("កាហ្វេទឹកកក Iced Coffee");
    p.sku = QStringLiteral("SKU-001");
    p.storeId = QStringLiteral("s-1");
    p.brand = BrandEmbed{QStringLiteral("b-1"), QStringLiteral("Bokor Coffee"), QStringLiteral("http://127.0.0.1:1/logo.svg")};
    return p;
}

// A loaded product in editing mode on the given step, with no unsaved changes unless the caller
// sets them.
ProductDetailState wizardState(int step, OrderedVariantMap editData = {})
{
    ProductDetailState s;
    s.status = ProductDetailStatus::loaded;
    s.product = wizardProduct();
    s.isEditing = true;
    s.currentEditStep = step;
    // An empty map is replaced by a small complete product, so a test that wants a field missing
    // must pass at least one other entry.
    if (editData.isEmpty())
        editData = OrderedVariantMap{{QStringLiteral("name"), QStringLiteral("កាហ្វេទឹកកក Iced Coffee")},
                                     {QStringLiteral("sku"), QStringLiteral("SKU-001")},
                                     {QStringLiteral("selling_price"), 20.0},
                                     {QStringLiteral("cost_price"), 15.0}};
    s.editData = editData;
    return s;
}

class EditProductWizardTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }

    // Builds a new host and wizard. Assigning host deletes the previous host and, as its child,
    // the previous wizard, so pointers found before a second call must not be used after it. The
    // log is not cleared.
    EditProductWizard *open(const ProductDetailState &state, QSize size = {1366, 768}, EditWizardDeps deps = {})
    {
        host = std::make_unique<QWidget>();
        host->resize(size);
        wizard = new EditProductWizard(state, log.callbacks(), std::move(deps), host.get());
        // The host has no layout, so the wizard has to be given its size directly; the choice
        // between rail and bar depends on it.
        wizard->resize(size);
        host->show();
        QApplication::processEvents();
        return wizard;
    }
    // Searches below the host and gives null when nothing has that name and type.
    template <class T> T *find(const QString &name) const { return host->findChild<T *>(name); }
    // Asks whether the widget would show if the host did, so it does not depend on the window
    // being on screen. A missing widget counts as not visible.
    bool visible(const QString &name) const
    {
        auto *w = find<QWidget>(name);
        return w && w->isVisibleTo(host.get());
    }

    // Declared before host so that it is destroyed after it, because the wizard's callbacks point
    // into this log.
    WizardLog log;
    std::unique_ptr<QWidget> host;
    EditProductWizard *wizard = nullptr;
};

TEST_F(EditProductWizardTest, TheRailShowsFrom900PixelsAndTheBarBelow)
{
    // The two widths sit on either side of the limit: 900 gets the rail and 899 the bar, and one
    // of them is hidden each time.
    for (const int width : {900, 899}) {
        open(wizardState(0), QSize(width, 700));
        EXPECT_EQ(visible(QStringLiteral("editStepRail")), width >= 900) << width;
        EXPECT_EQ(visible(QStringLiteral("editStepProgressBar")), width < 900) << width;
    }
    for (const int step : {0, 6}) {
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            open(wizardState(step), size);
            testing::saveScreenshot(host.get(), QStringLiteral("edit_step_%1_%2x%3").arg(step).arg(size.width()).arg(size.height()));
        }
    }
}

TEST_F(EditProductWizardTest, SaveIsOfferedWithUnsavedChangesAndWaitsForUploads)
{
    // Unsaved changes decide whether Save shows, and running uploads decide whether it is enabled.
    // In the last case the paths are a plain string instead of a list, which does not count as an
    // upload.
    const struct {
        bool unsaved;
        QVariant paths;
        QVariant video;
        bool saveShown;
        bool saveEnabled;
    } cases[] = {
        {false, QVariant(), QVariant(), false, true},
        {true, QVariant(), QVariant(), true, true},
        {true, QVariantList{QStringLiteral("p")}, QVariant(), true, false},
        {true, QVariant(), true, true, false},
        {true, QStringLiteral("p"), QVariant(), true, true},
    };
    for (const auto &c : cases) {
        // Step 6 is the last one, where Next becomes the save button. It therefore waits for
        // uploads there, while on steps 0 and 5 it stays enabled so the user can move on.
        for (const int step : {0, 5, 6}) {
            ProductDetailState s = wizardState(step);
            s.hasUnsavedChanges = c.unsaved;
            // An invalid value in the table means that the key is left out of the data altogether.
            if (c.paths.isValid())
                s.editData.insert(QStringLiteral("edit_uploading_paths"), c.paths);
            if (c.video.isValid())
                s.editData.insert(QStringLiteral("edit_video_uploading"), c.video);
            open(s);
            EXPECT_EQ(visible(QStringLiteral("editSave")), c.saveShown) << step;
            EXPECT_EQ(find<QPushButton>(QStringLiteral("editSave"))->isEnabled(), c.saveEnabled) << step;
            EXPECT_EQ(find<QPushButton>(QStringLiteral("editNavNext"))->isEnabled(), step < 6 || c.saveEnabled) << step;
        }
    }
    // The last step's button saves without unsaved changes.
    open(wizardState(6));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("editNavNext"))->text(), t("product.edit.save_all"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavNext")), Qt::LeftButton);
    // The last button calls onSave and must not also ask for a further step.
    EXPECT_EQ(log.saves, 1);
    EXPECT_TRUE(log.steps.isEmpty());
}

TEST_F(EditProductWizardTest, SavingDisablesNextAndShowsTheProgressOrTheSavingText)
{
    ProductDetailState s = wizardState(2);
    s.status = ProductDetailStatus::saving;
    s.hasUnsavedChanges = true;
    // Set to zero and not left empty, so the texts carry a percentage from the very start of an
    // upload.
    s.uploadProgress = 0.0;
    open(s);
    auto *next = find<QPushButton>(QStringLiteral("editNavNext"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->text(), t("product.edit.saving.uploading", {{"pct", QStringLiteral("0")}}));
    // Changes are unsaved, yet Save gives way to the indicator while saving runs.
    EXPECT_FALSE(visible(QStringLiteral("editSave")));
    EXPECT_TRUE(visible(QStringLiteral("editSavingIndicator")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("editSavingText"))->text(), t("product.edit.saving.saving") + QStringLiteral(" 0%"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("editNavBack"))->isEnabled());

    s.uploadProgress.reset();
    // The next pointer from above is used again after this, so setState has to update the existing
    // button and not replace it.
    wizard->setState(s);
    EXPECT_EQ(next->text(), t("product.edit.saving.saving"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("editSavingText"))->text(), t("product.edit.saving.saving"));
}

TEST_F(EditProductWizardTest, MarkersJumpStraightToTheirStepAndBackOnTheFirstDiscards)
{
    open(wizardState(1), QSize(1366, 768));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editRailRow5")), Qt::LeftButton);
    // The marker reports its own index at once, with no stops at the steps in between.
    EXPECT_EQ(log.steps, QList<int>{5});
    // Still the second of seven after the click, since index 1 counts as 2 and no new state has
    // arrived.
    EXPECT_EQ(find<QLabel>(QStringLiteral("editStepCounter"))->text(),
              t("product.edit.step_counter", {{"current", QStringLiteral("2")}, {"total", QStringLiteral("7")}}));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavBack")), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavNext")), Qt::LeftButton);
    // Back and Next count from step 1 of the state, not from the reported 5, so they give 0 and 2.
    EXPECT_EQ(log.steps, (QList<int>{5, 0, 2}));

    open(wizardState(1), QSize(480, 860));
    // The log outlives the reopening, so the steps from the wide layout are removed before the
    // narrow one is tried.
    log.steps.clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editStepMarker5")), Qt::LeftButton);
    EXPECT_EQ(log.steps, QList<int>{5});

    open(wizardState(0));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("editNavBack"))->text(), t("product.edit.discard"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("editNavBack")), Qt::LeftButton);
    find<QToolButton>(QStringLiteral("editLeading"))->click();
    // On the first step both the Back button and the leading button in the header discard, one
    // call each.
    EXPECT_EQ(log.discards, 2);

    // A new state on another step shows that step's view.
    wizard->setState(wizardState(6));
    ASSERT_NE(wizard->stepView(), nullptr);
    EXPECT_EQ(wizard->stepView()->objectName(), QStringLiteral("step_6"));
}

TEST_F(EditProductWizardTest, StatusChipsTakeTheirColoursAndTheChosenOneReportsAgain)
{
    QList<ProductStatus> chosen;
    // The callback refers to chosen, which is declared first and so outlives the selector.
    EditStatusChipSelector selector(std::nullopt, [&](ProductStatus s) { chosen.append(s); });
    // Setting the status in code makes no callback; the final list holds only the two clicks,
    // although setCurrent ran for every status.
    selector.setCurrent(ProductStatus::active);
    const struct {
        ProductStatus status;
        const char *colour;
    } cases[] = {{ProductStatus::active, "#2e7d32"}, {ProductStatus::inactive, "#616161"},
                 {ProductStatus::draft, "#e65100"}, {ProductStatus::archived, "#4527a0"}};
    for (const auto &c : cases) {
        EXPECT_EQ(statusChipColor(c.status).name(), QString::fromLatin1(c.colour));
        selector.setCurrent(c.status);
        EXPECT_TRUE(selector.chip(c.status)->property("selected").toBool());
        // Compared without regard to case, since a style sheet may spell a hex colour in either.
        EXPECT_TRUE(selector.chip(c.status)->styleSheet().contains(QString::fromLatin1(c.colour), Qt::CaseInsensitive));
    }
    selector.chip(ProductStatus::archived)->click();
    // Archived is already the current status from the loop's last round, and a click on it must
    // still report.
    selector.chip(ProductStatus::archived)->click();
    EXPECT_EQ(chosen, (QList<ProductStatus>{ProductStatus::archived, ProductStatus::archived}));

    // No status in the edit data shows draft.
    open(wizardState(0, {{QStringLiteral("name"), QStringLiteral("Tea")}}));
    auto *chips = find<EditStatusChipSelector>(QStringLiteral("editStatusChips"));
    EXPECT_TRUE(chips->chip(ProductStatus::draft)->property("selected").toBool());
    chips->chip(ProductStatus::active)->click();
    ASSERT_FALSE(log.written.isEmpty());
    EXPECT_EQ(log.written.last().first, QStringLiteral("status"));
    // The status travels in the variant as the enum itself, not as its text.
    EXPECT_EQ(log.written.last().second.value<ProductStatus>(), ProductStatus::active);
}

TEST_F(EditProductWizardTest, TheProductsBrandStandsInUntilItIsCleared)
{
    open(wizardState(0));
    auto *name = find<QLabel>(QStringLiteral("editBasicBrandName"));
    EXPECT_EQ(name->text(), QStringLiteral("Bokor Coffee"));
    EXPECT_NE(find<QWidget>(QStringLiteral("editBasicBrandLogo")), nullptr);
    EXPECT_TRUE(visible(QStringLiteral("edit_basic_brand_clear")));
    find<QPushButton>(QStringLiteral("edit_basic_brand_clear"))->click();
    // The brand object is cleared before its id, and the order is part of the check.
    EXPECT_EQ(log.keys(), (QStringList{QStringLiteral("selected_brand"), QStringLiteral("brand_id")}));
    // Both values are invalid variants, which is how a cleared field is told apart from an empty
    // text.
    EXPECT_FALSE(log.written[0].second.isValid());
    EXPECT_FALSE(log.written[1].second.isValid());
    // The same label changes at once, before any new state comes back from the owner, and the
    // product's brand must not reappear in it.
    EXPECT_EQ(name->text(), t("product.edit.basic.brand_tap_hint"));
    EXPECT_FALSE(visible(QStringLiteral("edit_basic_brand_clear")));

    // A brand without a logo shows the storefront icon.
    ProductDetailState plain = wizardState(0);
    // The state holds its own copy of the product, so removing the logo here affects this one
    // wizard only.
    plain.product->brand->logo = QString();
    open(plain);
    EXPECT_EQ(find<QWidget>(QStringLiteral("editBasicBrandLogo")), nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("editBasicBrandIcon")), nullptr);
}

TEST_F(EditProductWizardTest, PickingACategoryClearsTheMissingMarkOnlyWhenItWasSet)
{
    CategoryModel category;
    category.id = QStringLiteral("c-drinks");
    category.name = QStringLiteral("Drinks · ភេសជ្ជៈ");
    // The first run has the missing mark set and expects a third key that clears it; the second
    // expects just the two category keys, so no needless write is made.
    for (const bool missing : {true, false}) {
        OrderedVariantMap data{{QStringLiteral("name"), QStringLiteral("Tea")}};
        if (missing)
            data.insert(QStringLiteral("primary_category_missing"), true);
        // Both runs share the log, and the check compares the complete list of keys.
        log.written.clear();
        open(wizardState(0, data));
        auto *step = qobject_cast<EditBasicInfoStep *>(wizard->stepView());
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(visible(QStringLiteral("primaryCategoryErrorRow")), missing);
        // Calls the step's handler directly, in place of choosing from the picker.
        step->categoryChanged(category);
        QStringList expected{QStringLiteral("selected_primary_category"), QStringLiteral("primary_category_id")};
        if (missing)
            expected.append(QStringLiteral("primary_category_missing"));
        EXPECT_EQ(log.keys(), expected);
        EXPECT_EQ(log.written[1].second, QVariant(QStringLiteral("c-drinks")));
        // The error row goes away at once, without waiting for a new state; in the second run it
        // was not shown to begin with.
        EXPECT_FALSE(visible(QStringLiteral("primaryCategoryErrorRow")));
    }
    EXPECT_NE(find<QWidget>(QStringLiteral("edit_basic_primary_category_field")), nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("edit_basic_primary_category_clear")), nullptr);
}

TEST_F(EditProductWizardTest, AScanIsTrimmedAndABlankNameIsSentAndMarkedRequired)
{
    EditWizardDeps deps;
    // Takes the place of a real scan and returns a code with a space on each side. The lambda
    // captures nothing, so its coroutine depends on no captured object staying alive.
    deps.basic.scanBarcode = [](QWidget *) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral(" 4006381333931 "); };
    open(wizardState(0), {1366, 768}, deps);
    find<QToolButton>(QStringLiteral("editBasicScan"))->click();
    // The scan is a coroutine and its result may arrive after the click returns, so the test waits
    // for the first write.
    ASSERT_TRUE(waitUntil([&] { return !log.written.isEmpty(); }));
    EXPECT_EQ(log.written.last(), (std::pair<QString, QVariant>{QStringLiteral("barcode"), QStringLiteral("4006381333931")}));
    // The field shows the trimmed code as well, so the view and the reported value agree.
    EXPECT_EQ(find<QWidget>(QStringLiteral("editBasicBarcode"))->findChild<QLineEdit *>()->text(), QStringLiteral("4006381333931"));

    auto *name = find<EField>(QStringLiteral("editBasicName"));
    name->editor()->setFocus();
    name->editor()->selectAll();
    QTest::keyClick(name->editor(), Qt::Key_Backspace);
    // A blank name is reported as an empty string, although the field marks it as required at the
    // same moment.
    EXPECT_EQ(log.written.last(), (std::pair<QString, QVariant>{QStringLiteral("name"), QString()}));
    EXPECT_EQ(name->message(), t("common.required"));

    auto *description = find<QPlainTextEdit>(QStringLiteral("editBasicDescription"));
    // One character more than the limit, so exactly the last one is cut off.
    description->setPlainText(QString(5001, u'x'));
    EXPECT_EQ(description->toPlainText().size(), 5000);
}

TEST_F(EditProductWizardTest, TheRegistryBuildsTheWizardUnlessAFactoryIsSet)
{
    // Created without a parent, so the unique_ptr is the sole owner and no parent deletes the view
    // a second time.
    std::unique_ptr<ProductEditorView> view(ProductEditorRegistry::create(wizardState(0), log.callbacks(), nullptr));
    EXPECT_NE(dynamic_cast<EditProductWizard *>(view.get()), nullptr);
    // The factory ignores the state it is given and sets its own object name, which is how the
    // check below recognises its view.
    ProductEditorRegistry::setFactory([](const ProductDetailState &, ProductEditorCallbacks, QWidget *parent) -> ProductEditorView * {
        auto *own = new EditProductWizard(wizardState(6), {}, {}, parent);
        own->setObjectName(QStringLiteral("ownEditor"));
        return own;
    });
    view.reset(ProductEditorRegistry::create(wizardState(0), log.callbacks(), nullptr));
    // The factory is set on the registry itself and not on a view, so it would stay in force for
    // later tests if it were not removed here.
    ProductEditorRegistry::setFactory({});
    EXPECT_EQ(view->objectName(), QStringLiteral("ownEditor"));
}

} // namespace
} // namespace zv
