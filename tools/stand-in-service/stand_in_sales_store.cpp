/*
 * Holds one process-wide list of sales; a replacement finds the first matching _id by linear scan
 * and keeps that sale's position in the list.
 */
#include "stand_in_sales_store.h"

namespace zv::standin {

SalesStore &SalesStore::shared()
{
    static SalesStore store;
    return store;
}

bool SalesStore::replace(const QString &id, const QJsonObject &sale)
{
    for (qsizetype i = 0; i < m_sales.size(); ++i) {
        if (m_sales.at(i).toObject().value(QStringLiteral("_id")).toString() == id) {
            m_sales.replace(i, sale);
            return true;
        }
    }
    return false;
}

} // namespace zv::standin
