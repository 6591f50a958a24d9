/*
 * Drives the warehouse form page through real widgets, with fakes behind it for the repository and
 * for the source of locations. Each test opens a page, fills or clicks its fields, submits, and
 * then reads what the fakes recorded, which toasts appeared and how often the page reported a
 * save. Answers arrive through the event loop, so the tests wait for a condition or spin briefly
 * before they check. Closing a fake's gate holds its answer back, which lets a test act while a
 * request is still pending.
 */
#include "../../warehouse_page_fixture.h"

#include "core/services/translator.h"
#include "feature/warehouse/presentation/bloc/form/warehouse_form_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_form_page.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

// The fakes and counters live as long as the test, not the page. A second open() therefore adds to
// the same creates, defaultAsks and savedSignals, and expected counts must be cumulative.
struct WarehouseFormPageTest : ::testing::Test {
    std::shared_ptr<testing::FakeWarehouseRepository> repo = std::make_shared<testing::FakeWarehouseRepository>();
    std::shared_ptr<testing::FakeBusinessLocations> locations = std::make_shared<testing::FakeBusinessLocations>();
    // Answers for the location chooser, used up from the front. An empty list answers with no
    // location.
    QList<std::optional<LocationModel>> picks;
    int chooserOpened = 0;
    std::unique_ptr<WarehouseFormPage> page;
    std::unique_ptr<testing::ToastRecorder> toasts;
    int savedSignals = 0;

    // Replaces any page already open. Without a warehouse the page creates one; with a warehouse
    // it edits that one.
    void open(std::optional<Warehouse> warehouse = std::nullopt)
    {
        testing::warehouseTexts();
        WarehouseFormServices services;
        services.bloc = std::make_shared<WarehouseFormBloc>(repo);
        services.locations = locations;
        services.chooseLocation = [this](QWidget *) -> Job<std::optional<LocationModel>> {
            ++chooserOpened;
            co_return picks.isEmpty() ? std::nullopt : picks.takeFirst();
        };
        page = std::make_unique<WarehouseFormPage>(std::move(warehouse), std::move(services));
        QObject::connect(page.get(), &WarehouseFormPage::saved, [this] { ++savedSignals; });
        page->resize(1366, 768);
        page->show();
        toasts = std::make_unique<testing::ToastRecorder>(page.get());
    }
    // Call this only on a create page, because an edit page never asks for a default. A failed
    // ASSERT here leaves this helper, not the calling test.
    void settleDefault()
    {
        ASSERT_TRUE(waitUntil([&] { return page->selectedLocation().has_value() || locations->defaultAsks == 1; }));
        // The ask is counted before its answer arrives, so the event loop needs a little longer to
        // deliver it.
        testing::spinFor(20);
    }
    CustomTextField *field(const char *name) const { return page->findChild<CustomTextField *>(QLatin1String(name)); }
    // Works on the inner line edit, so the text passes through the editor as user input would. The
    // old content is cleared first.
    void typeInto(const char *name, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(field(name)->editor());
        line->clear();
        // Key clicks take Latin text only.
        const bool latin = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        // One character outside Latin sends the whole string through insert(), even if the rest
        // could be typed.
        if (latin)
            QTest::keyClicks(line, text);
        else
            line->insert(text);
    }
    // Field errors can be read right after this returns, but saving finishes later and has to be
    // waited for.
    void submit() { QTest::mouseClick(page->findChild<PrimaryElevatedButton *>(QStringLiteral("warehouseFormSubmit")), Qt::LeftButton); }
    QCheckBox *toggle(const char *name) const { return page->findChild<QCheckBox *>(QLatin1String(name)); }
};

