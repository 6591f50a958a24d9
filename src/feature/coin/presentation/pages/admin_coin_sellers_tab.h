/*
 * Declares a widget with a fixed top row for a store id and a body below it that is rebuilt
 * whenever a store is loaded. The constructor makes the fixed part and draws the first, empty
 * body; the button and the Enter key both start the load. What was loaded is kept apart from the
 * widgets that edit it, so a rebuild starts from the loaded values.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/coin/domain/repositories/coin_repository.h"
#include "feature/coin/presentation/widgets/coin_tab_frame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

// One store's coin policy and activity, loaded by the store's id; the tab keeps its own
// state and talks to the repository itself.
class AdminCoinSellersTab final : public QWidget {
public:
    // The window width is used only here, for the padding and the body's frame; it is not stored.
    AdminCoinSellersTab(std::shared_ptr<CoinRepository> repository, int windowWidth)
        : m_repository(std::move(repository))
    {
        setObjectName(QStringLiteral("coinSellersTab"));
        m_scroll = adminCoinScroll("coinSellersScroll");
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroll);
        auto *content = new QWidget;
        m_column = new QVBoxLayout(content);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        m_storeId = adminCoinField("coinSellerStoreId", content);
        m_storeId->setPlaceholderText(t("coin.admin.sellers.store_id"));
        m_storeId->addAction(SvgIcon::icon(QStringLiteral("home_store"), AppTheme::current().scheme().onSurfaceVariant, 18),
                             QLineEdit::LeadingPosition);
        row->addWidget(m_storeId, 1);
        m_loadButton = new QPushButton(t("coin.admin.sellers.load"), content);
        m_loadButton->setObjectName(QStringLiteral("coinSellerLoad"));
        m_loadButton->setProperty("variant", QStringLiteral("filled"));
        m_loadButton->setMinimumHeight(40);
        row->addWidget(m_loadButton);
        m_column->addLayout(row);
        connect(m_loadButton, &QPushButton::clicked, this, [this] { (void)load(); });
        connect(m_storeId, &QLineEdit::returnPressed, this, [this] { (void)load(); });
        m_body = new QWidget(content);
        m_bodyLayout = new QVBoxLayout(m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_column->addWidget(m_body);
        m_scroll->setWidget(coinTabBody(content, windowWidth, CoinResponsive::listPadding(windowWidth)));
        // Must come last, since it adds its box to m_body and m_bodyLayout.
        renderBody();
    }
    // Empty until a load has succeeded; a later failed load keeps the earlier id.
    const std::optional<QString> &loadedStore() const { return m_loaded; }

private:
    Job<> load();
    Job<> save();
    void renderBody();

    std::shared_ptr<CoinRepository> m_repository;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QLineEdit *m_storeId;
    QPushButton *m_loadButton;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    // The box now in m_body, null before the first render.
    QWidget *m_shown = nullptr;
    bool m_loading = false;
    std::optional<QString> m_loaded;
    std::optional<CoinSellerActivity> m_activity;
    // Policy values as loaded, with the limits already turned into text; typing in the form does
    // not change them.
    QString m_daily, m_weekly, m_maxPromos, m_reason;
    bool m_withdrawal = true;
    bool m_flagged = false;
    // The form widgets are null until a store is loaded, then point into m_shown and are
    // reassigned at each render.
    QLineEdit *m_dailyField = nullptr;
    QLineEdit *m_weeklyField = nullptr;
    QLineEdit *m_maxField = nullptr;
    QLineEdit *m_reasonField = nullptr;
    QCheckBox *m_withdrawalBox = nullptr;
    QCheckBox *m_flagBox = nullptr;
    QList<QLabel *> m_limitErrors;
};

} // namespace zv
