/*
 * Checks the platform category form from its plain rules up to the finished widget. The first
 * tests call the functions that turn typed input into the service's field map, validate the name,
 * track an image slot and list possible parents. The fixture then puts a real form on a cubit with
 * a fake service and a fake image picker, fills the fields by object name and presses submit.
 * Results are read in three places: messages inside the form, requests recorded by the service,
 * and toasts on the anchor widget. The form points at the cubit, so it must be destroyed first.
 */
#include "feature/category/presentation/widgets/platform_category_form.h"
#include "../../platform_category_fixture.h"
#include "shared/widgets/image_picker.h"
#include "support/toast_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;

// Ancestors run from the root down to the direct parent, so {e, k} makes k the parent. The level
// is not derived from them, and callers must pass one that matches.
CategoryModel platformFormCategory(const QString &id, const QString &name, int level = 0, QStringList ancestors = {})
{
    CategoryModel c;
    c.id = id;
    c.name = name;
    c.level = level;
    c.ancestors = std::move(ancestors);
    if (!c.ancestors.isEmpty())
        c.parentCategoryId = c.ancestors.last();
    c.createdAt = QDateTime::currentDateTimeUtc();
    return c;
}

// A null value alone is ambiguous, so present tells a missing key from a key that carries null. A
// commission of \"abc\" is present with null, while an empty one is absent.
QVariant platformFieldValue(const PlatformCategoryFields &fields, const QString &key, bool *present = nullptr)
{
    for (const PlatformCategoryField &f : fields)
        if (f.key == key) {
            if (present)
                *present = true;
            return f.value;
        }
    if (present)
        *present = false;
    return {};
}

TEST(PlatformCategoryFieldMap, TypedTextBecomesTheMapTheServiceReads)
{
    // Each case changes one part of an otherwise valid input and looks at a single key of the
    // resulting map.
    struct Case {
        const char *what;
        std::function<void(PlatformCategoryFormInput &)> edit;
        const char *key;
        bool present;
        QVariant value;
    };
    // Sort order accepts whole numbers only, so 2.5 becomes 0 just like a letter and is not
    // rounded. A colour is trimmed and given its # when that is missing, but keeps its case. Empty
    // text is sent for the description, yet a blank colour or commission leaves its key out.
    const Case cases[] = {
        {"name trimmed", [](auto &in) { in.name = QStringLiteral(" Shoes "); }, "name", true, QStringLiteral("Shoes")},
        {"empty description sent", [](auto &in) { in.description = QString(); }, "description", true, QString()},
        {"decimal sort order", [](auto &in) { in.sortOrder = QStringLiteral("2.5"); }, "sort_order", true, 0},
        {"letters as sort order", [](auto &in) { in.sortOrder = QStringLiteral("x"); }, "sort_order", true, 0},
        {"whole sort order", [](auto &in) { in.sortOrder = QStringLiteral("12"); }, "sort_order", true, 12},
        {"commission not a number", [](auto &in) { in.commission = QStringLiteral("abc"); }, "commission_rate", true, QVariant()},
        {"commission empty", [](auto &in) { in.commission = QString(); }, "commission_rate", false, QVariant()},
        {"commission whole", [](auto &in) { in.commission = QStringLiteral("10"); }, "commission_rate", true, 10.0},
        {"no parent", [](auto &in) { in.parentId.reset(); }, "parent_category_id", false, QVariant()},
        {"a parent", [](auto &in) { in.parentId = QStringLiteral("p1"); }, "parent_category_id", true, QStringLiteral("p1")},
        {"blank colour", [](auto &in) { in.color = QStringLiteral("  "); }, "color", false, QVariant()},
        {"colour without its mark", [](auto &in) { in.color = QStringLiteral(" ff5722 "); }, "color", true, QStringLiteral("#ff5722")},
        {"colour as typed", [](auto &in) { in.color = QStringLiteral("#FF5722"); }, "color", true, QStringLiteral("#FF5722")},
        {"pending status", [](auto &in) { in.status = Status::pending; }, "status", true, QStringLiteral("inactive")},
    };
    for (const Case &c : cases) {
        PlatformCategoryFormInput in;
        in.name = QStringLiteral("Name");
        c.edit(in);
        bool present = false;
        const QVariant value = platformFieldValue(platformCategoryFieldMap(in), QString::fromLatin1(c.key), &present);
        EXPECT_EQ(present, c.present) << c.what;
        if (present) {
            EXPECT_EQ(value, c.value) << c.what;
            // QVariant compares numbers by value, so an int 10 would equal a double 10.0. The type
            // check makes sure the commission stays a double and the sort order an int.
            EXPECT_EQ(value.typeId(), c.value.typeId()) << c.what;
        }
    }
    PlatformCategoryFormInput in;
    in.commission = QStringLiteral("10");
    // A whole commission is a double in the map, and its text form keeps one decimal.
    EXPECT_EQ(platformCategoryFieldText(platformFieldValue(platformCategoryFieldMap(in), QStringLiteral("commission_rate"))),
              QStringLiteral("10.0"));
    QStringList keys;
    // With only the commission set, this shows which keys are sent regardless, in their order. The
    // empty name is among them, while colour and parent are left out.
    for (const auto &f : platformCategoryFieldMap(in))
        keys.append(f.key);
    EXPECT_EQ(keys, QStringList({QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("sort_order"),
                                 QStringLiteral("status"), QStringLiteral("is_featured"), QStringLiteral("is_returnable"),
                                 QStringLiteral("return_window_days"), QStringLiteral("commission_rate")}));
    // The name is measured after trimming, so \"a \" counts as one character. No value means the
    // name is accepted.
    EXPECT_EQ(platformCategoryNameProblem(QStringLiteral("a ")), QStringLiteral("Min 2 characters"));
    EXPECT_EQ(platformCategoryNameProblem(QStringLiteral("ab")), std::nullopt);
}

