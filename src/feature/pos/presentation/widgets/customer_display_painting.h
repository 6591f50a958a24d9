#pragma once

#include "core/theme/app_theme.h"
#include "shared/widgets/cubic_curve.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QEvent;
class QPainter;
class QVariantAnimation;
class QWidget;

// The painting helpers the customer display's views share: colours, curves, clocks and the
// icons they draw.
namespace zv::cdp {

inline const QColor kAccent(0xFF, 0xB3, 0x00);
inline const QColor kAccentDeep(0xFF, 0x8F, 0x00);
inline const QColor kAmber700(0xFF, 0xA0, 0x00);
inline const QColor kGreen50(0xE8, 0xF5, 0xE9);
inline const QColor kGreen200(0xA5, 0xD6, 0xA7);
inline const QColor kGreen500(0x4C, 0xAF, 0x50);
inline const QColor kGreen600(0x43, 0xA0, 0x47);
inline const QColor kGreen700(0x38, 0x8E, 0x3C);
inline const QColor kGreen800(0x2E, 0x7D, 0x32);
inline const QColor kCustomerDisplayViewsRed(0xE5, 0x39, 0x35);
inline const QColor kRedDeep(0xD3, 0x2F, 0x2F);
inline constexpr CubicCurve kEaseInOut{0.42, 0.0, 0.58, 1.0};
inline constexpr CubicCurve kEaseOut = CubicCurve::easeOut();
inline constexpr CubicCurve kEaseOutCubic = CubicCurve::easeOutCubic();

// Ease-out-back: overshoots slightly, then settles.
qreal easeOutBack(qreal t);
qreal elasticOut(qreal t);
// The part [from, to] of a clock's run as 0..1: its start before, its end after.
qreal span(qreal t, qreal from, qreal to);
qreal lerp(qreal a, qreal b, qreal t);
qreal valueOf(const QVariantAnimation *clock);
// A clock of `ms` from 0 to 1 that repaints `owner`. Forward-and-back clocks run twice the
// time and fold (see folded()).
QVariantAnimation *makeClock(QWidget *owner, int ms, int loops, bool repaintAll = true);
QVariantAnimation *startedClock(QWidget *owner, int ms, int loops = 1, bool repaintAll = true);
qreal folded(const QVariantAnimation *clock);

const AppTheme &theme();
QFont styleFont(TextRole role, int weight = -1);
QColor muted();
QColor onSurface();

// Riel amounts carry their sign at the digits' height.
void drawText(QPainter &p, const QRectF &r, int flags, const QString &text, const QFont &f, const QColor &c);
// A text that shrinks away while its successor grows in, about the centre of `r`.
void drawSwap(QPainter &p, const QRectF &r, int flags, const QString &shown, const QString &previous, qreal t,
              const QFont &f, const QColor &c);

// Icons, drawn rather than loaded: the kinds are what matters.
void drawBag(QPainter &p, const QPointF &c, qreal size, const QColor &color);
void drawReceipt(QPainter &p, const QRectF &r, const QColor &color);
void drawQrIcon(QPainter &p, const QRectF &r, const QColor &color);
void drawCheck(QPainter &p, const QPointF &c, qreal size, const QColor &color);
void drawDot(QPainter &p, const QPointF &c, qreal radius, const QColor &color);
void drawStar(QPainter &p, const QPointF &c, qreal r, const QColor &color);
void drawPerson(QPainter &p, const QPointF &c, qreal size, const QColor &color);
void drawCash(QPainter &p, const QRectF &r, const QColor &color);

} // namespace zv::cdp

namespace zv {
// Whether an event changes how a view's still layers look (texts, fonts, colours).
bool customerDisplayLookChanged(const QEvent *event);
} // namespace zv
