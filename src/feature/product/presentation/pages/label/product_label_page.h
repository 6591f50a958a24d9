#pragma once

#include "core/utils/job.h"
#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/product_label_data.h"
#include "feature/product/domain/entities/product.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>
#include <variant>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace zv {

class LabelDesignerCanvas;
class ProductLabelCubit;

enum class LabelPreviewMode { fit, actualSize };

// The preview's scale and shift in the canvas.
struct LabelCanvasZoom {
    double scale = 1.0;
    QPointF shift;
};

// The zoom of a label of `label` logical pixels (40 px of room on each side for the rulers) in
// a canvas: actual size centres it at scale 1, fit scales it into the canvas less 60 px (0.1 to
// 5.0); none when fitting has no room to work with.
std::optional<LabelCanvasZoom> labelCanvasZoom(const QSizeF &canvas, const QSizeF &label, LabelPreviewMode mode);

struct LabelRulerTick {
    int millimetre = 0;
    // From the ruler's start, in logical pixels.
    double position = 0.0;
    int length = 4;
    bool numbered = false;
};
// A tick at every whole millimetre: 12 px at tens (numbered), 8 px at other fives, else 4 px.
QList<LabelRulerTick> labelRulerTicks(double lengthMm);

// The full-screen label designer: the label at real size between millimetre rulers, and the
// settings of the installation's label design.
class ProductLabelPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideBySideFrom = 600;
    static constexpr int settingsWidth = 320;
    static constexpr int headerRowFrom = 420;

    using Content = std::variant<Product, ProductLabelData>;

    ProductLabelPage(std::shared_ptr<ProductLabelCubit> cubit, Content content, QWidget *parent = nullptr);
    ~ProductLabelPage() override;

    // Push the page over the navigator holding `context` (or open it as a window of its own)
    // and complete when it closes.
    static Job<> show(QWidget *context, Product product);
    static Job<> showData(QWidget *context, ProductLabelData data);

    ProductLabelCubit &cubit() const { return *m_cubit; }
    LabelPreviewMode mode() const { return m_mode; }
    LabelDesignerCanvas *canvas() const { return m_canvas; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Job<> start();
    static Job<> present(QWidget *context, ProductLabelPage *page);
    void onState();
    void render();
    void relayout();
    void setMode(LabelPreviewMode mode);

    std::shared_ptr<ProductLabelCubit> m_cubit;
    Content m_content;
    LabelPreviewMode m_mode = LabelPreviewMode::fit;
    int m_lastStatus = -1;
    std::optional<QString> m_lastError;

    QBoxLayout *m_body = nullptr;
    QWidget *m_preview = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_settings = nullptr;
    QWidget *m_header = nullptr;
    QBoxLayout *m_headerLayout = nullptr;
    QLabel *m_sizeName = nullptr;
    QPushButton *m_fit = nullptr;
    QPushButton *m_actual = nullptr;
    QLabel *m_noProduct = nullptr;
    LabelDesignerCanvas *m_canvas = nullptr;
    QPushButton *m_print = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QCheckBox *m_showName = nullptr;
    QCheckBox *m_showPrice = nullptr;
    QCheckBox *m_manual = nullptr;
    QWidget *m_alignBox = nullptr;
    QComboBox *m_horizontalAlign = nullptr;
    QComboBox *m_verticalAlign = nullptr;
    QWidget *m_offsetBox = nullptr;
    QSlider *m_horizontalOffset = nullptr;
    QSlider *m_verticalOffset = nullptr;
    QLabel *m_horizontalOffsetValue = nullptr;
    QLabel *m_verticalOffsetValue = nullptr;
};

// The pan-and-zoom view of the label: rulers and label drawn through one transform that fitting
// sets and the wheel (0.1 to 5.0) and dragging change.
class LabelDesignerCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit LabelDesignerCanvas(QWidget *parent = nullptr);

    void setLabel(const ProductLabelData &content, const ProductLabelConfig &design);
    // The resolution the label is laid out at (the label printer's).
    void setPrinterDpi(int dpi);
    int printerDpi() const;
    // Re-fits only when the canvas size, the mode or the label's size changed since the last fit.
    void refit(LabelPreviewMode mode);
    double scale() const { return m_scale; }
    QPointF shift() const { return m_shift; }
    QSizeF labelPixels() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_label = nullptr;
    LabelSize m_size = LabelSize::size50x80;
    double m_scale = 1.0;
    QPointF m_shift;
    std::optional<QPointF> m_dragFrom;
    LabelPreviewMode m_mode = LabelPreviewMode::fit;
    QSize m_fittedCanvas;
    std::optional<LabelPreviewMode> m_fittedMode;
    QSizeF m_fittedLabel;
};

} // namespace zv
