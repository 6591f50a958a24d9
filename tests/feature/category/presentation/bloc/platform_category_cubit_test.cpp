/*
 * Drives the platform category cubit through its repository and HTTP client against a fake service
 * that records requests. A test installs answers, awaits a load or a change, then compares the
 * cubit's state with the requests that were sent. Later tests overlap requests, or close and
 * destroy the cubit while one is in flight, to check that late answers are dropped. An adapter at
 * the end lets a shared set of race scripts run on the same cubit. Request counts matter
 * throughout, since a successful change also reloads the list.
 */
#include "../../platform_category_fixture.h"
#include "support/paged_list_races.h"

#include <QFile>
#include <QSignalSpy>

#include <functional>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::platformCategoryAnswer;
using testing::platformCategoryJson;
using testing::platformCategoryPage;

class PlatformCategoryCubitTest : public testing::PlatformCategoryFixture {
protected:
    void SetUp() override
    {
        PlatformCategoryFixture::SetUp();
        // Built after the base set-up, which provides the repository passed in here.
        cubit = std::make_unique<PlatformCategoryCubit>(repository);
    }
    void TearDown() override
    {
        // The cubit goes before the fixture it depends on is taken down. A test may have reset it
        // already, and resetting an empty pointer does nothing.
        cubit.reset();
        PlatformCategoryFixture::TearDown();
    }
    std::unique_ptr<PlatformCategoryCubit> cubit;
};

TEST_F(PlatformCategoryCubitTest, LoadSendsThePageTheLimitAndTheFilterAndLoadWithoutArgumentsForgetsIt)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), platformCategoryAnswer(platformCategoryPage(QStringLiteral("a"), 2)));
    testing::await(cubit->load(QStringLiteral("  sho"), Status::inactive));
    // The name goes out exactly as given, leading blanks included; the cubit does not trim it.
    EXPECT_EQ(listQuery(0), QStringList({QStringLiteral("page=1"), QStringLiteral("limit=20"), QStringLiteral("name=  sho"),
                                         QStringLiteral("status=inactive")}));
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::loaded);
    EXPECT_EQ(cubit->state().categories().size(), 2);
    // No paging block: one page, and no next page is asked for.
    EXPECT_EQ(cubit->state().totalPages, 1);
    EXPECT_FALSE(testing::await(cubit->loadMore()));
    EXPECT_EQ(lists().size(), 1);

    // An empty name is left out of the query altogether rather than sent as "name=".
    testing::await(cubit->load(QString(), Status::active));
    EXPECT_EQ(listQuery(1), QStringList({QStringLiteral("page=1"), QStringLiteral("limit=20"), QStringLiteral("status=active")}));
    testing::await(cubit->load());
    EXPECT_EQ(listQuery(2), QStringList({QStringLiteral("page=1"), QStringLiteral("limit=20")}));
}

TEST_F(PlatformCategoryCubitTest, PagesFollowTheTotalAndTheNextPagesKeepTheRememberedFilter)
{
    // 45 rows at 20 a page make three pages of 20, 20 and 5. The page number goes into the ids, so
    // a row shows which answer it came from.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), [](const testing::FakeRequest &r) {
        const int page = r.queryValue(QStringLiteral("page")).toInt();
        return platformCategoryAnswer(platformCategoryPage(QStringLiteral("p%1-").arg(page), page < 3 ? 20 : 5), 45, 20);
    });
    testing::await(cubit->load(QStringLiteral("x")));
    EXPECT_EQ(cubit->state().totalPages, 3);
    // The result says whether more pages remain after this one: true at page 2 of 3, false at page
    // 3 although that page loaded well.
    EXPECT_TRUE(testing::await(cubit->loadMore()));
    EXPECT_EQ(cubit->state().page(), 2);
    EXPECT_FALSE(testing::await(cubit->loadMore()));
    EXPECT_EQ(cubit->state().page(), 3);
    EXPECT_EQ(cubit->state().categories().size(), 45);
    // Rows are numbered from 0 within a page, so the fifth and last row of page 3 is p3-4.
    EXPECT_EQ(cubit->state().categories().last().id, QStringLiteral("p3-4"));
    // Past the last page nothing is sent, which is why the request count stays at 3.
    EXPECT_FALSE(testing::await(cubit->loadMore()));
    EXPECT_EQ(lists().size(), 3);
    EXPECT_EQ(listQuery(2), QStringList({QStringLiteral("page=3"), QStringLiteral("limit=20"), QStringLiteral("name=x")}));
}