TEST_F(WarehouseFormPageTest, FieldsAreCheckedOnSubmitOnly)
{
    open();
    settleDefault();
    field("warehouseFormName")->setText(QStringLiteral("   "));
    EXPECT_TRUE(field("warehouseFormName")->errorText().isEmpty());
    // An empty error means that none is expected. When both are empty, the submit must go through.
    struct Case {
        QString name;
        QString code;
        QString nameError;
        QString codeError;
    };
    // Each of these letters is one QChar but three bytes in UTF-8, so the case also shows that the
    // limit counts characters, not bytes.
    const QString hundred(100, u'ក');
    // The name is measured after trimming: 2 + 100 + 1 characters pass, while 101 without spaces
    // fail. The code is measured with its spaces: 20 characters pass, but a leading space before
    // another 20 makes 21 and fails.
    const Case cases[] = {
        {QStringLiteral("  ") + hundred + QStringLiteral(" "), QString(), QString(), QString()},
        {hundred + u'x', QString(), t("warehouse.form.name_max"), QString()},
        {QStringLiteral("   "), QString(), t("warehouse.form.name_required"), QString()},
        {QStringLiteral("Depot"), QStringLiteral(" ab cd ef gh ij kl mn"), QString(), t("warehouse.form.code_max")},
        {QStringLiteral("Depot"), QStringLiteral("ABCDEFGHIJ KLMNOPQRS"), QString(), QString()},
    };
    int sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.name.left(8) + u'|' + c.code).toStdString());
        field("warehouseFormName")->setText(c.name);
        field("warehouseFormCode")->setText(c.code);
        submit();
        EXPECT_EQ(field("warehouseFormName")->errorText(), c.nameError);
        EXPECT_EQ(field("warehouseFormCode")->errorText(), c.codeError);
        if (c.nameError.isEmpty() && c.codeError.isEmpty()) {
            ++sent;
            ASSERT_TRUE(waitUntil([&] { return repo->creates.size() == sent && savedSignals == sent; }));
            // A saved page takes no more input; a fresh one goes on.
            open();
            settleDefault();
        }
        // After a rejected case the count must not have moved, which shows that the form stopped
        // before the repository.
        EXPECT_EQ(repo->creates.size(), sent);
    }
    // The first case was the first one sent, so its 103 characters must have arrived as the
    // trimmed 100.
    EXPECT_EQ(repo->creates.first().name, hundred);
}

TEST_F(WarehouseFormPageTest, CreatingSendsTheTypedCodeInCapitalsAndTheDefaultLocation)
{
    open();
    EXPECT_EQ(locations->defaultAsks, 0); // not before the first frame
    ASSERT_TRUE(waitUntil([&] { return page->selectedLocation().has_value(); }));
    EXPECT_EQ(locations->defaultAsks, 1);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("warehouseFormLocationCoordinates"))->text(),
              QStringLiteral("11.57061, 104.93013"));
    testing::saveScreenshot(page.get(), QStringLiteral("warehouse_form_create_1366x768"));

    typeInto("warehouseFormName", QStringLiteral("  ឃ្លាំងថ្មី North Depot "));
    typeInto("warehouseFormCode", QStringLiteral("  ab "));
    auto *code = qobject_cast<QLineEdit *>(field("warehouseFormCode")->editor());
    EXPECT_EQ(code->text(), QStringLiteral("  AB "));
    // Capitals replace the letters during typing, and the cursor must stay behind the fifth
    // character. The spaces remain in the field and are dropped only on sending, which gives "AB".
    EXPECT_EQ(code->cursorPosition(), 5);
    toggle("warehouseFormActive")->setChecked(false);
    toggle("warehouseFormDefault")->setChecked(true);
    submit();
    ASSERT_TRUE(waitUntil([&] { return savedSignals == 1; }));
    ASSERT_EQ(repo->creates.size(), 1);
    EXPECT_EQ(withoutNulls(repo->creates.first().toJson()),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("ឃ្លាំងថ្មី North Depot")},
                           {QStringLiteral("location_id"), QStringLiteral("loc-1")},
                           {QStringLiteral("code"), QStringLiteral("AB")},
                           {QStringLiteral("type"), QStringLiteral("storage")},
                           {QStringLiteral("is_default"), true},
                           {QStringLiteral("status"), QStringLiteral("inactive")}}));
    EXPECT_TRUE(toasts->texts().contains(t("warehouse.form.created_success")));

    open();
    ASSERT_TRUE(waitUntil([&] { return page->selectedLocation().has_value(); }));
    typeInto("warehouseFormName", QStringLiteral("Riverside"));
    submit();
    ASSERT_TRUE(waitUntil([&] { return repo->creates.size() == 2; }));
    // A code left blank must not be sent as an empty string.
    EXPECT_FALSE(withoutNulls(repo->creates.last().toJson()).contains(QStringLiteral("code")));
    EXPECT_EQ(repo->creates.last().status, Status::active);
}

TEST_F(WarehouseFormPageTest, WithoutALocationNothingIsSent)
{
    // The source still answers, but with no location.
    locations->defaultLocation.reset();
    open();
    ASSERT_TRUE(waitUntil([&] { return locations->defaultAsks == 1; }));
    testing::spinFor(20);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("warehouseFormSelectLocation")), nullptr);
    typeInto("warehouseFormName", QStringLiteral("Depot"));
    submit();
    ASSERT_TRUE(waitUntil([&] { return toasts->texts().contains(t("warehouse.form.location_required")); }));
    EXPECT_TRUE(repo->creates.isEmpty());

    // A chosen location, removed again, is missing too.
    picks = {testing::businessLocationOf(QStringLiteral("loc-9"), QStringLiteral("Siem Reap"))};
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("warehouseFormSelectLocation")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->selectedLocation().has_value(); }));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("warehouseFormRemoveLocation")), Qt::LeftButton);
    EXPECT_FALSE(page->selectedLocation());
}

