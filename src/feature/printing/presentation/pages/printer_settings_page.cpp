/*
 * Shows the printer profiles as a list and starts the work on them: create, import, export,
 * delete, set default and open the detail page. Data flows one way: an action calls the profile
 * holder, the holder changes its state, and a state change makes render() build the list anew
 * instead of updating tiles in place. Failures of create, delete and set default are read from
 * that state once the job has ended and shown as a message. Permission decides which controls are
 * visible, and the guarded actions ask again when they run. The page closes the shared holder when
 * it is destroyed.
 */
#include "feature/printing/presentation/pages/printer_settings_page.h"

#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/printer_profile_tile.h"
#include "feature/printing/presentation/pages/profile_detail_page.h"
#include "feature/printing/presentation/pages/profile_dialog_frame.h"
#include "feature/printing/presentation/pages/profile_export.h"
#include "feature/printing/presentation/pages/profile_import.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include "shared/bloc/permission_cubit.h"
#include "shared/bloc/root_permissions.h"
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

using profile_dialog::button;
using profile_dialog::buttonRow;
using profile_dialog::column;
using profile_dialog::newDialog;
using profile_dialog::titleLabel;

namespace {

// Adding, importing, editing and deleting profiles is for holders of the store settings pair;
// the others see the list.
bool administersPrinters()
{
    // Without a permission holder the answer is no, so the page falls back to the plain list.
    const PermissionCubit *permissions = rootPermissions();
    return permissions && permissions->hasPermission(QStringLiteral("settings"), QStringLiteral("manage"));
}

} // namespace

PrinterSettingsPage::PrinterSettingsPage(std::shared_ptr<PrinterProfileCubit> profiles,
                                         std::shared_ptr<PrinterCubit> printer, Navigator *navigator,
                                         ProfileFileServices files, QWidget *parent)
    : QWidget(parent), m_profiles(std::move(profiles)), m_printer(std::move(printer)), m_navigator(navigator),
      m_files(files.withDefaults())
{
    setObjectName(QStringLiteral("printerSettingsPage"));
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *bar = new CustomAppBar(QStringLiteral("Printer Profiles"), this);
    bar->setObjectName(QStringLiteral("printerSettingsAppBar"));
    auto *import = new QToolButton(bar);
    import->setObjectName(QStringLiteral("printerSettingsImport"));
    import->setToolTip(QStringLiteral("Import Profile"));
    import->setIcon(SvgIcon::icon(QStringLiteral("upload"), AppTheme::current().appBar().foreground, 22));
    import->setAutoRaise(true);
    bar->setActions({import});

    m_body = new QScrollArea(this);
    m_body->setObjectName(QStringLiteral("printerSettingsBody"));
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);

    // Not in the layout: it floats over the list, and placeNewProfileButton() sets its geometry.
    m_newProfile = new QPushButton(SvgIcon::icon(QStringLiteral("add"), scheme.onPrimaryContainer, 20),
                                   QStringLiteral("New Profile"), this);
    m_newProfile->setObjectName(QStringLiteral("printerSettingsNewProfile"));
    m_newProfile->setCursor(Qt::PointingHandCursor);
    // 52 plus the margin of 16 is 68; the 88 left under the last tile in render() clears that by
    // 20, so a taller button needs more room there.
    m_newProfile->setFixedHeight(52);
    m_newProfile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                               "border-radius: 16px; padding: 0 18px; font-weight: 600; }")
                                    .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    connect(import, &QToolButton::clicked, this, [this] { startImport(); });
    connect(m_newProfile, &QPushButton::clicked, this, [this] { openCreateDialog(); });
    // Connected before the first load at the end of the constructor, so its loading state is drawn
    // too.
    connect(m_profiles.get(), &StateHolder::stateChanged, this, [this] { render(); });
    // Permissions can change while the page is open. The tiles' menu buttons depend on them as
    // well, hence the render; the import button belongs to the bar and is checked in case it is
    // gone.
    auto followPermission = [this, import = QPointer<QToolButton>(import)] {
        const bool allowed = administersPrinters();
        if (import)
            import->setVisible(allowed);
        m_newProfile->setVisible(allowed);
        render();
    };
    if (PermissionCubit *permissions = rootPermissions())
        connect(permissions, &StateHolder::stateChanged, this, followPermission);
    // Run once by hand: it sets the first visibility and fills the body before the load starts.
    followPermission();
    m_newProfile->raise();
    (void)m_profiles->loadProfiles();
}

