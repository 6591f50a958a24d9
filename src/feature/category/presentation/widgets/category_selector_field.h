#pragma once

#include "core/utils/job.h"
#include "feature/category/data/models/category_model.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace zv {

// An outlined box showing the chosen category; a tap opens the category picker (without the
// excluded one), the clear button reports no category. The owner keeps the choice and hands it
// back with setValue.
class CategorySelectorField final : public QFrame {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<CategoryModel>)>;

    CategorySelectorField(const QString &label, std::optional<CategoryModel> value, OnChanged onChanged,
                          std::optional<QString> excludeId = std::nullopt, QWidget *parent = nullptr);

    void setValue(std::optional<CategoryModel> value);
    const std::optional<CategoryModel> &value() const { return m_value; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Job<> openPicker();
    void render();

    std::optional<CategoryModel> m_value;
    OnChanged m_onChanged;
    std::optional<QString> m_excludeId;
    bool m_open = false;
    QLabel *m_text = nullptr;
    QLabel *m_arrow = nullptr;
    QToolButton *m_clear = nullptr;
};

} // namespace zv
