#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace zv::standin {

// The sales the stand-in recorded while it runs: the selling screen's charges add to it, the
// sale history lists and refunds from it.
class SalesStore {
public:
    static SalesStore &shared();

    void add(const QJsonObject &sale) { m_sales.append(sale); }
    void clear() { m_sales = QJsonArray(); }
    const QJsonArray &sales() const { return m_sales; }
    // Replaces the sale whose "_id" is `id`; false when there is none.
    bool replace(const QString &id, const QJsonObject &sale);

private:
    QJsonArray m_sales;
};

} // namespace zv::standin
