#pragma once

#include "feature/brand/data/models/brand_model.h"
#include "shared/widgets/record_form_frame.h"

#include <memory>
#include <optional>

namespace zv {

class BrandBloc;
class ImagePicker;

// Creates a brand, or edits the one given. Pops with true after a successful save.
class BrandFormPage final : public RecordFormFrame {
    Q_OBJECT
public:
    BrandFormPage(std::optional<Brand> brand, std::shared_ptr<BrandBloc> bloc,
                  std::shared_ptr<ImagePicker> picker, QWidget *parent = nullptr);
    ~BrandFormPage() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
