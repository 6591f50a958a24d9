/*
 * Shows the form that creates a unit or edits one, and saves it through the UnitManagementCubit it
 * is given. The constructor makes the fields, chips and preview labels once and keeps them in
 * Parts; arrange() then moves those same widgets between phone, tablet and desktop arrangements as
 * the width changes, so typed text survives. Typing and chip clicks refresh the live preview. On a
 * press, submit() validates, builds the request body, awaits the cubit and leaves the page if the
 * answer is true, while errors come back through the cubit's state and appear as a message.
 */
#include "feature/uom/presentation/pages/unit_form_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/ordered_json.h"
#include "feature/uom/data/models/unit_model.h"
#include "feature/uom/presentation/cubit/unit_management_cubit.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/unsaved_input.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

// Turns what the user types into capitals and keeps the cursor or selection in place. It listens
// to textEdited, which Qt emits for the user's edits but not for setText, so the rewrite does not
// call the handler again.
void installUpperCaseTextFormatter(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        // Text already in capitals is left alone, as setText would drop the undo history for
        // nothing.
        if (upper == text)
            return;
        // Read before setText, which moves the cursor to the end and clears the selection. Typing
        // b inside "AC" gives "AbC" with the cursor at 2; setText("ABC") moves it to 3, and it is
        // then put back to 2.
        const int cursor = edit->cursorPosition();
        const int selectionStart = edit->selectionStart();
        const int selectionLength = edit->selectionLength();
        edit->setText(upper);
        // selectionStart() is -1 when nothing is selected; then the cursor alone is restored.
        if (selectionStart >= 0 && selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
    });
}

namespace {

enum class UnitFormLayout { phone, tablet, desktop };

// Tested from the desktop threshold down; a width equal to a threshold already takes that layout.
UnitFormLayout unitFormLayoutFor(int width)
{
    if (width >= UnitFormPage::desktopFrom)
        return UnitFormLayout::desktop;
    if (width >= UnitFormPage::tabletFrom)
        return UnitFormLayout::tablet;
    return UnitFormLayout::phone;
}

// Stacks the fields in a white card with a thin line between neighbours, so three fields get two
// lines. Adding a field to the card's layout makes it a child of the card, which takes it out of
// whatever card held it before. The card itself has no parent until the caller places it.
QFrame *unitFormCard(const QList<QWidget *> &fields)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("unitFormCard"));
    // The rule names the card, so the background and rounding do not spread to the fields inside.
    card->setStyleSheet(QStringLiteral("#unitFormCard { background: white; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(card);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
            column->addWidget(divider);
        }
        column->addWidget(fields[i]);
    }
    return card;
}

QLabel *unitFormSectionTitle(const QString &text)
{
    auto *title = plainLabel(text.toUpper());
    title->setObjectName(QStringLiteral("unitFormSection"));
    title->setStyleSheet(QStringLiteral("color: #757575; font-weight: 700; letter-spacing: 1px; font-size: 12px;"));
    return title;
}

} // namespace

// What the page keeps between events. The widget pointers are plain: Qt's parent tree owns the
// widgets, and they stay valid across layouts because arrange() moves them into new cards before
// the old content goes.
struct UnitFormPage::Parts {
    UnitFormPage *page = nullptr;
    // Empty while creating. It decides the title, the button's text, whether the code can be
    // typed, and which cubit call submit() makes.
    std::optional<Unit> unit;
    // Turns null when the holder is destroyed, so it is tested before each use.
    QPointer<UnitManagementCubit> cubit;
    UnitType unitType = UnitType::quantity;
    bool saving = false;
    // Empty until the first arrange(), so that call builds a layout whatever the width is.
    std::optional<UnitFormLayout> layoutShown;

    CustomTextField *name = nullptr;
    CustomTextField *nameKm = nullptr;
    CustomTextField *code = nullptr;
    CustomTextField *symbol = nullptr;
    CustomTextField *rate = nullptr;
    CustomTextField *description = nullptr;
    QWidget *typeSelector = nullptr;
    // In the order of allUnitTypes(); refreshChips() pairs the two lists by index.
    QList<QPushButton *> typeChips;
    QFrame *preview = nullptr;
    QLabel *previewBadge = nullptr;
    QLabel *previewName = nullptr;
    QLabel *previewKm = nullptr;
    QLabel *previewType = nullptr;
    QScrollArea *scroll = nullptr;
    QPushButton *submitButton = nullptr;
    QProgressBar *submitSpinner = nullptr;

