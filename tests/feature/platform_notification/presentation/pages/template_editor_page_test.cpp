/*
 * Fills in the template editor through its fields and buttons, then checks the problem texts, the
 * live preview, the payload and what the fake repository was asked to save or upload. The page
 * works on a template holder owned by the fixture, so a test can watch the form status there while
 * the page is open. Where nothing may be sent, the test lets the event loop run for a moment
 * before it looks at the repository. A successful save closes the page, whereas a failed one keeps
 * it and shows the reason in a snack bar.
 */
#include "../../notification_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"
#include "feature/platform_notification/presentation/pages/template_editor_page.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"
#include "shared/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

class TemplateEditorPageTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
    // Without an argument the editor starts a new template. With one it edits that template and
    // saves under its id.
    TemplateEditorPage *open(std::optional<NotificationTemplate> edited = std::nullopt)
    {
        page = new TemplateEditorPage(&cubit, picker, std::move(edited));
        harness.push(page);
        EXPECT_TRUE(testing::waitUntil([this] { return page->isVisible(); }));
        return page;
    }
    template <class T> T *child(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    QList<QLineEdit *> fields(const char *name) const { return page->findChildren<QLineEdit *>(QLatin1String(name)); }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    void save() { click(child<QPushButton>("editorSaveButton")); }
    // Gives an empty text when no bar is showing, so a waiting condition can call it at any time
    // without a null check.
    QString snack()
    {
        SnackBar *bar = SnackBar::current(&harness.host);
        return bar ? bar->text() : QString();
    }
    // Enters the least that can be saved: a name and the Khmer title and message. The name is
    // typed at the end of whatever the field already holds, so call this while that field is
    // empty.
    void fillValid()
    {
        QTest::keyClicks(child<QLineEdit>("editorName"), QStringLiteral("Promo"));
        testing::typeText(child<QLineEdit>("editorTitleKm"), QStringLiteral("សួស្តី"));
        child<QPlainTextEdit>("editorMessageKm")->setPlainText(QStringLiteral("សារ"));
    }

    // Order matters among these members. The picker reads the directory's path and the holder
    // takes the repository, so those must be built first. Destruction runs backwards, so the
    // harness goes before the holder that the page points to.
    QTemporaryDir dir;
    std::shared_ptr<testing::FakeNotificationRepository> repo = std::make_shared<testing::FakeNotificationRepository>();
    std::shared_ptr<testing::FakeNotificationImagePicker> picker = std::make_shared<testing::FakeNotificationImagePicker>(dir.path());
    TemplateCubit cubit{repo};
    testing::NotificationNavigatorHarness harness;
    TemplateEditorPage *page = nullptr;
};

// English alone is not enough. The first save must mark all three problems and send nothing, and
// the second, after filling in, must go through.
TEST_F(TemplateEditorPageTest, KhmerTextsAndANameAreRequiredBeforeSaving)
{
    open();
    QTest::keyClicks(child<QLineEdit>("editorTitleEn"), QStringLiteral("Hello"));
    save();
    EXPECT_EQ(child<QLabel>("editorNameProblem")->text(), u"Required");
    EXPECT_TRUE(child<QLabel>("editorNameProblem")->isVisibleTo(page));
    EXPECT_EQ(child<QLabel>("editorTitleProblem")->text(), u"Khmer is required");
    EXPECT_TRUE(child<QLabel>("editorMessageProblem")->isVisibleTo(page));
    testing::spinFor(20);
    EXPECT_TRUE(repo->saves.isEmpty());
    fillValid();
    // The mark goes away as the text is entered, before save is pressed again.
    EXPECT_FALSE(child<QLabel>("editorTitleProblem")->isVisibleTo(page));
    save();
    // Compares the pointer only, so the check does not touch a page that may already be closed.
    ASSERT_TRUE(testing::waitUntil([&] { return !harness.navigator->contains(page); }));
    ASSERT_EQ(repo->saves.size(), 1);
    // The first half of a recorded save is the template id, which is empty for a new template.
    EXPECT_TRUE(repo->saves[0].first.isEmpty());
    EXPECT_EQ(repo->saves[0].second.title, (LocalizedText{QStringLiteral("Hello"), QStringLiteral("សួស្តី")}));
    // Opening the editor loads nothing here, so this single call is the reload after the save.
    EXPECT_EQ(repo->templateCalls, 1);
}

TEST_F(TemplateEditorPageTest, TheEnglishPreviewNeverFallsBackToKhmer)
{
    open();
    testing::typeText(child<QLineEdit>("editorTitleKm"), QStringLiteral("សួស្តី"));
    EXPECT_EQ(page->preview()->titleText(), QStringLiteral("សួស្តី"));
    // The preview starts in Khmer. After this click the English texts are still empty, so the
    // placeholders must appear and not the Khmer title.
    click(child<QPushButton>("editorPreviewEn"));
    EXPECT_EQ(page->preview()->titleText(), u"Notification title");
    EXPECT_EQ(page->preview()->messageText(), u"Notification message preview…");
    EXPECT_EQ(page->preview()->appNameText(), u"ZV MALL");
}

TEST_F(TemplateEditorPageTest, ButtonsAreNumberedByCountAndAtMostTwo)
{
    open();
    auto *add = child<QPushButton>("editorAddButton");
    click(add);
    click(add);
    ASSERT_EQ(page->buttons().size(), 2);
    EXPECT_EQ(page->buttons()[0].id, u"btn1");
    EXPECT_EQ(page->buttons()[1].id, u"btn2");
    // With two buttons the limit is reached, so the add button disappears. It returns once one of
    // them is removed.
    EXPECT_FALSE(add->isVisibleTo(page));
    click(page->findChildren<QToolButton *>(QStringLiteral("editorButtonRemove")).first());
    ASSERT_TRUE(testing::waitUntil([&] { return add->isVisibleTo(page); }));
    ASSERT_EQ(page->buttons().size(), 1);
    EXPECT_EQ(page->buttons()[0].id, u"btn2");
    click(add);
    EXPECT_EQ(page->buttons()[1].id, u"btn2");
}

