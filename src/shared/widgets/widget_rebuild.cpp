/*
 * Swaps out widgets and layout items without deleting a widget on the spot, and puts a scroll bar
 * back once its range allows it.
 */
#include "shared/widgets/widget_rebuild.h"

#include <QLayout>
#include <QLayoutItem>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace zv {

void retireWidget(QWidget *widget)
{
    if (widget == nullptr)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearLayout(QLayout *layout)
{
    if (layout == nullptr)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        retireWidget(item->widget());
        delete item;
    }
}

void replaceScrollContent(QScrollArea *scroll, QWidget *content)
{
    // Taken out first because setWidget() deletes the widget it replaces at once.
    QWidget *old = scroll->takeWidget();
    scroll->setWidget(content);
    retireWidget(old);
}

void keepScrollOffset(QScrollBar *bar, int offset)
{
    if (bar == nullptr)
        return;
    static const char *name = "keepScrollOffset";
    // Drops an earlier wait, so that the latest offset asked for wins.
    delete bar->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    bar->setValue(offset);
    // The bar clamps: asked for 300 with a maximum of 0 it stays at 0, and the wait below lasts
    // until the maximum is 300 or more.
    if (bar->value() == offset || bar->maximum() >= offset)
        return;
    auto *waiting = new QObject(bar);
    waiting->setObjectName(QLatin1String(name));
    QObject::connect(bar, &QScrollBar::rangeChanged, waiting, [bar, waiting, offset](int, int max) {
        if (max < offset)
            return;
        bar->setValue(offset);
        waiting->deleteLater();
    });
    // The user moving the bar meanwhile decides the place.
    QObject::connect(bar, &QScrollBar::actionTriggered, waiting, [waiting](int) { waiting->deleteLater(); });
}

} // namespace zv