    void buildPreview();
    void refreshPreview();
    void refreshChips();
    void arrange(UnitFormLayout layout);
    QObject *lifetimeOwner() const { return page; }
    void setSaving(bool on);
    Job<> submit();
};

UnitFormPage::UnitFormPage(std::optional<Unit> unit, UnitManagementCubit *cubit, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    setObjectName(QStringLiteral("unitFormPage"));
    m_d->page = this;
    m_d->unit = std::move(unit);
    m_d->cubit = cubit;
    // Read from the stored unit, since the parameter has just been moved from.
    const bool editing = m_d->unit.has_value();
    if (editing)
        m_d->unitType = m_d->unit->unitType;
    const AppTheme &theme = AppTheme::current();

    auto *bar = new CustomAppBar(editing ? QStringLiteral("Edit Unit") : QStringLiteral("New Unit"), this);
    bar->setObjectName(QStringLiteral("unitFormAppBar"));
    m_d->submitButton = new QPushButton(editing ? QStringLiteral("Save") : QStringLiteral("Create"));
    m_d->submitButton->setObjectName(QStringLiteral("unitFormSubmit"));
    m_d->submitButton->setProperty("variant", QStringLiteral("filled"));
    // Keeps the button from shrinking to nothing when setSaving() empties its text.
    m_d->submitButton->setMinimumWidth(88);
    m_d->submitSpinner = new QProgressBar(m_d->submitButton);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    m_d->submitSpinner->setRange(0, 0);
    m_d->submitSpinner->setTextVisible(false);
    m_d->submitSpinner->setFixedSize(40, 5);
    auto *spinnerRow = new QHBoxLayout(m_d->submitButton);
    spinnerRow->addWidget(m_d->submitSpinner, 0, Qt::AlignCenter);
    m_d->submitSpinner->hide();
    connect(m_d->submitButton, &QPushButton::clicked, this, [this] { (void)m_d->submit(); });
    bar->setActions({m_d->submitButton});

    // Spaces alone count as empty, so "  " is refused as well.
    auto required = [](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return QStringLiteral("Required");
        return std::nullopt;
    };
    m_d->name = new CustomTextField(QString(), 1, this);
    m_d->name->setObjectName(QStringLiteral("unitFormName"));
    m_d->name->setHint(QStringLiteral("e.g. Kilogram"));
    m_d->name->setValidator(required);
    m_d->nameKm = new CustomTextField(QString(), 1, this);
    m_d->nameKm->setObjectName(QStringLiteral("unitFormNameKm"));
    m_d->nameKm->setHint(QStringLiteral("e.g. គីឡូក្រាម"));
    m_d->code = new CustomTextField(QStringLiteral("Unit Code"), 1, this);
    m_d->code->setObjectName(QStringLiteral("unitFormCode"));
    // An existing unit's code is shown but locked. It gets neither the validator nor the capitals,
    // so a code stored in small letters appears as it is.
    if (editing) {
        m_d->code->setHint(QStringLiteral("Code cannot be changed"));
        m_d->code->setEnabled(false);
    } else {
        m_d->code->setHint(QStringLiteral("e.g. KG"));
        m_d->code->setValidator(required);
        if (auto *edit = qobject_cast<QLineEdit *>(m_d->code->editor()))
            installUpperCaseTextFormatter(edit);
    }
    m_d->symbol = new CustomTextField(QStringLiteral("Display Symbol"), 1, this);
    m_d->symbol->setObjectName(QStringLiteral("unitFormSymbol"));
    m_d->symbol->setHint(QStringLiteral("e.g. kg, pcs, L"));
    m_d->symbol->setValidator(required);
    m_d->rate = new CustomTextField(QStringLiteral("Conversion Rate"), 1, this);
    m_d->rate->setObjectName(QStringLiteral("unitFormRate"));
    m_d->rate->setKeyboardType(Qt::ImhFormattedNumbersOnly);
    // The checks run from form to range. An empty text passes the first and gives no value for the
    // other two, so the rate stays optional. "abc" stops at the first check and "-1" at the
    // second.
    m_d->rate->setValidator([](const QString &text) -> std::optional<QString> {
        if (!isValidUnitRate(text))
            return QStringLiteral("Enter a valid number");
        if (const std::optional<double> value = parseUnitRate(text); value && *value < 0)
            return QStringLiteral("The conversion rate cannot be negative");
        // Its reading stays ("1e3" is 1000); past a billion no unit can mean it.
        const NumberRule most{0, 1e9, false, false};
        // The value is written out in plain digits before readNumber words the problem: "2e9" is
        // passed on as "2000000000". Exactly 1e9 is still accepted.
        if (const std::optional<double> value = parseUnitRate(text); value && *value > most.maximum)
            return readNumber(QString::number(*value, 'f', 0), most).problem;
        return std::nullopt;
    });
    m_d->description = new CustomTextField(QStringLiteral("Description"), 3, this);
    m_d->description->setObjectName(QStringLiteral("unitFormDescription"));
    // Filled before textChanged is connected further down, because refreshPreview() needs labels
    // that do not exist yet.
    if (editing) {
        m_d->name->setText(m_d->unit->name);
        m_d->nameKm->setText(m_d->unit->nameKm.value_or(QString()));
        m_d->code->setText(m_d->unit->code);
        m_d->symbol->setText(m_d->unit->symbol);
        m_d->description->setText(m_d->unit->description.value_or(QString()));
        // A unit without a rate leaves the field empty, which the validator accepts.
        if (m_d->unit->conversionRate)
            m_d->rate->setText(QString::fromLatin1(json::decimalJson(*m_d->unit->conversionRate)));
    }

    m_d->typeSelector = new QWidget(this);
    m_d->typeSelector->setObjectName(QStringLiteral("unitFormTypeSelector"));
    {
        auto *column = new QVBoxLayout(m_d->typeSelector);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(plainLabel(QStringLiteral("Unit Type")));
        auto *chips = new QGridLayout;
        chips->setSpacing(8);
        int i = 0;
        for (UnitType type : allUnitTypes()) {
            auto *chip = new QPushButton(unitTypeEmoji(type) + u' ' + unitTypeLabel(type));
            chip->setObjectName(QStringLiteral("unitFormType_") + unitTypeWire(type));
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            // The click stores the type first, since both refreshes read it. Refreshing the chips
            // also undoes Qt's own toggle: clicking the selected chip would otherwise uncheck it
            // and leave none marked.
            connect(chip, &QPushButton::clicked, this, [this, type] {
                m_d->unitType = type;
                m_d->refreshChips();
                m_d->refreshPreview();
            });
            // Four chips to a row: the seven types fill row 0 and three places of row 1. Pack,
            // with i = 5, lands in row 1, column 1.
            chips->addWidget(chip, i / 4, i % 4);
            m_d->typeChips.append(chip);
            ++i;
        }
        column->addLayout(chips);
    }
    // Has to come before the connections and the first refresh, which write to the labels made
    // here.
    m_d->buildPreview();
    for (CustomTextField *field : {m_d->name, m_d->nameKm, m_d->symbol})
        connect(field, &CustomTextField::textChanged, this, [this] { m_d->refreshPreview(); });

    m_d->scroll = new QScrollArea(this);
    m_d->scroll->setObjectName(QStringLiteral("unitFormScroll"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->scroll->setStyleSheet(QStringLiteral("QScrollArea { background: #F5F5F5; }"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->scroll, 1);

    // The cubit must not be null here, although later uses allow for its end. With the page as
    // context, the connection ends with the page. The cubit drops an error on its next emission,
    // so one failure is not shown again by a later search or filter.
    connect(cubit, &StateHolder::stateChanged, this, [this] {
        if (m_d->cubit && m_d->cubit->state().error)
            AppMessage::error(this, *m_d->cubit->state().error);
    });
    m_d->refreshChips();
    m_d->refreshPreview();
    // Comes last, as it moves the finished fields and the preview into the scroll area. The width
    // may not be the final one yet; resizeEvent() arranges again when the real size calls for
    // another layout.
    m_d->arrange(unitFormLayoutFor(width()));
    Q_UNUSED(theme);
}

UnitFormPage::~UnitFormPage() = default;

void UnitFormPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Called for each resize, but arrange() returns at once while the layout stays the same.
    m_d->arrange(unitFormLayoutFor(event->size().width()));
}

// Makes the preview card and its labels once, without texts that depend on the input;
// refreshPreview() fills those in. The card has no parent until arrange() places it.
void UnitFormPage::Parts::buildPreview()
{
    const AppTheme &theme = AppTheme::current();
    preview = new QFrame;
    preview->setObjectName(QStringLiteral("unitFormPreview"));
    preview->setStyleSheet(QStringLiteral("#unitFormPreview { background: %1; border-radius: 14px; } #unitFormPreview QLabel { color: white; }")
                               .arg(theme.scheme().primary.name()));
    auto *column = new QVBoxLayout(preview);
    column->setContentsMargins(16, 12, 16, 16);
    auto *header = plainLabel(QStringLiteral("\U0001F441 Live Preview"), preview);
    header->setObjectName(QStringLiteral("unitFormPreviewHeader"));
    column->addWidget(header);
    auto *row = new QHBoxLayout;
    previewBadge = plainLabel(preview);
    previewBadge->setObjectName(QStringLiteral("unitFormPreviewBadge"));
    previewBadge->setFixedSize(64, 64);
    previewBadge->setAlignment(Qt::AlignCenter);
    previewBadge->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.25); border-radius: 12px; font-size: 20px; font-weight: 700;"));
    row->addWidget(previewBadge);
    auto *texts = new QVBoxLayout;
    previewName = plainLabel(preview);
    previewName->setObjectName(QStringLiteral("unitFormPreviewName"));
    previewName->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    previewKm = plainLabel(preview);
    previewKm->setObjectName(QStringLiteral("unitFormPreviewKm"));
    previewType = new QLabel(preview);
    // Rich text is needed for the coloured dot. The markup takes in just the type's colour and
    // label, never what the user typed.
    previewType->setTextFormat(Qt::RichText); // the console's own dot and type name
    previewType->setObjectName(QStringLiteral("unitFormPreviewType"));
    texts->addWidget(previewName);
    texts->addWidget(previewKm);
    texts->addWidget(previewType, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    column->addLayout(row);
}

// Copies the trimmed input into the preview. An empty symbol shows a dash and an empty name a
// placeholder, while an empty Khmer name hides its label so that no gap is left.
void UnitFormPage::Parts::refreshPreview()
{
    const QString symbolText = symbol->text().trimmed();
    previewBadge->setText(symbolText.isEmpty() ? QStringLiteral("\u2014") : symbolText);
    const QString nameText = name->text().trimmed();
    previewName->setText(nameText.isEmpty() ? QStringLiteral("Unit Name") : nameText);
    const QString kmText = nameKm->text().trimmed();
    previewKm->setText(kmText);
    previewKm->setVisible(!kmText.isEmpty());
    // For volume, %1 becomes #00695c and %2 becomes Volume.
    previewType->setText(QStringLiteral("<span style='color:%1'>\u25CF</span> %2")
                             .arg(unitTypeColor(unitType).name(), unitTypeLabel(unitType)));
    // A widget's own style sheet wins over its parent's, so this label gets dark text despite the
    // card's rule for white labels.
    previewType->setStyleSheet(QStringLiteral("background: white; color: #212121; border-radius: 10px; padding: 2px 10px;"));
}

// Makes the chips agree with unitType, so at most one is checked. The look is set by hand for both
// cases, because the sheets have no rule for the checked state.
void UnitFormPage::Parts::refreshChips()
{
    const QString primary = AppTheme::current().scheme().primary.name();
    const QList<UnitType> &types = allUnitTypes();
    for (int i = 0; i < typeChips.size(); ++i) {
        const bool on = types[i] == unitType;
        typeChips[i]->setChecked(on);
        typeChips[i]->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 6px 12px; }").arg(primary)
                                       : QStringLiteral("QPushButton { background: white; color: #424242; border: 1px solid #E0E0E0; border-radius: 16px; padding: 6px 12px; }"));
    }
}