TEST_F(TemplateEditorPageTest, ButtonLabelsFollowTheLanguageAndAnEmptiedLinkIsDropped)
{
    NotificationTemplate t = testing::notificationTemplate("t1", "Promo");
    t.title.km = QStringLiteral("សួស្តី");
    t.message.km = QStringLiteral("សារ");
    t.isActive = false;
    // Stored key without a picture address: the preview has nothing to load, but the key must
    // still be sent back, or saving would lose the picture.
    t.image = QStringLiteral("notifications/9.jpg");
    t.imageUrl = QString();
    ActionButton b;
    b.id = QStringLiteral("btn1");
    b.text = LocalizedText{QStringLiteral("Open"), QString()};
    b.deepLink = QStringLiteral("wallet");
    t.actionButtons = {b};
    open(t);
    EXPECT_FALSE(child<QAbstractButton>("editorActive")->isChecked());
    // The preview is in Khmer and the button has no Khmer label yet, so it falls back to the
    // English one. Typing a Khmer label below replaces it.
    EXPECT_EQ(page->preview()->shownButtonLabels(), QStringList{QStringLiteral("Open")});
    testing::typeText(fields("editorButtonKm").first(), QStringLiteral("បើក"));
    EXPECT_EQ(page->preview()->shownButtonLabels(), QStringList{QStringLiteral("បើក")});
    QLineEdit *link = fields("editorButtonLink").first();
    link->selectAll();
    QTest::keyClick(link, Qt::Key_Backspace);
    const json::OrderedObject body = page->payload().toJson();
    EXPECT_EQ(body.value(QStringLiteral("image")).toString(), u"notifications/9.jpg");
    // Searches the whole serialised body, nested buttons included: an emptied link must leave no
    // key behind, not an empty value.
    EXPECT_FALSE(body.toJson().contains("deep_link"));
    EXPECT_FALSE(body.value(QStringLiteral("is_active")).toBool());
    save();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->saves.size() == 1; }));
    EXPECT_EQ(repo->saves[0].first, u"t1");
}

TEST_F(TemplateEditorPageTest, ARemovedImageIsNotSentAndAButtonLinkMustNameADestination)
{
    NotificationTemplate t = testing::notificationTemplate("t1", "Promo");
    t.title.km = QStringLiteral("សួស្តី");
    t.message.km = QStringLiteral("សារ");
    t.image = QStringLiteral("notifications/9.jpg");
    t.imageUrl = QStringLiteral("/media/notifications/9.jpg");
    open(t);
    ASSERT_NE(page->preview()->imageArea(), nullptr);
    click(child<QToolButton>("editorImageRemove"));
    ASSERT_TRUE(testing::waitUntil([&] { return page->preview()->imageArea() == nullptr; }));
    // After removal the key is absent altogether, neither null nor empty.
    EXPECT_FALSE(page->payload().toJson().contains(QStringLiteral("image")));
    click(child<QPushButton>("editorAddButton"));
    // The new button's fields have to be on screen before keys are sent to them.
    ASSERT_TRUE(testing::waitUntil([&] { return !fields("editorButtonLink").isEmpty() && fields("editorButtonLink").first()->isVisible(); }));
    // A web address is text but not a destination, so save must stop at this field although all
    // the required texts are valid.
    QTest::keyClicks(fields("editorButtonLink").first(), QStringLiteral("https://example.invalid"));
    save();
    auto *problem = page->findChild<QLabel *>(QStringLiteral("editorButtonLinkProblem"));
    EXPECT_TRUE(problem->isVisibleTo(page));
    EXPECT_EQ(problem->text(), u"Choose a destination and add its id");
    testing::spinFor(20);
    EXPECT_TRUE(repo->saves.isEmpty());
}

TEST_F(TemplateEditorPageTest, FailedSavesAndUploadsSayWhyAndKeepThePage)
{
    open();
    fillValid();
    repo->saved = [] { throw ServerException(ExceptionInfo{QStringLiteral("Name already used")}); };
    save();
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.state().formStatus == ViewStatus::failure; }));
    EXPECT_EQ(snack(), u"Name already used");
    EXPECT_TRUE(harness.navigator->contains(page));

    // Each row pairs a way for the upload to fail with the exact message expected for it.
    const struct {
        std::function<UploadedImage(const QString &)> answer;
        const char *shown;
    } cases[] = {
        {[](const QString &) -> UploadedImage { throw NotificationUploadWithoutKey(); }, "Upload failed: no s3_key in response"},
        {[](const QString &) -> UploadedImage { throw ServerException(ExceptionInfo{QStringLiteral("Too large")}); },
         "Upload failed: Too large"},
    };
    for (const auto &k : cases) {
        repo->uploaded = k.answer;
        // Counting from here makes each round wait for its own upload, not the one from the round
        // before.
        const auto before = repo->uploads.size();
        QWidget *box = page->findChild<QWidget *>(QStringLiteral("editorImageBox"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([&] { return repo->uploads.size() == before + 1 && snack() == QLatin1String(k.shown); }));
        // A failed upload must leave no image in what would be saved.
        EXPECT_FALSE(page->payload().image);
    }
}

} // namespace
} // namespace zv
