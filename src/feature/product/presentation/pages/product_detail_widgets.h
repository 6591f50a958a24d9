#pragma once

#include "core/enums/ecommerce_status.h"
#include "core/enums/product_status.h"

#include <QColor>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;
class QWidget;

namespace zv::product_detail {

// The small pieces the detail page and its sections are built of.
QString detailCss(const QColor &color);
QLabel *detailLabel(const QString &text, const QString &name, QWidget *parent, const QString &style = {});
QLabel *detailPill(const QString &text, const QString &name, const QColor &fg, const QColor &bg, QWidget *parent);
QColor detailPale(const QColor &color, int alpha = 36);

// The frame of every section: an icon and a title over the content.
struct DetailCard {
    QFrame *frame;
    QVBoxLayout *body;
};
DetailCard detailCard(const QString &name, const QString &icon, const QString &titleKey, QWidget *parent);
void detailDivider(QVBoxLayout *body);
void detailInfoRow(QVBoxLayout *body, const QString &labelKey, const QString &value, const QString &name,
                   QWidget *trailing = nullptr);

QLabel *detailFlagChip(const QString &labelKey, bool on, const QString &name);
QLabel *detailStockBadge(qint64 quantity, const QString &name);
QLabel *detailStatusBadge(ProductStatus status, const QString &name);
QLabel *detailEcommerceBadge(EcommerceStatus status, const QString &name);
QWidget *detailSavingIndicator(std::optional<double> progress);
QToolButton *detailRoundButton(const QString &glyph, const QString &name);

// Fades `outgoing` (a picture of what was shown, deleted at the end) out, easing in, while
// `incoming` fades in, easing out.
void detailCrossFade(QVariantAnimation *fade, QWidget *incoming, QWidget *outgoing);
// A still picture of `widget` laid over it, for the fade out.
QLabel *detailSnapshot(QWidget *widget, QWidget *over, const QString &name);

// The margin beside the sections at a window width.
int detailSideMargin(int windowWidth);

} // namespace zv::product_detail