TEST(PlatformCategoryFieldMap, EditModeStartsFromTheCategoryAndCreateModeFromTheDefaults)
{
    const PlatformCategoryFormInput created = platformCategoryFormInput(std::nullopt);
    EXPECT_EQ(created.sortOrder, QStringLiteral("0"));
    EXPECT_EQ(created.returnDays, 7);
    EXPECT_TRUE(created.returnable);
    EXPECT_EQ(created.status, Status::active);
    EXPECT_FALSE(created.featured);

    // A rate of 10 is filled in as \"10.0\", the same text the field map gives. The pending status
    // has no form of its own in the map, so saving without touching it sends inactive.
    CategoryModel c = platformFormCategory(QStringLiteral("c"), QStringLiteral("Shoes"));
    c.commissionRate = 10;
    c.sortOrder = 4;
    c.status = Status::pending;
    const PlatformCategoryFormInput edited = platformCategoryFormInput(c);
    EXPECT_EQ(edited.commission, QStringLiteral("10.0"));
    EXPECT_EQ(edited.sortOrder, QStringLiteral("4"));
    EXPECT_EQ(platformFieldValue(platformCategoryFieldMap(edited), QStringLiteral("status")), QStringLiteral("inactive"));
}

TEST(PlatformCategoryImageSlot, PickCloseAndRemoveFollowOneAnother)
{
    // The slot starts with a stored image. A picked file covers it without forgetting its address,
    // which is why the slot then reports both a new image and an old one to send.
    PlatformCategoryImageSlot slot;
    slot.presentUrl = QStringLiteral("http://x/icon.png");
    slot.pick(QStringLiteral("/tmp/new.jpg"));
    EXPECT_TRUE(slot.isNew());
    EXPECT_TRUE(slot.sendsOld());
    // Close undoes one step at a time: the first drops the picked file and brings back the stored
    // image, and only the second marks the stored image for removal.
    slot.close();
    EXPECT_FALSE(slot.file);
    EXPECT_EQ(slot.shownUrl(), slot.presentUrl) << "the old icon shows again";
    EXPECT_FALSE(slot.sendsRemove());
    slot.close();
    EXPECT_TRUE(slot.sendsRemove());
    EXPECT_FALSE(slot.holdsImage());
    slot.pick(QStringLiteral("/tmp/other.jpg"));
    EXPECT_FALSE(slot.sendsRemove()) << "picking unmarks the removal";

    // Without a stored image there is nothing to remove, so close leaves no removal mark, and a
    // picked file does not count as a replacement.
    PlatformCategoryImageSlot none;
    EXPECT_FALSE(none.holdsImage());
    none.close();
    EXPECT_FALSE(none.sendsRemove());
    none.pick(QStringLiteral("/tmp/a.jpg"));
    EXPECT_TRUE(none.holdsImage());
    EXPECT_FALSE(none.isNew()) << "nothing is replaced";
}

