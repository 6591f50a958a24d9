/*
 * Shows one scrollable tab whose risk data comes from the cubit it shares with the page. Data is
 * fetched in two ways, a pull on the refresher or the first time the tab is shown, and both end in
 * the cubit's loadFraud. Nothing is drawn from those calls directly: the page passes the resulting
 * state to render.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/coin/presentation/cubit/admin_coin_cubit.h"
#include "feature/coin/presentation/widgets/coin_tab_frame.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"

#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace zv {

// The risk summary, the riskiest users and the review queue, over the console's state.
class AdminCoinFraudTab final : public QWidget {
public:
    AdminCoinFraudTab(AdminCoinCubit *cubit, QWidget *page) : m_cubit(cubit), m_page(page)
    {
        setObjectName(QStringLiteral("coinFraudTab"));
        m_scroll = adminCoinScroll("coinFraudScroll");
        m_controller = std::make_shared<EasyRefreshController>();
        auto *refresher = new EasyRefresher(m_controller, m_scroll, this);
        refresher->setConfig(RefreshConfig{true, false, 72, 68, 160});
        QPointer<QWidget> self(this);
        AdminCoinCubit *holder = cubit;
        const auto controller = m_controller;
        refresher->setOnRefresh([self, controller, holder] {
            // The band is read at the moment of the pull, so a refresh keeps whichever filter is
            // set then, not the one from construction.
            const std::optional<QString> band = holder->state().riskBandFilter;
            (void)coinRefresh(self, controller, [holder, band] { return holder->loadFraud(band); });
        });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(refresher);
    }
    void render(const AdminCoinState &state, int windowWidth);

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (m_started)
            return;
        m_started = true;
        // The first load waits for the first frame of the tab.
        QPointer<AdminCoinFraudTab> self(this);
        // The zero timer lets the show event finish first. The dashboard is tested inside the
        // callback, so data that the page's own load brought in by then is not fetched again.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->m_cubit->state().dashboard)
                (void)self->m_cubit->loadFraud();
        });
    }

private:
    QWidget *eventCard(const CoinRiskEvent &event);
    Job<> resolve(CoinRiskEvent event);

    AdminCoinCubit *m_cubit;
    QWidget *m_page;
    QScrollArea *m_scroll;
    std::shared_ptr<EasyRefreshController> m_controller;
    bool m_started = false;
};

} // namespace zv
