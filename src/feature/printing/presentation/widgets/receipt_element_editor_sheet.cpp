/*
 * Edits one receipt element on a working copy and hands the result out only when Apply is pressed.
 * The constructor asks the rules which sections the kind has and builds just those, so widgets of
 * other sections stay unset and are tested for before use. Most controls report through change(),
 * which replaces the working copy and lets refresh() bring labels, checks and visibility in line
 * with it. The content and custom text fields are the exception: they are read once, in apply(). A
 * picked image is copied on a worker thread, and its path enters through change() as well.
 */
#include "feature/printing/presentation/widgets/receipt_element_editor_sheet.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/image_picker.h"
#include "feature/printing/presentation/widgets/receipt_element_editor_rules.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace zv {

using Type = ReceiptElementType;
using Section = ReceiptEditorSection;

namespace {

// A slider over `count` steps of `step` from `min`; a stored value outside shows at the
// nearest end.
struct Steps {
    double min;
    double step;
    // Counts the steps, not the positions: a slider has count + 1 positions and ends at min + step
    // * count. For the font size that is 7 + 1 * 11 = 18.
    int count;

    // Rounds to the nearest step, then clamps. With fontSizeSteps, 9 gives index 2, while 24 gives
    // 17 and is held at 11.
    int indexOf(double value) const { return std::clamp(int(std::lround((value - min) / step)), 0, count); }
    // The inverse of indexOf only for values on a step and in range; with letterSpacingSteps,
    // index 2 gives -1 + 0.5 * 2 = 0.
    double valueAt(int index) const { return min + step * index; }
};

// The sliders work on whole indices, and these tables give them their units. The ranges come out
// as 7 to 18, -1 to 4, 0.5 to 4, 15 to 60, 20 to 160 and 10 to 80.
constexpr Steps fontSizeSteps{7, 1, 11};
constexpr Steps letterSpacingSteps{-1, 0.5, 10};
constexpr Steps lineSpacingSteps{0.5, 0.25, 14};
constexpr Steps qrSizeSteps{15, 5, 9};
constexpr Steps imageWidthSteps{20, 10, 14};
constexpr Steps imageHeightSteps{10, 5, 14};

// Returns the slider already set and not yet connected, so building the sheet changes nothing. A
// stored font size of 24 sits at the 18 end, yet the element keeps 24 until the slider is moved.
QSlider *stepSlider(const QString &name, const Steps &steps, double value, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, steps.count);
    // QSlider's default page step is 10, which would cross nearly the whole of an 11-step range at
    // once.
    slider->setPageStep(1);
    slider->setValue(steps.indexOf(value));
    return slider;
}

// Rounds the shown text only; the element keeps its fraction.
QString noDecimals(double value)
{
    return QString::number(value, 'f', 0);
}

QString editorOneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QLabel *sectionHeader(ReceiptEditorSection section, QWidget *parent)
{
    const QColor accent = AppTheme::current().scheme().primary;
    auto *label = plainLabel(receiptEditorSectionTitle(section).toUpper(), parent);
    label->setObjectName(QStringLiteral("editorSection"));
    // The visible text is upper case, so the property carries the title in its original case.
    label->setProperty("section", receiptEditorSectionTitle(section));
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(12);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    return label;
}

// The state is set before the caller connects toggled, so an option that is already on does not
// report itself as a change.
QCheckBox *switchRow(const QString &name, const QString &text, bool on, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}

// One colour choice: a round swatch with an accent ring while selected.
class ColorSwatch final : public QAbstractButton {
public:
    ColorSwatch(const QString &name, QString hex, QWidget *parent) : QAbstractButton(parent), m_hex(std::move(hex))
    {
        setToolTip(name);
        setCheckable(true);
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }
    const QString &hex() const { return m_hex; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const QColor ring = selected ? AppTheme::current().scheme().primary : QColor(0xBD, 0xBD, 0xBD);
        const double width = selected ? 3 : 1;
        p.setPen(QPen(ring, width));
        p.setBrush(QColor(m_hex));
        // The pen is centred on the outline, so the ellipse is pulled in by the full pen width to
        // keep the ring inside the 32 pixel square. Selected, it spans 3 to 29 and the ring
        // reaches out to 1.5.
        p.drawEllipse(QRectF(rect()).adjusted(width, width, -width, -width));
    }

private:
    QString m_hex;
};

