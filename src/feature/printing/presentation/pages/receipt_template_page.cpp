/*
 * Shows one printer profile's receipt template for editing, with the element list beside a live
 * preview. The edits all go into a single ReceiptTemplateEditing, and an edit that reports a
 * change is followed by changed(), which redraws both panels and the undo and redo buttons. The
 * logo switch and height slider write to the same object but go through refreshLogo(), as they
 * have no place in the undo history. When the page is narrow, updateLayout() shows one panel at a
 * time. The result leaves the page only in save(), which hands it to the callback and then closes
 * the page.
 */
#include "feature/printing/presentation/pages/receipt_template_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "feature/printing/domain/entities/receipt_template_entity.h"
#include "shared/widgets/image_picker.h"
#include "feature/printing/presentation/widgets/receipt_element_editor_rules.h"
#include "feature/printing/presentation/widgets/receipt_element_editor_sheet.h"
#include "feature/printing/presentation/widgets/receipt_preview_view.h"
#include "feature/printing/presentation/widgets/receipt_template_add_sheet.h"
#include "feature/printing/presentation/widgets/receipt_template_editing.h"
#include "feature/printing/presentation/widgets/receipt_template_element_list.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// The logo height slider: 10 to 50 mm in steps of 5.
constexpr double logoMinMm = 10;
constexpr double logoStepMm = 5;
// Steps, not positions: (50 - 10) / 5 = 8, so the slider has nine positions, 0 to 8. Must be
// changed together with the minimum or the step.
constexpr int logoSteps = 8;

// Rounds to the nearest step, then clamps: 27 mm gives 3.4 and so index 3 (25 mm), while 60 mm
// gives 10 and is held at 8 (50 mm).
int logoIndexOf(double mm)
{
    return std::clamp(int(std::lround((mm - logoMinMm) / logoStepMm)), 0, logoSteps);
}

QToolButton *barButton(const QString &name, const QString &glyph, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // The disabled colour is written as HexArgb because the plain name() drops the alpha, which
    // would make a disabled button look enabled. Both colours are read once, when the button is
    // made.
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 18px; padding: 4px 8px; }"
                                         " QToolButton:disabled { color: %2; }")
                              .arg(AppTheme::current().scheme().onPrimary.name(),
                                   withOpacity(AppTheme::current().scheme().onPrimary, 0.38).name(QColor::HexArgb)));
    return button;
}

} // namespace

// m_editing is built from m_profile after the profile has been moved in, so m_profile must be
// declared ahead of it in the class. The navigator may be null; save() checks for it.
ReceiptTemplatePage::ReceiptTemplatePage(PrinterProfileEntity profile, SaveCallback onSave, Navigator *navigator,
                                         QWidget *parent)
    : QWidget(parent), m_profile(std::move(profile)), m_onSave(std::move(onSave)), m_navigator(navigator),
      m_editing(std::make_unique<ReceiptTemplateEditing>(m_profile.receiptTemplate)),
      m_picker(std::make_shared<FileDialogImagePicker>()), m_imageFolder(receiptImagesFolder())
{
    setObjectName(QStringLiteral("receiptTemplatePage"));

    m_appBar = new CustomAppBar(QStringLiteral("Edit Template \u2014 ") + m_profile.name, this);
    m_undo = barButton(QStringLiteral("templateUndo"), QStringLiteral("\u21B6"), QStringLiteral("Undo"), m_appBar);
    m_redo = barButton(QStringLiteral("templateRedo"), QStringLiteral("\u21B7"), QStringLiteral("Redo"), m_appBar);
    m_toggle = barButton(QStringLiteral("templatePreviewToggle"), QString(), QString(), m_appBar);
    m_save = new QPushButton(QStringLiteral("Save"), m_appBar);
    m_save->setObjectName(QStringLiteral("templateSave"));
    m_save->setProperty("variant", QStringLiteral("filled"));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                              .arg(AppTheme::current().scheme().onPrimary.name(),
                                   AppTheme::current().scheme().primary.name()));
    m_appBar->setActions({m_undo, m_redo, m_toggle, m_save});

    // Both panels must exist before the connections and first refresh below, which use m_list and
    // m_preview. buildListPanel() in turn reads its starting values from m_editing.
    m_listPanel = buildListPanel();
    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::VLine);
    m_divider->setProperty("divider", true);
    m_previewPanel = buildPreviewPanel();

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_listPanel, 3);
    body->addWidget(m_divider);
    body->addWidget(m_previewPanel, 2);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    column->addLayout(body, 1);

    connect(m_undo, &QToolButton::clicked, this, [this] {
        if (m_editing->undo())
            changed();
    });
    connect(m_redo, &QToolButton::clicked, this, [this] {
        if (m_editing->redo())
            changed();
    });
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        // The choice is kept while the page is wide and the button hidden, so narrowing the page
        // again brings back the same panel.
        m_showPreview = !m_showPreview;
        updateLayout();
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_list, &ReceiptTemplateElementList::editRequested, this, [this](int i) { showElementEditor(i); });
    connect(m_list, &ReceiptTemplateElementList::visibilityToggled, this, [this](int i) {
        if (m_editing->toggleVisibility(i))
            changed();
    });
    connect(m_list, &ReceiptTemplateElementList::removeRequested, this, [this](int i) {
        if (m_editing->remove(i))
            changed();
    });
    connect(m_list, &ReceiptTemplateElementList::reordered, this, [this](int from, int to) {
        if (m_editing->reorder(from, to))
            changed();
    });

    // The starting values were set before any signal was connected, so nothing has refreshed yet.
    // These calls fill the list and preview, set the undo and redo state, write the height label
    // and give the toggle its glyph.
    changed();
    refreshLogo();
    updateLayout();
}

