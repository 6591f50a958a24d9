#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace zv {

// Stands in the stock-in dialog until the inventory screens bring the real stock-in form.
// It records nothing, so it never reports a recorded stock-in.
class StockInFormPlaceholder final : public QWidget {
    Q_OBJECT
public:
    StockInFormPlaceholder(QString productId, std::function<void()> onRecorded, QWidget *parent = nullptr);

    QString productId() const { return m_productId; }

private:
    QString m_productId;
    std::function<void()> m_onRecorded;
};

} // namespace zv
