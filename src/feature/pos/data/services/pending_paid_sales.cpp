/*
 * Keeps paid sales in a string box, under their md5, until the service holds them. An entry
 * carries the sale, the order of its keys and a draft of its cart; storePendingPaidSale writes it
 * and storedPendingPaidSale rebuilds the sale from it. recordPendingPaidSales goes through the
 * box, sends what it can read and removes an entry only when the sale was recorded or
 * paidSaleAlreadyRecorded recognises the refusal as a repeat.
 */
#include "feature/pos/data/services/pending_paid_sales.h"

#include "core/errors/app_exception.h"
#include "core/storage/box_store.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/data/models/pos_draft_sale_model.h"
#include "feature/pos/domain/repositories/pos_repository.h"
#include "feature/pos/presentation/cubit/cart_draft.h"
#include "feature/pos/presentation/cubit/cart_state.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace zv {

namespace {

const QString kPendingSalesBoxTag = QStringLiteral("[PendingPaidSales]");

// Uses the draft format so that the cart can be loaded back like a draft. The id is the md5 with a
// prefix: "ab12" gives "paid_ab12".
PosDraftSaleModel cartAsDraft(const CartState &cart, const QString &md5, const QString &shiftId,
                              const QString &terminalId)
{
    PosDraftSaleModel draft = draftFromCart(cart, QStringLiteral("paid_") + md5, QDateTime::currentDateTimeUtc());
    draft.shiftId = shiftId;
    draft.terminalId = terminalId;
    return draft;
}

} // namespace

// Gives none unless the text is a JSON object with an object under "sale".
std::optional<json::OrderedObject> storedPendingPaidSale(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonValue sale = doc.object().value(QStringLiteral("sale"));
    if (!doc.isObject() || !sale.isObject())
        return std::nullopt;
    const QJsonObject map = sale.toObject();
    json::OrderedObject ordered;
    // QJsonObject sorts its keys, so the stored list restores the sent order. With the list total,
    // items and a sale holding items, note, total, the result is total, items, note: keys missing
    // from the list follow in sorted order, and listed keys missing from the sale are skipped.
    for (const QJsonValue &key : doc.object().value(QStringLiteral("sale_keys")).toArray())
        if (map.contains(key.toString()))
            ordered.insert(key.toString(), map.value(key.toString()));
    for (auto it = map.begin(); it != map.end(); ++it)
        if (!ordered.contains(it.key()))
            ordered.insert(it.key(), it.value());
    return ordered;
}

// The service refuses a sale it already holds (a conflict, or a code naming the repeat): the
// kept entry has done its job then, and sending it again would only be refused again.
bool paidSaleAlreadyRecorded(const std::exception &error)
{
    // Only an AppException with a code can mean a repeat; another error leaves the sale waiting.
    const auto *failure = dynamic_cast<const AppException *>(&error);
    if (!failure || !failure->code())
        return false;
    const QString code = failure->code()->trimmed();
    // Both " 409 " and "SALE_ALREADY_EXISTS" match, since the code is trimmed and the words are
    // found anywhere in it, in either case.
    return code == u"409" || code.contains(QStringLiteral("already"), Qt::CaseInsensitive)
           || code.contains(QStringLiteral("duplicate"), Qt::CaseInsensitive);
}

void storePendingPaidSale(StringBox &box, const QString &md5, const json::OrderedObject &sale, const CartState &cart,
                          const QString &shiftId, const QString &terminalId)
{
    json::OrderedObject entry;
    entry.insert(QStringLiteral("md5"), md5);
    entry.insert(QStringLiteral("sale"), sale);
    entry.insert(QStringLiteral("sale_keys"), QJsonArray::fromStringList(sale.keys()));
    entry.insert(QStringLiteral("cart"), cartAsDraft(cart, md5, shiftId, terminalId).toJson().toJsonObject());
    entry.insert(QStringLiteral("shift_id"), shiftId);
    entry.insert(QStringLiteral("terminal_id"), terminalId);
    entry.insert(QStringLiteral("stored_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    box.put(md5, QString::fromUtf8(entry.toJson()));
}

void removePendingPaidSale(StringBox &box, const QString &md5)
{
    if (box.contains(md5))
        box.remove(md5);
}

// Sends one entry after another. A repeat counts as recorded: with three entries, one accepted,
// one refused with 409 and one failing otherwise, the outcome gains 2 recorded and 1 waiting.
QCoro::Task<PendingPaidSalesOutcome> recordPendingPaidSales(std::shared_ptr<StringBox> box,
                                                            std::shared_ptr<PosRepository> repository)
{
    PendingPaidSalesOutcome outcome;
    if (!box || !repository)
        co_return outcome;
    for (const QString &md5 : box->keys()) {
        const std::optional<QString> text = box->get(md5);
        if (!text)
            continue; // recorded meanwhile
        const std::optional<json::OrderedObject> sale = storedPendingPaidSale(*text);
        if (!sale) {
            // Kept: it is the only trace of a paid sale, even if this build cannot read it.
            qWarning().noquote() << kPendingSalesBoxTag + QStringLiteral(" unreadable entry kept: ") + md5;
            ++outcome.waiting;
            continue;
        }
        try {
            const PosSaleEntity recorded = co_await repository->createSale(*sale);
            qInfo().noquote() << kPendingSalesBoxTag + QStringLiteral(" recorded ") + md5 + QStringLiteral(" as ") + recorded.saleId;
            // Removed only after the service has answered, so an entry whose request fails stays
            // for the next run.
            removePendingPaidSale(*box, md5);
            ++outcome.recorded;
        } catch (const std::exception &e) {
            if (paidSaleAlreadyRecorded(e)) {
                qInfo().noquote() << kPendingSalesBoxTag + QStringLiteral(" already recorded ") + md5;
                removePendingPaidSale(*box, md5);
                ++outcome.recorded;
                continue;
            }
            qWarning().noquote() << kPendingSalesBoxTag + QStringLiteral(" still waiting ") + md5 + QStringLiteral(": ")
                                        + QString::fromUtf8(e.what());
            ++outcome.waiting;
        } catch (...) {
            // Exceptions not derived from std::exception also leave the entry waiting, and the
            // loop goes on.
            ++outcome.waiting;
        }
    }
    co_return outcome;
}

} // namespace zv
