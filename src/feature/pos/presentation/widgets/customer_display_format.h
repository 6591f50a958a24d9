#pragma once

#include "core/utils/money.h"

#include <QImage>
#include <QString>

namespace zv {

struct CurrencySettingsEntity;
struct CustomerDisplayPaymentData;

// Texts and sizes of the customer display, free of any view.

// A dollar amount as every page writes it: "$1,234.50", "-$3.00".
QString customerDisplayDollars(money::Cents cents);
QString customerDisplayDollars(double amount);
// The KHQR card's amount line: "៛ 15800" for riel (0 decimals, no step rounding),
// "12.50 USD" for dollars, else the code, a space and 2 decimals ("THB 3.00"); one
// left-to-right run in a right-to-left interface, as the amounts below.
QString customerDisplayAmountLine(const CustomerDisplayPaymentData &payment);
// The currency code as given, a space and the amount with 2 decimals ("KHR 15800.00").
QString customerDisplayCurrencyAmount(const QString &currency, double amount);
// Riel figures need riel switched on and a usable rate; otherwise the display acts as with
// riel off.
bool customerDisplayShowsRiel(const CurrencySettingsEntity &settings);
// The riel text of a dollar amount through the settings' rounding step: "៛51,300".
QString customerDisplayRiel(const CurrencySettingsEntity &settings, money::Cents cents);
QString customerDisplayRiel(const CurrencySettingsEntity &settings, double usd);
// The item count badge's "plural" argument: "" for one line, "s" otherwise.
QString customerDisplayPlural(int lines);
// The QR symbol's side for the width the QR panel has: that width less 28, within 220..300.
int customerDisplayQrSide(qreal available);
// The QR symbol of `text` (error correction M, smallest version) drawn black on white with a
// blank margin of 10 inside `side`; a text that cannot be encoded leaves the square blank.
QImage customerDisplayQrImage(const QString &text, int side);

// One waving dot (i = 0, 1, 2) at clock value v in [0, 1).
struct WavingDot {
    qreal opacity = 0;
    qreal scale = 0;
};
WavingDot customerDisplayWavingDot(qreal v, int i);

} // namespace zv