struct Swatch {
    const char *name;
    const char *object;
    const char *hex;
};
// The hex strings are stored in the element as they stand and later compared as text, so changing
// their spelling would leave elements saved with the old one without a selected swatch.
constexpr Swatch swatches[] = {
    {"Black", "editorSwatchBlack", "#000000"},
    {"Dark Gray", "editorSwatchDarkGray", "#444444"},
    {"Gray", "editorSwatchGray", "#888888"},
};

qint64 systemNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// An empty nowMs falls back to the system clock; passing one makes the names of copied images
// predictable. The picker may be null, in which case the upload button does nothing.
ReceiptElementEditorSheet::ReceiptElementEditorSheet(const ReceiptTemplateElement &element, bool removable,
                                                     ImagePicker *picker, QString imageFolder, QWidget *anchor,
                                                     Clock nowMs)
    : BottomSheet(anchor, true, 720), m_element(element), m_picker(picker), m_imageFolder(std::move(imageFolder)),
      m_nowMs(nowMs ? std::move(nowMs) : Clock(systemNow))
{
    setObjectName(QStringLiteral("receiptElementEditor"));

    auto *header = new QHBoxLayout;
    auto *title = plainLabel(QStringLiteral("Edit: ") + receiptElementLabel(element.type), this);
    title->setObjectName(QStringLiteral("editorTitle"));
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    auto *applyButton = new QPushButton(QStringLiteral("Apply"), this);
    applyButton->setObjectName(QStringLiteral("editorApply"));
    applyButton->setProperty("variant", QStringLiteral("filled"));
    header->addWidget(title, 1);
    header->addWidget(applyButton);
    column()->addLayout(header);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    column()->addWidget(line);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editorScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(8);
    // Each build method creates its widgets from m_element, so the element must be in place before
    // this loop runs.
    for (Section section : receiptEditorSections(element.type, removable)) {
        // The remove section has an empty title, so a header for it would only be a blank line.
        if (section != Section::remove)
            sections->addWidget(sectionHeader(section, body));
        switch (section) {
        case Section::content:
            sections->addWidget(buildContent(body));
            break;
        case Section::image:
            sections->addWidget(buildImage(body));
            break;
        case Section::alignment:
            sections->addWidget(buildAlignment(body));
            break;
        case Section::textStyle:
            sections->addWidget(buildTextStyle(body));
            break;
        case Section::lineStyle:
            sections->addWidget(buildLineStyle(body));
            break;
        case Section::qrOptions:
            sections->addWidget(buildQrOptions(body));
            break;
        case Section::imageOptions:
            sections->addWidget(buildImageOptions(body));
            break;
        case Section::customText:
            sections->addWidget(buildCustomText(body));
            break;
        case Section::remove:
            sections->addWidget(buildRemove(body));
            break;
        }
    }
    // Takes up the spare height, so that a kind with few sections keeps them together at the top.
    sections->addStretch(1);
    scroll->setWidget(body);
    column()->addWidget(scroll, 1);

    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    // Must come after the loop: the build methods leave value labels, the upload caption, checked
    // choices and hidden sliders for refresh to fill in.
    refresh();
}

ReceiptElementEditorSheet::~ReceiptElementEditorSheet() = default;

// The height is worked out at each show, so it follows the window's size at that moment: a host
// 800 pixels high gives a minimum of 520. Without a parent widget no minimum is set.
void ReceiptElementEditorSheet::showEvent(QShowEvent *event)
{
    // Opens at about two thirds of the window, whatever its sections need.
    if (QWidget *host = parentWidget())
        setMinimumHeight(std::min(host->height(), int(host->height() * 0.65)));
    // Called last, so the minimum height already holds when the base class handles the event.
    BottomSheet::showEvent(event);
}