TEST_F(PlatformCategoryCubitTest, AFailedNextPageKeepsTheListAndTheStatusAndAnObjectWithoutSuccessFailsTheLoad)
{
    // The answers are used up in order: a good first page, a failed next page, then a reload whose
    // body has data but no success flag. That last one counts as a failure despite its HTTP status
    // of 200.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/categories"),
                       {platformCategoryAnswer(platformCategoryPage(QStringLiteral("a"), 20), 45),
                        FakeResponse::failure(500, QStringLiteral("Boom")),
                        FakeResponse::body(200, QJsonObject{{QStringLiteral("data"), QJsonArray{}}})});
    testing::await(cubit->load());
    EXPECT_FALSE(testing::await(cubit->loadMore()));
    // A failed next page only sets the error. The status, the rows and the page number stay, so
    // page 2 can be asked for again, and loadFailures is left for failures of a first page.
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::loaded);
    EXPECT_EQ(cubit->state().categories().size(), 20);
    EXPECT_EQ(cubit->state().page(), 1);
    EXPECT_FALSE(cubit->state().isLoadingMore());
    ASSERT_TRUE(cubit->state().error.has_value());
    EXPECT_EQ(cubit->state().loadFailures, 0);

    testing::await(cubit->load());
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::error);
    EXPECT_EQ(cubit->state().loadFailures, 1);
    EXPECT_EQ(cubit->state().categories().size(), 20) << "the list from before stays";
}

TEST_F(PlatformCategoryCubitTest, EveryEmissionIsANewStateAndTheCountsComeFromTheLoadedList)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"),
               platformCategoryAnswer(QJsonArray{platformCategoryJson(QStringLiteral("a"), QStringLiteral("A")),
                                                 platformCategoryJson(QStringLiteral("b"), QStringLiteral("B"), {}, 0,
                                                                      QStringLiteral("inactive")),
                                                 platformCategoryJson(QStringLiteral("c"), QStringLiteral("C"), {}, 0,
                                                                      QStringLiteral("pending"))}));
    // Two loads give four signals, two for each. The second load ends with the same rows, so this
    // also proves that an unchanged list is not swallowed as "no change".
    int emissions = 0;
    QObject::connect(cubit.get(), &StateHolder::stateChanged, [&] { ++emissions; });
    testing::await(cubit->load());
    testing::await(cubit->load());
    EXPECT_EQ(emissions, 4) << "a reload of the same list is still told";
    EXPECT_EQ(cubit->state().activeCount(), 1);
    // The pending row falls in neither count, so the two need not add up to the number of rows.
    EXPECT_EQ(cubit->state().inactiveCount(), 1);
    EXPECT_EQ(cubit->state().featuredCount(), 0);
}

TEST_F(PlatformCategoryCubitTest, AnAnswerOfASupersededLoadAndANextPageOfAReplacedListAreDropped)
{
    // The searched name becomes the id prefix, so the first row tells which query filled the list:
    // "ab" gives ab0 and no name gives all0.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), [](const testing::FakeRequest &r) {
        const QString name = r.queryValue(QStringLiteral("name"));
        FakeResponse answer = platformCategoryAnswer(platformCategoryPage(name.isEmpty() ? QStringLiteral("all") : name, 20), 60);
        // The first letter's answer comes last.
        if (name == QLatin1String("a") || r.queryValue(QStringLiteral("page")) == QLatin1String("2"))
            answer.delayMs = 300;
        return answer;
    });
    testing::await(cubit->load());
    // Three requests now overlap: page 2 of the unfiltered list, the search for "a" and the search
    // for "ab". The first two are held back 300 ms, so the newest is answered first.
    auto more = cubit->loadMore();
    auto first = cubit->load(QStringLiteral("a"));
    testing::await(cubit->load(QStringLiteral("ab")));
    // The late answers are awaited before the checks; otherwise the test would look at the state
    // before they had a chance to overwrite it.
    testing::await(std::move(first));
    // The next page belongs to a list that has since been replaced, so its rows are not appended
    // and the call reports false.
    EXPECT_FALSE(testing::await(std::move(more)));
    EXPECT_EQ(cubit->state().categories().size(), 20);
    EXPECT_EQ(cubit->state().categories().first().id, QStringLiteral("ab0"));
    EXPECT_EQ(cubit->state().page(), 1);
    EXPECT_FALSE(cubit->state().isLoadingMore());
}

