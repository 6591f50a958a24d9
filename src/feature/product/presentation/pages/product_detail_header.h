#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QScrollArea;
class QWidget;

namespace zv {

struct ProductDetailState;

namespace product_detail {

struct DetailHeaderActions {
    // ("product", action); an empty checker grants nothing.
    std::function<bool(const QString &resource, const QString &action)> hasPermission;
    std::function<void()> changeStatus;
    std::function<void()> edit;
    std::function<void()> remove;
};

struct DetailHeader {
    QWidget *header;
    // What zooms and blurs when the header is pulled: the picture, the pager or the placeholder.
    QWidget *picture;
};

// The collapsing header of a loaded product: its pictures, a shade with the status and name,
// and the bar with back and the menu (or the saving indicator). `headerPage` follows the pager.
DetailHeader detailHeader(const ProductDetailState &state, const QString &heroTag, int &headerPage, QWidget *owner,
                          DetailHeaderActions actions, QWidget *parent);

// Reports the pull past the top of `area`, by a touch drag's overshoot or the wheel.
void detailAttachOverPull(QScrollArea *area, std::function<void(qreal pull, bool byWheel)> onPull);

} // namespace product_detail
} // namespace zv
