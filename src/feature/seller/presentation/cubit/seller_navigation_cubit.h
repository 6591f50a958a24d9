#pragma once

#include "shared/bloc/cubit.h"

#include <functional>

namespace zv {

// The seller page's selected entry index (0 the overview, 1 the selling screen, 2..30 the
// feature pages). Selecting the current index again changes nothing, except the very first
// selection, which is always announced.
class SellerNavigationCubit final : public Cubit<int> {
    Q_OBJECT
public:
    explicit SellerNavigationCubit(QObject *parent = nullptr);

    void select(int index);

private:
    bool m_selected = false;
};

// The nested navigator's route of an entry index 1..30; empty for any other index (0 included).
QString sellerRouteForIndex(int index);

// Whether the account may open the entry of `index`: the pair its page checks, and a store of
// its own for the pages that show store data. The administrator's entries are the
// administrator's alone; any other index opens nothing.
bool sellerEntryOpens(int index, const std::function<bool(const QString &resource, const QString &action)> &holds,
                      bool hasStore, bool administrator);
// The entry an account lands on once its permission set is known: the overview when it may
// open it, else the selling screen, else (for an administrator) the first platform page, else
// the inbox; 0 when it may open none of them.
int sellerLandingIndex(const std::function<bool(const QString &resource, const QString &action)> &holds,
                       bool hasStore, bool administrator);
// The administrator's entry indexes in the rail's order.
const QList<int> &sellerAdministratorEntries();

} // namespace zv