TEST_F(PlatformCategoryCubitTest, ChangesSendJsonOrMultipartAndIdsAsOneSegment)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), platformCategoryAnswer({}));
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/categories"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/*"), FakeResponse::ok(QJsonObject{}));
    // One field of each kind, because text, whole numbers, booleans, decimals and null are each
    // written differently in JSON and in form parts.
    const PlatformCategoryFields fields{{QStringLiteral("name"), QStringLiteral("Shoes")},
                                        {QStringLiteral("sort_order"), 2},
                                        {QStringLiteral("is_featured"), false},
                                        {QStringLiteral("commission_rate"), 10.0},
                                        {QStringLiteral("color"), QVariant()}};
    EXPECT_TRUE(testing::await(cubit->create(fields)));
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("super-admin/categories"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts[0].parts.isEmpty());
    // The exact bytes are compared because parsing would hide two rules: keys keep the order of
    // the fields, where a QJsonObject would sort them, and 10.0 keeps its decimal. A null value is
    // sent as null, not dropped.
    EXPECT_EQ(posts[0].body, QByteArray(R"({"name":"Shoes","sort_order":2,"is_featured":false,"commission_rate":10.0,"color":null})"));

    // Passing a file is what turns the request from JSON into multipart.
    const QString banner = writeFile(QStringLiteral("banner.jpg"));
    EXPECT_TRUE(testing::await(cubit->update(QStringLiteral("a/b"), fields, banner)));
    const auto puts = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"));
    ASSERT_EQ(puts.size(), 1);
    // The slash in the id must be escaped. Sent raw, "a/b" would become two path segments and
    // address something else.
    EXPECT_EQ(puts[0].path, QStringLiteral("super-admin/categories/a%2Fb"));
    QStringList parts;
    // Flattens each part to name=value, or name=file name for an upload. The null colour has no
    // JSON null to use here and is sent as empty text.
    for (const auto &part : puts[0].parts)
        parts.append(part.name + u'=' + (part.fileName.isEmpty() ? QString::fromUtf8(part.data) : part.fileName));
    EXPECT_EQ(parts, QStringList({QStringLiteral("name=Shoes"), QStringLiteral("sort_order=2"), QStringLiteral("is_featured=false"),
                                  QStringLiteral("commission_rate=10.0"), QStringLiteral("color="),
                                  QStringLiteral("banner=banner.jpg")}));

    EXPECT_TRUE(testing::await(cubit->remove(QStringLiteral("c 1"))));
    // value(0) yields a default request when none was recorded, so a missing DELETE fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(service.requestsTo(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/*")).value(0).path,
              QStringLiteral("super-admin/categories/c%201"));
    // Every change reloaded the first page.
    EXPECT_EQ(lists().size(), 3);

    // An empty id fails before anything is sent.
    EXPECT_FALSE(testing::await(cubit->update(QString(), fields)));
    EXPECT_FALSE(testing::await(cubit->remove(QString())));
    // Three changes and their three reloads make six; the two calls with an empty id add nothing.
    EXPECT_EQ(service.requests().size(), 6);
    EXPECT_FALSE(cubit->state().isMutating);
}

