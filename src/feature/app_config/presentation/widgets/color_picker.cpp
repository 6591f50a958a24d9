/*
 * Draws a colour picking sheet and the form field that opens it. The sheet holds its colour as
 * hue, saturation and value. The square, the slider and the presets report a new one through
 * callbacks into setHsv, which stores it and lets refresh push it back to the views. The views do
 * not store what they report, so the thumb moves only once that round trip is done. Typed hex text
 * takes a shorter path that leaves the input alone. The field keeps plain text, reads a colour
 * from it when drawing, and gets new text from the sheet's picked signal.
 */
#include "feature/app_config/presentation/widgets/color_picker.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/font_size.h"
#include "shared/widgets/plain_label.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zv {

using appconfig::Hsv;

namespace {

// The same value as the first preset. It stands in when the field's text gives no colour to start
// from.
const QColor amber = QColor::fromRgb(0xFF, 0xB3, 0x00);
constexpr int thumbSize = 24;

// Keeps the alpha, which QColor::name() leaves out by default. Black with alpha 222 ends in 222 /
// 255, about 0.87. Use it where a translucent colour goes into a style sheet.
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// With the default of 0 the system's own fixed font size is kept, since setPointSize accepts only
// sizes above zero.
QFont monospace(int pointSize = 0)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0)
        f.setPointSize(pointSize);
    return f;
}

// The thumb's left or top edge: centred on `at`, kept 4 inside the ends.
double thumbEdge(double at, double length)
{
    // With a length of 320, a point at 160 gives 148, a point at 0 gives -12 and is raised to -4,
    // and a point at 320 gives 308 and is lowered to 300. std::clamp needs its lower bound not to
    // exceed the upper one, so the length must be at least 16. The minimum width of 160 in both
    // pickers keeps to that.
    return std::clamp(at - thumbSize / 2.0, -4.0, length - thumbSize + 4.0);
}

// The order matters: the shadow is painted first, one and a half lower and one larger on each
// side, so that only its rim shows around the thumb.
void paintThumb(QPainter &p, const QRectF &rect, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(rect.translated(0, 1.5).adjusted(-1, -1, 1, 1));
    p.setBrush(fill);
    p.setPen(QPen(Qt::white, 3));
    // The pen is 3 wide and centred on the outline, so pulling the outline in by 1.5 makes the
    // ring's outer edge meet the rectangle instead of spilling over it.
    p.drawEllipse(rect.adjusted(1.5, 1.5, -1.5, -1.5));
}

// Full saturation and value leave only the hue. The square uses this for its right edge and the
// slider for its thumb.
QColor pureHue(double hue)
{
    return appconfig::colorFromHsv(Hsv{hue, 1, 1});
}

} // namespace

