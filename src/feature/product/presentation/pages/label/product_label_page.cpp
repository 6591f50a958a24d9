/*
 * Shows a label design page, a zoomable preview beside a settings panel, both driven by one cubit.
 * A control copies the cubit's config, changes the copy and hands it back; stateChanged then runs
 * onState and render, which rewrites the widgets from the state. The canvas draws in label
 * coordinates and maps them to the widget with one scale and shift, set by refit and then altered
 * by wheel and drag. Loading starts from the event loop after construction, with config and
 * printer ahead of the content.
 */
#include "feature/product/presentation/pages/label/product_label_page.h"

#include "core/di/service_locator.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/product/presentation/bloc/label/product_label_cubit.h"
#include "feature/product/presentation/widgets/label/barcode_widget.h"
#include "feature/product/presentation/widgets/label/product_label_widget.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/plain_label.h"

#include <QCoro/QCoroSignal>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Space around the label on each side, in unscaled canvas units. The ruler strip lies inside it,
// so it has to stay narrower than the inset.
constexpr double kLabelPageInset = 40.0;
constexpr double kLabelPageRulerStrip = 24.0;
// These limits hold for both the fitted scale and the wheel zoom.
constexpr double kLabelPageMinScale = 0.1;
constexpr double kLabelPageMaxScale = 5.0;

