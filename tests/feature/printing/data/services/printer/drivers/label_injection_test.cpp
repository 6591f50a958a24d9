#include "feature/printing/data/services/printer/drivers/epl_driver.h"
#include "feature/printing/data/services/printer/drivers/tsc_driver.h"
#include "feature/printing/data/services/printer/drivers/zpl_driver.h"

#include "feature/printing/label_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using testing::commandTexts;

// A job built from data texts: the text slot holds `text`.
using JobFromText = std::function<QByteArray(const QString &text)>;

struct Language {
    const char *name;
    PrinterLanguage language;
    std::function<QByteArray(const ProductLabelConfig &, const PrinterConfig &)> label;
    std::function<QByteArray(const ReceiptData &, const PrinterConfig &)> receipt;
    std::function<QByteArray(const PrinterConfig &)> testPage;
};

QList<Language> languages()
{
    return {
        {"TSPL", PrinterLanguage::tsc,
         [](const ProductLabelConfig &l, const PrinterConfig &c) { return TscDriver().labelBytes(l, c, 1); },
         [](const ReceiptData &r, const PrinterConfig &c) { return TscDriver().receiptBytes(r, c); },
         [](const PrinterConfig &c) { return TscDriver().testPageBytes(c); }},
        {"EPL", PrinterLanguage::epl,
         [](const ProductLabelConfig &l, const PrinterConfig &c) { return EplDriver().labelBytes(l, c); },
         [](const ReceiptData &r, const PrinterConfig &c) { return EplDriver().receiptBytes(r, c); },
         [](const PrinterConfig &c) { return EplDriver().testPageBytes(c); }},
        {"ZPL", PrinterLanguage::zpl,
         [](const ProductLabelConfig &l, const PrinterConfig &c) { return ZplDriver().labelBytes(l, c); },
         [](const ReceiptData &r, const PrinterConfig &c) { return ZplDriver().receiptBytes(r, c); },
         [](const PrinterConfig &c) { return ZplDriver().testPageBytes(c); }},
    };
}

// Every place a data text reaches a job.
QList<std::pair<const char *, JobFromText>> slotsOf(const Language &lang)
{
    const PrinterConfig printer = testing::labelPrinter(lang.language);
    const auto label = [](const QString &name, const QString &price, const QString &data) {
        ProductLabelConfig l = testing::sampleLabel(BarcodeLabelType::qrCode, data);
        l.productName = name;
        l.priceText = price;
        return l;
    };
    return {
        {"product name",
         [=](const QString &t) { return lang.label(label(t, QStringLiteral("$1"), QStringLiteral("A1")), printer); }},
        {"price",
         [=](const QString &t) { return lang.label(label(QStringLiteral("Rice"), t, QStringLiteral("A1")), printer); }},
        {"barcode data",
         [=](const QString &t) { return lang.label(label(QStringLiteral("Rice"), QStringLiteral("$1"), t), printer); }},
        {"cashier",
         [=](const QString &t) {
             ReceiptData r = testing::sampleLabelReceipt();
             r.cashierName = t;
             return lang.receipt(r, printer);
         }},
        {"item name",
         [=](const QString &t) {
             ReceiptData r = testing::sampleLabelReceipt();
             r.items[0].name = t;
             return lang.receipt(r, printer);
         }},
        {"printer name",
         [=](const QString &t) {
             PrinterConfig c = printer;
             c.name = t;
             return lang.testPage(c);
         }},
    };
}

TEST(LabelCommandInjection, DataTextsNeverStartACommand)
{
    const QStringList payloads = {QStringLiteral("\r\nPRINT 999,1\r\n"), QStringLiteral("\x1b@\x1bp0"),
                                  QStringLiteral("^XZ^XA^FDX^FS"), QStringLiteral("\nP1\nN\n")};
    for (const Language &lang : languages()) {
        for (const auto &[slot, build] : slotsOf(lang)) {
            const QByteArray clean = build(QStringLiteral("Ab1"));
            for (const QString &payload : payloads) {
                SCOPED_TRACE(std::string(lang.name) + " " + slot + " " + payload.toStdString());
                const QByteArray job = build(QStringLiteral("Ab1") + payload);
                // One job: as many command lines as without the payload, none of them new.
                EXPECT_EQ(commandTexts(job).size(), commandTexts(clean).size());
                EXPECT_FALSE(job.contains('\r'));
                EXPECT_FALSE(job.contains('\x1b'));
                EXPECT_EQ(commandTexts(job).filter(QRegularExpression(QStringLiteral("^(PRINT|P1$)"))).size(),
                          commandTexts(clean).filter(QRegularExpression(QStringLiteral("^(PRINT|P1$)"))).size());
                if (lang.language == PrinterLanguage::zpl) {
                    EXPECT_EQ(job.count("^XZ"), 1);
                    EXPECT_EQ(job.count("^XA"), 1);
                }
            }
        }
    }
}

} // namespace
} // namespace zv
