/*
 * Shows one printer profile under an app bar that carries three tabs. Each change of the profile
 * holder runs render(), which looks the profile up again by its id and hands it to the tabs, or
 * swaps in the not-found label. Each change of the printer holder runs onPrinterState(), which
 * recolours the status dot and turns a finished job into a toast. Once the page is shown inside
 * its navigator, it registers guards that ask the connection tab before the page is left, and the
 * destructor clears the back guard again.
 */
#include "feature/printing/presentation/pages/profile_detail_page.h"

#include "core/routing/leave_guard.h"
#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/sale_icons.h"
#include "feature/printing/presentation/widgets/profile_detail_configure_tab.h"
#include "feature/printing/presentation/widgets/profile_detail_connection_tab.h"
#include "feature/printing/presentation/widgets/profile_detail_icons.h"
#include "feature/printing/presentation/widgets/profile_detail_rules.h"
#include "feature/printing/presentation/widgets/profile_detail_template_tab.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace zv {

namespace {

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xC6, 0x28, 0x28);

} // namespace

ProfileDetailPage::ProfileDetailPage(QString profileId, std::shared_ptr<PrinterProfileCubit> profiles,
                                     std::shared_ptr<PrinterCubit> printer, Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_profileId(std::move(profileId)), m_profiles(std::move(profiles)),
      m_printer(std::move(printer)), m_navigator(navigator)
{
    setObjectName(QStringLiteral("profileDetailPage"));
    const ColorScheme &scheme = AppTheme::current().scheme();
    const qreal dpr = devicePixelRatioF();

    m_appBar = new CustomAppBar(QStringLiteral("Profile"), this);
    m_statusDot = plainLabel(m_appBar);
    m_statusDot->setObjectName(QStringLiteral("profileStatusDot"));
    // 10 by 10 pixels, so the 5px radius set in onPrinterState() makes a full circle.
    m_statusDot->setFixedSize(10, 10);
    m_appBar->setActions({m_statusDot});

    m_tabs = new QTabBar(m_appBar);
    m_tabs->setObjectName(QStringLiteral("profileTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QIcon(profileDetailIcon(ProfileDetailIcon::tune, scheme.onPrimary, 18, dpr)), QStringLiteral("Configure"));
    m_tabs->addTab(QIcon(profileDetailIcon(ProfileDetailIcon::cable, scheme.onPrimary, 18, dpr)),
                   QStringLiteral("Connection"));
    m_tabs->addTab(QIcon(saleIcon(SaleIcon::receipt, scheme.onPrimary, 18, dpr)), QStringLiteral("Template"));
    // The unselected text colour is written with its alpha, because a plain name() would drop the
    // 0.65 opacity. Unselected tabs keep a transparent 3px border so that the labels do not shift
    // when the coloured one appears.
    m_tabs->setStyleSheet(QStringLiteral("QTabBar { background: %1; } QTabBar::tab { color: %2; background: transparent;"
                                         " padding: 10px 14px; border: none; border-bottom: 3px solid transparent; }"
                                         " QTabBar::tab:selected { color: %3; border-bottom-color: %3; }")
                              .arg(scheme.primary.name(), withOpacity(scheme.onPrimary, 0.65).name(QColor::HexArgb),
                                   scheme.onPrimary.name()));
    m_appBar->setBottom(m_tabs);

    m_configure = new ProfileDetailConfigureTab(m_profiles, m_printer, this);
    m_connection = new ProfileDetailConnectionTab(m_profiles, m_printer, this);
    m_template = new ProfileDetailTemplateTab(m_profiles, m_navigator, this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("profileTabPages"));
    // Same order as the tabs above: the tab index is passed straight to this stack, so a tab added
    // or moved in one must be added or moved in the other.
    m_pages->addWidget(m_configure);
    m_pages->addWidget(m_connection);
    m_pages->addWidget(m_template);

    m_notFound = plainLabel(QStringLiteral("Profile not found."), this);
    m_notFound->setObjectName(QStringLiteral("profileNotFound"));
    static_cast<QLabel *>(m_notFound)->setAlignment(Qt::AlignCenter);

    m_body = new QStackedWidget(this);
    m_body->addWidget(m_notFound);
    m_body->addWidget(m_pages);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appBar);
    column->addWidget(m_body, 1);

    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_profiles.get(), &PrinterProfileCubit::stateChanged, this, &ProfileDetailPage::render);
    connect(m_printer.get(), &PrinterCubit::stateChanged, this, &ProfileDetailPage::onPrinterState);
    // Taken before the first onPrinterState(), so a job that had already ended when the page
    // opened gets no toast here; that first call only colours the dot.
    m_lastStatus = m_printer->state().status;
    render();
    onPrinterState();
}

// The back guard calls into this page, so it must not outlive it. The pointer is null when no
// guard was set or the navigator has gone first.
ProfileDetailPage::~ProfileDetailPage()
{
    if (m_guardedBy)
        m_guardedBy->setBackGuard(this, {});
}

// Show events repeat, for instance after another page has covered this one; m_guardedBy keeps the
// registration to one time.
void ProfileDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Back, Esc and the rail keep a typed connection, or stay while its port cannot be saved.
    if (!m_guardedBy && m_navigator && m_navigator->contains(this)) {
        m_guardedBy = m_navigator;
        m_navigator->setBackGuard(this, [this] { return m_connection->keepTypedConnection(); });
        setLeaveGuard(this, [this](const std::function<void()> &) { return m_connection->keepTypedConnection(); });
    }
}

void ProfileDetailPage::setRielRate(double usdToKhrRate, qint64 rielStep)
{
    m_template->setRielRate(usdToKhrRate, rielStep);
}

void ProfileDetailPage::render()
{
    // Looked up on every change, so a rename reaches the title and a deletion elsewhere turns the
    // open page into the not-found view.
    const std::optional<PrinterProfileEntity> profile = resolveProfile(m_profiles->state(), m_profileId);
    if (!profile) {
        m_appBar->setTitle(QStringLiteral("Profile"));
        m_tabs->hide();
        m_statusDot->hide();
        m_body->setCurrentWidget(m_notFound);
        return;
    }
    m_appBar->setTitle(profile->name);
    m_tabs->show();
    m_statusDot->show();
    m_body->setCurrentWidget(m_pages);
    m_configure->setProfile(*profile);
    m_connection->setProfile(*profile);
    m_template->setProfile(*profile);
}

void ProfileDetailPage::onPrinterState()
{
    // A copy, so the message read below stays the one that belongs to this status.
    const PrinterState state = m_printer->state();
    m_statusDot->setProperty("connected", state.isConnected);
    m_statusDot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                                   .arg((state.isConnected ? kGreen : kRed).name()));
    // The dot is updated before this check because the connection can change while the job status
    // stays the same.
    if (m_lastStatus == state.status)
        return;
    // Recorded before resetStatus(): if that call signals at once, this method runs again inside
    // itself and must find the new value, or it would toast the same result twice.
    m_lastStatus = state.status;
    if (state.status == PrinterJobStatus::success) {
        AppMessage::success(this, QStringLiteral("Printer operation successful."));
        // Two successes in a row would compare equal above, and the second would go without a
        // toast unless the status moves in between.
        m_printer->resetStatus();
    } else if (state.status == PrinterJobStatus::error) {
        const QString reason = state.errorMessage.value_or(QString());
        AppMessage::error(this, reason.isEmpty() ? QStringLiteral("Printer operation failed.") : reason);
        m_printer->resetStatus();
    }
}

} // namespace zv
