/*
 * Exercises EProductCubit in two setups. In one, a repository holds its calls until the test
 * settles them by index, so an answer can be made to arrive after the cubit has ended or after a
 * newer query went out. In the other, the cubit runs over EProductRepositoryImpl and the fixture's
 * fake service, which lets a test read both the request sent and the state it leads to. Tasks
 * meant to stay pending are started and dropped; the rest are driven to their end with
 * QCoro::waitFor.
 */
#include "feature/product/eproduct/presentation/bloc/eproduct_cubit.h"

#include "../../../data/product_repository_fixture.h"
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/product/eproduct/data/repositories/eproduct_repository_impl.h"
#include "support/paged_list_races.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>

namespace zv::testing {
namespace {

// Every product carries the rejection reason "dark pictures" whatever its status, so a test can
// tell an action that clears or replaces the reason from one that leaves it alone.
QJsonObject moderatedJson(const QString &id, const char *status = "requested")
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), QStringLiteral("ម្រេចកំពត Kampot Pepper")},
                       {QStringLiteral("store_id"), QStringLiteral("s1")},
                       {QStringLiteral("store"), QJsonObject{{QStringLiteral("name"), QStringLiteral("ZV Mart Riverside")}}},
                       {QStringLiteral("ecommerce_status"), QString::fromLatin1(status)},
                       {QStringLiteral("ecommerce_rejection_reason"), QStringLiteral("dark pictures")},
                       {QStringLiteral("ecommerce_submission_at"), QStringLiteral("2026-12-01T09:30:00.000Z")}};
}

// Without `meta` the answer has no paging block, which is the case the list must read as a single
// page.
FakeResponse moderatedPage(const QJsonArray &data, std::optional<QJsonObject> meta = std::nullopt)
{
    FakeResponse response = FakeResponse::ok(data);
    if (meta) {
        // toObject() gives a copy, so the changed body has to be assigned back or the paging block
        // would be lost.
        QJsonObject body = response.json.toObject();
        body.insert(QStringLiteral("meta"), *meta);
        response.json = body;
    }
    return response;
}

// Moderation calls held until the test answers or refuses them.
class HeldModerationRepository final : public EProductRepository {
public:
    // Shared by the list of calls and the coroutine waiting on it, so an entry stays valid at its
    // index after the coroutine has finished.
    struct Call {
        std::coroutine_handle<> waiting{};
        bool settled = false;
        bool refused = false;
    };
    QList<std::shared_ptr<Call>> calls;
    // The list calls as "status|search|page"; with `tagged`, each answers a full page of 20 of
    // five whose ids name the call's query and page.
    QStringList listCalls;
    bool tagged = false;

    // Answers the call at `index`, or makes it throw when `refuse` is set. The index counts list
    // calls and actions together, in the order they were made.
    void settle(qsizetype index, bool refuse)
    {
        // A copy of the pointer, not a reference into the list: resuming may start another call,
        // and appending that one can move the list's storage.
        auto call = calls.at(index);
        // Both flags are set before the resume, because await_resume() reads `refused` while
        // resume() is still running.
        call->settled = true;
        call->refused = refuse;
        // Taking the handle out leaves null behind, so settling the same call twice does not
        // resume a coroutine that has already gone on.
        if (auto handle = std::exchange(call->waiting, {}))
            handle.resume();
    }

