/*
 * Each number in the table is turned into a JSON value and sent through four readers: the
 * promotion model, the payment entity, the sale details line and the Bakong cubit. The first three
 * parse an object built in place, while the cubit gets its number as the id in a fake service's
 * answer. All four results are compared with the same expected text, so a reader that formats
 * numbers its own way fails here.
 */
#include "feature/pos/data/models/pos_models.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "feature/pos/presentation/pages/sale_receipt_answer.h"
#include "feature/pos/presentation/cubit/pos_cubit_fixture.h"
#include "feature/pos/presentation/cubit/recording_display.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeResponse;

using PosNumberTextTest = testing::PosServiceFixture;

// A number where the service might send text (ids, codes, option values) reads as the same
// text in every reader of the point of sale.
TEST_F(PosNumberTextTest, ANumberReadAsTextIsWrittenOneWayEverywhere)
{
    struct Case {
        double number;
        const char *text;
    };
    // These values are where number formatting tends to differ: 4100 must not gain a ".0", 1e16 is
    // still written out in digits, and 1e300 switches to an exponent.
    const Case cases[] = {
        {4100, "4100"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {-3, "-3"},
        {1e16, "10000000000000000"},
        {1e300, "1e+300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString expected = QString::fromLatin1(c.text);
        const QJsonValue number(c.number);

        const PosPromotionModel promotion =
            PosPromotionModel::fromJson(QJsonObject{{QStringLiteral("applicable_product_ids"), QJsonArray{number}}});
        EXPECT_EQ(promotion.applicableProductIds.value(0), expected);

        const auto payment = PosSalePaymentEntity::tryParse(QJsonObject{{QStringLiteral("card_last4"), number}});
        // The payment is dereferenced on the next line, so a failed parse has to end the test
        // here.
        ASSERT_TRUE(payment);
        EXPECT_EQ(payment->cardLast4, expected);

        const SaleDetailsLine line = saleDetailsLine(QJsonObject{
            {QStringLiteral("variant_id"), QJsonObject{{QStringLiteral("options"), QJsonObject{{QStringLiteral("size"), number}}}}}});
        EXPECT_EQ(line.variantText, expected);

        service.on(QStringLiteral("POST"), QStringLiteral("bakong/generate"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("id"), number},
                                                {QStringLiteral("qr_string"), QStringLiteral("000201")},
                                                {QStringLiteral("md5"), QStringLiteral("m")}}));
        // A cubit made anew for each number starts without the id of the previous one, so a stale
        // id cannot pass the check.
        BakongCubit bakong(client, std::make_shared<testing::RecordingDisplay>(), 60000);
        testing::await(bakong.generateQr(5.0));
        EXPECT_EQ(bakong.state().id, expected);
        bakong.close();
    }
}

} // namespace
} // namespace zv
