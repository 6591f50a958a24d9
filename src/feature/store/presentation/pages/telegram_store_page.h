#pragma once

#include "feature/store/data/models/store_model.h"
#include "feature/store/presentation/cubit/telegram_store_body_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace zv {

class Navigator;

// Links the store's Telegram group for order, stock and sale alerts; opened from the settings
// page's Telegram tile with the store, closed with its back arrow.
class TelegramStorePage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerExpanded = 230;
    static constexpr int headerToolbar = 56;

    TelegramStorePage(const StoreModel &store, TelegramServices services = {}, QWidget *parent = nullptr);
    ~TelegramStorePage() override;

    TelegramStoreBodyState *bodyState() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
