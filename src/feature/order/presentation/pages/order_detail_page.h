#pragma once

#include "core/utils/job.h"
#include "feature/order/domain/entities/order_entities.h"

#include <QWidget>

#include <memory>

class QMenu;
class QToolButton;

namespace zv {

class ImagePicker;
class OrderDetailCubit;
class OrderRepository;
class PermissionCubit;

// One order in full: its cards, a floating bar of the status changes the user may make, an
// app-bar menu for the invoice, and a dark layer while an action runs. Every action is called
// with the page's own order id.
class OrderDetailPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 900;
    static constexpr int maxContentWidth = 1100;
    static constexpr int barRowFrom = 420;

    // Without a repository, the registry's one; without a picker, the file dialog.
    OrderDetailPage(QString orderId, PermissionCubit *permissions, std::shared_ptr<OrderRepository> repository = {},
                    std::shared_ptr<ImagePicker> picker = {}, QWidget *parent = nullptr);
    ~OrderDetailPage() override;

    OrderDetailCubit *holder() const;
    // The bar's buttons stand in a row (true) or a column.
    bool barIsRow() const;
    bool isWide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void announce();
    void placeFloating();
    QWidget *buildContent(const SaleOrderEntity &order);
    void buildBar(const SaleOrderEntity &order, bool processing);
    QToolButton *buildMenu();
    void fillMenu(QMenu *menu);
    Job<> markPrinted(SaleOrderEntity order);
    Job<> markShipped();
    Job<> markCompleted();
    Job<> showCancelDialog();

    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
