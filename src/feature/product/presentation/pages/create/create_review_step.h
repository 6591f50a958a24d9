#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"

#include <QScrollArea>
#include <QVariantList>

class QVBoxLayout;

namespace zv::create_page {

// The last creation step: the photos and a summary box per step, read-only.
class CreateReviewStep final : public QScrollArea {
    Q_OBJECT
public:
    CreateReviewStep(const OrderedVariantMap &data, const QVariantList &images, QWidget *parent = nullptr);
    void setInputs(const OrderedVariantMap &data, const QVariantList &images);

private:
    void render();

    OrderedVariantMap m_data;
    QVariantList m_images;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column;
};

} // namespace zv::create_page
