#pragma once

#include "feature/category/data/models/category_model.h"
#include "shared/widgets/record_form_frame.h"

#include <memory>
#include <optional>

namespace zv {

class CategoryRepository;
class ImagePicker;

// Creates a store category, or edits the one given: icon, name, description, parent and the
// active switch. Pops with true after a successful save.
class CategoryFormPage final : public RecordFormFrame {
    Q_OBJECT
public:
    CategoryFormPage(std::optional<CategoryModel> category, std::shared_ptr<CategoryRepository> repository,
                     std::shared_ptr<ImagePicker> picker, QWidget *parent = nullptr);
    ~CategoryFormPage() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
