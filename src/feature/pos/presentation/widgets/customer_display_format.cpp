#include "feature/pos/presentation/widgets/customer_display_format.h"

#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/services/customer_display_controller.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zv {

QString customerDisplayDollars(double amount)
{
    return u'$' + QString::number(amount, 'f', 2);
}

QString customerDisplayAmountLine(const CustomerDisplayPaymentData &payment)
{
    const QString code = payment.currency.trimmed().toUpper();
    if (code == u"KHR")
        return QStringLiteral("\u17DB ") + QString::number(payment.amount, 'f', 0);
    if (code == u"USD")
        return QString::number(payment.amount, 'f', 2) + QStringLiteral(" USD");
    return code + u' ' + QString::number(payment.amount, 'f', 2);
}

QString customerDisplayCurrencyAmount(const QString &currency, double amount)
{
    return currency + u' ' + QString::number(amount, 'f', 2);
}

bool customerDisplayShowsRiel(const CurrencySettingsEntity &settings)
{
    return settings.khrEnabled && settings.hasValidUsdToKhrRate();
}

QString customerDisplayRiel(const CurrencySettingsEntity &settings, double usd)
{
    return settings.formatAmount(usd * settings.usdToKhrRate);
}

QString customerDisplayPlural(int lines)
{
    return lines == 1 ? QString() : QStringLiteral("s");
}

int customerDisplayQrSide(qreal available)
{
    return int(std::clamp(available - 28.0, 220.0, 300.0));
}

QImage customerDisplayQrImage(const QString &text, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol || text.isEmpty())
        return image;
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 2; // error correction level M; option_2 0 picks the smallest version
    symbol->show_hrt = 0;
    const QByteArray utf8 = text.toUtf8();
    const int error = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    if (error >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0)
        return image;
    constexpr int margin = 10;
    const QRectF target(margin, margin, side - 2 * margin, side - 2 * margin);
    const double sx = target.width() / symbol->vector->width;
    const double sy = target.height() / symbol->vector->height;
    QPainter painter(&image);
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7)
            continue;
        painter.fillRect(QRectF(target.x() + r->x * sx, target.y() + r->y * sy, r->width * sx, r->height * sy),
                         Qt::black);
    }
    return image;
}

WavingDot customerDisplayWavingDot(qreal v, int i)
{
    const qreal t = std::fmod(v + 0.22 * i, 1.0);
    const qreal s = std::sin(M_PI * t);
    return {std::clamp(0.2 + 0.8 * s, 0.0, 1.0), 0.7 + 0.3 * s};
}

} // namespace zv
