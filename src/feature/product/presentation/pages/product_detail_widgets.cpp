/*
 * Builds the labels, pills, cards, rows and buttons that the product detail page is put together
 * from, and the fade between an old and a new picture of its content. The pieces are styled once,
 * when made, so a badge for another value is a new badge. The status, stock and marketplace badges
 * get their colours from the pd helpers and take their shape from detailPill. A fade takes two
 * steps: detailSnapshot freezes what is on screen, then detailCrossFade shows that picture and
 * blends it into the live widget.
 */
#include "feature/product/presentation/pages/product_detail_widgets.h"

#include "core/services/translator.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "shared/widgets/plain_label.h"

#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zv {

namespace pd = product_detail;

namespace product_detail {

// Gives #RRGGBB, so the alpha is lost. A translucent colour has to be written with HexArgb
// instead, as detailPill does for its background.
QString detailCss(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

QLabel *detailLabel(const QString &text, const QString &name, QWidget *parent, const QString &style)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

QLabel *detailPill(const QString &text, const QString &name, const QColor &fg, const QColor &bg, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:10px;padding:2px 8px;}")
                             .arg(detailCss(fg), bg.name(QColor::HexArgb)));
    // Keeps the text colour readable from outside without parsing the style sheet.
    label->setProperty("chipColor", fg);
    return label;
}

// Works on a copy. Alpha runs from 0 to 255, so the default of 36 is about 14% opaque.
QColor detailPale(const QColor &color, int alpha)
{
    QColor pale = color;
    pale.setAlpha(alpha);
    return pale;
}

// The name ends up both in the object name and in the style sheet selector, so it must be a plain
// identifier. The selector by id keeps the border off the labels inside, which are frames too. The
// returned body belongs to the frame; callers add their content below the title.
DetailCard detailCard(const QString &name, const QString &icon, const QString &titleKey, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("productDetailSection_") + name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setStyleSheet(QStringLiteral("#productDetailSection_%1{border:1px solid #E0E0E0;border-radius:12px;}").arg(name));
    auto *body = new QVBoxLayout(frame);
    body->setContentsMargins(14, 12, 14, 12);
    body->setSpacing(8);
    auto *title = plainLabel(icon + QStringLiteral("  ") + t(titleKey), frame);
    title->setObjectName(QStringLiteral("productDetailSectionTitle"));
    title->setStyleSheet(QStringLiteral("font-weight:600;"));
    body->addWidget(title);
    return {frame, body};
}

void detailDivider(QVBoxLayout *body)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#EEEEEE;"));
    body->addWidget(line);
}

// The label is a translation key while the value is shown as given. The labels start without a
// parent and get one when the row joins a body that is installed on a widget. The texts take the
// spare width, which pushes the trailing widget to the right edge.
void detailInfoRow(QVBoxLayout *body, const QString &labelKey, const QString &value, const QString &name,
                   QWidget *trailing)
{
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(detailLabel(t(labelKey), QString(), nullptr, QStringLiteral("color:#757575;font-size:11px;")));
    texts->addWidget(detailLabel(value, name, nullptr));
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    body->addLayout(row);
}

QLabel *detailFlagChip(const QString &labelKey, bool on, const QString &name)
{
    const QColor color = on ? QColor(0xFF2E7D32) : QColor(0xFF9E9E9E);
    QLabel *chip = detailPill((on ? QStringLiteral("✓ ") : QStringLiteral("✕ ")) + t(labelKey), name, color,
                              detailPale(color), nullptr);
    chip->setProperty("on", on);
    return chip;
}

// Zero and negative quantities both read as out of stock, while 5 gives the units text with "5" in
// it. The property keeps the raw number, so -3 stays -3 there.
QLabel *detailStockBadge(qint64 quantity, const QString &name)
{
    const QString text = quantity <= 0 ? t("product.detail.inventory.out_of_stock")
                                       : t("product.detail.inventory.units", {{"qty", QString::number(quantity)}});
    QLabel *badge = detailPill(text, name, pd::stockBadgeColor(quantity), detailPale(pd::stockBadgeColor(quantity)),
                               nullptr);
    badge->setProperty("quantity", quantity);
    return badge;
}

// White text on the status colour at alpha 170, about two thirds opaque. The chipColor property is
// therefore white here, not the status colour.
QLabel *detailStatusBadge(ProductStatus status, const QString &name)
{
    const QColor color = pd::statusColor(status);
    return detailPill(QStringLiteral("● ") + t(pd::statusLabelKey(status)), name, Qt::white, detailPale(color, 170),
                      nullptr);
}

