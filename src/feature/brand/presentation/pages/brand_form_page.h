#pragma once

#include "feature/brand/data/models/brand_model.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace zv {

class BrandBloc;
class ImagePicker;

// Creates a brand, or edits the one given. Pops with true after a successful save.
class BrandFormPage final : public QWidget {
    Q_OBJECT
public:
    BrandFormPage(std::optional<Brand> brand, std::shared_ptr<BrandBloc> bloc,
                  std::shared_ptr<ImagePicker> picker, QWidget *parent = nullptr);
    ~BrandFormPage() override;

Q_SIGNALS:
    // A save succeeded; the page's navigator pops it with true.
    void saved();

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