    QCoro::Task<EProductAnswer> listProducts(int page, int, std::optional<QString> status, std::optional<QString>,
                                             std::optional<QString> search, std::optional<QString>) override
    {
        const QString key = status.value_or(QStringLiteral("all")) + u'|' + search.value_or(QString());
        // Recorded before the wait, so a request can be seen while it is still out. As long as a
        // test sends no actions, an index means the same call here and in `calls`. Status
        // "requested" without a search on page 2 gives "requested||2".
        listCalls.append(key + u'|' + QString::number(page));
        co_await held();
        if (!tagged)
            co_return EProductAnswer{QJsonArray{moderatedJson(QStringLiteral("a"))}, 1, page, 1};
        QJsonArray rows;
        // The twenty ids of one page differ in their last part: "requested|#2#0" to
        // "requested|#2#19". Five such pages make the total of 100 in the answer.
        for (int i = 0; i < 20; ++i)
            rows.append(moderatedJson(key + u'#' + QString::number(page) + u'#' + QString::number(i)));
        co_return EProductAnswer{rows, 5, page, 100};
    }
    // The actions ignore their arguments and hand back the held task itself, so a refusal reaches
    // the cubit as an exception from its own co_await.
    QCoro::Task<> approveProduct(QString) override { return held(); }
    QCoro::Task<> rejectProduct(QString, QString) override { return held(); }
    QCoro::Task<> suspendProduct(QString, QString) override { return held(); }
    QCoro::Task<> inactivateProduct(QString) override { return held(); }
    QCoro::Task<> reactivateProduct(QString) override { return held(); }

private:
    struct Awaiter {
        std::shared_ptr<Call> call;
        // A call settled before it is awaited goes straight on, since no later settle() would come
        // to resume it.
        bool await_ready() const noexcept { return call->settled; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiting = handle; }
        void await_resume() const
        {
            // Thrown from await_resume(), the exception comes out of the co_await in held() and
            // passes on to whoever awaits that task.
            if (call->refused)
                throw NetworkException(ExceptionInfo{QStringLiteral("Refused"), {}, {}, {}, {}});
        }
    };
    // The call is listed before the coroutine suspends. A QCoro task starts running at once, so
    // the test finds the new entry as soon as the cubit's method has returned.
    QCoro::Task<> held()
    {
        auto call = std::make_shared<Call>();
        calls.append(call);
        co_await Awaiter{call};
    }
};

// The page ends its holder (closes it, or destroys it with itself) while a list page or an
// action is out; the answer that comes later, good or refused, changes nothing and reaches no
// freed holder.
TEST(EProductCubitEnding, AnAnswerAfterTheHolderEndedIsDropped)
{
    // `start` must leave exactly the request under test as the last unsettled call, since the loop
    // settles the last one.
    struct Request {
        const char *name;
        std::function<void(EProductCubit &, HeldModerationRepository &)> start;
    };
    const QList<Request> requests{
        {"list", [](auto &cubit, auto &) { (void)cubit.loadProducts(1); }},
        {"approve",
         [](auto &cubit, auto &repo) {
             (void)cubit.loadProducts(1);
             // Call 0 is the list page. Once it is answered product "a" is in the list, and the
             // approval that follows becomes call 1, the one left out.
             repo.settle(0, false);
             (void)cubit.approve(QStringLiteral("a"));
         }},
    };
    // Two requests, two ways to end and two kinds of answer make eight runs, each with its own
    // repository and cubit.
    for (const Request &request : requests) {
        for (const bool destroy : {false, true}) {
            for (const bool refused : {false, true}) {
                SCOPED_TRACE(std::string(request.name) + (destroy ? ", destroyed" : ", closed") + (refused ? ", refused" : ", answered"));
                // The test shares ownership of the repository, so the held call can still be
                // settled after the cubit has been destroyed.
                auto repo = std::make_shared<HeldModerationRepository>();
                auto cubit = std::make_unique<EProductCubit>(repo);
                request.start(*cubit, *repo);
                ASSERT_FALSE(repo->calls.last()->settled) << "the request is still out";
                const EProductState before = cubit->state();
                // Attached after the request has started, so the changes made by starting it are
                // not counted.
                QSignalSpy emitted(cubit.get(), &StateHolder::stateChanged);
                if (destroy)
                    cubit.reset();
                else
                    cubit->close();
                // Resumes the cubit's waiting coroutine after its holder has ended; this is the
                // moment at which a freed cubit could be touched.
                repo->settle(repo->calls.size() - 1, refused);
                EXPECT_EQ(emitted.count(), 0);
                // A destroyed cubit has no state left to compare, so in those runs the signal
                // count is the one check.
                if (cubit)
                    EXPECT_TRUE(cubit->state() == before);
            }
        }
    }
}

// Gives each test a cubit over the real repository implementation and the fixture's client, so
// JSON reading and request building are tested along with the state.
class EProductCubitTest : public ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        ProductRepositoryFixture::SetUp();
        // The clock is fixed at 16 December 2026, 08:00, so that the dates an action writes can be
        // compared exactly.
        cubit = std::make_unique<EProductCubit>(std::make_shared<EProductRepositoryImpl>(client),
                                                [] { return QDateTime(QDate(2026, 12, 16), QTime(8, 0)); });
    }
    void TearDown() override
    {
        // The cubit goes first, because its repository was built over the client of the base
        // fixture.
        cubit.reset();
        ProductRepositoryFixture::TearDown();
    }
    std::unique_ptr<EProductCubit> cubit;
};