TEST_F(WarehouseFormPageTest, ADefaultThatAnswersAfterAPickDoesNotReplaceIt)
{
    locations->gate.close();
    open();
    ASSERT_TRUE(waitUntil([&] { return locations->defaultAsks == 1; }));
    picks = {testing::businessLocationOf(QStringLiteral("loc-9"), QStringLiteral("ខេត្តសៀមរាប Siem Reap"))};
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("warehouseFormSelectLocation")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->selectedLocation().has_value(); }));
    locations->gate.open();
    // The expected result is that nothing changes, so there is no condition to wait for. The spin
    // gives the late answer time to do damage.
    testing::spinFor(50);
    EXPECT_EQ(page->selectedLocation()->id, QStringLiteral("loc-9"));
    EXPECT_EQ(locations->defaultAsks, 1);
}

TEST_F(WarehouseFormPageTest, EditingSendsNameDefaultAndStatusOnly)
{
    Warehouse pending = testing::warehouseOf(QStringLiteral("w5"), QStringLiteral("Old Depot"));
    // Pending counts as not active: the box starts unchecked, and saving it untouched sends
    // "inactive".
    pending.status = Status::pending;
    pending.code = QStringLiteral("OLD-DEPOT");
    open(pending);
    testing::spinFor(30);
    EXPECT_EQ(locations->defaultAsks, 0);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("warehouseFormLocationCard")), nullptr);
    EXPECT_FALSE(toggle("warehouseFormActive")->isChecked());
    EXPECT_FALSE(field("warehouseFormCode")->editor()->isEnabled());
    testing::saveScreenshot(page.get(), QStringLiteral("warehouse_form_edit_1366x768"));
    submit();
    ASSERT_TRUE(waitUntil([&] { return savedSignals == 1; }));
    EXPECT_EQ(repo->updates.first().first, QStringLiteral("w5"));
    EXPECT_EQ(withoutNulls(repo->updates.first().second.toJson()),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("Old Depot")},
                           {QStringLiteral("is_default"), false},
                           {QStringLiteral("status"), QStringLiteral("inactive")}}));
    EXPECT_TRUE(toasts->texts().contains(t("warehouse.form.updated_success")));
}

TEST_F(WarehouseFormPageTest, TheButtonRestsWhileSavingAndEveryFailureIsShown)
{
    Warehouse shop = testing::warehouseOf(QStringLiteral("w2"), QStringLiteral("Toul Kork Shop"));
    open(shop);
    repo->failSave = QStringLiteral("Name already used");
    // Holds the save open after the repository has recorded it, so a second click lands while the
    // button is loading.
    repo->gate.close();
    auto *button = page->findChild<PrimaryElevatedButton *>(QStringLiteral("warehouseFormSubmit"));
    submit();
    ASSERT_TRUE(waitUntil([&] { return button->isLoading(); }));
    submit();
    testing::spinFor(20);
    EXPECT_EQ(repo->updates.size(), 1);
    repo->gate.open();
    // Loading must have ended too, or the next click would be ignored like the one above.
    ASSERT_TRUE(waitUntil([&] { return toasts->texts().count(QStringLiteral("Name already used")) == 1 && !button->isLoading(); }));
    submit();
    // The same message must appear a second time, so a repeated identical failure may not be
    // swallowed.
    ASSERT_TRUE(waitUntil([&] { return toasts->texts().count(QStringLiteral("Name already used")) == 2; }));
    EXPECT_EQ(repo->updates.size(), 2);
    EXPECT_EQ(savedSignals, 0);
    EXPECT_EQ(field("warehouseFormName")->text(), QStringLiteral("Toul Kork Shop"));
}

TEST_F(WarehouseFormPageTest, ADefaultThatAnswersAfterThePageWentTouchesNothing)
{
    locations->gate.close();
    open();
    ASSERT_TRUE(waitUntil([&] { return locations->defaultAsks == 1; }));
    // The page must go while the ask is still held. Once the gate opens, the answer resumes
    // without a page, and the test passes if it gets through without a crash.
    page.reset();
    locations->gate.open();
    ASSERT_TRUE(waitUntil([&] { return *locations->gate.passed == 1; }));
}

} // namespace
} // namespace zv
