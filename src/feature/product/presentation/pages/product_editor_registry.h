#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

namespace zv {

struct ProductDetailState;

// What the editing wizard reports back to the detail page.
struct ProductEditorCallbacks {
    std::function<void(const QString &key, const QVariant &value)> onFieldWritten;
    std::function<void(int step)> onStepChosen;
    std::function<void()> onSave;
    std::function<void()> onDiscard;
};

// The editor shown in edit mode; the page hands it every new state.
class ProductEditorView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~ProductEditorView() override = default;
    virtual void setState(const ProductDetailState &state) = 0;
};

// The editor the detail page shows in edit mode: EditProductWizard, or what a registered
// factory builds (tests put their own editors here).
class ProductEditorRegistry {
public:
    using Factory = std::function<ProductEditorView *(const ProductDetailState &, ProductEditorCallbacks, QWidget *)>;

    static void setFactory(Factory factory);
    static ProductEditorView *create(const ProductDetailState &state, ProductEditorCallbacks callbacks,
                                     QWidget *parent);
};

} // namespace zv