// Walks one cubit through a chain of filters, where each step keeps what the earlier ones set.
// That is why the search request must still carry the status and the store.
TEST_F(EProductCubitTest, TheListSendsOnlyTheFiltersSetAndSearchAndBarcodeClearEachOther)
{
    // 41 products at 20 a page make three pages (20, 20 and 1), so more remain after page 1.
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/products"),
               moderatedPage({moderatedJson(QStringLiteral("a"))},
                             obj(R"({"page":1,"limit":20,"total":41,"total_pages":3})")));
    QCoro::waitFor(cubit->loadProducts());
    FakeRequest sent = last();
    EXPECT_EQ(sent.queryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    for (const char *absent : {"ecommerce_status", "store_id", "q", "barcode"})
        EXPECT_FALSE(sent.query.hasQueryItem(QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(cubit->state().hasMore()) << "page 1 of 3";
    ASSERT_EQ(cubit->state().items().size(), 1);
    EXPECT_EQ(cubit->state().items()[0].storeName, QStringLiteral("ZV Mart Riverside"));

    QCoro::waitFor(cubit->setFilter(QStringLiteral("requested")));
    QCoro::waitFor(cubit->setStore(QStringLiteral("s1"), QStringLiteral("Riverside")));
    // The text is trimmed before it is sent: "  pepper " goes out as "pepper".
    QCoro::waitFor(cubit->setSearch(QStringLiteral("  pepper ")));
    sent = last();
    EXPECT_EQ(sent.queryValue(QStringLiteral("ecommerce_status")), QStringLiteral("requested"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("store_id")), QStringLiteral("s1"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("q")), QStringLiteral("pepper"));
    QCoro::waitFor(cubit->setBarcode(QStringLiteral("8851234500017")));
    EXPECT_FALSE(last().query.hasQueryItem(QStringLiteral("q")));
    EXPECT_EQ(last().queryValue(QStringLiteral("barcode")), QStringLiteral("8851234500017"));
    // A search of spaces counts as no search, yet it still clears the barcode set just before, so
    // neither parameter is sent.
    QCoro::waitFor(cubit->setSearch(QStringLiteral("   ")));
    EXPECT_FALSE(last().query.hasQueryItem(QStringLiteral("q")));
    EXPECT_FALSE(last().query.hasQueryItem(QStringLiteral("barcode")));

    // The same store again neither loads nor forgets its name.
    const int loads = service.countOf(QStringLiteral("GET"), QStringLiteral("super-admin/products"));
    QCoro::waitFor(cubit->setStore(QStringLiteral("s1"), QStringLiteral("Other")));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("super-admin/products")), loads);
    EXPECT_EQ(cubit->state().storeName, QStringLiteral("Riverside"));
}

TEST_F(EProductCubitTest, PagesAppendAndAnswersWithoutMetaOrOfTheWrongShapeAreRead)
{
    const QJsonObject threePages = obj(R"({"page":1,"limit":20,"total":41,"total_pages":3})");
    // The answers are used up in order, one for each request that really goes out. The load of
    // page 4 sends nothing and so takes none; the failure is met by the reload after it.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("super-admin/products"),
                       {moderatedPage({moderatedJson(QStringLiteral("a"), "surprise")}, threePages),
                        moderatedPage({moderatedJson(QStringLiteral("b"))}, threePages),
                        moderatedPage({QJsonObject{{QStringLiteral("_id"), QStringLiteral("c")}, {QStringLiteral("name"), 5}},
                                       moderatedJson(QStringLiteral("d"))},
                                      threePages),
                        FakeResponse::failure(500, QStringLiteral("Boom")), moderatedPage({moderatedJson(QStringLiteral("e"))})});
    QCoro::waitFor(cubit->loadProducts());
    ASSERT_EQ(cubit->state().items().size(), 1);
    // A status the code does not know, here "surprise", is read as requested instead of dropping
    // the card.
    EXPECT_EQ(cubit->state().items()[0].ecommerceStatus, EcommerceStatus::requested);
    QCoro::waitFor(cubit->loadProducts(2));
    ASSERT_EQ(cubit->state().items().size(), 2);
    // The paging block in this answer still says page 1, so the page held in the state has to come
    // from the page asked for.
    EXPECT_EQ(cubit->state().page(), 2);
    // A card that cannot be read is skipped; the page's other cards stay.
    QCoro::waitFor(cubit->loadProducts(3));
    // Product "c" has a number for its name and is left out, which makes the list a, b, d.
    ASSERT_EQ(cubit->state().items().size(), 3);
    EXPECT_EQ(cubit->state().items().last().id, QStringLiteral("d"));
    EXPECT_FALSE(cubit->state().hasMore());
    const int asked = service.countOf(QStringLiteral("GET"), QStringLiteral("super-admin/products"));
    QCoro::waitFor(cubit->loadProducts(4));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("super-admin/products")), asked) << "the last page was shown";

    // A failed reload keeps the cards; without a paging block the list is one page.
    QCoro::waitFor(cubit->loadProducts());
    EXPECT_TRUE(cubit->state().error.has_value());
    EXPECT_EQ(cubit->state().items().size(), 3);
    QCoro::waitFor(cubit->loadProducts());
    // A good load of page 1 replaces the list: "e" alone is left of the three cards, and the
    // earlier error is cleared.
    ASSERT_EQ(cubit->state().items().size(), 1);
    EXPECT_FALSE(cubit->state().error);
    EXPECT_FALSE(cubit->state().hasMore());
}

