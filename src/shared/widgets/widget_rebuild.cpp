#include "shared/widgets/widget_rebuild.h"

#include <QLayout>
#include <QLayoutItem>
#include <QScrollArea>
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
    QWidget *old = scroll->takeWidget();
    scroll->setWidget(content);
    retireWidget(old);
}

} // namespace zv
