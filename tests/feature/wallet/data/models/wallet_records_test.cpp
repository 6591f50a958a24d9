/*
 * Pins down how wallet JSON becomes records and how those records become cents, text, colours and
 * icons. The parsing tests separate three outcomes: a missing value takes a default, a value of
 * the wrong kind throws, and a bad row inside a list is dropped while its neighbours stay. The
 * money tests then cover typed text, balances read as doubles, ledger entries, dates and status
 * chips. None of them needs a service, since the inputs are literals.
 */
#include "feature/wallet/data/models/wallet_models.h"
#include "feature/wallet/domain/entities/wallet_money.h"
#include "feature/wallet/presentation/widgets/withdrawal_status_chip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

// Text that does not parse comes back as an empty object, so a typing slip in a literal would read
// as defaults rather than fail here.
QJsonObject walletJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(WalletRecords, WalletAnswerReadsItsPagingBlockAndDefaults)
{
    // Neither wallet nor meta is present, so balances are 0 and the page is 1. Of the two rows,
    // the bare 5 is not an object and is dropped, which leaves the -3 entry.
    const StoreWalletData bare = StoreWalletData::fromJson(walletJson(R"({"transactions": [5, {"amount": -3}]})"));
    EXPECT_EQ(bare.page, 1);
    EXPECT_EQ(bare.totalPages, 0);
    EXPECT_EQ(bare.wallet.balance, 0);
    EXPECT_EQ(bare.wallet.reserved, 0);
    EXPECT_EQ(bare.wallet.available, 0);
    ASSERT_EQ(bare.transactions.size(), 1);
    EXPECT_EQ(bare.transactions[0].amount, -3);

    const StoreWalletData paged = StoreWalletData::fromJson(
        walletJson(R"({"wallet": {"available": 12, "reserved": 1.5}, "meta": {"page": 0, "total_pages": 4}})"));
    // The answer says page 0, but pages count from 1, so it is raised to 1.
    EXPECT_EQ(paged.page, 1);
    EXPECT_EQ(paged.totalPages, 4);
    EXPECT_EQ(paged.wallet.available, 12.0);
    EXPECT_EQ(paged.wallet.reserved, 1.5);
}

TEST(WalletRecords, AValueOfTheWrongKindFailsTheWholeRead)
{
    // The readers return different types, so each lambda throws its result away and leaves the
    // exception as the one thing to check. A list given as {} fails too; it is not taken for an
    // empty list.
    const std::vector<std::pair<const char *, std::function<void(const QJsonObject &)>>> cases = {
        {R"({"amount": "12"})", [](const QJsonObject &o) { StoreWithdrawal::fromJson(o); }},
        {R"({"amount": "12"})", [](const QJsonObject &o) { StoreWalletTransaction::fromJson(o); }},
        {R"({"meta": [1]})", [](const QJsonObject &o) { StoreWalletData::fromJson(o); }},
        {R"({"wallet": "w"})", [](const QJsonObject &o) { StoreWalletData::fromJson(o); }},
        {R"({"transactions": {}})", [](const QJsonObject &o) { StoreWalletData::fromJson(o); }},
        {R"({"items": {}})", [](const QJsonObject &o) { StoreWithdrawalPage::fromJson(o); }},
    };
    for (const auto &[text, read] : cases)
        EXPECT_ANY_THROW(read(walletJson(text))) << text;
    // The same field as a number reads normally, which shows that the quotes around 12 caused the
    // failures above.
    EXPECT_EQ(StoreWithdrawal::fromJson(walletJson(R"({"amount": 12})")).amount, 12.0);
}

