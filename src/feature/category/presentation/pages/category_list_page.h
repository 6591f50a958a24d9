#pragma once

#include "shared/widgets/record_list_frame.h"

#include <memory>

namespace zv {

class CategoryRepository;
class Navigator;
class PermissionCubit;

// The store's categories, ten at a time, with a search, a filter sheet, pull-to-refresh and
// load-more; the add button and a card's tap to edit both need ("category", "manage").
class CategoryListPage final : public RecordListFrame {
    Q_OBJECT
public:
    // Without a repository the page builds its own over the registry's client.
    CategoryListPage(Navigator *navigator, PermissionCubit *permissions,
                     std::shared_ptr<CategoryRepository> repository = nullptr, QWidget *parent = nullptr);
    ~CategoryListPage() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