// Creates one of two fields, several lines for the address kinds and a single line for the rest,
// and leaves the other pointer unset; apply() tells them apart by that. Neither field is connected
// to change(), so typing does not touch m_element.
QWidget *ReceiptElementEditorSheet::buildContent(QWidget *parent)
{
    const Type type = m_element.type;
    const QString text = m_element.inputValue.value_or(QString());
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    auto *label = plainLabel(receiptInputValueLabel(type), box);
    label->setObjectName(QStringLiteral("editorContentLabel"));
    col->addWidget(label);
    if (type == Type::address || type == Type::addressKhmer) {
        m_contentLines = new QPlainTextEdit(text, box);
        m_contentLines->setObjectName(QStringLiteral("editorContent"));
        m_contentLines->setPlaceholderText(receiptInputValueHint(type));
        // Room for two lines of text plus 18 pixels for frame and margins; with a line spacing of
        // 17 that is 52.
        m_contentLines->setFixedHeight(m_contentLines->fontMetrics().lineSpacing() * 2 + 18);
        col->addWidget(m_contentLines);
        return box;
    }
    m_contentLine = new QLineEdit(text, box);
    m_contentLine->setObjectName(QStringLiteral("editorContent"));
    m_contentLine->setPlaceholderText(receiptInputValueHint(type));
    col->addWidget(m_contentLine);
    return box;
}

