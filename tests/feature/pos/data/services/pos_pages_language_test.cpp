/*
 * Checks that pages already open take on a new interface language. A table describes how to open
 * each page, which widget shows that it has loaded, and which translation key belongs to which
 * named widget. The single test opens each case in a window with its own navigator, waits for that
 * widget and hands the window, page and expected texts to a shared language check. What comes back
 * is the list of texts that failed to follow, and it has to be empty.
 */
#include "core/routing/navigator.h"
#include "core/storage/box_store.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/pages/draft_sale_page.h"
#include "feature/pos/presentation/pages/pos_terminals_page.h"
#include "feature/pos/presentation/pages/shift_close_screen.h"
#include "../../presentation/pages/page_test_support.h"
#include "../../presentation/pages/pos_page_fixture.h"
#include "support/language_switch.h"

#include <QJsonArray>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>
#include <initializer_list>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::waitUntil;

// One window with a navigator, as the shell holds the pages opened from the selling screen.
struct PageWindow {
    // The "/" route goes in first so that the tested page has something beneath it, and its task
    // is kept with the others.
    PageWindow()
    {
        host.resize(1366, 768);
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QWidget; },
                                                QStringLiteral("/"));
        routes.push_back(navigator->push(QStringLiteral("/")));
        host.show();
    }
    // Members are destroyed in reverse order, which would end the waiting tasks first. Resetting
    // here takes the navigator down while the host, the tasks and the drafts job still exist.
    ~PageWindow() { navigator.reset(); }
    // Keeps the push task for as long as the window lives and returns the page, so that an opener
    // can push and return in one expression.
    QWidget *push(QWidget *page, const char *route)
    {
        routes.push_back(navigator->pushPage(page, RouteSettings{QString::fromLatin1(route), {}}));
        return page;
    }

    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::vector<QCoro::Task<QVariant>> routes;
    // Holds the job of the saved carts page, which opens itself through DraftSalePage::show
    // instead of push; it stays empty in the other cases.
    std::optional<Job<std::optional<PosDraftSaleModel>>> drafts;
};

// Supplies what the three pages need: a currency repository in memory, an empty terminal list from
// the fake service, and a drafts cubit over a box in a temporary directory.
class PosPagesLanguageTest : public testing::PosPageFixture {
protected:
    void SetUp() override
    {
        PosPageFixture::SetUp();
        Translator::instance().load();
        // The translator is one object for the whole process, so a test starts from a known
        // language and TearDown sets it again for whatever runs next.
        Translator::instance().setLanguage(QStringLiteral("en"));
        currency->stored.khrEnabled = false;
        sl().registerSingleton<CurrencyRepository>(currency);
        // An empty list leads the counters page to its empty state, whose title is the widget that
        // case waits for.
        service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"), FakeResponse::ok(QJsonArray{}));
    }
    void TearDown() override
    {
        Translator::instance().setLanguage(QStringLiteral("en"));
        PosPageFixture::TearDown();
    }

    std::shared_ptr<testing::MemoryCurrencyRepository> currency = std::make_shared<testing::MemoryCurrencyRepository>();
    std::shared_ptr<PermissionCubit> permissions = std::make_shared<PermissionCubit>(nullptr, nullptr);
    QTemporaryDir dir;
    // The store needs the directory above it and the cubit below needs the store, so these
    // declarations must keep their order.
    BoxStore store{dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback")};
    std::shared_ptr<DraftSaleCubit> drafts = std::make_shared<DraftSaleCubit>(
        std::make_shared<PosDraftSaleService>(store.openStringBox(QStringLiteral("pos_drafts")),
                                              [] { return QDateTime::currentDateTime(); }),
        [] { return QDateTime::currentDateTime(); });
};

TEST_F(PosPagesLanguageTest, ANewInterfaceLanguageReachesEveryOpenPage)
{
    using Open = std::function<QWidget *(PageWindow &)>;
    // Each opener receives the window and returns the page to inspect. The texts pair a widget's
    // object name with the translation key it should be showing, so renaming either one means
    // changing this table.
    const struct {
        const char *name;
        Open open;
        const char *shownOnceLoaded;
        std::initializer_list<testing::ShownText> texts;
    } cases[] = {
        {"saved carts",
         [this](PageWindow &w) {
             // Nothing was saved, so loading ends in an empty list and the page shows its empty
             // text.
             testing::await(drafts->loadDrafts(QStringLiteral("cashier-1"), QStringLiteral("till-1")));
             PosScope scope;
             scope.drafts = drafts;
             scope.navigator = w.navigator.get();
             w.drafts = DraftSalePage::show(scope);
             // show returns a job and not the widget, so the page is taken from the navigator,
             // where it must already be on top.
             return w.navigator->currentPage();
         },
         "draftsEmptyText",
         {{"draftsAppBar", "pos.drafts.title"}, {"draftsSearch", "pos.drafts.search_hint"},
          {"draftsEmptyText", "pos.drafts.empty"}}},
        {"close shift",
         [this](PageWindow &w) {
             return w.push(new ShiftCloseScreen(std::make_shared<PosShiftReportCubit>(repository), w.navigator.get()),
                           "/pos/close-shift");
         },
         "shiftCloseButton",
         {{"shiftCloseAppBar", "common.close_shift"}, {"shiftCloseNotes", "pos.shift_close.notes_optional"},
          {"shiftCloseButton", "pos.shift_close.button"}}},
        {"counters",
         [this](PageWindow &w) {
             return w.push(new PosTerminalsPage(repository, permissions.get(), w.navigator.get()), "/pos/terminals");
         },
         "posTerminalsEmptyTitle",
         {{"posTerminalsAppBar", "pos_terminals.title"}, {"posTerminalsChipAll", "pos_terminals.status.all"},
          {"posTerminalsEmptyTitle", "pos_terminals.empty_title"}}},
    };
    for (const auto &c : cases) {
        // A fresh window for each case, gone at the end of the pass, keeps one page's widgets out
        // of the next page's check.
        PageWindow window;
        QWidget *page = c.open(window);
        // Texts are checked only once the awaited widget is visible, since before that some of the
        // named widgets may not exist. A timeout ends the whole test and names the case.
        ASSERT_TRUE(waitUntil([&] {
            auto *shown = page->findChild<QWidget *>(QString::fromLatin1(c.shownOnceLoaded));
            return shown && shown->isVisible();
        })) << c.name;
        // The offending texts are joined with a bar in the failure message, so one run reports
        // them together.
        const QStringList left = testing::textsLeftUntranslated(&window.host, page, c.texts);
        EXPECT_TRUE(left.isEmpty()) << c.name << ": " << left.join(u'|').toStdString();
    }
}

} // namespace
} // namespace zv