QLabel *labelPageSection(const char *key, QWidget *parent)
{
    auto *label = plainLabel(t(key), parent);
    label->setFont(AppTheme::current().font(TextRole::labelMedium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

// The names are fixed text, not translated. With no default case, a compiler can warn when a new
// enumerator is not handled; a value outside the enum gives a null string.
QString labelPageTypeName(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::code128:
        return QStringLiteral("Code 128");
    case BarcodeLabelType::code39:
        return QStringLiteral("Code 39");
    case BarcodeLabelType::ean13:
        return QStringLiteral("EAN-13");
    case BarcodeLabelType::upcA:
        return QStringLiteral("UPC-A");
    case BarcodeLabelType::qrCode:
        return QStringLiteral("QR Code");
    }
    return {};
}

QString labelPageOffsetText(double value)
{
    return QString::number(value, 'f', 1);
}

// Maps a stored offset to a whole slider step: 3.5 becomes 4, -3.5 becomes -4 and 25.3 becomes 20.
// render and the slider handlers share it, so they agree on which step an offset belongs to.
int labelPageSliderValue(double offset)
{
    return int(std::lround(std::clamp(offset, -20.0, 20.0)));
}

// Draws in label coordinates, so ruler, text and label zoom together. The base line is the strip's
// edge that touches the label, and ticks grow away from it.
void labelPagePaintRuler(QPainter &painter, const QRectF &strip, Qt::Orientation axis, double lengthMm)
{
    const QColor muted = AppTheme::current().scheme().onSurfaceVariant;
    // Paired with the restore at the end, so that the pen and the small font do not leak into what
    // the canvas paints next.
    painter.save();
    painter.setPen(QPen(muted, 0.5));
    QFont font = painter.font();
    font.setPixelSize(7);
    painter.setFont(font);
    const bool horizontal = axis == Qt::Horizontal;
    if (horizontal)
        painter.drawLine(strip.bottomLeft(), strip.bottomRight());
    else
        painter.drawLine(strip.topRight(), strip.bottomRight());
    for (const LabelRulerTick &tick : labelRulerTicks(lengthMm)) {
        if (horizontal) {
            const double x = strip.left() + tick.position;
            painter.drawLine(QPointF(x, strip.bottom()), QPointF(x, strip.bottom() - tick.length));
            // A numbered tick is 12 long and its text box 10 high, 22 in all, which fits the 24
            // strip.
            if (tick.numbered)
                painter.drawText(QRectF(x - 12, strip.bottom() - tick.length - 10, 24, 10),
                                 Qt::AlignHCenter | Qt::AlignBottom, QString::number(tick.millimetre));
        } else {
            const double y = strip.top() + tick.position;
            painter.drawLine(QPointF(strip.right(), y), QPointF(strip.right() - tick.length, y));
            // The number's box starts 34 left of the label, past the 24 strip but still within the
            // 40 inset.
            if (tick.numbered)
                painter.drawText(QRectF(strip.right() - tick.length - 22, y - 5, 20, 10),
                                 Qt::AlignRight | Qt::AlignVCenter, QString::number(tick.millimetre));
        }
    }
    painter.restore();
}

} // namespace

// Finds the scale and shift that centre the label and its inset in the canvas. Actual size always
// gives a result; fitting gives none while the canvas or the label has no area.
std::optional<LabelCanvasZoom> labelCanvasZoom(const QSizeF &canvas, const QSizeF &label, LabelPreviewMode mode)
{
    const double a = canvas.width();
    const double b = canvas.height();
    const double contentW = label.width() + 2 * kLabelPageInset;
    const double contentH = label.height() + 2 * kLabelPageInset;
    // When the content is larger than the canvas the shift is negative, so both sides are cut off
    // equally.
    if (mode == LabelPreviewMode::actualSize)
        return LabelCanvasZoom{1.0, QPointF((a - contentW) / 2, (b - contentH) / 2)};
    if (a <= 0 || b <= 0 || label.width() <= 0 || label.height() <= 0)
        return std::nullopt;
    // The tighter side decides, with 30 left free at each edge. A 460x360 canvas and a 120x120
    // label give content of 200x200, scales of 2 and 1.5, so 1.5, and a shift of 80, 30. A canvas
    // under 60 makes the quotient negative, and the clamp lifts it to the minimum.
    const double scale =
        std::clamp(std::min((a - 60) / contentW, (b - 60) / contentH), kLabelPageMinScale, kLabelPageMaxScale);
    return LabelCanvasZoom{scale, QPointF((a - contentW * scale) / 2, (b - contentH * scale) / 2)};
}

QList<LabelRulerTick> labelRulerTicks(double lengthMm)
{
    QList<LabelRulerTick> ticks;
    // Both ends are included and a part millimetre is dropped: 25.4 gives ticks 0 to 25, 26 in
    // all. A negative length gives none.
    for (int i = 0; i <= int(std::floor(lengthMm)); ++i) {
        LabelRulerTick tick;
        tick.millimetre = i;
        tick.position = i * labelPixelsPerMm;
        // Tens are tested before fives, since each ten is also a multiple of five. So 20 gets 12
        // and a number, 15 gets 8 and 7 gets 4.
        tick.length = i % 10 == 0 ? 12 : i % 5 == 0 ? 8 : 4;
        tick.numbered = i % 10 == 0;
        ticks.append(tick);
    }
    return ticks;
}

LabelDesignerCanvas::LabelDesignerCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labelDesignerCanvas"));
    setMinimumSize(120, 120);
    // Drawn through the canvas's transform, never shown as a child.
    m_label = new ProductLabelWidget(ProductLabelData{}, ProductLabelConfig{});
    // Parenting hands ownership to the canvas, which deletes the label widget with itself.
    m_label->setParent(this);
    m_label->hide();
}

// Works from m_size, so the result changes only after setLabel has stored a new size.
QSizeF LabelDesignerCanvas::labelPixels() const
{
    return QSizeF(labelWidthMm(m_size) * labelPixelsPerMm, labelHeightMm(m_size) * labelPixelsPerMm);
}

void LabelDesignerCanvas::setPrinterDpi(int dpi)
{
    // The cast relies on m_label being the ProductLabelWidget made in the constructor, and it must
    // stay that type.
    static_cast<ProductLabelWidget *>(m_label)->setPrinterDpi(dpi);
}

int LabelDesignerCanvas::printerDpi() const
{
    return static_cast<ProductLabelWidget *>(m_label)->printerDpi();
}

