#pragma once

#include "shared/widgets/record_list_frame.h"

#include <memory>

namespace zv {

class Navigator;
class PermissionCubit;

// The store's brands, ten at a time, with a search, a status filter, a create button and a tap
// to edit; both change controls need ("brand", "manage").
class BrandListPage final : public RecordListFrame {
    Q_OBJECT
public:
    BrandListPage(Navigator *navigator, PermissionCubit *permissions, QWidget *parent = nullptr);
    ~BrandListPage() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
