#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace zv {

class CustomAppBar;
class Navigator;
class PrinterCubit;
class SaleHistoryCubit;
struct PosSaleEntity;

// The recorded sales by day, with reprint and refund.
class SaleHistoryScreen final : public QWidget {
    Q_OBJECT
public:
    // The holder's clock and zone tell the store's today: the tabs, the refund rule and the
    // times shown all follow them.
    explicit SaleHistoryScreen(std::shared_ptr<SaleHistoryCubit> history, std::shared_ptr<PrinterCubit> printer,
                               Navigator *navigator, QWidget *parent = nullptr);
    ~SaleHistoryScreen() override;

    // The days of the tabs, from the 1st of the month the page opened in to that day.
    QList<QDate> days() const { return m_days; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void rebuildTiles();
    void updateTileControls();
    void maybeLoadMore();
    void showDetails(const PosSaleEntity &sale, QWidget *tile);
    void handlePrint(const PosSaleEntity &sale, QWidget *tile);
    void showRefundDialog(const PosSaleEntity &sale);

    std::shared_ptr<SaleHistoryCubit> m_history;
    std::shared_ptr<PrinterCubit> m_printer;
    Navigator *m_navigator;
    QList<QDate> m_days;

    CustomAppBar *m_appBar = nullptr;
    QToolButton *m_refresh = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_errorHost = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_tileLayout = nullptr;
    QList<QWidget *> m_tiles;
    QStringList m_shownIds;
    bool m_wide = false;
    QSet<QString> m_refunding;
};

} // namespace zv