// Builds the frame for one layout around the existing fields. It needs the fields, the type
// selector, the preview and the scroll area, so the constructor calls it at its end.
void UnitFormPage::Parts::arrange(UnitFormLayout layout)
{
    // Without this check, each pixel of a resize would rebuild the whole arrangement.
    if (layoutShown == layout)
        return;
    layoutShown = layout;
    const bool twoColumns = layout == UnitFormLayout::desktop;
    name->setLabel(twoColumns ? QStringLiteral("Name (English)") : QStringLiteral("Unit Name (English)"));
    nameKm->setLabel(twoColumns ? QStringLiteral("Name (Khmer)") : QStringLiteral("Unit Name (Khmer)"));
    rate->setHint(twoColumns ? QStringLiteral("e.g. 1000") : QStringLiteral("e.g. 1000 (if 1 kg = 1000 g)"));
    description->setHint(twoColumns ? QStringLiteral("Optional notes about this unit") : QStringLiteral("Optional notes"));

    // The fields move into the new arrangement; the old one goes once it is empty.
    auto *outer = new QWidget;
    outer->setObjectName(QStringLiteral("unitFormOuter"));
    auto *centre = new QHBoxLayout(outer);
    centre->setContentsMargins(layout == UnitFormLayout::phone ? 16 : 24, 16, layout == UnitFormLayout::phone ? 16 : 24, 24);
    auto *body = new QWidget(outer);
    body->setObjectName(QStringLiteral("unitFormBody"));
    // On a phone the body has no width limit and takes all the space. On wider layouts its stretch
    // of 100 against 1 on each side lets it grow up to 580 or 680 pixels, and what is left is
    // shared by the two sides, which centres it.
    if (layout != UnitFormLayout::phone)
        body->setMaximumWidth(twoColumns ? 680 : 580);
    centre->addStretch(layout == UnitFormLayout::phone ? 0 : 1);
    centre->addWidget(body, layout == UnitFormLayout::phone ? 1 : 100);
    centre->addStretch(layout == UnitFormLayout::phone ? 0 : 1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The preview opens the desktop form; in the single column it closes it, so the fields come
    // first.
    if (twoColumns)
        column->addWidget(preview);
    column->addWidget(unitFormSectionTitle(QStringLiteral("Unit Identity")));
    if (twoColumns) {
        auto *row = new QHBoxLayout;
        row->addWidget(unitFormCard({name, nameKm}));
        row->addWidget(unitFormCard({code, symbol}));
        column->addLayout(row);
    } else {
        column->addWidget(unitFormCard({name, nameKm}));
        column->addWidget(unitFormCard({code, symbol}));
    }
    column->addWidget(unitFormSectionTitle(QStringLiteral("Classification")));
    column->addWidget(unitFormCard({typeSelector}));
    column->addWidget(unitFormSectionTitle(QStringLiteral("Additional Info")));
    if (twoColumns) {
        auto *row = new QHBoxLayout;
        row->addWidget(unitFormCard({rate}));
        row->addWidget(unitFormCard({description}));
        column->addLayout(row);
    } else {
        column->addWidget(unitFormCard({rate, description}));
        column->addWidget(preview);
    }
    // Takes up the spare height, so that a short form stays at the top.
    column->addStretch();
    // Done last: a parent deletes its children, so the old content may go only after the fields
    // have moved out of it.
    replaceScrollContent(scroll, outer);
}

// Keeps the flag, the button and the spinner in step. The text is emptied because the spinner sits
// on the button itself.
void UnitFormPage::Parts::setSaving(bool on)
{
    saving = on;
    submitButton->setEnabled(!on);
    submitButton->setText(on ? QString() : (unit ? QStringLiteral("Save") : QStringLiteral("Create")));
    submitSpinner->setVisible(on);
}

// Saves the form once. A second press during a save, or one after the holder is gone, does
// nothing.
Job<> UnitFormPage::Parts::submit()
{
    if (saving || !cubit)
        co_return;
    bool ok = true;
    for (CustomTextField *field : {name, code, symbol, rate})
        ok = field->validate() && ok;
    if (!ok)
        co_return;
    setSaving(true);
    // Taken from the widgets before the first await, so the request holds what was there at the
    // press.
    const UnitFormInput input{name->text(), nameKm->text(), code->text(), symbol->text(),
                              unitType,     description->text(), rate->text()};
    const json::OrderedObject body = unitRequestBody(input, unit);
    bool done = false;
    try {
        if (unit)
            done = co_await cubit->updateUnit(unit->id, body);
        else
            done = co_await cubit->createUnit(body);
    } catch (const JobAbandoned &) {
        // The list's holder closed under the form: nothing was confirmed.
    }
    // Reached after success, refusal and an abandoned job alike, so the button does not stay
    // locked.
    setSaving(false);
    // If the save failed, the page stays open with its input for another try. The true value tells
    // whoever opened the page that a unit was saved.
    if (done)
        if (Navigator *navigator = Navigator::holding(page))
            navigator->pop(QVariant(true));
}

} // namespace zv