// The saturation-value square over the current hue.
class SvPicker final : public QWidget {
public:
    using Callback = std::function<void(const Hsv &)>;
    // The callback is called without a check, so it must not be empty. It is expected to lead back
    // to setHsv, because a drag does not change m_hsv here.
    SvPicker(Callback onChanged, QWidget *parent) : QWidget(parent), m_onChanged(std::move(onChanged))
    {
        setObjectName(QStringLiteral("svPicker"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A layout asks heightForWidth only when the policy carries this flag. Without it the
        // square would not keep its proportions as the sheet's width changes.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMinimumWidth(160);
        setCursor(Qt::CrossCursor);
    }
    // Takes the colour without calling m_onChanged, so the sheet can push its state here from
    // within a report without starting a loop.
    void setHsv(const Hsv &hsv)
    {
        // The cached gradient depends on the hue alone. A drag inside the square changes
        // saturation and value, so it keeps the image and repaints just the thumb over it.
        if (hsv.hue != m_hsv.hue)
            m_background = {};
        m_hsv = hsv;
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Keeps 16 to 9 in whole pixels: a width of 320 gives 180, the same as the size hint.
    int heightForWidth(int w) const override { return w * 9 / 16; }
    QSize sizeHint() const override { return {320, 180}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        // A null image has size 0 by 0, so assigning an empty image elsewhere is enough to force a
        // rebuild here.
        if (m_background.size() != size()) {
            // Repainted only when the hue or the size changes.
            m_background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels. The corners outside the rounded clip are never
            // painted, so they must be cleared first or they would show garbage.
            m_background.fill(Qt::transparent);
            QPainter bg(&m_background);
            bg.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(r, 12, 12);
            bg.setClipPath(clip);
            // Two layers make the square. White runs to the pure hue from left to right for
            // saturation, then transparent runs to black from top to bottom for value. The dark
            // layer must come second, since it has to dim the finished colours beneath it.
            QLinearGradient across(r.topLeft(), r.topRight());
            across.setColorAt(0, Qt::white);
            across.setColorAt(1, pureHue(m_hsv.hue));
            bg.fillRect(r, across);
            QLinearGradient down(r.topLeft(), r.bottomLeft());
            down.setColorAt(0, QColor(0, 0, 0, 0));
            down.setColorAt(1, Qt::black);
            bg.fillRect(r, down);
        }
        p.drawImage(0, 0, m_background);
        // Value grows upwards while y grows downwards, hence 1 - value. In a 320 by 180 square,
        // saturation 0.5 and value 0.75 put the centre at 160, 45. Near the edges thumbEdge holds
        // the thumb back, so its centre no longer marks the exact point.
        const QRectF thumb(thumbEdge(m_hsv.saturation * width(), width()),
                           thumbEdge((1 - m_hsv.value) * height(), height()), thumbSize, thumbSize);
        paintThumb(p, thumb, appconfig::colorFromHsv(m_hsv));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A plain click counts as the start of a drag and reports at once, so the colour jumps to
        // the pressed point without waiting for a move.
        m_dragging = true;
        report(event->position());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            report(event->position());
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }
    // Drops the image at once on a new size. The size test in paintEvent then builds it again at
    // the next paint.
    void resizeEvent(QResizeEvent *) override { m_background = {}; }

private:
    // Turns a point into saturation and value and keeps the current hue. At 80, 45 in a 320 by 180
    // square the result is saturation 0.25 and value 0.75.
    void report(const QPointF &pos)
    {
        // An empty widget would make the divisions below divide by zero.
        if (width() <= 0 || height() <= 0)
            return;
        // Qt keeps sending moves to the pressed widget after the pointer leaves it, so positions
        // can be negative or past the size. Clamping makes the colour stick to the nearest edge.
        m_onChanged(Hsv{m_hsv.hue, std::clamp(pos.x() / width(), 0.0, 1.0),
                        std::clamp(1.0 - pos.y() / height(), 0.0, 1.0)});
    }
    Callback m_onChanged;
    Hsv m_hsv;
    QImage m_background;
    bool m_dragging = false;
};

// A horizontal strip that maps its width to hues from 0 to 360. Like the square, it reports a drag
// through its callback and waits for setHue before its own thumb moves.
class HueSlider final : public QWidget {
public:
    using Callback = std::function<void(double)>;
    HueSlider(Callback onChanged, QWidget *parent) : QWidget(parent), m_onChanged(std::move(onChanged))
    {
        setObjectName(QStringLiteral("hueSlider"));
        setFixedHeight(32);
        setMinimumWidth(160);
        setCursor(Qt::PointingHandCursor);
    }
    // Does not call m_onChanged, so the sheet may call it while a report is still running.
    void setHue(double hue)
    {
        m_hue = hue;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient strip(r.topLeft(), r.topRight());
        // The seven colours lie 60 degrees apart, and red stands at both ends because the hue
        // circle closes there. Stop 2 is green at 2 / 6 of the width, which is hue 120, so the
        // strip agrees with the thumb's m_hue / 360.
        const QRgb stops[] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FF00, 0xFF00FFFF, 0xFF0000FF, 0xFFFF00FF, 0xFFFF0000};
        for (int i = 0; i < 7; ++i)
            strip.setColorAt(i / 6.0, QColor::fromRgb(stops[i]));
        QPainterPath path;
        path.addRoundedRect(r, 16, 16);
        p.fillPath(path, strip);
        // The top of 4 centres the 24 high thumb in the fixed height of 32. Changing either size
        // means changing this number too.
        paintThumb(p, QRectF(thumbEdge(m_hue / 360.0 * width(), width()), 4, thumbSize, thumbSize), pureHue(m_hue));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_dragging = true;
        report(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            report(event->position().x());
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

private:
    // In a strip 320 wide, x = 80 gives hue 90. Points beyond the ends are clamped, so the right
    // end reports 360 and not 0, and the thumb stays where the pointer is.
    void report(double x)
    {
        if (width() > 0)
            m_onChanged(std::clamp(x / width() * 360.0, 0.0, 360.0));
    }
    Callback m_onChanged;
    double m_hue = 0;
    bool m_dragging = false;
};

namespace {

// A round button for one fixed colour. It does not decide whether it is selected: ColorPresets
// tells it after each colour change, so a click alone draws no tick.
class PresetSwatch final : public QAbstractButton {
public:
    PresetSwatch(const QColor &color, QWidget *parent) : QAbstractButton(parent), m_color(color)
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        setToolTip(appconfig::colorToHex(color));
    }
    QColor color() const { return m_color; }
    void setSelected(bool selected)
    {
        // The state lives in a dynamic property, which can be read from outside by name. A change
        // to such a property does not repaint the widget, hence the update below.
        setProperty("selected", selected);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = property("selected").toBool();
        // The inset of 2 leaves room inside the widget for the ring, whose pen reaches 1.25 beyond
        // the outline, and for the shadow's shift downwards.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, selected ? 70 : 30));
        p.drawEllipse(r.translated(0, selected ? 1.5 : 0.8));
        p.setBrush(m_color);
        // Selection wins over the hairline. A nearly white swatch gets a faint outline because it
        // would otherwise vanish on a light surface. Other colours keep the NoPen set above.
        if (selected)
            p.setPen(QPen(AppTheme::current().scheme().primary, 2.5));
        else if (m_color.lightnessF() > 0.95)
            p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.drawEllipse(r);
        if (selected) {
            // The tick is white on dark colours and nearly black on light ones, so it stays
            // visible on each preset.
            const bool dark = appconfig::isDarkColor(m_color);
            p.setPen(QPen(dark ? QColor(Qt::white) : QColor(0, 0, 0, 222), 2.2, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = r.center();
            p.drawPolyline(QPolygonF({c + QPointF(-6, 0), c + QPointF(-2, 4), c + QPointF(6, -4)}));
        }
    }

private:
    QColor m_color;
};

} // namespace

// The 24 presets in rows that wrap, 9 apart.
class ColorPresets final : public QWidget {
public:
    using Callback = std::function<void(const QColor &)>;
    // The swatches are children of this widget, so Qt deletes them with it and the list needs no
    // cleanup. Each connection keeps its own copy of the callback.
    ColorPresets(Callback onSelected, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("colorPresets"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const QList<QRgb> &colors = ColorPickerSheet::presetColors();
        for (int i = 0; i < colors.size(); ++i) {
            auto *swatch = new PresetSwatch(QColor::fromRgb(colors[i]), this);
            // The number is the position in presetColors, so reordering that list also changes
            // which colour a name such as preset_0 refers to.
            swatch->setObjectName(QStringLiteral("preset_%1").arg(i));
            connect(swatch, &QAbstractButton::clicked, this, [onSelected, swatch] { onSelected(swatch->color()); });
            m_swatches.append(swatch);
        }
    }
    // The match is exact on red, green and blue, and alpha plays no part because rgb() reports it
    // as opaque. A colour between the presets leaves all swatches without a ring.
    void setCurrent(const QColor &color)
    {
        for (PresetSwatch *s : m_swatches)
            s->setSelected(s->color().rgb() == color.rgb());
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // The last swatch in a row needs no gap after it, so one gap is added to the width before
        // dividing. At 320 this is 329 / 41, so 8 fit in a row, 24 swatches take 3 rows, and the
        // height is 3 * 32 + 2 * 9 = 114. The floor of 1 prevents a division by zero below.
        const int perRow = std::max(1, (w + gap) / (side + gap));
        const int rows = int((m_swatches.size() + perRow - 1) / perRow);
        return rows * side + (rows - 1) * gap;
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Must be the same sum as in heightForWidth. If the two differed, the rows laid out here
        // would not match the height the layout reserved.
        const int perRow = std::max(1, (width() + gap) / (side + gap));
        // With 8 in a row, swatch 10 lands in column 2 of row 1, at 82, 41.
        for (int i = 0; i < m_swatches.size(); ++i)
            m_swatches[i]->move((i % perRow) * (side + gap), (i / perRow) * (side + gap));
    }

private:
    static constexpr int side = 32;
    static constexpr int gap = 9;
    QList<PresetSwatch *> m_swatches;
};

// Built on the first call and shared afterwards, so the returned reference stays valid. The order
// is the order on screen.
const QList<QRgb> &ColorPickerSheet::presetColors()
{
    static const QList<QRgb> colors{0xFFFFB300, 0xFFFF6D00, 0xFFFF3D00, 0xFFD50000, 0xFFE91E63, 0xFF9C27B0,
                                    0xFF673AB7, 0xFF3F51B5, 0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4, 0xFF009688,
                                    0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFEB3B, 0xFF795548, 0xFF607D8B,
                                    0xFF9E9E9E, 0xFF212121, 0xFFFFFFFF, 0xFF000000, 0xFF1A237E, 0xFF880E4F};
    return colors;
}

// The colour is kept as Hsv and not as QColor because black and the greys have no hue of their
// own. Storing RGB would lose the slider's position whenever the user drags into them.
ColorPickerSheet::ColorPickerSheet(QWidget *anchor, const QColor &initial)
    : BottomSheet(anchor, true, 640), m_hsv(appconfig::hsvFromColor(initial))
{
    setObjectName(QStringLiteral("colorPickerSheet"));
    const ColorScheme &s = AppTheme::current().scheme();

    auto *header = new QHBoxLayout;
    m_headerSwatch = plainLabel(QString());
    m_headerSwatch->setFixedSize(52, 52);
    auto *titles = new QVBoxLayout;
    auto *title = plainLabel(QStringLiteral("Color Picker"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont = scaledFont(titleFont, 1.25);
    title->setFont(titleFont);
    m_headerHex = plainLabel(QString());
    m_headerHex->setObjectName(QStringLiteral("colorSheetHex"));
    m_headerHex->setFont(monospace());
    m_headerHex->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    titles->addWidget(title);
    titles->addWidget(m_headerHex);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("colorSheetClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QToolButton::clicked, this, &ColorPickerSheet::reject);
    header->addWidget(m_headerSwatch);
    header->addSpacing(12);
    header->addLayout(titles, 1);
    header->addWidget(close, 0, Qt::AlignTop);
    column()->addLayout(header);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("colorSheetScrollBody"));
    // The selector names the body by its object name so that the transparent background does not
    // pass on to the widgets inside it.
    body->setStyleSheet(QStringLiteral("QWidget#colorSheetScrollBody { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(4, 4, 4, 4);
    bodyColumn->setSpacing(16);
    // All three callbacks end in setHsv, which makes it the single way in for pointer input. They
    // can capture this because the widgets live inside the sheet.
    m_sv = new SvPicker([this](const Hsv &hsv) { setHsv(hsv); }, body);
    // The slider knows only the hue, so saturation and value are taken from the sheet's state at
    // the moment of the call.
    m_hue = new HueSlider([this](double hue) { setHsv(Hsv{hue, m_hsv.saturation, m_hsv.value}); }, body);
    auto *presetsCaption = plainLabel(QStringLiteral("Presets"));
    QFont captionFont = presetsCaption->font();
    captionFont.setBold(true);
    presetsCaption->setFont(captionFont);
    m_presets = new ColorPresets([this](const QColor &c) { setHsv(appconfig::hsvFromColor(c)); }, body);
    auto *hexLabel = plainLabel(QStringLiteral("Hex value"));
    auto *hexRow = new QFrame;
    hexRow->setObjectName(QStringLiteral("hexRow"));
    hexRow->setStyleSheet(QStringLiteral("QFrame#hexRow { border: 1px solid %1; border-radius: 10px; background: %2; }")
                              .arg(s.outlineVariant.name(), s.surface.name()));
    auto *hexRowLayout = new QHBoxLayout(hexRow);
    hexRowLayout->setContentsMargins(12, 6, 12, 6);
    m_hexSwatch = plainLabel(QString());
    m_hexSwatch->setFixedSize(20, 20);
    m_hexInput = new QLineEdit;
    m_hexInput->setObjectName(QStringLiteral("hexInput"));
    m_hexInput->setPlaceholderText(QStringLiteral("#RRGGBB"));
    // Seven characters hold a # and six digits. The # may be left out, as applyHexInput adds it.
    m_hexInput->setMaxLength(7);
    m_hexInput->setFont(monospace());
    m_hexInput->setFrame(false);
    m_hexInput->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // The sheet watches the input's mouse presses this way, which spares a QLineEdit subclass.
    m_hexInput->installEventFilter(this);
    // textEdited fires for the user's edits only and not for setText. With textChanged, the text
    // written by setHsv would come back here and be parsed as input.
    connect(m_hexInput, &QLineEdit::textEdited, this, &ColorPickerSheet::applyHexInput);
    // Return ends the editing state, so later moves of the square or slider write into the field
    // again. Text that cannot be read changes no colour.
    connect(m_hexInput, &QLineEdit::returnPressed, this, [this] {
        m_editingHex = false;
        applyHexInput(m_hexInput->text());
    });
    hexRowLayout->addWidget(m_hexSwatch);
    hexRowLayout->addWidget(m_hexInput, 1);
    bodyColumn->addWidget(m_sv);
    bodyColumn->addWidget(m_hue);
    bodyColumn->addWidget(presetsCaption);
    bodyColumn->addWidget(m_presets);
    bodyColumn->addWidget(hexLabel);
    bodyColumn->addWidget(hexRow);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column()->addWidget(scroll, 1);

    m_apply = new QPushButton;
    m_apply->setObjectName(QStringLiteral("colorSheetApply"));
    m_apply->setMinimumHeight(50);
    m_apply->setCursor(Qt::PointingHandCursor);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // The signal goes out before the sheet finishes, so a listener already has the colour when
        // the end is announced.
        const QColor chosen = currentColor();
        Q_EMIT picked(chosen);
        finish();
    });
    column()->addWidget(m_apply);

    // The field must be filled here because refresh leaves it alone. The call to refresh comes
    // last, as it uses the views, labels and button created above.
    m_hexInput->setText(appconfig::colorToHex(currentColor()));
    refresh();
}

void ColorPickerSheet::setHsv(const Hsv &hsv)
{
    m_hsv = hsv;
    refresh();
    // While the user is in the hex field its text is not replaced, but the rest of the sheet still
    // follows the new colour.
    if (!m_editingHex)
        m_hexInput->setText(appconfig::colorToHex(currentColor()));
}

// Runs on each edit, so half typed text is normal and simply leaves the last good colour in place.
// It calls refresh and not setHsv, because rewriting the text would move the cursor while the user
// types.
void ColorPickerSheet::applyHexInput(const QString &typed)
{
    // Both FFB300 and #FFB300 reach the parser as #FFB300.
    const QString text = typed.startsWith(QLatin1Char('#')) ? typed : QLatin1Char('#') + typed;
    // Taken as typed: a blank around the digits is no colour.
    const std::optional<QColor> color = text.trimmed() == text ? appconfig::parseHexColor(text) : std::nullopt;
    if (!color)
        return;
    m_hsv = appconfig::hsvFromColor(*color);
    refresh();
}

// Redraws what depends on m_hsv apart from the hex input, whose text its callers handle. It emits
// nothing and the views do not report back from it, so it can be called at any time once the
// constructor has built them.
void ColorPickerSheet::refresh()
{
    const QColor color = currentColor();
    const QString hex = appconfig::colorToHex(color);
    // The same choice of white or nearly black as for the tick on a swatch. It has an alpha, so it
    // goes through css below.
    const QColor onColor = appconfig::isDarkColor(color) ? QColor(Qt::white) : QColor(0, 0, 0, 222);
    m_headerSwatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px; border: 1px solid rgba(0,0,0,0.12);")
                                      .arg(color.name()));
    m_headerHex->setText(hex);
    m_hexSwatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px; border: 1px solid rgba(0,0,0,0.12);")
                                   .arg(color.name()));
    m_sv->setHsv(m_hsv);
    m_hue->setHue(m_hsv.hue);
    m_presets->setCurrent(color);
    m_apply->setText(QStringLiteral("Apply  ") + hex);
    m_apply->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                          " font-weight: 600; }")
                               .arg(color.name(), css(onColor)));
}

bool ColorPickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Only notes the press. The event still travels on, so the click places the cursor as usual.
    if (watched == m_hexInput && event->type() == QEvent::MouseButtonPress)
        m_editingHex = true;
    return BottomSheet::eventFilter(watched, event);
}

// Sets the sheet to 87 percent of the host's height and keeps its bottom edge in place. With a
// host 800 high the sheet becomes 696, and one that stood at y 300 with height 500 moves to y 104.
// The base handler runs first, so the geometry read here already includes its work.
void ColorPickerSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    if (QWidget *host = parentWidget()) {
        const QRect g = geometry();
        const int h = std::min(host->height(), int(std::lround(host->height() * 0.87)));
        setGeometry(g.x(), g.y() + g.height() - h, g.width(), h);
    }
}

ColorPickerField::ColorPickerField(const QString &label, bool optional, QWidget *parent)
    : QFrame(parent), m_optional(optional)
{
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_swatch = plainLabel(QString());
    m_swatch->setObjectName(QStringLiteral("colorSwatch"));
    m_swatch->setFixedSize(36, 36);
    m_swatch->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *labelRow = new QHBoxLayout;
    auto *title = plainLabel(label);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    labelRow->addWidget(title);
    const ColorScheme &s = AppTheme::current().scheme();
    if (optional) {
        auto *tag = plainLabel(QStringLiteral("optional"));
        tag->setObjectName(QStringLiteral("optionalTag"));
        tag->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;"
                                          " font-size: 10px;")
                               .arg(s.onSurfaceVariant.name(), s.surfaceContainerHigh.name()));
        labelRow->addWidget(tag);
    }
    labelRow->addStretch(1);
    m_value = plainLabel(QString());
    m_value->setObjectName(QStringLiteral("colorValue"));
    texts->addLayout(labelRow);
    texts->addWidget(m_value);
    row->addWidget(m_swatch);
    row->addLayout(texts, 1);
    // m_clear stays null for a field that is not optional, which is why refresh tests it before
    // use.
    if (optional) {
        m_clear = new QToolButton;
        m_clear->setObjectName(QStringLiteral("colorClear"));
        m_clear->setText(QStringLiteral("✕"));
        m_clear->setAutoRaise(true);
        m_clear->setToolTip(QStringLiteral("Clear"));
        connect(m_clear, &QToolButton::clicked, this, [this] { setText(QString()); });
        row->addWidget(m_clear);
    }
    m_pickIcon = plainLabel(QStringLiteral("✎"));
    m_pickIcon->setObjectName(QStringLiteral("colorPickIcon"));
    row->addWidget(m_pickIcon);
    refresh();
}

