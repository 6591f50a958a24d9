/*
 * Drives a product list page with a held repository and a held detail page, so the tests decide
 * when a fetch or a close completes. A row click starts the coroutine given to the page, which
 * suspends until the test supplies a close value; the count of repository calls then shows whether
 * the list was fetched again. The first fetch is answered before a row is clicked, because the
 * rows come from it.
 */
#include "feature/product/presentation/pages/product_list_placeholder_page.h"

#include "fake_product_repository_test.h"
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"
#include "support/wait.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::testing {
namespace {

struct HeldDetail {
    QString openedId;
    std::coroutine_handle<> waiting{};
    QVariant result;
    bool answered = false;
    struct Awaiter {
        HeldDetail &held;
        bool await_ready() const noexcept { return held.answered; }
        void await_suspend(std::coroutine_handle<> handle) { held.waiting = handle; }
        QVariant await_resume() const { return held.result; }
    };
    // Stores the value before resuming, since the coroutine reads it through await_resume inside
    // this call. The handle is emptied first, so a second close cannot resume the same suspension
    // again.
    void close(const QVariant &value)
    {
        result = value;
        answered = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

TEST(ProductListPlaceholderPageTest, RowsOpenTheProductAndATrueCloseReloads)
{
    auto repo = std::make_shared<HeldProductRepository>();
    auto held = std::make_shared<HeldDetail>();
    ProductListPlaceholderPage page(repo, nullptr, [held](Navigator *, QString id) -> QCoro::Task<QVariant> {
        held->openedId = id;
        co_return co_await HeldDetail::Awaiter{*held};
    });
    page.resize(480, 860);
    ASSERT_EQ(repo->calls.size(), 1);
    repo->answer(0, productsNamed(3));
    auto *list = page.findChild<QListWidget *>(QStringLiteral("productListPlaceholderList"));
    ASSERT_EQ(list->count(), 3);

    list->itemClicked(list->item(1));
    EXPECT_EQ(held->openedId, QStringLiteral("p1"));
    held->close(true);
    // No event loop runs between the close and this check, so the second fetch has to be requested
    // before close returns.
    ASSERT_EQ(repo->calls.size(), 2);
    EXPECT_EQ(repo->last()->query.page, 1);
}

TEST(ProductListPlaceholderPageTest, APageClosedWithoutAResultDoesNotReload)
{
    auto repo = std::make_shared<HeldProductRepository>();
    auto held = std::make_shared<HeldDetail>();
    ProductListPlaceholderPage page(repo, nullptr, [held](Navigator *, QString) -> QCoro::Task<QVariant> {
        co_return co_await HeldDetail::Awaiter{*held};
    });
    repo->answer(0, productsNamed(2));
    auto *list = page.findChild<QListWidget *>(QStringLiteral("productListPlaceholderList"));
    list->itemClicked(list->item(0));
    held->close(QVariant());
    EXPECT_EQ(repo->calls.size(), 1);
}

} // namespace
} // namespace zv::testing
