/*
 * Builds the small widgets and the count text used by the platform categories page. Each factory
 * returns a new widget owned by the given parent and named so that style sheets or lookups can
 * find it. Theme colours are read once, at creation, so a widget keeps the colours it was built
 * with.
 */
#include "feature/category/presentation/widgets/platform_category_page_pieces.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"

#include <QPushButton>
#include <QSizePolicy>
#include <QToolButton>

namespace zv {

QLabel *platformPageAdminBadge(QWidget *parent)
{
    const QColor error = AppTheme::current().scheme().error;
    auto *badge = plainLabel(QStringLiteral("SUPER ADMIN"), parent);
    badge->setObjectName(QStringLiteral("platformAdminBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 6px; padding: 2px 8px;"
                                        " font-size: 10px; font-weight: 800; }")
                             .arg(error.name()));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

QToolButton *platformPageToolButton(const QString &name, const QString &icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(SvgIcon::icon(icon, AppTheme::current().scheme().onSurface, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    return button;
}

QPushButton *platformPageChip(const QString &text, const QString &name, const QColor &colour, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    // rgba() needs the three channels as separate numbers, while %4 takes the hex name and fills
    // both the checked border and the text. For red 76, green 175 and blue 80 the checked
    // background is rgba(76,175,80,0.14). Any alpha in colour is dropped.
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px; }"
                                       "QPushButton:checked { background: rgba(%1,%2,%3,0.14); border: 1.5px solid %4;"
                                       " color: %4; font-weight: 600; }")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(colour.name()));
    return chip;
}

// The plus sign marks a count that is only a lower bound: 20 with more set gives "20+", without it
// "20".
QString platformPageCount(int count, bool more)
{
    return QString::number(count) + (more ? QStringLiteral("+") : QString());
}

} // namespace zv