// Stores the text as given, readable as a colour or not. The early return means that setting the
// same text again emits nothing, so a listener that writes the value back does not start a loop.
// The widget is redrawn before the signal, so listeners find it up to date.
void ColorPickerField::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    refresh();
    Q_EMIT textChanged(m_text);
}

ColorPickerSheet *ColorPickerField::openSheet()
{
    const QColor initial = appconfig::parseHexColor(m_text).value_or(amber);
    auto *sheet = new ColorPickerSheet(this, initial);
    connect(sheet, &ColorPickerSheet::picked, this, [this](const QColor &c) { setText(appconfig::colorToHex(c)); });
    // A QPointer becomes null when the sheet is deleted, so sheet() does not return a dangling
    // pointer afterwards.
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

void ColorPickerField::mouseReleaseEvent(QMouseEvent *event)
{
    // Acting on release lets the user cancel by moving off the field before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openSheet();
    QFrame::mouseReleaseEvent(event);
}

void ColorPickerField::refresh()
{
    const ColorScheme &s = AppTheme::current().scheme();
    const std::optional<QColor> color = appconfig::parseHexColor(m_text);
    // Style sheets write the namespace separator as two dashes, so this selector must follow the
    // class if it is renamed or moved. The border goes through css because name() would drop its
    // opacity of 0.55.
    setStyleSheet(QStringLiteral("zv--ColorPickerField { border: 1.5px solid %1; border-radius: 12px;"
                                 " background: %2; }")
                      .arg(css(color ? withOpacity(*color, 0.55) : s.outlineVariant), s.surface.name()));
    // Publishes whether the text gave a colour, since the swatch's look alone is hard to query
    // from outside.
    m_swatch->setProperty("hasColor", bool(color));
    if (color) {
        m_swatch->setText(QString());
        m_swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; border: 1px solid rgba(0,0,0,0.12);")
                                    .arg(color->name()));
    } else {
        m_swatch->setText(QStringLiteral("+"));
        m_swatch->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 18px;"
                                               " border: 1px dashed %2;")
                                    .arg(s.surfaceContainerHigh.name(), s.onSurfaceVariant.name()));
    }
    // Blank and unreadable are separate cases. Text such as "abc" gets the plus swatch if it does
    // not parse, yet it is still shown in capitals and can be cleared, so the user sees what is
    // stored.
    const bool blank = m_text.trimmed().isEmpty();
    if (blank) {
        m_value->setText(QStringLiteral("Tap to pick a color"));
        m_value->setFont(font());
        m_value->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurfaceVariant.name()));
    } else {
        m_value->setText(m_text.toUpper());
        m_value->setFont(monospace());
        m_value->setStyleSheet(QStringLiteral("color: %1;").arg(s.onSurface.name()));
    }
    if (m_clear)
        m_clear->setVisible(m_optional && !blank);
    // The pencil takes the chosen colour, darkened as far as the field's surface needs to read it.
    m_pickIcon->setStyleSheet(
        QStringLiteral("color: %1;").arg(color ? readableOn(*color, s.surface).name() : s.onSurfaceVariant.name()));
}

} // namespace zv
