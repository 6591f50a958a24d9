/*
 * Edits the name and print settings of one profile and saves them on request. setProfile() brings
 * the profile in and makes a working copy of its configuration; each control writes one field of
 * that copy through change(), which marks it dirty and calls render() to bring the controls in
 * line. Controls are written with their signals blocked, so drawing never counts as an edit. Save
 * merges name and copy into a new entity, stores it through the profile cubit and, for a receipt
 * profile, also updates the printer cubit.
 */
#include "feature/printing/presentation/widgets/profile_detail_configure_tab.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/widgets/profile_detail_icons.h"
#include "feature/printing/presentation/widgets/profile_detail_rules.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace zv {

namespace {

// Both limits must be multiples of the step, since slider positions come from dividing them by it:
// 500 / 500 = 1 up to 10000 / 500 = 20.
constexpr int kMinDelayMs = 500;
constexpr int kMaxDelayMs = 10000;
constexpr int kDelayStepMs = 500;
constexpr int kMaxRetries = 10;

QLabel *sectionHeading(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    QFont font = AppTheme::current().font(TextRole::titleSmall);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().primary);
    label->setPalette(palette);
    label->setContentsMargins(0, 12, 0, 4);
    return label;
}

QLabel *note(const QString &objectName, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setFont(AppTheme::current().font(TextRole::bodySmall));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
    label->setPalette(palette);
    return label;
}

// Adds caption and box to the column but no items. The caller fills the box, and has to do so
// before connecting its signal, or the first item would count as an edit.
QComboBox *dropdown(const QString &label, const QString &objectName, QWidget *parent, QVBoxLayout *column)
{
    column->addWidget(plainLabel(label, parent));
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    column->addWidget(box);
    return box;
}

// Finds the entry by its stored number, not by its text or position. A value without an entry
// gives index -1 and a blank box. The blocker matters most then: the handler would read no data,
// take it as 0 and write that into the configuration.
void selectData(QComboBox *box, int value)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(box->findData(value));
}

// Blocked so that placing the slider does not write its position back. Otherwise a stored value
// outside the range would be replaced by the nearest end as soon as it was drawn.
void placeSlider(QSlider *slider, int position)
{
    const QSignalBlocker blocker(slider);
    slider->setValue(position);
}

} // namespace

