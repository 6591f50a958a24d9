#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace zv {

class Navigator;
class ProductListBloc;
class ProductRepository;

// The store's products as plain rows until the full list page exists: more rows load at the
// end, a tap opens the product, and a product page closing with true reloads the list.
class ProductListPlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    // Opens one product; completes with the result its page was closed with.
    using DetailOpener = std::function<QCoro::Task<QVariant>(Navigator *navigator, QString productId)>;

    ProductListPlaceholderPage(std::shared_ptr<ProductRepository> repository, Navigator *navigator,
                               DetailOpener openDetail = {}, QWidget *parent = nullptr);
    ~ProductListPlaceholderPage() override;

    ProductListBloc &bloc() const { return *m_bloc; }

private:
    void render();
    void openRow(int row);
    static QCoro::Task<> openProduct(QPointer<ProductListPlaceholderPage> self, Navigator *navigator,
                                     DetailOpener opener, QString productId);

    std::unique_ptr<ProductListBloc> m_bloc;
    Navigator *m_navigator = nullptr;
    DetailOpener m_openDetail;
    QLabel *m_status = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_refresh = nullptr;
};

} // namespace zv