// Only the frame of the section is made here; picture, upload caption and the state of the remove
// button depend on imagePath and are set in refresh().
QWidget *ReceiptElementEditorSheet::buildImage(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    m_imageBox = plainLabel(box);
    m_imageBox->setObjectName(QStringLiteral("editorImageBox"));
    // Leaves room around the preview, which refresh() scales to at most 112 pixels in height.
    m_imageBox->setFixedHeight(120);
    m_imageBox->setAlignment(Qt::AlignCenter);
    m_imageBox->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 8px;"));
    m_upload = new QPushButton(box);
    m_upload->setObjectName(QStringLiteral("editorUpload"));
    m_upload->setProperty("variant", QStringLiteral("outlined"));
    m_removeImage = new QPushButton(QStringLiteral("Remove"), box);
    m_removeImage->setObjectName(QStringLiteral("editorImageRemove"));
    m_removeImage->setProperty("variant", QStringLiteral("outlined"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_upload, 1);
    buttons->addWidget(m_removeImage, 1);
    col->addWidget(m_imageBox);
    col->addLayout(buttons);
    connect(m_upload, &QPushButton::clicked, this, [this] { pickImage(); });
    // The copied file stays where it is; only the element forgets it.
    connect(m_removeImage, &QPushButton::clicked, this, [this] { change({.imagePath = std::nullopt}); });
    return box;
}

QWidget *ReceiptElementEditorSheet::buildAlignment(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The order must match the alignments array in refresh(), which pairs button and value by
    // index alone.
    const std::pair<TextAlignLabel, const char *> choices[] = {{TextAlignLabel::left, "Left"},
                                                               {TextAlignLabel::center, "Center"},
                                                               {TextAlignLabel::right, "Right"},
                                                               {TextAlignLabel::justify, "Justify"}};
    for (const auto &[alignment, name] : choices) {
        auto *button = new QToolButton(box);
        const QString text = QString::fromLatin1(name);
        button->setObjectName(QStringLiteral("editorAlign") + text);
        button->setToolTip(text);
        button->setText(text);
        button->setCheckable(true);
        button->setAutoRaise(true);
        row->addWidget(button);
        m_alignButtons.append(button);
        // The handler runs long after this local array is gone, so it carries its own copy of the
        // value.
        const TextAlignLabel chosen = alignment;
        // A click on the selected button first unchecks it; refresh(), reached through change(),
        // checks it again, so one choice stays selected.
        connect(button, &QToolButton::clicked, this, [this, chosen] { change({.alignment = chosen}); });
    }
    row->addStretch(1);
    return box;
}

QWidget *ReceiptElementEditorSheet::buildTextStyle(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    m_bold = switchRow(QStringLiteral("editorBold"), QStringLiteral("Bold"), m_element.bold, box);
    m_doubleHeight =
        switchRow(QStringLiteral("editorDoubleHeight"), QStringLiteral("Double Height"), m_element.doubleHeight, box);
    col->addWidget(m_bold);
    col->addWidget(m_doubleHeight);
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) { change({.bold = on}); });
    connect(m_doubleHeight, &QCheckBox::toggled, this, [this](bool on) { change({.doubleHeight = on}); });

    // One override row: switch, value text and, while on, its slider.
    auto overrideRow = [&](const QString &name, const QString &title, bool on, const Steps &steps, double value,
                           QCheckBox *&toggle, QLabel *&valueLabel, QSlider *&slider) {
        auto *row = new QHBoxLayout;
        auto *label = plainLabel(title, box);
        toggle = switchRow(QStringLiteral("editor") + name + QStringLiteral("Override"), QString(), on, box);
        valueLabel = plainLabel(box);
        valueLabel->setObjectName(QStringLiteral("editor") + name + QStringLiteral("Value"));
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(valueLabel);
        row->addWidget(toggle);
        col->addLayout(row);
        slider = stepSlider(QStringLiteral("editor") + name + QStringLiteral("Slider"), steps, value, box);
        col->addWidget(slider);
    };

    // The fallback 9 stands in three more places: the slider's start, the toggle handler and the
    // label in refresh(). They have to agree, or slider and text would show different sizes.
    overrideRow(QStringLiteral("FontSize"), QStringLiteral("Font Size:"), m_element.fontSize.has_value(), fontSizeSteps,
                m_element.fontSize.value_or(9), m_fontSizeOn, m_fontSizeValue, m_fontSize);
    connect(m_fontSizeOn, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const double size = m_element.fontSize.value_or(9);
            // Without the blocker, moving the slider would fire valueChanged and run change() once
            // more before the line below does. Switching off has cleared the size, so switching on
            // again starts from 9 and not from the earlier choice.
            const QSignalBlocker block(m_fontSize);
            m_fontSize->setValue(fontSizeSteps.indexOf(size));
            change({.fontSize = size});
        } else {
            change({.fontSize = std::nullopt});
        }
    });
    // Fires for each step while dragging, so the element follows the slider live; index 5 stores 7
    // + 5 = 12.
    connect(m_fontSize, &QSlider::valueChanged, this,
            [this](int index) { change({.fontSize = fontSizeSteps.valueAt(index)}); });

    auto *familyRow = new QHBoxLayout;
    familyRow->addWidget(plainLabel(QStringLiteral("Font Family"), box));
    m_fontFamily = new QComboBox(box);
    m_fontFamily->setObjectName(QStringLiteral("editorFontFamily"));
    // This item carries no data, and the handler below takes the invalid QVariant as "no own
    // family". It must stay first, since index 0 is selected when the element has none.
    m_fontFamily->addItem(QStringLiteral("Default"));
    m_fontFamily->addItem(QStringLiteral("Monospace"), QStringLiteral("Monospace"));
    m_fontFamily->addItem(QStringLiteral("Serif"), QStringLiteral("Serif"));
    // A family from elsewhere (an imported profile) is shown as it is and kept until changed.
    if (m_element.fontFamily && m_fontFamily->findData(*m_element.fontFamily) < 0)
        m_fontFamily->addItem(*m_element.fontFamily, *m_element.fontFamily);
    // findData cannot miss here, as an unknown family was added just above.
    m_fontFamily->setCurrentIndex(m_element.fontFamily ? m_fontFamily->findData(*m_element.fontFamily) : 0);
    familyRow->addWidget(m_fontFamily, 1);
    col->addLayout(familyRow);
    // activated fires only for a choice made by the user, so setting the index in code never
    // reaches this handler.
    connect(m_fontFamily, &QComboBox::activated, this, [this](int index) {
        const QVariant family = m_fontFamily->itemData(index);
        if (family.isValid())
            change({.fontFamily = family.toString()});
        else
            change({.fontFamily = std::nullopt});
    });

    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(plainLabel(QStringLiteral("Font Color:"), box));
    for (const Swatch &swatch : swatches) {
        auto *button = new ColorSwatch(QString::fromLatin1(swatch.name), QString::fromLatin1(swatch.hex), box);
        button->setObjectName(QString::fromLatin1(swatch.object));
        colorRow->addWidget(button);
        // Only ColorSwatch buttons may go into this list, because refresh() casts its entries back
        // without a check.
        m_swatches.append(button);
        const QString hex = QString::fromLatin1(swatch.hex);
        connect(button, &QAbstractButton::clicked, this, [this, hex] { change({.fontColor = hex}); });
    }
    colorRow->addStretch(1);
    col->addLayout(colorRow);

    // The fallback 0 lies at index (0 + 1) / 0.5 = 2, so a newly enabled slider starts near the
    // left and leaves room for negative spacing.
    overrideRow(QStringLiteral("LetterSpacing"), QStringLiteral("Letter Spacing:"), m_element.letterSpacing.has_value(),
                letterSpacingSteps, m_element.letterSpacing.value_or(0), m_letterSpacingOn, m_letterSpacingValue,
                m_letterSpacing);
    connect(m_letterSpacingOn, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const double spacing = m_element.letterSpacing.value_or(0);
            // As for the font size, the slider moves silently and the one change() below stores
            // the value.
            const QSignalBlocker block(m_letterSpacing);
            m_letterSpacing->setValue(letterSpacingSteps.indexOf(spacing));
            change({.letterSpacing = spacing});
        } else {
            change({.letterSpacing = std::nullopt});
        }
    });
    connect(m_letterSpacing, &QSlider::valueChanged, this,
            [this](int index) { change({.letterSpacing = letterSpacingSteps.valueAt(index)}); });

    // The fallback 1 is index (1 - 0.5) / 0.25 = 2, an exact step, so slider and stored value
    // agree at the start.
    overrideRow(QStringLiteral("LineSpacing"), QStringLiteral("Line Spacing:"), m_element.lineSpacing.has_value(),
                lineSpacingSteps, m_element.lineSpacing.value_or(1), m_lineSpacingOn, m_lineSpacingValue, m_lineSpacing);
    connect(m_lineSpacingOn, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const double spacing = m_element.lineSpacing.value_or(1);
            // Keeps the slider's own handler from storing the value a second time.
            const QSignalBlocker block(m_lineSpacing);
            m_lineSpacing->setValue(lineSpacingSteps.indexOf(spacing));
            change({.lineSpacing = spacing});
        } else {
            change({.lineSpacing = std::nullopt});
        }
    });
    connect(m_lineSpacing, &QSlider::valueChanged, this,
            [this](int index) { change({.lineSpacing = lineSpacingSteps.valueAt(index)}); });
    return box;
}