TEST_F(PlatformCategoryCubitTest, ACreateWhoseReloadFailsSucceedsAndARefusedDeleteChangesNothingButTheError)
{
    // The first answer serves the opening load. The second is kept for the reload after the
    // create, since the refused delete in between must not ask for the list.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/categories"),
                       {platformCategoryAnswer(platformCategoryPage(QStringLiteral("a"), 20), 45),
                        FakeResponse::failure(500, QStringLiteral("Reload failed"))});
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/categories"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/*"),
               FakeResponse::failure(400, QStringLiteral("Category has children")));
    testing::await(cubit->load());
    // A copy, because the cubit's own state moves on while the delete runs.
    const PlatformCategoryState before = cubit->state();
    EXPECT_FALSE(testing::await(cubit->remove(QStringLiteral("a0"))));
    EXPECT_EQ(cubit->state().categories(), before.categories());
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::loaded);
    EXPECT_EQ(cubit->state().totalPages, 3);
    EXPECT_TRUE(cubit->state().error.has_value());
    EXPECT_FALSE(cubit->state().isMutating);
    EXPECT_EQ(lists().size(), 1) << "a refused change reloads nothing";

    // The result speaks for the change alone: the POST was accepted, so create returns true even
    // though the reload after it failed. That failure shows in the status and in loadFailures
    // instead.
    EXPECT_TRUE(testing::await(cubit->create({{QStringLiteral("name"), QStringLiteral("Shoes")}})));
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::error);
    EXPECT_FALSE(cubit->state().isMutating);
    EXPECT_EQ(cubit->state().loadFailures, 1);
}

TEST_F(PlatformCategoryCubitTest, AStoreAccountIsRefusedAndTheLoadRecordsTheFailure)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"),
               FakeResponse::failure(403, QStringLiteral("Only platform administrators may do this")));
    testing::await(cubit->load());
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::error);
    ASSERT_TRUE(cubit->state().error.has_value());
    EXPECT_FALSE(cubit->state().error->isEmpty());
}

// How many answers the client has read, from its "<--" log lines: nothing else tells a test
// that an answer reached a holder that is gone.
int g_answersRead = 0;
// The handler that was active before, kept so that countAnswers can pass messages on and the test
// can put it back at the end.
QtMessageHandler g_nextHandler = nullptr;
// Counts matching lines and hands every message on, so the log output is not lost while the test
// runs. The count depends on the client's exact log prefix; if that changes, the wait in the test
// below runs out.
void countAnswers(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("[ApiClient] <--")))
        ++g_answersRead;
    g_nextHandler(type, context, message);
}

