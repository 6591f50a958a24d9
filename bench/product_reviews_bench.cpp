// The product reviews page at 1366x768 (three columns) holding 500 reviews that came ten at a
// time as the seller scrolled: laying all 500 out again at a new width, and scrolling through
// them with every frame painted; each is held to one frame (16 ms).
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product_review/domain/repositories/product_review_repository.h"
#include "feature/product_review/presentation/bloc/product_review_cubit.h"
#include "feature/product_review/presentation/pages/product_reviews_page.h"
#include "feature/product_review/presentation/widgets/review_results_view.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A multiple of ten, because the repository below serves pages of ten and finds the page count by
// whole division: 500 / 10 = 50. The run loads until this many items are held, then wants exactly
// this many cards.
constexpr int kReviewBenchLoaded = 500;
// Slowest relayout over all runs, in milliseconds. Like the frame times below, it is filled by the
// benchmark and judged in main.
double g_reviewLayoutMs = 0;
zv::bench::FrameTimes g_reviewFrames;

// Everything follows from n, so each run lays out the same cards. The remainders vary the content:
// n = 6 gets rating 2, a title, the long English comment and a reply, while n = 7 gets rating 3,
// "OK." and neither title nor reply.
zv::ProductReview reviewBenchItem(int n)
{
    static const char *names[][2] = {{"សុខា", "ចាន់"}, {"Dara", "Sok"}, {"ស្រីនាង", "ពេជ្រ"}, {"Vibol", "Mao"}};
    static const char *comments[] = {
        "Fresh and delivered fast. I will order again.",
        "រសជាតិឆ្ងាញ់ ប៉ុន្តែការដឹកជញ្ជូនយឺតបន្តិច។ ទំនិញមានគុណភាព តម្លៃសមរម្យ។",
        ("Good taste but the portion was smaller than I expected. The rider was friendly and called before arriving, "
         "which I appreciated a lot on a rainy afternoon."),
        "OK.",
    };
    zv::ProductReview r;
    r.id = QStringLiteral("rv%1").arg(n);
    r.rating = 1 + n % 5;
    if (n % 3 == 0)
        r.title = QStringLiteral("Great shop");
    r.comment = QString::fromUtf8(comments[n % 4]);
    r.user = zv::ReviewUser{QString::fromUtf8(names[n % 4][0]), QString::fromUtf8(names[n % 4][1]), std::nullopt};
    r.product = zv::ReviewProduct{QStringLiteral("Iced Coffee %1").arg(n % 40), std::nullopt};
    r.likeCount = n % 7;
    r.reportCount = n % 13 == 0 ? 1 : 0;
    // Each step is one hour older, so the list runs from newest to oldest: n = 24 falls on 30
    // November at 09:00.
    r.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(-qint64(n) * 3600);
    if (n % 2 == 0) {
        r.reply = QStringLiteral("Thank you for your kind words! We hope to see you again soon.");
        r.repliedAt = r.createdAt->addSecs(7200);
    }
    return r;
}

class ReviewBenchRepository final : public zv::ProductReviewRepository {
public:
    QCoro::Task<zv::ProductReviewListResult> listReviews(zv::ProductReviewQuery query) override
    {
        zv::ProductReviewListResult out;
        // Pages count from 1: page 2 gives reviews 10 to 19 and page 50 gives 490 to 499. The
        // upper bound leaves later pages empty.
        for (int i = (query.page - 1) * 10; i < std::min(kReviewBenchLoaded, query.page * 10); ++i)
            out.items.append(reviewBenchItem(i));
        out.page = query.page;
        out.total = kReviewBenchLoaded;
        out.totalPages = kReviewBenchLoaded / 10;
        co_return out;
    }
    QCoro::Task<zv::ProductReviewSummary> getSummary() override
    {
        // These figures agree with reviewBenchItem over 500 reviews: even n are answered (250 and
        // 250), and the ratings cycle through 1 to 5, which gives 100 of each and a mean of 3.0.
        co_return zv::ProductReviewSummary{kReviewBenchLoaded, 250, 250, 3.0, {{5, 100}, {4, 100}, {3, 100}, {2, 100}, {1, 100}}};
    }
    QCoro::Task<zv::ProductReview> reply(QString, QString) override { co_return {}; }
    QCoro::Task<zv::ProductReview> updateReply(QString, QString) override { co_return {}; }
    QCoro::Task<void> deleteReply(QString) override { co_return; }
};

void reviewBenchRun()
{
    zv::ProductReviewsPage page(std::make_shared<ReviewBenchRepository>(), nullptr);
    page.resize(1366, 768);
    page.show();
    QCoro::waitFor(page.cubit().load());
    // Each waitFor runs the event loop until that page has arrived, so pages are added one after
    // another as in real scrolling. The loop ends only if every loadMore brings more items.
    while (page.cubit().state().items().size() < kReviewBenchLoaded)
        QCoro::waitFor(page.cubit().loadMore());
    QApplication::processEvents();
    auto *results = page.findChild<zv::ReviewResultsView *>();
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("reviewsList"));
    // Figures from a wrong layout would mean nothing, so the program stops here with status 2,
    // apart from the 1 that main returns for a missed limit.
    if (!results || !scroll || results->itemRects().size() != kReviewBenchLoaded || results->columns() != 3) {
        std::fprintf(stderr, "reviews bench: the 500 reviews are not laid out in three columns\n");
        std::exit(2);
    }
    // A new width measures every card again.
    QElapsedTimer timer;
    page.resize(1300, 768);
    timer.start();
    // Only queued layout requests are delivered, so other pending events stay out of the measured
    // time.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    results->relayout();
    g_reviewLayoutMs = std::max(g_reviewLayoutMs, double(timer.nsecsElapsed()) / 1e6);
    QApplication::processEvents();

    // Paints the new width at once, before the loop, so the first scrolling frame does not carry
    // the cost of the resize.
    scroll->viewport()->repaint();
    QScrollBar *bar = scroll->verticalScrollBar();
    // The maximum is read again at each step, so the loop follows the scroll range if it changes
    // along the way.
    for (int y = 0; y <= bar->maximum(); y += 40) {
        timer.start();
        bar->setValue(y);
        // Nanoseconds spent moving the bar alone. The timer keeps running through the paint, so ms
        // covers both parts: 18 ms with 5 ms here means 13 ms of painting.
        const qint64 bound = timer.nsecsElapsed();
        zv::bench::paintFrame(scroll->viewport(), "reviews bench");
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (ms > 16 && qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
            std::printf("frame at %d of %d: %.2f ms (cards placed and bound %.2f ms, painted %.2f ms)\n", y,
                        bar->maximum(), ms, double(bound) / 1e6, ms - double(bound) / 1e6);
        g_reviewFrames.add(ms, y);
    }
}

void ProductReviews500(benchmark::State &state)
{
    for (auto _ : state)
        reviewBenchRun();
}
// The library's own time also includes building and loading the page; the limits are checked
// against the two globals instead.
BENCHMARK(ProductReviews500)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication, which chooses its platform when it is constructed.
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    // The console's own style, fonts and style sheet: the page is measured as the seller sees it.
    zv::AppTheme::apply(app, zv::AppTheme::light());
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_reviewFrames.print("reviews scroll");
    // Both limits are strict: a worst frame of exactly 16 ms counts as over.
    const bool ok = g_reviewLayoutMs < 16 && g_reviewFrames.worst() < 16;
    std::printf("500 reviews in three columns: layout %.2f ms, worst scrolling frame %.2f ms (limit 16): %s\n",
                g_reviewLayoutMs, g_reviewFrames.worst(), ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