TEST(WalletRecords, AnUnreadableRowIsSkippedAndThePagingIsReadByTheOneListReader)
{
    // The first row has its amount as text and the third is no object, so one of three survives.
    // Paging is more lenient than amounts: "2" as text is accepted, and so is the camel-case
    // totalPages.
    const StoreWalletData data = StoreWalletData::fromJson(walletJson(
        R"({"transactions": [{"amount": "12"}, {"amount": 3}, 7], "meta": {"page": "2", "totalPages": 5}})"));
    ASSERT_EQ(data.transactions.size(), 1);
    EXPECT_EQ(data.transactions[0].amount, 3);
    EXPECT_EQ(data.page, 2);
    EXPECT_EQ(data.totalPages, 5);
    // Here the paging fields sit beside items instead of inside a meta block.
    const StoreWithdrawalPage withdrawals =
        StoreWithdrawalPage::fromJson(walletJson(R"({"items": [{"amount": "x"}, {"amount": 4}], "page": 1, "total_pages": 1})"));
    ASSERT_EQ(withdrawals.items.size(), 1);
    EXPECT_EQ(withdrawals.items[0].amount, 4);
    EXPECT_EQ(withdrawals.totalPages, 1);
}

TEST(WalletRecords, WithdrawalReadsTheStoreEitherWayAndItsDates)
{
    // The store arrives as an object with its name. An unreadable processed_at leaves the date
    // unset instead of throwing, and an empty qr_string counts as having no QR.
    const StoreWithdrawal expanded = StoreWithdrawal::fromJson(walletJson(
        R"({"_id": "w1", "store_id": {"_id": "s1", "name": "ហាងសុខា"}, "created_at": "2025-03-05T10:00:00Z",
            "processed_at": "not a date", "qr_string": "", "status": "approved"})"));
    EXPECT_EQ(expanded.storeId, QStringLiteral("s1"));
    EXPECT_EQ(expanded.storeName, QStringLiteral("ហាងសុខា"));
    ASSERT_TRUE(expanded.createdAt);
    // The time must stay in UTC, or the hour below would depend on the zone of the machine running
    // the test.
    EXPECT_EQ(expanded.createdAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(expanded.createdAt->time().hour(), 10);
    EXPECT_FALSE(expanded.processedAt);
    EXPECT_TRUE(expanded.isApproved());
    EXPECT_FALSE(expanded.hasQr());

    // The store may also be a bare id, in which case there is no name to show.
    const StoreWithdrawal plain = StoreWithdrawal::fromJson(walletJson(R"({"store_id": "s1"})"));
    EXPECT_EQ(plain.storeId, QStringLiteral("s1"));
    EXPECT_FALSE(plain.storeName);
}

TEST(WalletMoney, TypedAmountsAndAvailableBalancesCountInWholeCents)
{
    // Zero stands for empty as well as unusable text. A third decimal is refused, not cut off:
    // "1.234" gives 0 and not 123. A missing side of the point counts as zero, so ".5" is 50 and
    // "10." is 1000.
    const std::vector<std::pair<const char *, money::Cents>> typed = {
        {"12.5", 1250}, {"", 0}, {"0.99", 99}, {"25", 2500}, {"25.01", 2501}, {"1.29", 129}, {".5", 50},
        {"10.", 1000}, {".", 0}, {"1.234", 0}, {"1.2.3", 0}, {"abc", 0}, {" 7 ", 700},
    };
    for (const auto &[text, cents] : typed)
        EXPECT_EQ(walletCentsFromText(QString::fromLatin1(text)), cents) << text;

    // Part cents are dropped, never rounded up: 4.999 gives 499. Plain truncation would not do,
    // because 0.29 * 100 is slightly below 29 in a double and would lose a cent. A negative
    // balance offers 0.
    const std::vector<std::pair<double, money::Cents>> available = {
        {25, 2500}, {1.29, 129}, {0.29, 29}, {10.005, 1000}, {1070.4, 107040}, {0, 0}, {-3, 0}, {4.999, 499},
    };
    for (const auto &[amount, cents] : available)
        EXPECT_EQ(walletAvailableCents(amount), cents) << amount;
}

TEST(WalletMoney, LedgerEntriesShowTheirSignColourTypeAndHold)
{
    const QColor error(0xB3, 0x26, 0x1E), errorContainer(0xF9, 0xDE, 0xDC);
    // The amount is left at its default, so this covers the boundary: zero counts as incoming and
    // gets a plus sign.
    StoreWalletTransaction zero;
    zero.type = QStringLiteral("credit");
    const WalletLedgerLook in = walletLedgerLook(zero, error, errorContainer);
    EXPECT_EQ(in.amountText, QStringLiteral("+$0.00"));
    EXPECT_TRUE(in.incoming);
    EXPECT_EQ(in.foreground, QColor(0x38, 0x8E, 0x3C));
    EXPECT_EQ(in.background, QColor(0xE8, 0xF5, 0xE9));
    EXPECT_EQ(in.typeKey, QStringLiteral("wallet.type.credit"));
    EXPECT_FALSE(in.pending);

    StoreWalletTransaction out;
    // A type without a label of its own, such as refund here, falls back to the "other" key. The
    // minus sign expected below is U+2212, so an ordinary hyphen would not match.
    out.amount = -12.5;
    out.type = QStringLiteral("refund");
    out.status = QStringLiteral("pending");
    const WalletLedgerLook debit = walletLedgerLook(out, error, errorContainer);
    EXPECT_EQ(debit.amountText, QStringLiteral("\u2212$12.50"));
    EXPECT_FALSE(debit.incoming);
    EXPECT_EQ(debit.foreground, error);
    EXPECT_EQ(debit.background, errorContainer);
    EXPECT_EQ(debit.typeKey, QStringLiteral("wallet.type.other"));
    EXPECT_TRUE(debit.pending);
    EXPECT_EQ(kWalletPendingText, QColor(0xFF, 0x6F, 0x00));
    EXPECT_EQ(kWalletPendingFill, QColor(0xFF, 0xEC, 0xB3));

    EXPECT_EQ(walletAmountText(1234), QStringLiteral("$1,234.00"));
    EXPECT_EQ(walletAmountText(12.5), QStringLiteral("$12.50"));
}

TEST(WalletMoney, DatesAreShownInLocalTime)
{
    // 20:00 UTC is 03:00 the next day at seven hours ahead, so the day must change along with the
    // hour. Passing the zone in keeps the result independent of the machine.
    const QDateTime utc = QDateTime::fromString(QStringLiteral("2025-03-05T20:00:00Z"), Qt::ISODate);
    EXPECT_EQ(walletDateText(utc, QTimeZone(QByteArrayLiteral("Asia/Phnom_Penh"))), QStringLiteral("06 Mar 2025, 03:00"));
}

TEST(WalletStatusChip, EachStatusHasItsColoursIconAndLabel)
{
    // The colours carry no alpha byte. QColor built from a QRgb ignores alpha and is opaque, so
    // both sides compare equal.
    struct Row {
        const char *status;
        QRgb background, foreground;
        const char *icon;
    };
    const Row rows[] = {
        {"pending", 0xFFF3E0, 0xE65100, "hourglass"},     {"approved", 0xE3F2FD, 0x1565C0, "qr_code"},
        {"paid", 0xE8F5E9, 0x2E7D32, "check_circle"},     {"rejected", 0xFFEBEE, 0xC62828, "cancel"},
        {"cancelled", 0xECEFF1, 0x546E7A, "block"},       {"expired", 0xECEFF1, 0x546E7A, "help"},
    };
    for (const Row &row : rows) {
        const WithdrawalStatusLook look = withdrawalStatusLook(QString::fromLatin1(row.status));
        EXPECT_EQ(look.background, QColor(row.background)) << row.status;
        EXPECT_EQ(look.foreground, QColor(row.foreground)) << row.status;
        EXPECT_EQ(look.icon, QString::fromLatin1(row.icon)) << row.status;
        // The label key is the fixed prefix followed by the status text itself.
        EXPECT_EQ(look.labelKey, QStringLiteral("wallet.withdraw.status.") + QString::fromLatin1(row.status));
    }
}

} // namespace
} // namespace zv
