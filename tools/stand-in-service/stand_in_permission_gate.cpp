// The service refuses a write whose route needs a permission the signed-in account lacks, with
// 403 and its message, before the route does anything. The administrators' routes check the
// user type themselves and are not listed; the inbox leaves out what the account may not read.
#include "stand_in_accounts.h"
#include "stand_in_permission_gate.h"

#include "support/fake_service.h"

#include <QJsonObject>
#include <QStringList>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of the table below. The rows fill it by position, so reordering the fields would
// silently change the meaning of the table, since they share one type. The pointers refer to
// string literals, which live as long as the program, so nothing here owns or frees memory.
struct GuardedRoute {
    // Compared exactly, including case, so a row must spell the method in capitals just as the
    // request carries it.
    const char *method;
    // A pattern for FakeService::pathMatches, not a plain path. The rows write it without a
    // leading slash, and with wildcards where an id stands.
    const char *path;
    // "resource.action"; several separated by "|" when any one of them will do.
    const char *pairs;
    // Sent as "message" in the refusal.
    const char *message;
    // Sent as "message_kh". It is Khmer text, so it has to be decoded as UTF-8; the Latin-1
    // conversion used for the method, path and pairs would garble it.
    const char *messageKh;
};

// Later rows are not reached when an earlier one matches: the more specific paths come first.
const GuardedRoute kGuardedRoutes[] = {
    {"POST", "pos/sales/*/refund", "sale.refund", "You do not have permission to refund sales",
     "អ្នកមិនមានសិទ្ធិសងប្រាក់វិញទេ"},
    {"POST", "pos/sales", "sale.create", "You do not have permission to sell", "អ្នកមិនមានសិទ្ធិលក់ទេ"},
    {"POST", "bakong/generate", "sale.create", "You do not have permission to sell", "អ្នកមិនមានសិទ្ធិលក់ទេ"},
    {"POST", "pos/terminals", "terminal.manage", "You do not have permission to manage terminals",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងម៉ាស៊ីនលក់ទេ"},

    {"PATCH", "products/*/status", "product.publish", "You do not have permission to publish products",
     "អ្នកមិនមានសិទ្ធិផ្សាយផលិតផលទេ"},
    {"POST", "products/draft", "product.create", "You do not have permission to add products",
     "អ្នកមិនមានសិទ្ធិបន្ថែមផលិតផលទេ"},
    {"POST", "products/*/variants", "product.update", "You do not have permission to edit products",
     "អ្នកមិនមានសិទ្ធិកែផលិតផលទេ"},
    {"PATCH", "products/*/variants/*", "product.update", "You do not have permission to edit products",
     "អ្នកមិនមានសិទ្ធិកែផលិតផលទេ"},
    {"DELETE", "products/*/variants/*", "product.update", "You do not have permission to edit products",
     "អ្នកមិនមានសិទ្ធិកែផលិតផលទេ"},
    {"PATCH", "products/*", "product.update", "You do not have permission to edit products",
     "អ្នកមិនមានសិទ្ធិកែផលិតផលទេ"},
    {"DELETE", "products/*", "product.delete", "You do not have permission to delete products",
     "អ្នកមិនមានសិទ្ធិលុបផលិតផលទេ"},

    {"POST", "categories", "category.manage", "You do not have permission to manage categories",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងប្រភេទទេ"},
    {"PUT", "categories/*", "category.manage", "You do not have permission to manage categories",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងប្រភេទទេ"},
    {"POST", "brands", "brand.manage", "You do not have permission to manage brands", "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងម៉ាកទេ"},
    {"PUT", "brands/*", "brand.manage", "You do not have permission to manage brands", "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងម៉ាកទេ"},
    {"POST", "units", "unit.manage", "You do not have permission to manage units", "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឯកតាទេ"},
    {"PUT", "units/*", "unit.manage", "You do not have permission to manage units", "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឯកតាទេ"},
    {"DELETE", "units/*", "unit.manage", "You do not have permission to manage units", "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឯកតាទេ"},

    {"POST", "inventory/stock-in", "inventory.stock-in", "You do not have permission to receive stock",
     "អ្នកមិនមានសិទ្ធិបញ្ចូលស្តុកទេ"},
    {"POST", "inventory/stock-out", "inventory.stock-out", "You do not have permission to take stock out",
     "អ្នកមិនមានសិទ្ធិបញ្ចេញស្តុកទេ"},
    {"POST", "inventory/adjustments", "inventory.manage", "You do not have permission to adjust stock",
     "អ្នកមិនមានសិទ្ធិកែស្តុកទេ"},
    {"POST", "warehouses/transfer-stock", "inventory.transfer", "You do not have permission to move stock",
     "អ្នកមិនមានសិទ្ធិផ្ទេរស្តុកទេ"},
    {"POST", "warehouses/*/locations", "warehouse.manage", "You do not have permission to manage warehouses",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឃ្លាំងទេ"},
    {"PATCH", "warehouses/locations/*", "warehouse.manage", "You do not have permission to manage warehouses",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឃ្លាំងទេ"},
    {"DELETE", "warehouses/locations/*", "warehouse.manage", "You do not have permission to manage warehouses",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឃ្លាំងទេ"},
    {"POST", "warehouses", "warehouse.manage", "You do not have permission to manage warehouses",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឃ្លាំងទេ"},
    {"PATCH", "warehouses/*", "warehouse.manage", "You do not have permission to manage warehouses",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឃ្លាំងទេ"},
    {"DELETE", "warehouses/*", "warehouse.manage", "You do not have permission to manage warehouses",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងឃ្លាំងទេ"},

    {"POST", "sale-orders/*/cancel", "order.cancel", "You do not have permission to cancel orders",
     "អ្នកមិនមានសិទ្ធិបោះបង់ការបញ្ជាទិញទេ"},
    {"PATCH", "sale-orders/*/confirm", "order.process|order.manage", "You do not have permission to process orders",
     "អ្នកមិនមានសិទ្ធិដំណើរការការបញ្ជាទិញទេ"},
    {"PATCH", "sale-orders/*/status", "order.process|order.manage", "You do not have permission to process orders",
     "អ្នកមិនមានសិទ្ធិដំណើរការការបញ្ជាទិញទេ"},
    // Not "sale-orders/mark-printed": an invoice any order reader prints is marked printed after it.

    {"POST", "coupons/**", "coupon.manage", "You do not have permission to manage coupons",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងគូប៉ុងទេ"},
    {"POST", "coupons", "coupon.manage", "You do not have permission to manage coupons",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងគូប៉ុងទេ"},
    {"PATCH", "coupons/**", "coupon.manage", "You do not have permission to manage coupons",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងគូប៉ុងទេ"},
    {"DELETE", "coupons/*", "coupon.manage", "You do not have permission to manage coupons",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងគូប៉ុងទេ"},
    {"POST", "flash-sales/**", "flash_sale.manage", "You do not have permission to manage flash sales",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងការលក់បន្ទាន់ទេ"},
    {"POST", "flash-sales", "flash_sale.manage", "You do not have permission to manage flash sales",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងការលក់បន្ទាន់ទេ"},
    {"PATCH", "flash-sales/**", "flash_sale.manage", "You do not have permission to manage flash sales",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងការលក់បន្ទាន់ទេ"},
    {"DELETE", "flash-sales/*", "flash_sale.manage", "You do not have permission to manage flash sales",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងការលក់បន្ទាន់ទេ"},
    {"POST", "seller/coins/**", "coin.manage", "You do not have permission to manage coins",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងកាក់ទេ"},
    {"PUT", "seller/coins/**", "coin.manage", "You do not have permission to manage coins",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងកាក់ទេ"},
    {"DELETE", "seller/coins/**", "coin.manage", "You do not have permission to manage coins",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងកាក់ទេ"},
    {"POST", "store/reviews/*/reply", "review.manage", "You do not have permission to answer reviews",
     "អ្នកមិនមានសិទ្ធិឆ្លើយតបការវាយតម្លៃទេ"},
    {"PUT", "store/reviews/*/reply", "review.manage", "You do not have permission to answer reviews",
     "អ្នកមិនមានសិទ្ធិឆ្លើយតបការវាយតម្លៃទេ"},
    {"DELETE", "store/reviews/*/reply", "review.manage", "You do not have permission to answer reviews",
     "អ្នកមិនមានសិទ្ធិឆ្លើយតបការវាយតម្លៃទេ"},

    {"POST", "my/wallet/withdrawals/**", "wallet.manage", "You do not have permission to withdraw",
     "អ្នកមិនមានសិទ្ធិដកប្រាក់ទេ"},
    {"POST", "my/wallet/withdrawals", "wallet.manage", "You do not have permission to withdraw",
     "អ្នកមិនមានសិទ្ធិដកប្រាក់ទេ"},

    {"PUT", "roles/*/permissions", "role.manage", "You do not have permission to manage roles",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងតួនាទីទេ"},
    {"POST", "roles/users/**", "user.assign", "You do not have permission to give roles",
     "អ្នកមិនមានសិទ្ធិផ្ដល់តួនាទីទេ"},
    {"DELETE", "roles/users/*", "user.assign", "You do not have permission to give roles",
     "អ្នកមិនមានសិទ្ធិផ្ដល់តួនាទីទេ"},
    {"POST", "roles", "role.manage", "You do not have permission to manage roles", "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងតួនាទីទេ"},
    {"PATCH", "roles/*", "role.manage", "You do not have permission to manage roles",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងតួនាទីទេ"},
    {"DELETE", "roles/*", "role.manage", "You do not have permission to manage roles",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងតួនាទីទេ"},
    {"PUT", "users/*/permissions", "user.assign", "You do not have permission to give permissions",
     "អ្នកមិនមានសិទ្ធិផ្ដល់សិទ្ធិទេ"},
    {"POST", "permissions/users/**", "user.assign", "You do not have permission to give permissions",
     "អ្នកមិនមានសិទ្ធិផ្ដល់សិទ្ធិទេ"},
    {"POST", "users", "user.manage", "You do not have permission to manage staff", "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងបុគ្គលិកទេ"},
    {"PATCH", "users/**", "user.manage", "You do not have permission to manage staff",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងបុគ្គលិកទេ"},
    {"DELETE", "users/*", "user.manage", "You do not have permission to manage staff",
     "អ្នកមិនមានសិទ្ធិគ្រប់គ្រងបុគ្គលិកទេ"},

    {"PATCH", "stores/*", "store.update", "You do not have permission to change the store",
     "អ្នកមិនមានសិទ្ធិកែហាងទេ"},
    {"POST", "store/bakong/accounts", "store.update", "You do not have permission to change the store",
     "អ្នកមិនមានសិទ្ធិកែហាងទេ"},
    {"PUT", "store/bakong/accounts/*", "store.update", "You do not have permission to change the store",
     "អ្នកមិនមានសិទ្ធិកែហាងទេ"},
    {"DELETE", "store/bakong/accounts/*", "store.update", "You do not have permission to change the store",
     "អ្នកមិនមានសិទ្ធិកែហាងទេ"},
    {"POST", "my/telegram/**", "store.update", "You do not have permission to change the store",
     "អ្នកមិនមានសិទ្ធិកែហាងទេ"},
    {"PUT", "my/telegram/**", "store.update", "You do not have permission to change the store",
     "អ្នកមិនមានសិទ្ធិកែហាងទេ"},
    {"DELETE", "my/telegram/**", "store.update", "You do not have permission to change the store",
     "អ្នកមិនមានសិទ្ធិកែហាងទេ"},
};

// Tries the alternatives from left to right and stops at the first one the signed-in account
// holds. For "order.process|order.manage" and an account holding just order.manage, the first
// lookup fails, the second succeeds and the result is true.
bool holdsAny(const FakeRequest &request, const QString &pairs)
{
    // A text without a bar comes back from split as a list of one, so rows with a single
    // permission need no case of their own.
    for (const QString &pair : pairs.split(u'|')) {
        // The first dot parts the resource from the action. In "inventory.stock-in" it stands at
        // index 9, so left(9) gives "inventory" and mid(10) gives "stock-in". A row needs that
        // dot: without one indexOf returns -1, and both left(-1) and mid(0) yield the whole text.
        const qsizetype dot = pair.indexOf(u'.');
        if (signedInHolds(request, pair.left(dot), pair.mid(dot + 1)))
            return true;
    }
    // Reached when none of the alternatives is held; the caller turns this into the 403.
    return false;
}

} // namespace

// Finds the first row whose method and path fit the request and lets that row alone decide. An
// empty optional means the request may go on to its route; a filled one is the finished answer to
// send instead. It changes nothing itself, so it has to be asked before the route's handler runs
// for a refusal to leave the data untouched.
std::optional<FakeResponse> refusedForPermission(const FakeRequest &request)
{
    // The scan follows the order of the table, and the loop body returns as soon as a row matches.
    // A new row with a broad pattern must therefore stand below the narrower rows of the same
    // method, or it would answer for them with its own permission and message.
    for (const GuardedRoute &route : kGuardedRoutes) {
        if (request.method != QLatin1String(route.method)
            || !zv::testing::FakeService::pathMatches(QString::fromLatin1(route.path), request.path))
            continue;
        // A held permission ends the search at once; later rows that also fit are not consulted.
        // PATCH on "sale-orders/17/confirm" by an account with order.manage stops here with no
        // refusal.
        if (holdsAny(request, QString::fromLatin1(route.pairs)))
            return std::nullopt;
        // The body is built by hand because a refusal carries an error code and a second message
        // in Khmer beside the usual one. Clients can tell this refusal by "error_code" without
        // reading either text, so the code stays the same for the whole table while the messages
        // vary by row.
        return FakeResponse::body(403, QJsonObject{{QStringLiteral("success"), false},
                                                   {QStringLiteral("error_code"), QStringLiteral("FORBIDDEN")},
                                                   {QStringLiteral("message"), QString::fromUtf8(route.message)},
                                                   {QStringLiteral("message_kh"), QString::fromUtf8(route.messageKh)}});
    }
    // No row fits, so the gate has no say. The table holds POST, PUT, PATCH and DELETE rows but no
    // GET, so reads always end here, as do writes that have no row. A new write route is open to
    // any account, as far as this gate goes, until it gets a row.
    return std::nullopt;
}

// Decides by the type of the entry alone. Types outside the list below are readable whatever
// permissions the account holds, so a new kind of wallet entry has to be added to the list to be
// kept from other readers. The list is static and is built once, on the first call.
bool mayReadNotification(const FakeRequest &request, const QString &type)
{
    // Payouts and the wallet's movements are the wallet's readers' business.
    static const QStringList walletTypes{QStringLiteral("payment_received"), QStringLiteral("wallet_withdrawal"),
                                         QStringLiteral("wallet_topup")};
    // The permission is looked up just for wallet types, because the left side settles the others.
    // "wallet_topup" is in the list, so the answer is whether the account holds wallet and view; a
    // type not in the list gives true without a lookup.
    return !walletTypes.contains(type) || signedInHolds(request, QStringLiteral("wallet"), QStringLiteral("view"));
}

} // namespace zv::standin
