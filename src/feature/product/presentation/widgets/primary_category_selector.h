#pragma once

#include "core/utils/job.h"
#include "feature/category/data/models/category_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace zv {

class ElidedLabel;

// The product's primary category in a wizard: the chosen category with its picture, or a hint
// to tap, which opens the picker on active leaf categories. The wizard keeps the choice and
// its validation; the tile and clear keys become object names.
class PrimaryCategorySelector final : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<CategoryModel>)>;

    PrimaryCategorySelector(std::optional<CategoryModel> value, OnChanged onChanged,
                            std::optional<QString> errorText, const QString &tileKey, const QString &clearKey,
                            QWidget *parent = nullptr);

    void setValue(std::optional<CategoryModel> value);
    void setErrorText(std::optional<QString> errorText);

private:
    Job<> openSheet();
    void render();

    std::optional<CategoryModel> m_value;
    std::optional<QString> m_errorText;
    OnChanged m_onChanged;
    bool m_open = false;
    QPushButton *m_clear = nullptr;
    QFrame *m_tile = nullptr;
    QWidget *m_leadingSlot = nullptr;
    QWidget *m_leading = nullptr;
    ElidedLabel *m_name = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace zv