// Builds and fills the controls first and connects them last, because adding items or setting a
// slider's range can already emit change signals. Until setProfile() is called the controls show
// no profile and Save is disabled.
ProfileDetailConfigureTab::ProfileDetailConfigureTab(std::shared_ptr<PrinterProfileCubit> profiles,
                                                     std::shared_ptr<PrinterCubit> printer, QWidget *parent)
    : QWidget(parent), m_profiles(std::move(profiles)), m_printer(std::move(printer))
{
    setObjectName(QStringLiteral("profileConfigureTab"));
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);

    column->addWidget(sectionHeading(QStringLiteral("Profile Name"), content));
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Front Counter"));
    column->addWidget(m_name);

    column->addWidget(sectionHeading(QStringLiteral("Print Settings"), content));
    // The enum travels as an int in the item's data; the handler below casts it back, so the item
    // order carries no meaning.
    m_paper = dropdown(QStringLiteral("Paper Width"), QStringLiteral("profilePaperWidth"), content, column);
    for (PaperWidth width : {PaperWidth::mm58, PaperWidth::mm80})
        m_paper->addItem(enumName(width), int(width));
    // Left empty here: the languages depend on the profile's role, which is unknown until render()
    // has a configuration.
    m_language = dropdown(QStringLiteral("Printer Language"), QStringLiteral("profileLanguage"), content, column);

    // Groups what concerns receipts alone, so render() can hide notes, caption and box with one
    // call.
    m_receiptOnly = new QWidget(content);
    m_receiptOnly->setObjectName(QStringLiteral("profileReceiptOutput"));
    auto *receiptColumn = new QVBoxLayout(m_receiptOnly);
    receiptColumn->setContentsMargins(0, 0, 0, 0);
    receiptColumn->setSpacing(8);
    auto *escPosNote = note(QStringLiteral("profileEscPosNote"), m_receiptOnly);
    escPosNote->setText(QStringLiteral("Receipt profiles always use ESC/POS so thermal printers receive executable "
                                       "commands instead of label-language text."));
    receiptColumn->addWidget(escPosNote);
    m_output = dropdown(QStringLiteral("Receipt Output"), QStringLiteral("profileOutputMode"), m_receiptOnly,
                        receiptColumn);
    m_output->addItem(QStringLiteral("Thermal printer"), int(ReceiptOutputMode::thermalCommand));
    m_output->addItem(QStringLiteral("PDF / System printer"), int(ReceiptOutputMode::pdf));
    m_outputNote = note(QStringLiteral("profileOutputNote"), m_receiptOnly);
    receiptColumn->addWidget(m_outputNote);
    column->addWidget(m_receiptOnly);

    m_dpi = dropdown(QStringLiteral("Label DPI"), QStringLiteral("profileLabelDpi"), content, column);
    for (int dpi : {203, 300})
        m_dpi->addItem(QString::number(dpi) + QStringLiteral(" DPI"), dpi);

    column->addWidget(sectionHeading(QStringLiteral("Behavior"), content));
    m_autoPrint = new QCheckBox(QStringLiteral("Auto-print on Payment"), content);
    m_autoPrint->setObjectName(QStringLiteral("profileAutoPrint"));
    column->addWidget(m_autoPrint);
    auto *autoNote = note(QStringLiteral("profileAutoPrintNote"), content);
    autoNote->setText(QStringLiteral("Automatically print receipt after payment"));
    column->addWidget(autoNote);

    m_retriesLine = plainLabel(content);
    m_retriesLine->setObjectName(QStringLiteral("profileRetriesLine"));
    column->addWidget(m_retriesLine);
    m_retries = new QSlider(Qt::Horizontal, content);
    m_retries->setObjectName(QStringLiteral("profileRetries"));
    m_retries->setRange(0, kMaxRetries);
    m_retries->setPageStep(1);
    m_retries->setTickPosition(QSlider::TicksBelow);
    column->addWidget(m_retries);

    m_delayLine = plainLabel(content);
    m_delayLine->setObjectName(QStringLiteral("profileDelayLine"));
    column->addWidget(m_delayLine);
    // Positions count steps of 500 ms from 500 ms, so every position is a valid delay.
    m_delay = new QSlider(Qt::Horizontal, content);
    m_delay->setObjectName(QStringLiteral("profileRetryDelay"));
    m_delay->setRange(kMinDelayMs / kDelayStepMs, kMaxDelayMs / kDelayStepMs);
    m_delay->setPageStep(1);
    m_delay->setTickPosition(QSlider::TicksBelow);
    column->addWidget(m_delay);

    m_save = new QPushButton(QStringLiteral("Save"), content);
    m_save->setObjectName(QStringLiteral("profileSave"));
    m_save->setProperty("variant", QStringLiteral("filled"));
    m_save->setIcon(QIcon(profileDetailIcon(ProfileDetailIcon::save, Qt::white, 18, devicePixelRatioF())));
    m_save->setMinimumHeight(44);
    m_save->setEnabled(false);
    column->addSpacing(8);
    column->addWidget(m_save);
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // The name is not part of the configuration, so typing only marks the tab dirty; save() reads
    // the field itself.
    connect(m_name, &QLineEdit::textChanged, this, [this] { setDirty(true); });
    // This handler and those below copy the working configuration with a single field replaced, so
    // choices already made in other controls survive.
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this](int index) {
        change(m_config.copyWith({.paperWidth = PaperWidth(m_paper->itemData(index).toInt())}));
    });
    connect(m_language, &QComboBox::currentIndexChanged, this, [this](int index) {
        change(m_config.copyWith({.printerLanguage = PrinterLanguage(m_language->itemData(index).toInt())}));
    });
    connect(m_output, &QComboBox::currentIndexChanged, this, [this](int index) {
        change(m_config.copyWith({.receiptOutputMode = ReceiptOutputMode(m_output->itemData(index).toInt())}));
    });
    connect(m_dpi, &QComboBox::currentIndexChanged, this,
            [this](int index) { change(m_config.copyWith({.labelDpi = m_dpi->itemData(index).toInt()})); });
    connect(m_autoPrint, &QCheckBox::toggled, this,
            [this](bool on) { change(m_config.copyWith({.autoPrintOnPayment = on})); });
    connect(m_retries, &QSlider::valueChanged, this,
            [this](int value) { change(m_config.copyWith({.maxRetries = value})); });
    // Turns a position back into milliseconds: position 3 gives 3 * 500 = 1500.
    connect(m_delay, &QSlider::valueChanged, this,
            [this](int position) { change(m_config.copyWith({.retryDelayMs = position * kDelayStepMs})); });
    connect(m_save, &QPushButton::clicked, this, &ProfileDetailConfigureTab::save);
}

ProfileDetailConfigureTab::~ProfileDetailConfigureTab() = default;

// May be called again for the same profile, for instance after a save. The name field is filled
// the first time only, so later calls keep the typed text. Pending choices are dropped only when
// the incoming configuration differs from the last one received; with an equal one they stay, and
// so does the dirty mark.
void ProfileDetailConfigureTab::setProfile(const PrinterProfileEntity &profile)
{
    const bool first = !m_profile;
    // Compared before m_profile is overwritten, and against the configuration as received, not the
    // normalized working copy. Otherwise a profile that normalizing alters would look new at each
    // call and wipe the edits.
    const bool newConfig = first || profile.config != m_profile->config;
    m_profile = profile;
    if (first) {
        const QSignalBlocker blocker(m_name);
        m_name->setText(profile.name);
    }
    if (newConfig) {
        m_config = normalizedForRole(profile.config);
        m_dirty = false;
    }
    render();
}