TEST(PlatformCategoryParentOptions, NeverTheCategoryOrItsDescendantsAndOrderedByLevelThenCodePoint)
{
    // Kid and Grandkid both have e among their ancestors, so editing e rules out three of the six.
    // Offering any of them as parent would close a loop in the tree.
    const QList<CategoryModel> all{
        platformFormCategory(QStringLiteral("e"), QStringLiteral("Edited")),
        platformFormCategory(QStringLiteral("k"), QStringLiteral("Kid"), 1, {QStringLiteral("e")}),
        platformFormCategory(QStringLiteral("g"), QStringLiteral("Grandkid"), 2, {QStringLiteral("e"), QStringLiteral("k")}),
        platformFormCategory(QStringLiteral("s"), QStringLiteral("Shoes"), 1, {QStringLiteral("z")}),
        platformFormCategory(QStringLiteral("a"), QStringLiteral("avocado")),
        platformFormCategory(QStringLiteral("z"), QStringLiteral("Zucchini")),
    };
    QStringList names;
    for (const CategoryModel &c : platformCategoryParentOptions(all, all[0]))
        names.append(c.name);
    // Level comes first, so Shoes at level 1 is last although it sorts before Zucchini by name.
    // Within a level the code point decides, and a capital Z stands before a small a.
    EXPECT_EQ(names, QStringList({QStringLiteral("Zucchini"), QStringLiteral("avocado"), QStringLiteral("Shoes")}));
    // A new category has no descendants yet, so nothing is left out.
    EXPECT_EQ(platformCategoryParentOptions(all, std::nullopt).size(), all.size());
    // Each level adds two spaces before the corner mark, and a root shows its bare name.
    EXPECT_EQ(platformCategoryParentLabel(all[3]), QStringLiteral("  └ Shoes"));
    EXPECT_EQ(platformCategoryParentLabel(all[2]), QStringLiteral("    └ Grandkid"));
    EXPECT_EQ(platformCategoryParentLabel(all[4]), QStringLiteral("avocado"));
}

// Hands back one prepared file, or nothing for a cancel.
class PlatformFormPicker final : public ImagePicker {
public:
    // Unset by default, which acts as a cancelled pick. A test that wants a file sets this before
    // it asks the form to pick.
    std::optional<QString> next;
    // Lets a test prove that the picker was really opened when the outcome is that nothing
    // changed.
    int asked = 0;
    // The answer is given before this returns, without a dialog and without using the parent
    // widget.
    void pickFromGallery(QWidget *, Done done) override
    {
        ++asked;
        done(next);
    }
};

class PlatformCategoryFormTest : public testing::PlatformCategoryFixture {
protected:
    // The base fixture is set up first because the cubit takes its repository from there. List
    // loads get an empty answer, so a reload after a save does not fail for want of one.
    void SetUp() override
    {
        PlatformCategoryFixture::SetUp();
        cubit = std::make_unique<PlatformCategoryCubit>(repository);
        service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), testing::platformCategoryAnswer({}));
        anchor.resize(800, 700);
        anchor.show();
        // A real picture is written to disk because the form has to decode it and encode it again.
        // A made-up path would not get that far.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        png = dir.filePath(QStringLiteral("picked.png"));
        picture.save(png, "PNG");
    }
    // The form holds a plain pointer to the cubit, so it goes first, and both go before the base
    // fixture is taken down.
    void TearDown() override
    {
        form.reset();
        cubit.reset();
        PlatformCategoryFixture::TearDown();
    }
    // Passing no category gives create mode, and passing one gives edit mode. The form must be
    // shown, since isVisible() is false for the children of a hidden window.
    void makeForm(std::optional<CategoryModel> category)
    {
        form = std::make_unique<PlatformCategoryForm>(cubit.get(), std::move(category), QList<CategoryModel>{}, picker,
                                                      &anchor);
        form->resize(560, 900);
        form->show();
    }
    template <class T> T *find(const char *name) const { return form->findChild<T *>(QString::fromLatin1(name)); }

    // Given to the form at construction and the place where the tests look for its toasts. It is
    // declared before the form and so outlives it.
    QWidget anchor;
    std::unique_ptr<PlatformCategoryCubit> cubit;
    // Shared with the form, so the test can still set the next file and read the count after
    // handing it over.
    std::shared_ptr<PlatformFormPicker> picker = std::make_shared<PlatformFormPicker>();
    std::unique_ptr<PlatformCategoryForm> form;
    QString png;
};

