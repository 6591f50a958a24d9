#pragma once

#include "shared/bloc/cubit.h"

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

} // namespace zv
