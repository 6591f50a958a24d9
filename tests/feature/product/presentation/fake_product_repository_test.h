/*
 * Lets a test decide when a product request finishes and how. A list or photo search adds a record
 * to calls, a call on one product adds one to detailCalls, and the repository coroutine then
 * suspends on that record. The test picks the record by its index, in order of arrival, and
 * answers or refuses it, which resumes the coroutine inside that very call. Answering records out
 * of order lets a test make an old reply arrive after a newer one.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QList>

#include <coroutine>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace zv::testing {

// One call held until the test answers it: with products, or with a refusal.
struct HeldProductCall {
    ProductListQuery query{};
    std::optional<PickedFile> image{};
    int page = 0;
    int pageSize = 0;
    std::optional<QString> categoryId{};
    // Empty until a coroutine suspends on this record, and emptied again on the answer, so a
    // handle is resumed at most once.
    std::coroutine_handle<> waiting{};
    std::optional<QList<Product>> answer{};
    bool refused = false;
};

// One call on a single product (a load, a save, a status, the listing request, a delete)
// held until the test answers it.
struct HeldDetailCall {
    QString what;
    QString id;
    std::coroutine_handle<> waiting{};
    std::optional<Product> answer{};
    bool refused = false;
};

// Thrown from await_resume, so a refusal surfaces at the co_await in the repository method and
// reaches the caller through its task.
inline NetworkException productRefusal()
{
    return NetworkException(ExceptionInfo{QStringLiteral("Refused"), {}, {}, {}, {}});
}

// productsNamed(2) gives products whose id and name are p0 and p1; another prefix keeps two pages
// apart, and a count of 0 gives an empty list.
inline QList<Product> productsNamed(int count, const QString &prefix = QStringLiteral("p"))
{
    QList<Product> products;
    for (int i = 0; i < count; ++i) {
        Product p;
        p.id = prefix + QString::number(i);
        p.name = prefix + QString::number(i);
        products.append(p);
    }
    return products;
}

// A product repository whose list and photo searches, and whose calls on one product, wait for
// the test; the rest is unused.
class HeldProductRepository final : public ProductRepository {
public:
    // Records are shared with the awaiter, so one stays valid for as long as the test or the
    // coroutine holds it. This class removes none, which keeps an index fixed.
    QList<std::shared_ptr<HeldProductCall>> calls;
    QList<std::shared_ptr<HeldDetailCall>> detailCalls;

    void answer(qsizetype index, QList<Product> products)
    {
        auto call = calls.at(index);
        // The answer must be stored before resuming, because await_resume reads it at once. The
        // resumed code may start a new search and grow calls, which the local copy of the pointer
        // survives.
        call->answer = std::move(products);
        if (auto handle = std::exchange(call->waiting, {}))
            handle.resume();
    }
    void refuse(qsizetype index)
    {
        auto call = calls.at(index);
        // A refusal wins over an answer already stored, since await_resume looks at refused first.
        call->refused = true;
        if (auto handle = std::exchange(call->waiting, {}))
            handle.resume();
    }
    // Needs at least one call, as QList::last must not be used on an empty list.
    std::shared_ptr<HeldProductCall> last() const { return calls.last(); }
    void answerDetail(qsizetype index, Product product)
    {
        auto call = detailCalls.at(index);
        call->answer = std::move(product);
        if (auto handle = std::exchange(call->waiting, {}))
            handle.resume();
    }
    void refuseDetail(qsizetype index)
    {
        auto call = detailCalls.at(index);
        call->refused = true;
        if (auto handle = std::exchange(call->waiting, {}))
            handle.resume();
    }

    QCoro::Task<QList<Product>> listProducts(ProductListQuery query) override
    {
        auto call = std::make_shared<HeldProductCall>();
        call->query = query;
        calls.append(call);
        co_return co_await held(call);
    }
    // Photo searches share the calls list with listProducts, so indexes count both; a set image
    // tells them apart.
    QCoro::Task<QList<Product>> searchByImage(PickedFile image, int page, int pageSize,
                                              std::optional<QString> categoryId) override
    {
        auto call = std::make_shared<HeldProductCall>();
        call->image = image;
        call->page = page;
        call->pageSize = pageSize;
        call->categoryId = categoryId;
        calls.append(call);
        co_return co_await held(call);
    }

    QCoro::Task<Product> getProductById(ProductDetailQuery query) override
    {
        // A query without an id is recorded with an empty one.
        co_return co_await heldDetail(QStringLiteral("get"), query.id.value_or(QString()));
    }
    // Not a coroutine, so the throw leaves at the call itself and no task is made.
    QCoro::Task<Product> getOrCreateDraft(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> patchDraft(QString, json::OrderedObject) override { throw std::logic_error("unused"); }
    QCoro::Task<Product> createProduct(QString, ProductWizardPayload) override { throw std::logic_error("unused"); }
    // The payload is dropped: a test can check which product was saved, but not with what.
    QCoro::Task<Product> updateProduct(QString id, ProductWizardPayload) override
    {
        co_return co_await heldDetail(QStringLiteral("update"), id);
    }
    QCoro::Task<Product> updateProductStatus(QString id, ProductStatus) override
    {
        co_return co_await heldDetail(QStringLiteral("status"), id);
    }
    QCoro::Task<Product> requestMarketplaceListing(QString id) override
    {
        co_return co_await heldDetail(QStringLiteral("listing"), id);
    }
    // The caller gets its own id back, but the coroutine still needs a product from answerDetail
    // to go on; what that product holds is ignored. A refusal throws at the co_await, before the
    // return.
    QCoro::Task<QString> deleteProduct(QString id) override
    {
        (void)co_await heldDetail(QStringLiteral("delete"), id);
        co_return id;
    }
    QCoro::Task<ProductVariant> createVariant(json::OrderedObject, QString, double, double,
                                              NewVariantOptions) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<ProductVariant> updateVariant(QString, QString, VariantChanges) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<QString> deleteVariant(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QString> initDraftUpload(QString, QString, QString, QString, qint64, qint64) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> uploadDraftChunk(QByteArray, qint64, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<Product> completeDraftUpload(QString, QString, QString, UploadCompletion) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<QString> initVariantUpload(QString, QString, QString, qint64, qint64, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<> uploadVariantChunk(QByteArray, qint64, QString, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    QCoro::Task<QString> completeVariantUpload(QString, QString, QString) override
    {
        throw std::logic_error("unused");
    }
    Stream<AnalysisProgress> analyzeProductImageStream(PickedFile) override { throw std::logic_error("unused"); }

private:
    struct HeldAwaiter {
        std::shared_ptr<HeldProductCall> call;
        bool await_ready() const noexcept { return call->answer || call->refused; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiting = handle; }
        QList<Product> await_resume() const
        {
            if (call->refused)
                throw productRefusal();
            return *call->answer;
        }
    };
    static HeldAwaiter held(std::shared_ptr<HeldProductCall> call) { return HeldAwaiter{std::move(call)}; }

    struct HeldDetailAwaiter {
        std::shared_ptr<HeldDetailCall> call;
        bool await_ready() const noexcept { return call->answer || call->refused; }
        void await_suspend(std::coroutine_handle<> handle) { call->waiting = handle; }
        Product await_resume() const
        {
            if (call->refused)
                throw productRefusal();
            return *call->answer;
        }
    };
    // Records the call before the coroutine suspends, so the test can find it in detailCalls.
    // Unlike held, it makes and appends the record itself.
    HeldDetailAwaiter heldDetail(const QString &what, const QString &id)
    {
        auto call = std::make_shared<HeldDetailCall>();
        call->what = what;
        call->id = id;
        detailCalls.append(call);
        return HeldDetailAwaiter{std::move(call)};
    }
};

} // namespace zv::testing