void LabelDesignerCanvas::setLabel(const ProductLabelData &content, const ProductLabelConfig &design)
{
    auto *label = static_cast<ProductLabelWidget *>(m_label);
    label->setLabel(content, design);
    // Has to be stored before the resize below, because labelPixels reads it.
    m_size = design.size;
    // The hidden widget is in no layout, so it is sized by hand; render in paintEvent draws it at
    // this size.
    label->resize(labelPixels().toSize());
    update();
}

void LabelDesignerCanvas::refit(LabelPreviewMode mode)
{
    m_mode = mode;
    // render calls this after every state change, so an unchanged fit must return early or the
    // user's zoom and drag would be lost. Ticking the price box keeps them; a new label size, mode
    // or canvas size fits afresh.
    if (m_fittedCanvas == size() && m_fittedMode == mode && m_fittedLabel == labelPixels())
        return;
    m_fittedCanvas = size();
    m_fittedMode = mode;
    m_fittedLabel = labelPixels();
    // Without a result the former scale and shift stay in use. The inputs are already recorded, so
    // the next attempt waits until one of them changes.
    if (const std::optional<LabelCanvasZoom> zoom = labelCanvasZoom(QSizeF(size()), labelPixels(), mode)) {
        m_scale = zoom->scale;
        m_shift = zoom->shift;
    }
    update();
}

void LabelDesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Set before the transform, so the clip is in widget pixels and does not scale with the label.
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::Antialiasing);
    // A point p lands at p * scale + shift. With scale 1.5 and shift 80, 30, the label corner at
    // 40, 40 is drawn at 140, 90.
    painter.setTransform(QTransform(m_scale, 0, 0, m_scale, m_shift.x(), m_shift.y()));
    const QSizeF label = labelPixels();
    const QRectF box(kLabelPageInset, kLabelPageInset, label.width(), label.height());
    labelPagePaintRuler(painter, QRectF(box.left(), box.top() - kLabelPageRulerStrip, box.width(), kLabelPageRulerStrip),
                        Qt::Horizontal, labelWidthMm(m_size));
    labelPagePaintRuler(painter, QRectF(box.left() - kLabelPageRulerStrip, box.top(), kLabelPageRulerStrip, box.height()),
                        Qt::Vertical, labelHeightMm(m_size));
    // The shadow goes first so that the white box covers all but its offset edge.
    painter.fillRect(box.translated(2, 3), QColor(0, 0, 0, 40));
    painter.fillRect(box, Qt::white);
    // The flags leave out the widget's own window background, so the white box shows behind the
    // label. An empty region means the whole widget.
    m_label->render(&painter, box.topLeft().toPoint(), QRegion(), QWidget::DrawChildren);
}

void LabelDesignerCanvas::wheelEvent(QWheelEvent *event)
{
    // The factor is exponential, so equal turns back and forth cancel out. A usual notch of 120
    // gives about 1.2.
    const double factor = std::pow(1.0015, event->angleDelta().y());
    // The shift below uses the clamped value, so at a zoom limit the ratio is 1 and the picture
    // does not creep. Going from scale 1 to 2 at x 100 with shift 20 gives a shift of -60, and
    // content point 80 stays at 100.
    const double next = std::clamp(m_scale * factor, kLabelPageMinScale, kLabelPageMaxScale);
    const QPointF at = event->position();
    // The point under the cursor stays where it is.
    m_shift = at - (at - m_shift) * (next / m_scale);
    // Assigned after the shift, which still needed the old scale.
    m_scale = next;
    update();
    event->accept();
}

void LabelDesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    // Only the left button starts a drag; an empty m_dragFrom means none is under way.
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->position();
}

void LabelDesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    // Added in widget pixels without dividing by the scale, because the shift is applied after
    // scaling. The start point then moves along, so each event adds only its own step.
    m_shift += event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    update();
}

void LabelDesignerCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing any button ends the drag.
    m_dragFrom.reset();
}

void LabelDesignerCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QPointer<LabelDesignerCanvas> self(this);
    // Waits for the event loop, so the fit uses the size the canvas has by then. After several
    // quick resizes the first call fits and the others return early in refit.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refit(self->m_mode);
    });
}

ProductLabelPage::ProductLabelPage(std::shared_ptr<ProductLabelCubit> cubit, Content content, QWidget *parent)
    : QWidget(parent), m_cubit(std::move(cubit)), m_content(std::move(content))
{
    setObjectName(QStringLiteral("productLabelPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomAppBar(t("product.label.title"), this));

    auto *bodyHost = new QWidget(this);
    // A QBoxLayout rather than a fixed row, because relayout switches its direction.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight, bodyHost);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addWidget(bodyHost, 1);

    // Preview panel.
    m_preview = new QWidget(bodyHost);
    m_preview->setObjectName(QStringLiteral("labelPreviewPanel"));
    auto *preview = new QVBoxLayout(m_preview);
    m_header = new QWidget(m_preview);
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_sizeName = plainLabel(m_header);
    m_sizeName->setObjectName(QStringLiteral("labelPreviewSizeName"));
    m_headerLayout->addWidget(m_sizeName, 1);
    auto *segments = new QWidget(m_header);
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    m_fit = new QPushButton(t("product.label.modes.fit"), segments);
    m_fit->setObjectName(QStringLiteral("labelModeFit"));
    m_actual = new QPushButton(t("product.label.modes.actual_size"), segments);
    m_actual->setObjectName(QStringLiteral("labelModeActual"));
    for (QPushButton *segment : {m_fit, m_actual}) {
        // The buttons are in no exclusive group; render sets their checked state from m_mode.
        // Clicking the active one unchecks it, and the render that follows checks it again.
        segment->setCheckable(true);
        segmentRow->addWidget(segment);
    }
    m_headerLayout->addWidget(segments, 0, Qt::AlignRight);
    preview->addWidget(m_header);
    // Shares its place with the canvas; render shows one or the other.
    m_noProduct = plainLabel(t("product.label.no_product"), m_preview);
    m_noProduct->setObjectName(QStringLiteral("labelNoProduct"));
    m_noProduct->setAlignment(Qt::AlignCenter);
    preview->addWidget(m_noProduct, 1);
    m_canvas = new LabelDesignerCanvas(m_preview);
    preview->addWidget(m_canvas, 1);
    m_print = new QPushButton(m_preview);
    m_print->setObjectName(QStringLiteral("labelPrintButton"));
    preview->addWidget(m_print, 0, Qt::AlignHCenter);
    m_body->addWidget(m_preview, 2);

    auto *divider = new QFrame(bodyHost);
    divider->setFrameShape(QFrame::VLine);
    m_divider = divider;
    m_body->addWidget(m_divider);

    // Settings panel.
    auto *scroll = new QScrollArea(bodyHost);
    scroll->setObjectName(QStringLiteral("labelSettingsPanel"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *settings = new QWidget(scroll);
    auto *list = new QVBoxLayout(settings);
    list->addWidget(labelPageSection("product.label.settings.label_size", settings));
    m_sizeBox = new QComboBox(settings);
    m_sizeBox->setObjectName(QStringLiteral("labelSizeBox"));
    // Each entry carries its enum value as item data, and lookups go through that, so the order
    // here is only display order.
    for (LabelSize size : {LabelSize::size50x80, LabelSize::size3x2, LabelSize::size48x48, LabelSize::size38x25,
                           LabelSize::size32x25, LabelSize::size50x25, LabelSize::size32x19})
        m_sizeBox->addItem(labelSizeLabel(size), int(size));
    list->addWidget(m_sizeBox);
    list->addWidget(labelPageSection("product.label.settings.barcode_type", settings));
    m_typeBox = new QComboBox(settings);
    m_typeBox->setObjectName(QStringLiteral("labelTypeBox"));
    for (BarcodeLabelType type : {BarcodeLabelType::code128, BarcodeLabelType::code39, BarcodeLabelType::ean13,
                                  BarcodeLabelType::upcA, BarcodeLabelType::qrCode})
        m_typeBox->addItem(labelPageTypeName(type), int(type));
    list->addWidget(m_typeBox);
    auto *line = new QFrame(settings);
    line->setFrameShape(QFrame::HLine);
    list->addWidget(line);
    list->addWidget(labelPageSection("product.label.settings.visibility", settings));
    m_showName = new QCheckBox(t("product.label.settings.show_name"), settings);
    m_showName->setObjectName(QStringLiteral("labelShowName"));
    m_showPrice = new QCheckBox(t("product.label.settings.show_price"), settings);
    m_showPrice->setObjectName(QStringLiteral("labelShowPrice"));
    list->addWidget(m_showName);
    list->addWidget(m_showPrice);
    list->addWidget(labelPageSection("product.label.settings.alignment", settings));
    m_manual = new QCheckBox(t("product.label.settings.manual_mode"), settings);
    m_manual->setObjectName(QStringLiteral("labelManualMode"));
    list->addWidget(m_manual);

    m_offsetBox = new QWidget(settings);
    m_offsetBox->setObjectName(QStringLiteral("labelOffsetBox"));
    auto *offsets = new QVBoxLayout(m_offsetBox);
    offsets->setContentsMargins(0, 0, 0, 0);
    // The slider and value parameters are references to pointers, so each call fills in the page's
    // own members.
    const auto offsetRow = [&](const char *key, const char *name, QSlider *&slider, QLabel *&value) {
        offsets->addWidget(labelPageSection(key, m_offsetBox));
        auto *row = new QHBoxLayout;
        slider = new QSlider(Qt::Horizontal, m_offsetBox);
        slider->setObjectName(QLatin1String(name));
        // Must match the clamp in labelPageSliderValue, or the comparison in the slider handlers
        // would no longer hold.
        slider->setRange(-20, 20);
        slider->setSingleStep(1);
        value = plainLabel(m_offsetBox);
        value->setObjectName(QLatin1String(name) + QStringLiteral("Value"));
        value->setMinimumWidth(40);
        row->addWidget(slider, 1);
        row->addWidget(value);
        offsets->addLayout(row);
    };
    offsetRow("product.label.settings.horizontal_offset", "labelHorizontalOffset", m_horizontalOffset,
              m_horizontalOffsetValue);
    offsetRow("product.label.settings.vertical_offset", "labelVerticalOffset", m_verticalOffset, m_verticalOffsetValue);
    list->addWidget(m_offsetBox);

    // Takes turns with the offset box: render shows one of them according to useManualAlignment.
    m_alignBox = new QWidget(settings);
    m_alignBox->setObjectName(QStringLiteral("labelAlignBox"));
    auto *aligns = new QVBoxLayout(m_alignBox);
    aligns->setContentsMargins(0, 0, 0, 0);
    aligns->addWidget(labelPageSection("product.label.settings.horizontal_align", m_alignBox));
    m_horizontalAlign = new QComboBox(m_alignBox);
    m_horizontalAlign->setObjectName(QStringLiteral("labelHorizontalAlign"));
    m_horizontalAlign->addItem(t("product.label.alignment.left"), int(LabelTextAlign::left));
    m_horizontalAlign->addItem(t("product.label.alignment.center"), int(LabelTextAlign::center));
    m_horizontalAlign->addItem(t("product.label.alignment.right"), int(LabelTextAlign::right));
    aligns->addWidget(m_horizontalAlign);
    aligns->addWidget(labelPageSection("product.label.settings.vertical_align", m_alignBox));
    m_verticalAlign = new QComboBox(m_alignBox);
    m_verticalAlign->setObjectName(QStringLiteral("labelVerticalAlign"));
    m_verticalAlign->addItem(t("product.label.alignment.top"), int(LabelVerticalAlign::top));
    m_verticalAlign->addItem(t("product.label.alignment.middle"), int(LabelVerticalAlign::center));
    m_verticalAlign->addItem(t("product.label.alignment.bottom"), int(LabelVerticalAlign::bottom));
    aligns->addWidget(m_verticalAlign);
    list->addWidget(m_alignBox);
    list->addStretch(1);
    scroll->setWidget(settings);
    m_settings = scroll;
    m_body->addWidget(m_settings, 3);

    // Starts from the cubit's current config each time, so one control's change keeps the others'
    // values. The handlers copy this lambda, since the local ends with the constructor.
    const auto update = [this](auto change) {
        ProductLabelConfig config = m_cubit->state().config;
        change(config);
        m_cubit->updateConfig(config);
    };
    // activated fires for the user's choice only, so the setCurrentIndex calls in render do not
    // loop back into the cubit.
    connect(m_sizeBox, &QComboBox::activated, this, [this, update](int index) {
        const QVariant value = m_sizeBox->itemData(index);
        if (!value.isValid())
            return;
        // A new size also resets the margin to that size's default, replacing the margin held
        // before.
        update([value](ProductLabelConfig &c) {
            c.size = static_cast<LabelSize>(value.toInt());
            c.marginMm = defaultMarginMm(c.size);
        });
    });
    connect(m_typeBox, &QComboBox::activated, this, [this, update](int index) {
        const QVariant value = m_typeBox->itemData(index);
        if (value.isValid())
            update([value](ProductLabelConfig &c) { c.barcodeType = static_cast<BarcodeLabelType>(value.toInt()); });
    });
    // clicked, unlike toggled, is not emitted by setChecked, so render can set the boxes without
    // causing an update.
    connect(m_showName, &QCheckBox::clicked, this,
            [update](bool on) { update([on](ProductLabelConfig &c) { c.showProductName = on; }); });
    connect(m_showPrice, &QCheckBox::clicked, this,
            [update](bool on) { update([on](ProductLabelConfig &c) { c.showPrice = on; }); });
    connect(m_manual, &QCheckBox::clicked, this,
            [update](bool on) { update([on](ProductLabelConfig &c) { c.useManualAlignment = on; }); });
    // The check keeps a finer stored value from being rounded: with 3.4 stored the slider stands
    // at 3, and a report of 3 changes nothing, while 4 is written.
    connect(m_horizontalOffset, &QSlider::valueChanged, this, [this, update](int v) {
        if (labelPageSliderValue(m_cubit->state().config.manualHorizontalOffsetMm) != v)
            update([v](ProductLabelConfig &c) { c.manualHorizontalOffsetMm = v; });
    });
    connect(m_verticalOffset, &QSlider::valueChanged, this, [this, update](int v) {
        if (labelPageSliderValue(m_cubit->state().config.manualVerticalOffsetMm) != v)
            update([v](ProductLabelConfig &c) { c.manualVerticalOffsetMm = v; });
    });
    connect(m_horizontalAlign, &QComboBox::activated, this, [this, update](int index) {
        const QVariant value = m_horizontalAlign->itemData(index);
        if (value.isValid())
            update([value](ProductLabelConfig &c) { c.globalHorizontalAlign = static_cast<LabelTextAlign>(value.toInt()); });
    });
    connect(m_verticalAlign, &QComboBox::activated, this, [this, update](int index) {
        const QVariant value = m_verticalAlign->itemData(index);
        if (value.isValid())
            update([value](ProductLabelConfig &c) { c.globalVerticalAlign = static_cast<LabelVerticalAlign>(value.toInt()); });
    });
    connect(m_fit, &QPushButton::clicked, this, [this] { setMode(LabelPreviewMode::fit); });
    connect(m_actual, &QPushButton::clicked, this, [this] { setMode(LabelPreviewMode::actualSize); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        // Repeats the condition that enables the button, so a click cannot start a second job
        // while one is printing.
        if (m_cubit->state().labelData && m_cubit->state().status != ProductLabelStatus::printing)
            (void)m_cubit->printLabel();
    });
    connect(m_cubit.get(), &ProductLabelCubit::stateChanged, this, &ProductLabelPage::onState);

    // Fills the widgets from the state the cubit already has, so the page is consistent before any
    // loading starts.
    render();
    relayout();
    QPointer<ProductLabelPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            (void)self->start();
    });
}

ProductLabelPage::~ProductLabelPage()
{
    // The page closes the cubit it was given, so any other holder of the same pointer would be
    // left with a closed one.
    m_cubit->close();
}

Job<> ProductLabelPage::start()
{
    std::shared_ptr<ProductLabelCubit> cubit = m_cubit;
    // The content goes in last, so its label is drawn with whatever config and resolution these
    // two loads left in the cubit.
    co_await cubit->loadConfig();
    // The preview is laid out at the label printer's resolution, as the job will be.
    co_await cubit->loadPrinter();
    if (const Product *product = std::get_if<Product>(&m_content))
        cubit->loadProduct(*product);
    else
        cubit->loadLabelData(std::get<ProductLabelData>(m_content));
}

void ProductLabelPage::onState()
{
    const ProductLabelState &state = m_cubit->state();
    const int status = int(state.status);
    // State changes also come from config edits, so a message appears only when the status or
    // error text differs from the last one seen. Ticking a box after a successful print stays
    // silent, while error, printing, error reports twice.
    if (status != m_lastStatus || state.errorMessage != m_lastError) {
        m_lastStatus = status;
        m_lastError = state.errorMessage;
        if (state.status == ProductLabelStatus::success && state.isPrintSuccess)
            AppMessage::success(this, tPlural(QStringLiteral("product.label.print_success"), 1));
        else if (state.status == ProductLabelStatus::error && state.errorMessage)
            AppMessage::show(this, *state.errorMessage, {}, AppMessageType::error, {}, 0);
    }
    render();
}

// Rewrites the widgets from the cubit's state and m_mode, and can be called at any time. Whatever
// it sets must not feed back as a user change, which the choice of signals and the blockers
// ensure.
void ProductLabelPage::render()
{
    const ProductLabelState &state = m_cubit->state();
    const ProductLabelConfig &config = state.config;
    const bool hasContent = state.labelData.has_value();
    m_header->setVisible(hasContent);
    // The casts cut off fractions, so a width of 50.8 would read 50.
    m_sizeName->setText(labelSizeLabel(config.size) + QStringLiteral(" (")
                        + QString::number(int(labelWidthMm(config.size))) + u'x'
                        + QString::number(int(labelHeightMm(config.size))) + QStringLiteral("mm)"));
    m_fit->setChecked(m_mode == LabelPreviewMode::fit);
    m_actual->setChecked(m_mode == LabelPreviewMode::actualSize);
    m_noProduct->setVisible(!hasContent);
    m_canvas->setVisible(hasContent);
    if (hasContent) {
        // Order matters: setLabel stores the size that refit then compares with the last fit.
        m_canvas->setPrinterDpi(m_cubit->printerDpi());
        m_canvas->setLabel(*state.labelData, config);
        m_canvas->refit(m_mode);
    }
    const bool printing = state.status == ProductLabelStatus::printing;
    m_print->setEnabled(hasContent && !printing);
    m_print->setText(printing ? t("product.label.printing") : t("product.label.print_label"));

    // Looked up by enum value; a value that is not in the list gives -1, which leaves the box
    // without a selection.
    m_sizeBox->setCurrentIndex(m_sizeBox->findData(int(config.size)));
    m_typeBox->setCurrentIndex(m_typeBox->findData(int(config.barcodeType)));
    m_showName->setChecked(config.showProductName);
    m_showPrice->setChecked(config.showPrice);
    m_manual->setChecked(config.useManualAlignment);
    m_offsetBox->setVisible(config.useManualAlignment);
    m_alignBox->setVisible(!config.useManualAlignment);
    {
        // valueChanged also fires for setValue, so both sliders are muted until the end of this
        // block.
        const QSignalBlocker blockH(m_horizontalOffset);
        const QSignalBlocker blockV(m_verticalOffset);
        m_horizontalOffset->setValue(labelPageSliderValue(config.manualHorizontalOffsetMm));
        m_verticalOffset->setValue(labelPageSliderValue(config.manualVerticalOffsetMm));
    }
    m_horizontalOffset->setToolTip(labelPageOffsetText(m_horizontalOffset->value()));
    m_verticalOffset->setToolTip(labelPageOffsetText(m_verticalOffset->value()));
    // Shows the stored offset, not the slider's step: 3.4 reads 3.4 here while the slider and its
    // tooltip stand at 3.
    m_horizontalOffsetValue->setText(labelPageOffsetText(config.manualHorizontalOffsetMm));
    m_verticalOffsetValue->setText(labelPageOffsetText(config.manualVerticalOffsetMm));
    m_horizontalAlign->setCurrentIndex(m_horizontalAlign->findData(int(config.globalHorizontalAlign)));
    m_verticalAlign->setCurrentIndex(m_verticalAlign->findData(int(config.globalVerticalAlign)));
}

void ProductLabelPage::setMode(LabelPreviewMode mode)
{
    // The mode belongs to the page and not to the cubit, so no stateChanged follows and render is
    // called directly.
    m_mode = mode;
    render();
}

// Puts preview and settings side by side from sideBySideFrom upwards, and stacks them below that
// width.
void ProductLabelPage::relayout()
{
    const bool wide = width() >= sideBySideFrom;
    m_body->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_divider->setVisible(wide);
    if (wide) {
        // The settings keep a fixed width and the preview, as the only part with stretch, takes
        // the rest.
        m_settings->setFixedWidth(settingsWidth);
        m_body->setStretchFactor(m_preview, 1);
        m_body->setStretchFactor(m_settings, 0);
    } else {
        // setFixedWidth pinned both limits, so both have to be released, or the stacked panel
        // would stay at its side-by-side width.
        m_settings->setMinimumWidth(0);
        m_settings->setMaximumWidth(QWIDGETSIZE_MAX);
        m_body->setStretchFactor(m_preview, 2);
        m_body->setStretchFactor(m_settings, 3);
    }
    // The header's own width may still be from the previous layout pass, so in the wide form the
    // room left beside the settings is counted as well.
    m_headerLayout->setDirection(m_header->width() >= headerRowFrom || (wide && width() - settingsWidth >= headerRowFrom)
                                     ? QBoxLayout::LeftToRight
                                     : QBoxLayout::TopToBottom);
}

void ProductLabelPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

Job<> ProductLabelPage::present(QWidget *context, ProductLabelPage *page)
{
    // Inside a page stack the page is pushed there and the job waits on that push; the rest is for
    // openers without one.
    if (Navigator *navigator = Navigator::holding(context)) {
        co_await navigator->pushPage(page, RouteSettings{QStringLiteral("/product-label"), {}});
        co_return;
    }
    // No page stack around the opener: a window of its own.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowFlag(Qt::Window);
    page->resize(1024, 700);
    // Qualified because the static show of this class hides QWidget's.
    page->QWidget::show();
    // The window deletes itself when closed, so this resumes the caller only once the page is
    // gone.
    co_await qCoro(page, &QObject::destroyed);
}

Job<> ProductLabelPage::show(QWidget *context, Product product)
{
    // Each call builds a new page around the cubit the locator returns; the page itself loads the
    // product once the event loop runs.
    auto *page = new ProductLabelPage(sl().get<ProductLabelCubit>(), Content(std::move(product)));
    co_await present(context, page);
}

Job<> ProductLabelPage::showData(QWidget *context, ProductLabelData data)
{
    // The same path for label data that is already made up, with no Product behind it; start then
    // takes the loadLabelData branch.
    auto *page = new ProductLabelPage(sl().get<ProductLabelCubit>(), Content(std::move(data)));
    co_await present(context, page);
}

} // namespace zv
