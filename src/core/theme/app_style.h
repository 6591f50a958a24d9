#pragma once

#include <QProxyStyle>

namespace zv {

// The console's widget style over Fusion: the controls a style sheet cannot draw well
// (check boxes, radio buttons) in the current theme's colours, the button and chip fonts,
// and the shadows of cards and snack bars. Value controls (combo boxes, spin boxes, sliders)
// never take the wheel, focused or not: it scrolls what holds them.
class AppStyle final : public QProxyStyle {
    Q_OBJECT
public:
    explicit AppStyle(QStyle *base = nullptr);

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    QObject *m_wheelGuard = nullptr;
};

} // namespace zv
