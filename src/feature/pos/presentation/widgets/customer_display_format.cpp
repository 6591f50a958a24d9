/*
 * Turns amounts, counts and sizes into the texts and measures the customer display draws. Dollar
 * and riel texts go through whole cents, while the payment lines format the amount they are given
 * directly. The functions keep no state.
 */
#include "feature/pos/presentation/widgets/customer_display_format.h"

#include "core/utils/display_format.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/services/customer_display_controller.h"
#include "shared/widgets/qr_code_painter.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace zv {

QString customerDisplayDollars(money::Cents cents)
{
    return fmt::usd(cents);
}

QString customerDisplayDollars(double amount)
{
    return customerDisplayDollars(money::centsFromDollars(amount));
}

QString customerDisplayAmountLine(const CustomerDisplayPaymentData &payment)
{
    const QString code = payment.currency.trimmed().toUpper();
    if (code == u"KHR")
        return fmt::ltrRun(QStringLiteral("\u17DB ") + QString::number(payment.amount, 'f', 0));
    if (code == u"USD")
        return fmt::ltrRun(QString::number(payment.amount, 'f', 2) + QStringLiteral(" USD"));
    return fmt::ltrRun(code + u' ' + QString::number(payment.amount, 'f', 2));
}

// The currency is written as given, without trimming or a change of case.
QString customerDisplayCurrencyAmount(const QString &currency, double amount)
{
    return fmt::ltrRun(currency + u' ' + QString::number(amount, 'f', 2));
}

bool customerDisplayShowsRiel(const CurrencySettingsEntity &settings)
{
    return settings.khrEnabled && settings.hasValidUsdToKhrRate();
}

QString customerDisplayRiel(const CurrencySettingsEntity &settings, money::Cents cents)
{
    return fmt::ltrRun(settings.formatRielOfCents(cents));
}

QString customerDisplayRiel(const CurrencySettingsEntity &settings, double usd)
{
    return fmt::ltrRun(settings.formatRielOfCents(money::centsFromDollars(usd)));
}

// Only exactly 1 is singular; 0 also gives "s".
QString customerDisplayPlural(int lines)
{
    return lines == 1 ? QString() : QStringLiteral("s");
}

int customerDisplayQrSide(qreal available)
{
    // 270 available gives 242. Less than 248 still gives 220, so the side can exceed the space.
    return int(std::clamp(available - 28.0, 220.0, 300.0));
}

QImage customerDisplayQrImage(const QString &text, int side)
{
    // An unencodable text leaves the white square, so the layout keeps its place.
    const QrMatrix symbol = text.isEmpty() ? QrMatrix() : encodeQrCode(text, QrErrorCorrection::medium);
    return qrCodeImage(symbol, side, 10);
}

// Each dot runs 0.22 of a cycle ahead of the one before. At v = 0.28 dot 1 reaches t = 0.5, the
// peak, and both values are 1; at t = 0 they are 0.2 and 0.7.
WavingDot customerDisplayWavingDot(qreal v, int i)
{
    const qreal t = std::fmod(v + 0.22 * i, 1.0);
    const qreal s = std::sin(M_PI * t);
    return {std::clamp(0.2 + 0.8 * s, 0.0, 1.0), 0.7 + 0.3 * s};
}

} // namespace zv