// The dirty mark is set before render(), which takes the state of the Save button from it.
void ProfileDetailConfigureTab::change(const PrinterConfig &config)
{
    m_config = config;
    m_dirty = true;
    render();
}

void ProfileDetailConfigureTab::setDirty(bool dirty)
{
    m_dirty = dirty;
    m_save->setEnabled(m_dirty);
}

// Shows the working copy and never alters it. The name field is left out, so a redraw cannot
// disturb typing.
void ProfileDetailConfigureTab::render()
{
    selectData(m_paper, int(m_config.paperWidth));

    const QList<PrinterLanguage> languages = allowedLanguagesFor(m_config.profile);
    if (m_language->count() != languages.size()) {
        // clear() and the first addItem() both move the current index; unblocked, they would
        // change the language in the middle of drawing. The right entry is selected right after
        // the refill.
        const QSignalBlocker blocker(m_language);
        m_language->clear();
        for (PrinterLanguage language : languages)
            m_language->addItem(enumName(language), int(language));
    }
    selectData(m_language, int(m_config.printerLanguage));

    const bool receipt = m_config.profile == PrinterProfile::receipt;
    // Hiding the group does not reset the output mode; the working copy keeps its value for roles
    // that do not show it.
    m_receiptOnly->setVisible(receipt);
    selectData(m_output, int(m_config.receiptOutputMode));
    m_outputNote->setText(m_config.receiptOutputMode == ReceiptOutputMode::pdf
                              ? QStringLiteral("Receipts render to a PDF and open the system print dialog \u2014 "
                                               "works with any installed/PDF printer.")
                              : QStringLiteral("Receipts stream raw ESC/POS commands straight to the connected "
                                               "thermal printer."));
    // A stored DPI other than 203 or 300 leaves the box blank, yet stays in the working copy until
    // an entry is picked.
    selectData(m_dpi, m_config.labelDpi);
    {
        const QSignalBlocker blocker(m_autoPrint);
        m_autoPrint->setChecked(m_config.autoPrintOnPayment);
    }

    // A stored value outside a slider's range (an imported profile, say) is kept until the
    // slider moves; the slider stands at its nearest end meanwhile.
    m_retriesLine->setText(QStringLiteral("Max Retries: ") + QString::number(m_config.maxRetries));
    placeSlider(m_retries, sliderStepFor(m_config.maxRetries, 0, kMaxRetries, 1));
    m_retries->setToolTip(QString::number(m_retries->value()));
    m_delayLine->setText(QStringLiteral("Retry Delay: ") + retryDelayText(m_config.retryDelayMs));
    // The helper's result is in milliseconds and is divided by the step to get a position: 1500
    // gives 3, and a stored 20000 ends at 10000 / 500 = 20.
    placeSlider(m_delay, sliderStepFor(m_config.retryDelayMs, kMinDelayMs, kMaxDelayMs, kDelayStepMs) / kDelayStepMs);
    m_delay->setToolTip(retryDelayText(m_delay->value() * kDelayStepMs));

    m_save->setEnabled(m_dirty);
}

// Does nothing before the first setProfile(). A name of spaces only keeps the stored name, so a
// profile cannot lose its name here. The tab's own m_profile is not touched; it changes when the
// owner passes the saved profile back in.
void ProfileDetailConfigureTab::save()
{
    if (!m_profile)
        return;
    const QString typed = m_name->text().trimmed();
    const PrinterProfileEntity updated =
        m_profile->copyWith({.name = typed.isEmpty() ? m_profile->name : typed, .config = m_config});
    (void)saveProfile(updated);
}

// Takes the profile by value because the caller's local is gone once the coroutine suspends; a
// reference would dangle after the first co_await.
Job<> ProfileDetailConfigureTab::saveProfile(PrinterProfileEntity profile)
{
    // Local copies hold both cubits in the coroutine's own frame, so they outlive each suspension.
    const std::shared_ptr<PrinterProfileCubit> profiles = m_profiles;
    const std::shared_ptr<PrinterCubit> printer = m_printer;
    co_await profiles->saveProfile(profile);
    // A failed save is read from the cubit's state after the await. Returning here skips
    // setDirty(false), so the user can press Save again.
    if (profiles->state().status == PrinterProfileStatus::error) {
        // The edits stay; the holder's reason is worth telling.
        AppMessage::error(this, profiles->state().errorMessage.value_or(QStringLiteral("Save failed.")));
        co_return;
    }
    // Only a receipt profile becomes the printer cubit's configuration. This comes after the
    // profile is stored, so if the update throws, the profile is already saved; the reason is
    // shown and no success message follows.
    if (profile.config.profile == PrinterProfile::receipt) {
        try {
            co_await printer->updateConfig(profile.printerConfig());
        } catch (const std::exception &e) {
            AppMessage::error(this, errorMessage(e));
            co_return;
        }
    }
    // Reached only when each needed step has succeeded, so the Save button goes grey together with
    // the success message.
    setDirty(false);
    AppMessage::success(this, QStringLiteral("Settings saved."));
}

} // namespace zv