TEST_F(PlatformCategoryFormTest, CreateModeShowsTheDefaultsAndAShortNameSendsNothing)
{
    makeForm(std::nullopt);
    EXPECT_EQ(find<QLineEdit>("platformFormSort")->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QComboBox>("platformFormReturnDays")->currentText(), QStringLiteral("7 days"));
    EXPECT_TRUE(find<QCheckBox>("platformFormActiveSwitch")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("platformFormReturnableSwitch")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("platformFormFeaturedSwitch")->isChecked());
    EXPECT_FALSE(find<QToolButton>("platformFormIconRemove")->isVisible()) << "no icon, nothing to remove";
    EXPECT_EQ(find<QPushButton>("platformFormSubmit")->text(), QStringLiteral("Create Category"));

    // Two characters are typed, but only one remains after trimming, so the message must appear.
    find<QLineEdit>("platformFormName")->setText(QStringLiteral("a "));
    QTest::mouseClick(find<QPushButton>("platformFormSubmit"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("platformFormNameError")->text(), QStringLiteral("Min 2 characters"));
    EXPECT_TRUE(find<QLabel>("platformFormNameError")->isVisible());
    // The event loop runs for a moment so that a wrongly sent request would have reached the
    // service before the count is taken.
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("super-admin/categories")), 0);
}

TEST_F(PlatformCategoryFormTest, ACommissionThatIsNoPercentageIsRefusedUnderItsFieldAndNothingIsSent)
{
    makeForm(std::nullopt);
    find<QLineEdit>("platformFormName")->setText(QStringLiteral("Drinks"));
    // One text that is no number, one below 0 and one above 100. The name is valid, so only the
    // commission can hold back the submit.
    for (const char *typed : {"abc", "-5", "120"}) {
        find<QLineEdit>("platformFormCommission")->setText(QString::fromLatin1(typed));
        QTest::mouseClick(find<QPushButton>("platformFormSubmit"), Qt::LeftButton);
        auto *message = find<QLabel>("platformFormCommissionMessage");
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible()) << typed;
        // The refused text stays in the field for the user to correct. It is neither cleared nor
        // replaced.
        EXPECT_EQ(find<QLineEdit>("platformFormCommission")->text(), QString::fromLatin1(typed));
    }
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("super-admin/categories")), 0);
}

// A colour field takes colours: what is none is refused under it, and nothing is sent.
TEST_F(PlatformCategoryFormTest, AColourThatIsNoColourIsRefusedUnderItsFieldAndNothingIsSent)
{
    makeForm(std::nullopt);
    find<QLineEdit>("platformFormName")->setText(QStringLiteral("Drinks"));
    // Each entry breaks the rule differently: letters outside hex, five digits where six are
    // needed, a colour name that Qt itself would accept, and the right length with wrong digits.
    for (const char *typed : {"zzz", "#12345", "red", "#GGGGGG"}) {
        find<QLineEdit>("platformFormColor")->setText(QString::fromLatin1(typed));
        QTest::mouseClick(find<QPushButton>("platformFormSubmit"), Qt::LeftButton);
        EXPECT_EQ(find<QLabel>("platformFormColorError")->text(), QStringLiteral("Use a hex colour such as #FF5722")) << typed;
        EXPECT_EQ(find<QLineEdit>("platformFormColor")->text(), QString::fromLatin1(typed));
    }
    testing::spinFor(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("super-admin/categories")), 0);
    // A valid colour clears the message and lets the form through. Exactly one POST confirms that
    // none of the earlier presses was still on its way.
    find<QLineEdit>("platformFormColor")->setText(QStringLiteral("#0F9D58"));
    QTest::mouseClick(find<QPushButton>("platformFormSubmit"), Qt::LeftButton);
    EXPECT_TRUE(find<QLabel>("platformFormColorError")->text().isEmpty());
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("super-admin/categories")) == 1; }));
}