// Checks for each action the path, whether a reason is sent, and the new state of the product. The
// last request being the action itself also shows that the list was not loaded again.
TEST_F(EProductCubitTest, ActionsSendTheirBodyAndChangeTheProductInPlace)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/products"),
               moderatedPage({moderatedJson(QStringLiteral("a"), "rejected"), moderatedJson(QStringLiteral("b"), "public")}));
    for (const char *action : {"approve", "reject", "suspend", "inactivate", "reactivate"})
        service.on(QStringLiteral("POST"), QStringLiteral("super-admin/products/*/") + QString::fromLatin1(action),
                   FakeResponse::ok(QJsonValue()));
    QCoro::waitFor(cubit->loadProducts());
    const QDateTime now(QDate(2026, 12, 16), QTime(8, 0));

    struct Case {
        const char *action;
        QString id;
        EcommerceStatus status;
        std::optional<QString> reason;
    };
    // The cases build on each other, so their order matters: "a" goes from rejected to public and
    // back, "b" from public to suspended, public and suspended. Inactivating leaves the reason
    // "dark pictures" from the list in place, and reactivating then clears it.
    const QList<Case> cases{
        {"approve", QStringLiteral("a"), EcommerceStatus::public_, std::nullopt},
        {"reject", QStringLiteral("a"), EcommerceStatus::rejected, QStringLiteral("blurry")},
        {"inactivate", QStringLiteral("b"), EcommerceStatus::suspended, QStringLiteral("dark pictures")},
        {"reactivate", QStringLiteral("b"), EcommerceStatus::public_, std::nullopt},
        {"suspend", QStringLiteral("b"), EcommerceStatus::suspended, std::nullopt},
    };
    for (const Case &c : cases) {
        const QString action = QString::fromLatin1(c.action);
        bool ok = false;
        if (action == u"approve")
            ok = QCoro::waitFor(cubit->approve(c.id));
        else if (action == u"reject")
            ok = QCoro::waitFor(cubit->reject(c.id, QStringLiteral("blurry")));
        else if (action == u"suspend")
            ok = QCoro::waitFor(cubit->suspend(c.id, QStringLiteral("copied pictures")));
        else if (action == u"inactivate")
            ok = QCoro::waitFor(cubit->inactivate(c.id));
        else
            ok = QCoro::waitFor(cubit->reactivate(c.id));
        ASSERT_TRUE(ok) << c.action;
        const FakeRequest sent = last();
        EXPECT_EQ(sent.path, QStringLiteral("super-admin/products/") + c.id + u'/' + action);
        const bool withReason = action == u"reject" || action == u"suspend";
        EXPECT_EQ(sent.jsonObject().contains(QStringLiteral("reason")), withReason) << c.action;
        // The products keep their places in the list, "a" at 0 and "b" at 1, whatever was done to
        // them.
        const EProductItem &item = cubit->state().items()[c.id == u"a" ? 0 : 1];
        EXPECT_EQ(item.ecommerceStatus, c.status) << c.action;
        // The reason after a suspension is not compared, so the empty one in that case's row is
        // not an expectation.
        if (action != u"suspend")
            EXPECT_EQ(item.ecommerceRejectionReason, c.reason) << c.action;
        if (action == u"approve" || action == u"reactivate")
            EXPECT_EQ(item.ecommerceApprovedAt, now);
        if (action == u"reject")
            EXPECT_EQ(item.ecommerceRejectedAt, now);
    }
}