// The holder goes (closed by its page, or destroyed with it) while its request is in flight;
// the answer that comes afterwards changes nothing and asks for nothing more.
TEST_F(PlatformCategoryCubitTest, AnAnswerAfterTheHolderWentTouchesNothing)
{
    // 20 rows of 60 leave further pages, so the "next page" case really has something to ask for.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/categories"),
               platformCategoryAnswer(platformCategoryPage(QStringLiteral("a"), 20), 60));
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/categories"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("PUT"), QStringLiteral("super-admin/categories/*"), FakeResponse::ok(QJsonObject{}));
    service.on(QStringLiteral("DELETE"), QStringLiteral("super-admin/categories/*"),
               FakeResponse::failure(400, QStringLiteral("Category has children")));
    // Each case starts one call and drops the returned task without awaiting it, which leaves the
    // request in flight when the cubit goes.
    const struct {
        const char *name;
        std::function<void(PlatformCategoryCubit &)> start;
    } cases[] = {
        {"load", [](PlatformCategoryCubit &c) { (void)c.load(QStringLiteral("a")); }},
        {"next page", [](PlatformCategoryCubit &c) { (void)c.loadMore(); }},
        {"create", [](PlatformCategoryCubit &c) { (void)c.create({{QStringLiteral("name"), QStringLiteral("Shoes")}}); }},
        {"update", [](PlatformCategoryCubit &c) { (void)c.update(QStringLiteral("a0"), {}); }},
        {"refused delete", [](PlatformCategoryCubit &c) { (void)c.remove(QStringLiteral("a0")); }},
    };
    g_nextHandler = qInstallMessageHandler(countAnswers);
    for (const auto &c : cases) {
        // Closing leaves an object whose state can still be read; destroying also takes away what
        // a resumed call would touch. Each call is put through both.
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", destroyed" : ", closed"));
            // A repository of its own, which goes with the holder while the request is in flight.
            cubit = std::make_unique<PlatformCategoryCubit>(std::make_shared<PlatformCategoryRepositoryImpl>(client));
            testing::await(cubit->load());
            // Both counts are taken after the first load has finished, so the differences below
            // belong to the started call alone.
            const qsizetype sent = service.requests().size();
            const int read = g_answersRead;
            c.start(*cubit);
            // Taken after the call has started, so it already holds whatever the start itself
            // changed, such as a busy flag. The spy is attached just as late, and counts only what
            // happens once the cubit is going.
            const PlatformCategoryState before = cubit->state();
            QSignalSpy changes(cubit.get(), &StateHolder::stateChanged);
            if (destroy)
                cubit.reset();
            else
                cubit->close();
            EXPECT_TRUE(testing::waitUntil([&] { return g_answersRead == read + 1; }));
            // The log line shows that the client has read the answer, not that the waiting call
            // has resumed. The extra 20 ms gives a stray emission or reload time to appear.
            testing::spinFor(20);
            EXPECT_EQ(changes.count(), 0);
            // The one extra request is the call itself. A create or update that succeeded would
            // normally be followed by a reload, and here that must not be sent.
            EXPECT_EQ(service.requests().size(), sent + 1) << "a change reloads no list";
            if (cubit)
                EXPECT_EQ(cubit->state(), before);
        }
    }
    // Puts the earlier handler back, so later tests in the process are not counted.
    qInstallMessageHandler(g_nextHandler);
}

TEST(PlatformCategoryFieldText, TextPartsOfEachKindOfValue)
{
    // A whole-valued decimal keeps ".0", as in the JSON body; a null value becomes empty text, and
    // blanks around text are kept.
    const std::pair<QVariant, QString> cases[] = {
        {true, QStringLiteral("true")},       {false, QStringLiteral("false")},  {7, QStringLiteral("7")},
        {10.0, QStringLiteral("10.0")},       {2.5, QStringLiteral("2.5")},      {QVariant(), QString()},
        {QStringLiteral(" a "), QStringLiteral(" a ")},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(platformCategoryFieldText(value), text) << value.toString().toStdString();
}

// The platform list under the shared table of races, through the real client against the fake
// service holding every list answer: a search is a name, the filter a status, the refresh a
// load of the same filter.
class PlatformCategoryListRaces final : public testing::PagedListRaceSubject {
public:
    // Requests recorded before this subject existed are counted first, so its own numbering starts
    // at 0 although the service is shared.
    PlatformCategoryListRaces(testing::FakeService &service, std::shared_ptr<PlatformCategoryRepository> repository)
        : m_service(service), m_before(int(lists().size())), cubit(std::move(repository))
    {
        // A row id is built as name|status#page#row. Row 7 of page 2 of a search for "tea" is
        // "tea|#2#7", with nothing after the bar because no status was sent.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), [](const testing::FakeRequest &r) {
            const QString tag = keyOf(r) + u'#' + r.queryValue(QStringLiteral("page")) + u'#';
            return platformCategoryAnswer(platformCategoryPage(tag, 20), 100, 20);
        });
        service.holdAnswersTo(QStringLiteral("GET"), QStringLiteral("super-admin/categories"));
    }
    // The service outlives this subject, so holding is switched off again; otherwise later list
    // requests would stay unanswered.
    ~PlatformCategoryListRaces() override { m_service.stopHolding(); }
    static QString keyOf(const testing::FakeRequest &r)
    {
        return r.queryValue(QStringLiteral("name")) + u'|' + r.queryValue(QStringLiteral("status"));
    }
    // The task is dropped because the answer is held: awaiting it here would block until somebody
    // releases it.
    void open() override { (void)cubit.load(); }
    void search(const QString &text) override { (void)cubit.load(text); }
    // No name is passed, so filtering replaces an earlier search instead of narrowing it.
    void filter() override { (void)cubit.load(std::nullopt, Status::inactive); }
    void loadMore() override { (void)cubit.loadMore(); }
    // Repeats the query kept in the state's list, not the last one asked for. The two differ while
    // a new search is still unanswered.
    void refresh() override
    {
        const PlatformCategoryQuery query = cubit.state().list.query;
        (void)cubit.load(query.name, query.status);
    }
    void answer(int index) override
    {
        // The request may not have reached the service yet, so this waits until enough answers are
        // held for the index to exist.
        ASSERT_TRUE(testing::waitUntil([&] { return m_service.heldCount() > index; }));
        // Read before the release, so that a change caused by the answer cannot slip in ahead of
        // the comparison.
        const quint64 serial = cubit.state().serial;
        m_service.releaseHeld(index);
        // A dropped answer changes nothing, so this wait may run out; one that lands returns at once.
        (void)testing::waitUntil([&] { return cubit.state().serial != serial; }, 300);
    }
    int requests() const override { return int(lists().size()) - m_before; }
    QString queryOf(int index) const override { return keyOf(lists().at(m_before + index)); }
    int pageOf(int index) const override
    {
        return lists().at(m_before + index).queryValue(QStringLiteral("page")).toInt();
    }
    QStringList rows() const override
    {
        // Keeps the first two parts of the id and drops the row number: "tea|#2#7" becomes
        // "tea|#2". A page of 20 rows thus gives 20 equal entries, which name the query and the
        // page they answer.
        QStringList out;
        for (const CategoryModel &c : cubit.state().categories())
            out.append(c.id.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return cubit.state().list.page; }
    // A loaded status is not enough, since a next page can be in flight while the status stays
    // loaded.
    bool settled() const override { return cubit.state().status == PlatformCategoryStatus::loaded && !cubit.state().list.isBusy(); }
    int pageSize() const override { return PlatformCategoryCubit::pageSize; }

private:
    QList<testing::FakeRequest> lists() const
    {
        return m_service.requestsTo(QStringLiteral("GET"), QStringLiteral("super-admin/categories"));
    }
    // Members are initialised in the order they are declared: m_before is filled through lists(),
    // which reads m_service, so the reference has to come first.
    testing::FakeService &m_service;
    int m_before;

public:
    PlatformCategoryCubit cubit;
};

TEST_F(PlatformCategoryCubitTest, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    // The subject is passed as a factory, so the shared scripts can begin with a new cubit and a
    // request count of zero.
    testing::expectOnlyTheNewestQueryRemains([this] { return std::make_unique<PlatformCategoryListRaces>(service, repository); });
}

// A reload that fails leaves the rows with the filter they answer, so the next page follows them.
TEST_F(PlatformCategoryCubitTest, AFailedReloadKeepsTheRowsAndTheirFilterForTheNextPage)
{
    // Only the name "broken" fails. Other queries answer 20 rows of 60, so there are three pages
    // to walk through.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("super-admin/categories"), [](const testing::FakeRequest &r) {
        if (r.queryValue(QStringLiteral("name")) == u"broken")
            return FakeResponse::failure(500, QStringLiteral("Down"));
        return platformCategoryAnswer(platformCategoryPage(QStringLiteral("p%1-").arg(r.queryValue(QStringLiteral("page"))), 20), 60, 20);
    });
    testing::await(cubit->load());
    testing::await(cubit->load(QStringLiteral("broken")));
    EXPECT_EQ(cubit->state().status, PlatformCategoryStatus::error);
    EXPECT_EQ(cubit->state().categories().size(), 20);
    EXPECT_TRUE(testing::await(cubit->loadMore()));
    // The third request asks for page 2 without "name=broken". The rows on show came from the
    // unfiltered load, and a page of the failed search would mix two queries in one list.
    EXPECT_EQ(listQuery(2), QStringList({QStringLiteral("page=2"), QStringLiteral("limit=20")}));
    EXPECT_EQ(cubit->state().categories().size(), 40);
}

} // namespace
} // namespace zv