QWidget *ReceiptElementEditorSheet::buildLineStyle(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The same order as the styles array in refresh(), where chips are matched to styles by
    // position.
    const std::pair<LineStyle, const char *> choices[] = {
        {LineStyle::solid, "Solid"}, {LineStyle::dashed, "Dashed"}, {LineStyle::dotted, "Dotted"}, {LineStyle::bold, "Bold"}};
    for (const auto &[style, name] : choices) {
        auto *chip = new QPushButton(QString::fromLatin1(name), box);
        chip->setObjectName(QStringLiteral("editorLineStyle") + QString::fromLatin1(name));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        row->addWidget(chip);
        m_lineStyles.append(chip);
        const LineStyle chosen = style;
        // Pressing the selected chip again keeps it selected (refresh checks it again).
        connect(chip, &QPushButton::clicked, this, [this, chosen] { change({.lineStyle = chosen}); });
    }
    row->addStretch(1);
    return box;
}

QWidget *ReceiptElementEditorSheet::buildQrOptions(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(plainLabel(QStringLiteral("QR Data Source"), box));
    m_qrSource = new QComboBox(box);
    m_qrSource->setObjectName(QStringLiteral("editorQrSource"));
    for (QrDataSource source :
         {QrDataSource::transactionId, QrDataSource::receiptNumber, QrDataSource::storeUrl, QrDataSource::custom})
        m_qrSource->addItem(qrDataSourceLabel(source), int(source));
    m_qrSource->setCurrentIndex(m_qrSource->findData(int(m_element.qrDataSource)));
    col->addWidget(m_qrSource);
    m_qrSizeValue = plainLabel(box);
    m_qrSizeValue->setObjectName(QStringLiteral("editorQrSizeValue"));
    col->addWidget(m_qrSizeValue);
    // A stored size between two steps, such as 22, puts the slider at index 1 (20 mm), while the
    // label still reads 22 until the slider is moved.
    m_qrSize = stepSlider(QStringLiteral("editorQrSizeSlider"), qrSizeSteps, m_element.qrSizeMm, box);
    col->addWidget(m_qrSize);
    m_qrCustomData = new QLineEdit(m_element.qrCustomData.value_or(QString()), box);
    m_qrCustomData->setObjectName(QStringLiteral("editorQrCustomData"));
    m_qrCustomData->setPlaceholderText(QStringLiteral("Custom QR Data"));
    m_qrCustomData->setToolTip(QStringLiteral("Custom QR Data"));
    col->addWidget(m_qrCustomData);
    connect(m_qrSource, &QComboBox::activated, this, [this](int index) {
        change({.qrDataSource = QrDataSource(m_qrSource->itemData(index).toInt())});
    });
    connect(m_qrSize, &QSlider::valueChanged, this, [this](int index) { change({.qrSizeMm = qrSizeSteps.valueAt(index)}); });
    // Goes into the element with each keystroke, unlike the Content text. Choosing another source
    // only hides the field; the typed data stays in the element.
    connect(m_qrCustomData, &QLineEdit::textEdited, this, [this](const QString &text) { change({.qrCustomData = text}); });
    return box;
}