// Defined here, where ReceiptTemplateEditing is a complete type, which deleting it through a
// unique_ptr requires.
ReceiptTemplatePage::~ReceiptTemplatePage() = default;

// Takes effect for the next editor sheet opened; one already open keeps the picker it was given.
void ReceiptTemplatePage::setImagePicker(std::shared_ptr<ImagePicker> picker)
{
    m_picker = std::move(picker);
}

void ReceiptTemplatePage::setImageFolder(const QString &folder)
{
    m_imageFolder = folder;
}

QWidget *ReceiptTemplatePage::buildListPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("templateListPanel"));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(6);

    m_showLogo = new QCheckBox(QStringLiteral("Show Logo"), panel);
    m_showLogo->setObjectName(QStringLiteral("templateShowLogo"));
    m_showLogo->setChecked(m_editing->showLogo());
    col->addWidget(m_showLogo);

    m_logoHeightRow = new QWidget(panel);
    m_logoHeightRow->setObjectName(QStringLiteral("templateLogoHeight"));
    auto *logoRow = new QHBoxLayout(m_logoHeightRow);
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->addWidget(plainLabel(QStringLiteral("Logo Height (mm)"), m_logoHeightRow));
    m_logoHeight = new QSlider(Qt::Horizontal, m_logoHeightRow);
    m_logoHeight->setObjectName(QStringLiteral("templateLogoHeightSlider"));
    m_logoHeight->setRange(0, logoSteps);
    // One unit is already 5 mm. Qt's default page step of 10 would jump across the whole range.
    m_logoHeight->setPageStep(1);
    // A stored height outside 10..50 (an imported profile) shows at the nearest end and
    // stays as it is until the slider moves.
    m_logoHeight->setValue(logoIndexOf(m_editing->logoHeightMm()));
    m_logoHeightValue = plainLabel(m_logoHeightRow);
    m_logoHeightValue->setObjectName(QStringLiteral("templateLogoHeightValue"));
    logoRow->addWidget(m_logoHeight, 1);
    logoRow->addWidget(m_logoHeightValue);
    col->addWidget(m_logoHeightRow);

    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("divider", true);
    col->addWidget(line);

    m_list = new ReceiptTemplateElementList(panel);
    col->addWidget(m_list, 1);

    auto *add = new QPushButton(QStringLiteral("Add Element"), panel);
    add->setObjectName(QStringLiteral("templateAddElement"));
    add->setProperty("variant", QStringLiteral("outlined"));
    add->setIcon(SvgIcon::icon(QStringLiteral("add"), AppTheme::current().scheme().primary, 18));
    col->addWidget(add);

    // Logo switch and height are no history steps: undo and redo leave them alone.
    connect(m_showLogo, &QCheckBox::toggled, this, [this](bool on) {
        m_editing->setShowLogo(on);
        refreshLogo();
    });
    // Connected only after the stored height was put on the slider, so that rounding is not
    // written back: a stored 27 mm stays 27 although the handle stands at 25. Once moved, index 3
    // stores 10 + 5 * 3 = 25 mm.
    connect(m_logoHeight, &QSlider::valueChanged, this, [this](int index) {
        m_editing->setLogoHeightMm(logoMinMm + logoStepMm * index);
        refreshLogo();
    });
    connect(add, &QPushButton::clicked, this, [this] { showAddElementSheet(); });
    return panel;
}

QWidget *ReceiptTemplatePage::buildPreviewPanel()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("templatePreviewPanel"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The preview keeps its own width, as the scroll area is not set to resize it. With this bar
    // off, anything wider than the panel is cut off, not scrolled to.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #FAFAFA; }"));
    m_preview = new ReceiptPreviewView(scroll);
    scroll->setWidget(m_preview);
    return scroll;
}