// A refused action sets `actionError` and leaves the product's status as it was. An empty id is
// turned down before a request is made, while an id with a slash is sent in escaped form.
TEST_F(EProductCubitTest, AFailedActionKeepsTheListAndAnUnsafeIdSendsNothing)
{
    service.on(QStringLiteral("GET"), QStringLiteral("super-admin/products"),
               moderatedPage({moderatedJson(QStringLiteral("a"))}));
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/products/*/approve"),
               FakeResponse::failure(403, QStringLiteral("Forbidden")));
    QCoro::waitFor(cubit->loadProducts());
    EXPECT_FALSE(QCoro::waitFor(cubit->approve(QStringLiteral("a"))));
    EXPECT_TRUE(cubit->state().actionError.has_value());
    EXPECT_FALSE(cubit->state().isActing);
    EXPECT_EQ(cubit->state().items()[0].ecommerceStatus, EcommerceStatus::requested);

    const qsizetype before = service.requests().size();
    EXPECT_FALSE(QCoro::waitFor(cubit->approve(QString())));
    EXPECT_EQ(service.requests().size(), before);
    service.on(QStringLiteral("POST"), QStringLiteral("super-admin/products/*/inactivate"), FakeResponse::ok(QJsonValue()));
    // The slash becomes %2F, so "a/b" stays one path segment and cannot name another route. The
    // action succeeds although the list holds no such product.
    EXPECT_TRUE(QCoro::waitFor(cubit->inactivate(QStringLiteral("a/b"))));
    EXPECT_EQ(service.requests().last().path, QStringLiteral("super-admin/products/a%2Fb/inactivate"));
}

// The moderation grid under the shared table of races: a search is the search field, the filter
// a listing status, the refresh the pull (page 1 again).
class ModerationListRaces final : public testing::PagedListRaceSubject {
public:
    // Tagged rows are what rows() relies on to tell which query and page a row came from.
    ModerationListRaces() { repo->tagged = true; }
    void open() override { (void)cubit.loadProducts(1); }
    void search(const QString &text) override { (void)cubit.setSearch(text); }
    void filter() override { (void)cubit.setFilter(QStringLiteral("requested")); }
    // Asks for the page after the one shown now, so calling it again before an answer arrives asks
    // for the same page.
    void loadMore() override { (void)cubit.loadProducts(cubit.state().page() + 1); }
    void refresh() override { (void)cubit.loadProducts(1); }
    void answer(int index) override
    {
        // Stops a wrong index here as a test failure, before settle() would read past the end of
        // the list.
        ASSERT_GT(repo->calls.size(), index);
        repo->settle(index, false);
    }
    int requests() const override { return int(repo->listCalls.size()); }
    // Splits the recorded call at its bars: "requested|pepper|2" gives the query
    // "requested|pepper" here and page 2 below. This holds as long as the search text has no bar
    // of its own.
    QString queryOf(int index) const override { return repo->listCalls.at(index).section(u'|', 0, 1); }
    int pageOf(int index) const override { return repo->listCalls.at(index).section(u'|', 2).toInt(); }
    QStringList rows() const override
    {
        QStringList out;
        // Cuts the row number off the id, so "requested|#2#7" becomes "requested|#2" and every row
        // of one page reads the same.
        for (const EProductItem &item : cubit.state().items())
            out.append(item.id.section(u'#', 0, 1));
        return out;
    }
    int page() const override { return cubit.state().list.page; }
    bool settled() const override { return !cubit.state().isLoading() && cubit.state().list.page > 0; }
    int pageSize() const override { return EProductCubit::pageSize; }

    // Must stay declared before `cubit`: members are built in this order, and the cubit's
    // initialiser already uses the repository.
    std::shared_ptr<HeldModerationRepository> repo = std::make_shared<HeldModerationRepository>();
    EProductCubit cubit{repo};
};

// Hands over a factory, so each subject made by it starts with a new repository and cubit and no
// calls left from an earlier race.
TEST(EProductCubitRaces, OnlyTheNewestQuerysRowsRemainAndNoPageIsSkipped)
{
    testing::expectOnlyTheNewestQueryRemains([] { return std::make_unique<ModerationListRaces>(); });
}

} // namespace
} // namespace zv