// An element without a size of its own shows 80 by 30 mm, at index (80 - 20) / 10 = 6 and (30 -
// 10) / 5 = 4. Those figures are for display: the element stays without a size until a slider
// moves. Width and height change independently of each other.
QWidget *ReceiptElementEditorSheet::buildImageOptions(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    m_imageWidthValue = plainLabel(box);
    m_imageWidthValue->setObjectName(QStringLiteral("editorImageWidthValue"));
    m_imageWidth = stepSlider(QStringLiteral("editorImageWidthSlider"), imageWidthSteps,
                              m_element.imageWidthMm.value_or(80), box);
    m_imageHeightValue = plainLabel(box);
    m_imageHeightValue->setObjectName(QStringLiteral("editorImageHeightValue"));
    m_imageHeight = stepSlider(QStringLiteral("editorImageHeightSlider"), imageHeightSteps,
                               m_element.imageHeightMm.value_or(30), box);
    col->addWidget(m_imageWidthValue);
    col->addWidget(m_imageWidth);
    col->addWidget(m_imageHeightValue);
    col->addWidget(m_imageHeight);
    connect(m_imageWidth, &QSlider::valueChanged, this,
            [this](int index) { change({.imageWidthMm = imageWidthSteps.valueAt(index)}); });
    connect(m_imageHeight, &QSlider::valueChanged, this,
            [this](int index) { change({.imageHeightMm = imageHeightSteps.valueAt(index)}); });
    return box;
}

// Returns the field itself, with no box around it. Its text is not connected to change() and is
// picked up in apply().
QWidget *ReceiptElementEditorSheet::buildCustomText(QWidget *parent)
{
    m_customText = new QPlainTextEdit(m_element.customText.value_or(QString()), parent);
    m_customText->setObjectName(QStringLiteral("editorCustomText"));
    m_customText->setPlaceholderText(QStringLiteral("Text content"));
    m_customText->setToolTip(QStringLiteral("Text content"));
    m_customText->setFixedHeight(m_customText->fontMetrics().lineSpacing() * 3 + 18);
    return m_customText;
}

