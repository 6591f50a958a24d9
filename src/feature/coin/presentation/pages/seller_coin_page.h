#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

namespace zv {

class CoinRepository;
class DatePicker;
class PermissionCubit;
class SellerCoinCubit;

// What the seller coin page reaches besides its state holder.
struct SellerCoinPageServices {
    std::shared_ptr<CoinRepository> repository;
    PermissionCubit *permissions = nullptr;
    std::shared_ptr<DatePicker> datePicker;
    std::function<QDateTime()> now; // local time
};

// The store's loyalty coins: the balance, the coin promotions and the rewards given to
// customers, in three tabs over one state holder that the page makes, loads as it opens and
// closes as it goes. Every control that changes promotions or gives rewards needs
// ("coin", "manage").
class SellerCoinPage final : public QWidget {
    Q_OBJECT
public:
    explicit SellerCoinPage(SellerCoinPageServices services, QWidget *parent = nullptr);
    ~SellerCoinPage() override;

    SellerCoinCubit *cubit() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