PrinterSettingsPage::~PrinterSettingsPage()
{
    // The holder is shared, but its life is tied to this page: others given it, such as the detail
    // page, find it closed afterwards.
    m_profiles->close();
}

void PrinterSettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeNewProfileButton();
}

void PrinterSettingsPage::placeNewProfileButton()
{
    m_newProfile->adjustSize();
    // In a page of 800 by 600 with a hint 130 wide, the width becomes 150 and the button sits at x
    // = 800 - 150 - 16 = 634, y = 600 - 52 - 16 = 532.
    const QSize size(std::max(m_newProfile->sizeHint().width(), 150), m_newProfile->height());
    m_newProfile->setGeometry(width() - size.width() - 16, height() - size.height() - 16, size.width(),
                              size.height());
    m_newProfile->raise();
}

void PrinterSettingsPage::render()
{
    const PrinterProfileState &state = m_profiles->state();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    // Only loading replaces the list. While saving, deleting or after an error the last loaded
    // profiles stay on screen; an error with no profiles shows the empty text.
    if (state.status == PrinterProfileStatus::loading) {
        auto *spinner = busyBar(QStringLiteral("printerSettingsLoading"), content);
        column->addStretch();
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addStretch();
    } else if (state.profiles.isEmpty()) {
        auto *empty = plainLabel(QStringLiteral("No printer profiles.\nTap + to create one."), content);
        empty->setObjectName(QStringLiteral("printerSettingsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addStretch();
        column->addWidget(empty);
        column->addStretch();
    } else {
        const ColorScheme &scheme = AppTheme::current().scheme();
        for (qsizetype i = 0; i < state.profiles.size(); ++i) {
            if (i > 0) {
                auto *divider = new QFrame(content);
                divider->setFixedHeight(1);
                divider->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
                column->addWidget(divider);
            }
            // Copied, since the handlers below keep it and the state's list may be replaced before
            // they run.
            const PrinterProfileEntity profile = state.profiles.at(i);
            auto *tile = new PrinterProfileTile(profile, content);
            // Without permission a tap still arrives, but openProfileDetail() returns at once.
            tile->menuButton()->setVisible(administersPrinters());
            connect(tile, &PrinterProfileTile::tapped, this, [this, profile] { openProfileDetail(profile); });
            connect(tile, &PrinterProfileTile::setDefaultRequested, this,
                    [this, profile] { (void)runShowingFailure(m_profiles->setDefault(profile.id)); });
            connect(tile, &PrinterProfileTile::exportRequested, this, [this, profile] { startExport(profile); });
            connect(tile, &PrinterProfileTile::deleteRequested, this, [this, profile] { confirmDelete(profile); });
            column->addWidget(tile);
        }
        // Room under the last tile so the floating button covers none.
        column->addSpacing(88);
        // Takes the spare height, so a short list stays at the top.
        column->addStretch();
    }
    // The old list may hold the widget being clicked: it goes once the event is over.
    replaceScrollContent(m_body, content);
    m_newProfile->raise();
}

Job<> PrinterSettingsPage::runShowingFailure(Job<> operation)
{
    // The job gives no result of its own; the outcome stands in the state, which is therefore read
    // only after the await.
    co_await std::move(operation);
    if (m_profiles->state().status != PrinterProfileStatus::error)
        co_return;
    AppMessage::error(this, m_profiles->state().errorMessage.value_or(QString()));
}

void PrinterSettingsPage::setRielRate(double usdToKhrRate, qint64 rielStep)
{
    // Kept for detail pages opened from now on; one already open is not told.
    m_rielRate = std::pair(usdToKhrRate, rielStep);
}

void PrinterSettingsPage::openCreateDialog()
{
    if (!administersPrinters())
        return;
    auto *dialog = newDialog(this, QStringLiteral("printerProfileCreateDialog"),
                             QStringLiteral("New Printer Profile"));
    // open() returns at once, so the dialog has to free itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *label = plainLabel(QStringLiteral("Profile Name"), dialog);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("printerProfileCreateName"));
    field->setPlaceholderText(QStringLiteral("e.g. Front Counter"));
    auto *cancel = button(QStringLiteral("Cancel"), QStringLiteral("printerProfileCreateCancel"),
                          QStringLiteral("text"), dialog);
    auto *create = button(QStringLiteral("Create"), QStringLiteral("printerProfileCreateSubmit"),
                          QStringLiteral("filled"), dialog);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    const QPointer<PrinterSettingsPage> self(this);
    auto *problem = plainLabel(QString(), dialog);
    problem->setObjectName(QStringLiteral("printerProfileCreateProblem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().error.name()));
    problem->hide();
    // Create and Enter both end here. An empty or blank name does nothing and leaves the dialog
    // open; " Bar " is checked and created as "Bar".
    connect(create, &QPushButton::clicked, dialog, [self, dialog, field, problem] {
        const QString name = field->text().trimmed();
        if (name.isEmpty() || !self)
            return;
        // Said in the dialog, which stays open with the name to change.
        if (const std::optional<QString> taken = self->m_profiles->nameProblem(name, PrinterProfile::receipt)) {
            problem->setText(*taken);
            problem->show();
            field->setFocus();
            return;
        }
        (void)self->runShowingFailure(self->m_profiles->createProfile(name));
        // Closed without waiting for the job, whose failure is shown on the page instead.
        dialog->accept();
    });
    // Enter is the field's alone: a dialog's default button would close it over an empty name
    // (or create twice over a good one).
    cancel->setAutoDefault(false);
    create->setAutoDefault(false);
    connect(field, &QLineEdit::returnPressed, create, &QPushButton::click);
    auto *buttons = buttonRow({cancel, create});
    auto *layout = column(dialog);
    layout->addWidget(titleLabel(QStringLiteral("New Printer Profile"), dialog));
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(problem);
    layout->addLayout(buttons);
    dialog->open();
    field->setFocus();
}

void PrinterSettingsPage::confirmDelete(const PrinterProfileEntity &profile)
{
    if (!administersPrinters())
        return;
    // The values go in as parameters because a coroutine keeps its parameters, while captures
    // would die with this lambda at the end of confirmDelete(). The copies also outlive the tile
    // whose handler owns `profile`.
    auto run = [](QPointer<PrinterSettingsPage> self, QString id, QString name) -> Job<> {
        ConfirmRequest ask;
        ask.title = QStringLiteral("Delete Profile");
        ask.message = QStringLiteral("Delete \"") + name + QStringLiteral("\"?");
        ask.confirmText = QStringLiteral("Delete");
        ask.destructive = true;
        const ConfirmAnswer answer = co_await confirmAction(self, ask);
        // The page may have gone while the question was open.
        if (answer.confirmed && self)
            co_await self->runShowingFailure(self->m_profiles->deleteProfile(id));
    };
    (void)run(QPointer<PrinterSettingsPage>(this), profile.id, profile.name);
}

void PrinterSettingsPage::openProfileDetail(const PrinterProfileEntity &profile)
{
    if (!administersPrinters())
        return;
    // Selecting can rebuild the list at once. `profile` belongs to the tapped tile's connection
    // and stays valid here only because replaceScrollContent() lets the old tiles go after the
    // event.
    m_profiles->selectProfile(profile);
    if (!m_navigator)
        return;
    // It gets the same holder, so state changes made there redraw this list too, and the result of
    // the pop is not needed.
    auto *detail = new ProfileDetailPage(profile.id, m_profiles, m_printer, m_navigator.data());
    if (m_rielRate)
        detail->setRielRate(m_rielRate->first, m_rielRate->second);
    (void)[](QPointer<Navigator> navigator, QWidget *page) -> Job<> {
        const RouteSettings route{QStringLiteral("/pos/printer-settings/profile"), {}};
        const QVariant popped = co_await navigator->pushPage(page, route);
        Q_UNUSED(popped);
    }(m_navigator, detail);
}

void PrinterSettingsPage::startImport()
{
    if (!administersPrinters())
        return;
    // The import works on the same holder, so profiles it adds reach this list through the state.
    ProfileImportContext context;
    context.page = this;
    context.profiles = m_profiles;
    context.services = m_files;
    (void)showImportDialog(context);
}

void PrinterSettingsPage::startExport(const PrinterProfileEntity &profile)
{
    // The page stands in for the tile: tiles are rebuilt on every state of the holder.
    (void)exportProfile(this, profile, m_files);
}

} // namespace zv
