/*
 * Gives selling screen tests a working set of cubits, JSON builders for the service's answers, and
 * a clock that stands still until it is moved. The fixture creates the cubits once and hands the
 * same objects to widgets through scope() and services(), so a test can act on a widget and read
 * the result from the cubit. Timed behaviour of the scan field goes through ManualClock, whose
 * waits run inside advance() and not in the event loop.
 */
#pragma once

#include "core/storage/box_store.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/cubit/pos_cubit_fixture.h"
#include "feature/pos/presentation/cubit/recording_display.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "feature/pos/presentation/widgets/barcode_scan_field.h"
#include "feature/pos/presentation/widgets/product_panel.h"
#include "shared/widgets/app_message.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace zv::testing {

// Time for the scan field that only moves when the test says so.
class ManualClock {
public:
    qint64 now = 1'000'000;

    // Both functions hold a pointer to this object, so it must outlive the widgets that use the
    // clock and must not be moved.
    ScanClock clock()
    {
        return ScanClock{[this] { return now; },
                         [this](int ms, QObject *context, std::function<void()> action) {
                             m_pending.push_back({now + ms, m_sequence++, QPointer<QObject>(context), std::move(action)});
                         }};
    }

    // Moves time on by `ms`, running every wait that ends on the way, in order.
    void advance(int ms)
    {
        // With waits due after 50 and 80 ms, advance(60) runs the first at now + 50, leaves the
        // second pending and ends at now + 60.
        const qint64 target = now + ms;
        for (;;) {
            // The earliest wait is searched anew in each round because an action may add further
            // ones. Waits due at the same moment run in the order they were registered.
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == m_pending.end() || next->due > target)
                break;
            // Taken out of the list before it runs: the action may register a new wait, and the
            // growing vector would invalidate the iterator.
            Pending due = std::move(*next);
            m_pending.erase(next);
            // Time stands at the wait's own end while it runs, so a wait started by the action
            // counts from there and still runs in this call if it ends by the target.
            now = due.due;
            // The pointer turns null when its object is destroyed, and the action is then dropped.
            // One registered with a null context would never run either.
            if (due.context)
                due.action();
        }
        now = target;
    }

private:
    struct Pending {
        qint64 due;
        quint64 sequence;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    std::vector<Pending> m_pending;
    quint64 m_sequence = 0;
};

// Category and variants are left out of the object when empty, so the same builder gives simple
// and variant products.
inline QJsonObject productJson(const QString &id, const QString &name, double price, int stock,
                               const QString &category = {}, const QJsonArray &variants = {})
{
    QJsonObject out{{QStringLiteral("_id"), id},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("price"), price},
                    {QStringLiteral("stock_qty"), stock}};
    if (!category.isEmpty())
        out.insert(QStringLiteral("category_id"), category);
    if (!variants.isEmpty())
        out.insert(QStringLiteral("variants"), variants);
    return out;
}

// The size serves both as the variant's name and as its "Size" attribute.
inline QJsonObject variantJson(const QString &id, const QString &size, double price, int stock)
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), size},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("stock_qty"), stock},
                       {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("Size"), size}}}};
}

inline FakeResponse pageOf(const QJsonArray &products, bool more = false)
{
    // With more set, three products report a total of 23 and two pages; otherwise the total is 3
    // on one page. The products listed are the same in both cases.
    const int total = int(products.size()) + (more ? 20 : 0);
    return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("data"), products},
                                               {QStringLiteral("meta"),
                                                QJsonObject{{QStringLiteral("page"), 1},
                                                            {QStringLiteral("limit"), 20},
                                                            {QStringLiteral("total"), total},
                                                            {QStringLiteral("total_pages"), more ? 2 : 1}}}});
}

// The texts of the toasts standing over `context`'s window.
inline QStringList toastMessageTexts(QWidget *context)
{
    QStringList out;
    for (QWidget *toast : AppMessageOverlay::of(AppMessage::anchorFor(context))->toasts())
        if (auto *label = toast->findChild<QLabel *>(QStringLiteral("appMessageText")))
            out.append(label->text());
    return out;
}

// The selling screen's product side over the real client and repository.
class PosPanelFixture : public PosServiceFixture {
protected:
    void SetUp() override
    {
        PosServiceFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("pos/promotions/active"), FakeResponse::ok(QJsonArray{}));
        products = makeList();
        cart = std::make_shared<CartCubit>(display);
        // The cart column inside the layout reads these too.
        boxes = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
        customers = std::make_shared<CustomerCubit>(repository);
        payment = std::make_shared<PaymentCubit>(repository);
        drafts = std::make_shared<DraftSaleCubit>(
            std::make_shared<PosDraftSaleService>(boxes->openStringBox(QStringLiteral("pos_drafts"))));
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
    }
    void TearDown() override
    {
        // The window and the widgets in it go first, while the client, repository and cubits they
        // use still exist.
        window.reset();
        PosServiceFixture::TearDown();
    }

    // Lists made on a widget's request are recorded in `lists` too, so a test can reach them. The
    // first entry is the fixture's own `products`.
    std::shared_ptr<PosProductCubit> makeList()
    {
        auto list = std::make_shared<PosProductCubit>(repository);
        lists.append(list);
        return list;
    }
    PosScope scope()
    {
        PosScope s;
        s.products = products;
        s.cart = cart;
        s.customers = customers;
        s.payment = payment;
        s.drafts = drafts;
        return s;
    }
    // The list factory points back to this fixture, so it may only be called while the fixture
    // lives.
    ProductPanel::Services services()
    {
        ProductPanel::Services s;
        s.makeList = [this] { return makeList(); };
        s.client = client;
        s.clock = manual.clock();
        return s;
    }

    ManualClock manual;
    std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
    std::shared_ptr<PosProductCubit> products;
    std::shared_ptr<CartCubit> cart;
    std::unique_ptr<BoxStore> boxes;
    std::shared_ptr<CustomerCubit> customers;
    std::shared_ptr<PaymentCubit> payment;
    std::shared_ptr<DraftSaleCubit> drafts;
    QList<std::shared_ptr<PosProductCubit>> lists;
    std::unique_ptr<QWidget> window;
};

} // namespace zv::testing