QLabel *detailEcommerceBadge(EcommerceStatus status, const QString &name)
{
    return detailPill(t(pd::ecommerceLabelKey(status)), name, pd::ecommerceShadeColor(status),
                      detailPale(pd::ecommerceBaseColor(status), 40), nullptr);
}

// Without a progress the text is the plain saving one. A progress of 0.0 still counts as
// uploading, since the test is whether a value is there, not how large it is.
QWidget *detailSavingIndicator(std::optional<double> progress)
{
    const QString text = progress ? t("product.edit.saving.uploading", {{"pct", QString::number(pd::savingPercent(*progress))}})
                                  : t("product.edit.saving.saving");
    auto *label = detailLabel(QStringLiteral("◌ ") + text, QStringLiteral("productSavingIndicator"), nullptr,
                              QStringLiteral("color:white;background:rgba(0,0,0,110);border-radius:8px;padding:4px 8px;"));
    // Undoes the wrapping that detailLabel turns on, so the indicator stays on one line.
    label->setWordWrap(false);
    return label;
}

QToolButton *detailRoundButton(const QString &glyph, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText(glyph);
    button->setFixedSize(36, 36);
    button->setStyleSheet(QStringLiteral("QToolButton{color:white;background:rgba(0,0,0,110);border-radius:8px;font-size:18px;}"));
    return button;
}

// Fades `outgoing` (a picture of what was shown, deleted at the end) out, easing in, while
// `incoming` fades in, easing out.
void detailCrossFade(QVariantAnimation *fade, QWidget *incoming, QWidget *outgoing)
{
    // The same animation is used again for later fades. Its old connections must go first, or the
    // handlers of the last run would fire during this one. The duration stays as the caller set
    // it.
    fade->stop();
    fade->disconnect();
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The animation runs linearly because the handler below applies a different curve to each
    // side.
    fade->setEasingCurve(QEasingCurve::Linear);
    auto *in = new QGraphicsOpacityEffect(incoming);
    in->setOpacity(0.0);
    incoming->setGraphicsEffect(in);
    // A widget deletes its effect when it is given another or is destroyed, so the handler must
    // check before touching one.
    QPointer<QGraphicsOpacityEffect> inGuard(in);
    QPointer<QGraphicsOpacityEffect> outGuard;
    if (outgoing) {
        auto *out = new QGraphicsOpacityEffect(outgoing);
        outgoing->setGraphicsEffect(out);
        // The picture lies on top during the fade; clicks pass through it to what is underneath.
        outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
        outgoing->show();
        outgoing->raise();
        outGuard = out;
    }
    // Halfway, at 0.5, the incoming side is at 1 - 0.5³ = 0.875 and the outgoing one at 1 - 0.5³ =
    // 0.875 as well, so the two overlap strongly and the background hardly shows through.
    QObject::connect(fade, &QVariantAnimation::valueChanged, incoming, [inGuard, outGuard](const QVariant &v) {
        const qreal t = v.toReal();
        if (inGuard)
            inGuard->setOpacity(QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
        if (outGuard)
            outGuard->setOpacity(1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(t));
    });
    QPointer<QWidget> target(incoming);
    QPointer<QWidget> leaving(outgoing);
    // Removing the effect deletes it and lets the widget paint directly again.
    QObject::connect(fade, &QVariantAnimation::finished, incoming, [target, leaving] {
        if (target)
            target->setGraphicsEffect(nullptr);
        if (leaving)
            leaving->deleteLater();
    });
    fade->start();
}

// A still picture of `widget` laid over it, for the fade out.
QLabel *detailSnapshot(QWidget *widget, QWidget *over, const QString &name)
{
    auto *shot = plainLabel(over);
    shot->setObjectName(name);
    shot->setPixmap(widget->grab());
    // `over` must be an ancestor of `widget`, as mapTo requires. The label is not shown here;
    // detailCrossFade does that.
    shot->setGeometry(QRect(widget->mapTo(over, QPoint(0, 0)), widget->size()));
    return shot;
}

// Both limits belong to the wider step: 599 gives 10, 600 and 949 give 16, 950 gives 24.
int detailSideMargin(int windowWidth)
{
    return windowWidth >= 950 ? 24 : windowWidth >= 600 ? 16 : 10;
}

} // namespace product_detail
} // namespace zv
