/*
 * Offers one button into the point of sale and lets the selling screen open only with a usable
 * shift. A click starts a coroutine that shows the shift sheet, checks the result, stores it in
 * the shared session and pushes the screen. m_opening blocks a second run while the sheet is up.
 */
#include "feature/pos/presentation/pages/seller_placeholder_page.h"

#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/utils/async.h"
#include "feature/auth/data/models/auth_response.h"
#include "feature/auth/data/models/user.h"
#include "feature/pos/presentation/pages/pos_screen.h"
#include "feature/pos/presentation/pages/shift_setup_sheet.h"
#include "shared/widgets/app_message.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

SellerPlaceholderPage::SellerPlaceholderPage(Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_navigator(navigator)
{
    setObjectName(QStringLiteral("sellerPlaceholderPage"));
    auto *title = new QLabel(QStringLiteral("ZV Console"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(20);
    title->setFont(bold);
    auto *pos = new QPushButton(QStringLiteral("Point of sale"), this);
    pos->setObjectName(QStringLiteral("sellerPointOfSale"));
    pos->setMinimumSize(220, 56);
    connect(pos, &QPushButton::clicked, this, &SellerPlaceholderPage::openPointOfSale);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(pos, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

SellerPlaceholderPage::~SellerPlaceholderPage() = default;

void SellerPlaceholderPage::openPointOfSale()
{
    if (m_opening || !m_navigator)
        return;
    m_opening = true;
    // The lambda captures nothing: a coroutine keeps its parameters, whereas captures would vanish
    // with the closure when this method returns.
    auto run = [](QPointer<SellerPlaceholderPage> self, Navigator *navigator) -> QCoro::Task<> {
        const auto &session = AuthService::shared()->authResponse();
        const QString cashierId = session && session->user ? session->user->id : QString();
        const std::optional<PosShiftEntity> shift = co_await ShiftSetupSheet::show(self, cashierId);
        // The page can be destroyed while the sheet is open, so it is checked before m_opening is
        // touched.
        if (!self)
            co_return;
        // Released before the checks, so a cancelled sheet can be opened again.
        self->m_opening = false;
        if (!shift || shift->status != PosShiftStatus::open || shift->id.trimmed().isEmpty()
            || shift->terminalId.trimmed().isEmpty())
            co_return;
        // Stored before PosScreen is constructed, so the session already holds the shift by then.
        AuthService::shared()->setPosShift(*shift);
        co_await navigator->pushPage(new PosScreen(navigator), RouteSettings{QStringLiteral("/pos"), {}});
    };
    detach(run(QPointer<SellerPlaceholderPage>(this), m_navigator), QStringLiteral("SellerPlaceholderPage"));
}

void registerSellerPlaceholderPage(std::function<Navigator *()> navigator)
{
    AppRouter::shared().registerPage(AppPage::seller, [navigator](const QVariant &) -> QWidget * {
        // The navigator is asked for when a page is built, not at registration.
        return new SellerPlaceholderPage(navigator ? navigator() : nullptr);
    });
}

} // namespace zv
