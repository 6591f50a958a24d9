#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class AdminCoinCubit;
class CoinRepository;

// The administrators' console of the coin economy: the economy figures, pending cash-outs,
// the coin policy and issuing or burning coins, over one state holder that the page makes,
// loads as it opens and closes as it goes. The shell opens it only for administrators.
class AdminCoinPage final : public QWidget {
    Q_OBJECT
public:
    explicit AdminCoinPage(std::shared_ptr<CoinRepository> repository, QWidget *parent = nullptr);
    ~AdminCoinPage() override;

    AdminCoinCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
