#pragma once

#include "feature/category/data/models/category_model.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class CategoryRepository;
class ImagePicker;

// Creates a store category, or edits the one given: icon, name, description, parent and the
// active switch. Pops with true after a successful save.
class CategoryFormPage final : public QWidget {
    Q_OBJECT
public:
    CategoryFormPage(std::optional<CategoryModel> category, std::shared_ptr<CategoryRepository> repository,
                     std::shared_ptr<ImagePicker> picker, QWidget *parent = nullptr);
    ~CategoryFormPage() override;

Q_SIGNALS:
    void saved();

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