QWidget *ReceiptElementEditorSheet::buildRemove(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);
    auto *line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    auto *remove = new QPushButton(QStringLiteral("Remove Element"), box);
    remove->setObjectName(QStringLiteral("editorRemove"));
    remove->setProperty("variant", QStringLiteral("outlined"));
    const QColor red = AppTheme::current().scheme().error;
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(red.name()));
    remove->setIcon(SvgIcon::icon(QStringLiteral("close"), red, 18));
    col->addWidget(line);
    col->addWidget(remove);
    // Only announces the wish: the element is left as it is and the sheet is not closed here, so
    // both are up to the receiver.
    connect(remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(); });
    return box;
}

// The one way by which controls alter the working copy. Fields not named in changes keep their
// value, and refresh() follows at once, so handlers need not update any label themselves.
void ReceiptElementEditorSheet::change(const ReceiptTemplateElementChanges &changes)
{
    m_element = m_element.copyWith(changes);
    refresh();
}

// Brings the display in line with m_element and may run any number of times. It must not set
// sliders or the override switches, whose signals lead back into change(); a slider would also
// snap an out-of-range value to its nearest end. The buttons checked here are connected to
// clicked, which setChecked does not emit.
void ReceiptElementEditorSheet::refresh()
{
    const ReceiptTemplateElement &e = m_element;
    if (m_imageBox) {
        const bool hasPath = e.imagePath && !e.imagePath->isEmpty();
        QPixmap shown;
        // The file is looked up again at each refresh, so one that has since vanished gives way to
        // the placeholder icon.
        if (hasPath && QFileInfo::exists(*e.imagePath)) {
            QImageReader reader(*e.imagePath);
            // Turns the picture the way its metadata says; QImageReader leaves that out by
            // default, and photos could appear sideways.
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            if (!image.isNull())
                shown = QPixmap::fromImage(image.scaled(QSize(240, 112), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        // Covers three cases at once: no path, a missing file and a file that cannot be decoded.
        if (shown.isNull())
            shown = SvgIcon::pixmap(QStringLiteral("picture"), QColor(0x9E, 0x9E, 0x9E), 40, devicePixelRatioF());
        m_imageBox->setPixmap(shown);
        m_imageBox->setProperty("showsImage", hasPath && QFileInfo::exists(*e.imagePath));
        m_upload->setText(e.imagePath ? QStringLiteral("Change") : QStringLiteral("Upload"));
        m_removeImage->setEnabled(e.imagePath.has_value());
    }
    // Has to keep the order in which buildAlignment adds its buttons. Kinds without that section
    // have an empty list, and the loop does nothing.
    const TextAlignLabel alignments[] = {TextAlignLabel::left, TextAlignLabel::center, TextAlignLabel::right,
                                         TextAlignLabel::justify};
    for (int i = 0; i < m_alignButtons.size(); ++i)
        m_alignButtons[i]->setChecked(alignments[i] == e.alignment);
    // One pointer stands for the whole section, since buildTextStyle creates all of these widgets
    // together.
    if (m_fontSizeOn) {
        // The switch decides between value and "Default"; toggled fires after the switch has its
        // new state, so isChecked is already right here.
        m_fontSizeValue->setText(m_fontSizeOn->isChecked() ? noDecimals(e.fontSize.value_or(9)) + QStringLiteral(" pt")
                                                           : QStringLiteral("Default"));
        m_fontSize->setVisible(m_fontSizeOn->isChecked());
        m_letterSpacingValue->setText(m_letterSpacingOn->isChecked() ? editorOneDecimal(e.letterSpacing.value_or(0))
                                                                     : QStringLiteral("Default"));
        m_letterSpacing->setVisible(m_letterSpacingOn->isChecked());
        m_lineSpacingValue->setText(m_lineSpacingOn->isChecked() ? editorOneDecimal(e.lineSpacing.value_or(1))
                                                                 : QStringLiteral("Default"));
        m_lineSpacing->setVisible(m_lineSpacingOn->isChecked());
        for (QAbstractButton *button : std::as_const(m_swatches)) {
            const QString hex = static_cast<ColorSwatch *>(button)->hex();
            // Without a colour of its own the element shows black as selected. A stored colour
            // that matches no swatch exactly, letter for letter, leaves all of them unselected.
            button->setChecked(e.fontColor ? *e.fontColor == hex : hex == QStringLiteral("#000000"));
        }
    }
    // Has to keep the order of the chips in buildLineStyle.
    const LineStyle styles[] = {LineStyle::solid, LineStyle::dashed, LineStyle::dotted, LineStyle::bold};
    for (int i = 0; i < m_lineStyles.size(); ++i)
        m_lineStyles[i]->setChecked(styles[i] == e.lineStyle);
    if (m_qrSource) {
        m_qrSizeValue->setText(QStringLiteral("QR Size: ") + noDecimals(e.qrSizeMm) + QStringLiteral(" mm"));
        // The field is only hidden, so its text is back when the custom source is chosen again.
        m_qrCustomData->setVisible(e.qrDataSource == QrDataSource::custom);
    }
    if (m_imageWidthValue) {
        // The fallbacks 80 and 30 repeat those in buildImageOptions and must change together with
        // them.
        m_imageWidthValue->setText(QStringLiteral("Width: ") + noDecimals(e.imageWidthMm.value_or(80)) +
                                   QStringLiteral(" mm"));
        m_imageHeightValue->setText(QStringLiteral("Height: ") + noDecimals(e.imageHeightMm.value_or(30)) +
                                    QStringLiteral(" mm"));
    }
}

// Runs in three stages: the picker returns a path, a worker copies the file, and the finished
// signal brings the copy's path back to the sheet. Each stage may find the sheet gone, hence the
// guarded pointer.
void ReceiptElementEditorSheet::pickImage()
{
    if (!m_picker)
        return;
    QPointer<ReceiptElementEditorSheet> self(this);
    // Folder, kind and time are taken as values now, so the later stages need nothing from the
    // sheet. The time in the file name is that of the button press, not of the copy.
    const QString folder = m_imageFolder;
    const ReceiptElementType type = m_element.type;
    const qint64 now = m_nowMs();
    m_picker->pickFromGallery(this, [self, folder, type, now](std::optional<QString> path) {
        // No path means nothing was picked, and the element stays as it is.
        if (!path || !self)
            return;
        // The copy runs on a worker; it finishes (and stays on disk) even when the sheet is
        // gone by then, but only an open sheet takes its path.
        auto *watcher = new QFutureWatcher<std::optional<QString>>(self.data());
        QObject::connect(watcher, &QFutureWatcherBase::finished, self.data(), [self, watcher] {
            // Deletion waits for the event loop, so reading the result on the next line is still
            // valid.
            watcher->deleteLater();
            const std::optional<QString> copied = watcher->result();
            // A closed sheet may exist for a while, so being alive is not enough and visibility is
            // tested too. A failed copy leaves the previous image in place.
            if (copied && self && self->isVisible())
                self->change({.imagePath = *copied});
        });
        // Set after the connect, so that a copy that finishes quickly cannot be missed. The
        // arguments are copied for the worker, which never touches the sheet.
        watcher->setFuture(QtConcurrent::run(persistReceiptImage, *path, folder, type, now));
    });
}

// Merges the typed texts into a copy of the working element and emits that; m_element itself does
// not receive them, and closing the sheet is left to the receiver.
void ReceiptElementEditorSheet::apply()
{
    // At most one of the two fields exists. With neither, the text is empty, which does no harm
    // because applyReceiptEditorTexts uses it only for kinds that have the field.
    const QString content = m_contentLines ? m_contentLines->toPlainText()
                            : m_contentLine ? m_contentLine->text()
                                            : QString();
    const QString custom = m_customText ? m_customText->toPlainText() : QString();
    Q_EMIT applied(applyReceiptEditorTexts(m_element, content, custom));
}

} // namespace zv