TEST_F(PlatformCategoryFormTest, APickedIconReplacingTheOldOneIsSentAsJpegWithTheOldAddress)
{
    service.on(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"), FakeResponse::ok(QJsonObject{}));
    CategoryModel c = platformFormCategory(QStringLiteral("c1"), QStringLiteral("Shoes"));
    c.iconUrl = QStringLiteral("http://127.0.0.1:1/old-icon.png");
    c.status = Status::pending;
    makeForm(c);
    // The active switch has two positions, so a pending category appears as off.
    EXPECT_FALSE(find<QCheckBox>("platformFormActiveSwitch")->isChecked());
    EXPECT_TRUE(find<QToolButton>("platformFormIconRemove")->isVisible());
    EXPECT_FALSE(find<QLabel>("platformFormIconNew")->isVisible());

    // The picker hands over the file at the moment it is asked, so the path must be set before
    // pickIcon().
    picker->next = png;
    form->pickIcon();
    // The file is waited for, because the form may take it into its input after the picker has
    // answered.
    ASSERT_TRUE(testing::waitUntil([&] { return form->input().icon.file.has_value(); }));
    EXPECT_TRUE(find<QLabel>("platformFormIconNew")->isVisible());
    bool saved = false;
    QObject::connect(form.get(), &PlatformCategoryForm::saved, [&] { saved = true; });
    QTest::mouseClick(find<QPushButton>("platformFormSubmit"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return saved; }));
    const auto puts = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"));
    ASSERT_EQ(puts.size(), 1);
    // The parts are keyed by name so that the checks do not depend on their order in the request.
    QMap<QString, testing::FakePart> parts;
    for (const auto &part : puts[0].parts)
        parts.insert(part.name, part);
    // Replacing an icon sends the previous address along with the new file. The untouched banner
    // must not appear at all.
    EXPECT_EQ(parts.value(QStringLiteral("old_icon")).data, QByteArray("http://127.0.0.1:1/old-icon.png"));
    EXPECT_EQ(parts.value(QStringLiteral("status")).data, QByteArray("inactive"));
    EXPECT_FALSE(parts.contains(QStringLiteral("banner")));
    EXPECT_TRUE(parts.value(QStringLiteral("icon")).fileName.endsWith(QStringLiteral(".jpg")));
    // The picked file is a PNG, while FF D8 are the bytes that open a JPEG. Together with the .jpg
    // name this shows that the content was converted and not just renamed.
    EXPECT_TRUE(parts.value(QStringLiteral("icon")).data.startsWith("\xFF\xD8")) << "re-encoded as JPEG";
    EXPECT_TRUE(testing::waitUntil([&] { return testing::toastTexts(&anchor).contains(QStringLiteral("Category updated")); }));
}

TEST_F(PlatformCategoryFormTest, RemovingTheIconSendsTheFlagAndAFailureKeepsTheFormWithTheServicesText)
{
    // The first save is refused and the second accepted, so one form goes through both outcomes.
    service.onSequence(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"),
                       {FakeResponse::failure(422, QStringLiteral("Name taken")), FakeResponse::ok(QJsonObject{})});
    CategoryModel c = platformFormCategory(QStringLiteral("c1"), QStringLiteral("Shoes"));
    c.iconUrl = QStringLiteral("http://127.0.0.1:1/old-icon.png");
    makeForm(c);
    // There is no picked file to drop, so a single press marks the stored icon for removal, and
    // the button hides as nothing is left to remove.
    QTest::mouseClick(find<QToolButton>("platformFormIconRemove"), Qt::LeftButton);
    EXPECT_FALSE(find<QToolButton>("platformFormIconRemove")->isVisible());
    QTest::mouseClick(find<QPushButton>("platformFormSubmit"), Qt::LeftButton);
    // The toast shows that the failure has been handled, and the cleared flag that the form can be
    // pressed again. The next submit needs both.
    ASSERT_TRUE(testing::waitUntil([&] { return !form->isSubmitting() && !testing::toastTexts(&anchor).isEmpty(); }));
    EXPECT_TRUE(find<QPushButton>("platformFormSubmit")->isEnabled());
    const auto first = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"));
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].parts.isEmpty()) << "no file: a JSON body";
    EXPECT_EQ(first[0].jsonObject().value(QStringLiteral("remove_icon")), QJsonValue(true));
    // The old address belongs to a replacement only. A removal is told by the flag alone.
    EXPECT_FALSE(first[0].jsonObject().contains(QStringLiteral("old_icon")));

    // A second press sends the same map again.
    QTest::mouseClick(find<QPushButton>("platformFormSubmit"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil(
        [&] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*")) == 2; }));
    // Equal bodies show that the failure changed nothing in the form: the removal mark and the
    // typed values are still there.
    EXPECT_EQ(service.requestsTo(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"))[1].body, first[0].body);
}

TEST_F(PlatformCategoryFormTest, ACancelledPickChangesNothing)
{
    makeForm(std::nullopt);
    // The picker has no file prepared, so it answers with nothing, as a cancel does.
    form->pickBanner();
    testing::spinFor(50);
    // Without this count the checks below would also pass if the picker had never been opened.
    EXPECT_EQ(picker->asked, 1);
    EXPECT_FALSE(form->input().banner.file);
    EXPECT_FALSE(find<QToolButton>("platformFormBannerRemove")->isVisible());
}

} // namespace
} // namespace zv