void ReceiptTemplatePage::showAddElementSheet()
{
    // The kinds present are taken as the sheet opens. The template changes only once a type is
    // chosen and add() accepts it.
    auto *sheet = new ReceiptTemplateAddSheet(m_editing->presentKinds(), this);
    connect(sheet, &ReceiptTemplateAddSheet::chosen, this, [this](ReceiptElementType type) {
        if (m_editing->add(type))
            changed();
    });
    sheet->open();
}

// Both handlers keep the index, not the element, so the elements must hold their order while the
// sheet is open. An index out of range opens nothing.
void ReceiptTemplatePage::showElementEditor(int index)
{
    if (index < 0 || index >= m_editing->count())
        return;
    const ReceiptTemplateElement &element = m_editing->at(index);
    // The sheet gets only a raw picker pointer, and setImagePicker() may replace m_picker while it
    // is open. The empty handler below exists for its capture, which is released with the sheet's
    // connections.
    auto *sheet = new ReceiptElementEditorSheet(element, element.isDeletable(), m_picker.get(), m_imageFolder, this);
    // The connection holds a reference, so the picker lives as long as the sheet does.
    connect(sheet, &QObject::destroyed, sheet, [picker = m_picker] {});
    connect(sheet, &ReceiptElementEditorSheet::applied, this, [this, sheet, index](const ReceiptTemplateElement &edited) {
        // The sheet is finished in either case; the result of replace() decides only whether the
        // page is redrawn.
        sheet->finish();
        if (m_editing->replace(index, edited))
            changed();
    });
    connect(sheet, &ReceiptElementEditorSheet::removeRequested, this, [this, sheet, index] {
        sheet->finish();
        if (m_editing->remove(index))
            changed();
    });
    sheet->open();
}

// Affects the preview's sample only and is not written to the template. The unchanged content is
// passed again so that it is shown with the new rate.
void ReceiptTemplatePage::setRielRate(double usdToKhrRate, qint64 rielStep)
{
    m_preview->setRielSample({usdToKhrRate, rielStep});
    m_preview->setContent(m_editing->elements(), m_editing->showLogo(), m_editing->logoHeightMm());
}

// Must follow each edit that enters the history, or the list, preview and buttons show the state
// before it. The logo row is left out, since undo and redo do not alter it.
void ReceiptTemplatePage::changed()
{
    m_list->setElements(m_editing->elements());
    m_preview->setContent(m_editing->elements(), m_editing->showLogo(), m_editing->logoHeightMm());
    m_undo->setEnabled(m_editing->canUndo());
    m_redo->setEnabled(m_editing->canRedo());
}

void ReceiptTemplatePage::refreshLogo()
{
    m_logoHeightRow->setVisible(m_editing->showLogo());
    // Shows the stored height, not the slider's position, so a stored 60 mm reads "60 mm" with the
    // handle at the 50 mm end.
    m_logoHeightValue->setText(QString::number(m_editing->logoHeightMm(), 'f', 0) + QStringLiteral(" mm"));
    m_preview->setContent(m_editing->elements(), m_editing->showLogo(), m_editing->logoHeightMm());
}

void ReceiptTemplatePage::updateLayout()
{
    // Measures the page itself, not the window; a width of exactly wideFrom counts as wide.
    const bool wide = width() >= wideFrom;
    m_toggle->setVisible(!wide);
    // Glyph and tip name the panel a click leads to, not the one on show.
    m_toggle->setText(m_showPreview ? QStringLiteral("\u2630") : QStringLiteral("\u25A4"));
    m_toggle->setToolTip(m_showPreview ? QStringLiteral("Show Elements") : QStringLiteral("Preview"));
    // With the line for the preview panel below, this leaves exactly one panel visible when narrow
    // and both when wide.
    m_listPanel->setVisible(wide || !m_showPreview);
    m_divider->setVisible(wide);
    m_previewPanel->setVisible(wide || m_showPreview);
}

void ReceiptTemplatePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// The callback runs before the page closes. A page held by the navigator is removed from it, and
// one that is its own window is closed; a page embedded elsewhere stays open. Removal comes last,
// so no member is used after it.
void ReceiptTemplatePage::save()
{
    const ReceiptTemplateEntity result = m_editing->currentTemplate();
    if (m_onSave)
        m_onSave(result);
    // Closes at once; storing is the caller's business.
    if (m_navigator && m_navigator->contains(this))
        m_navigator->removePage(this);
    else if (window() == this)
        close();
}

} // namespace zv
