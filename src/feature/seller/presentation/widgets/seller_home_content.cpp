/*
 * Builds the seller's tablet and mobile home as one column: the overview card in its entrance
 * slot, two permission-filtered grids and an administrator section. The constructor lays out the
 * frame and ends in setPermissionHolder(), which wraps the card in a guard and fills the grids.
 * After that, each state change of the permission holder runs rebuildGrids(), which clears both
 * sections and builds them anew. The first show starts the entrance and the two analytics holders,
 * whose state changes meet in refreshCard(). Taps leave through the SellerHomeActions callbacks.
 */
#include "feature/seller/presentation/widgets/seller_home_content.h"

#include "core/routing/seller_routes.h"
#include "core/di/service_locator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/utils/async.h"
#include "feature/analytics/presentation/pages/store_overview_page.h"
#include "feature/analytics/domain/repositories/store_analytics_repository.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "core/session/auth_response.h"
#include "core/session/user.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/seller/presentation/widgets/feature_grid.h"
#include "feature/seller/presentation/widgets/overview_card.h"
#include "shared/widgets/cubic_curve.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDebug>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zv {

namespace {

constexpr int entranceMs = 600;
constexpr int crossFadeMs = 220;

// Holds the overview card's guard; fades it in and slides it up from 15% of its height
// below its place as the entrance runs (0 to 1). Takes no room while the guard hides.
class EntranceSlot final : public QWidget {
public:
    explicit EntranceSlot(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("homeOverviewSlot")); }

    void setChild(QWidget *child)
    {
        m_child = child;
        child->setParent(this);
        child->installEventFilter(this);
        // setParent() hides the widget it moves, so the child has to be shown again.
        child->setVisible(true);
        place();
        updateGeometry();
    }
    void setProgress(qreal value)
    {
        m_progress = value;
        if (m_child) {
            if (value < 1) {
                // The effect is looked up on the current child rather than remembered, because
                // buildGuard() can swap the guard in the middle of the entrance; the new guard
                // then gets its own effect on the next step.
                auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_child->graphicsEffect());
                if (!effect) {
                    effect = new QGraphicsOpacityEffect(m_child);
                    m_child->setGraphicsEffect(effect);
                }
                effect->setOpacity(value);
            } else {
                // The effect renders the card again on every repaint: gone once it has arrived.
                m_child->setGraphicsEffect(nullptr);
            }
        }
        place();
    }
    qreal progress() const { return m_progress; }
    // Asks isHidden() and not isVisible(): the latter is also false while an ancestor is not shown
    // yet, which would give the slot no height before the page first appears.
    bool childShown() const { return m_child && !m_child->isHidden(); }

    QSize sizeHint() const override
    {
        if (!childShown())
            return {0, 0};
        return m_child->sizeHint();
    }
    // The width may shrink to nothing, but the full hinted height is the minimum, so the column
    // cannot squash the card.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The ToParent events arrive even while the slot itself is hidden, which plain Show events
        // would not. That is how a slot that hid with its guard comes back when the guard shows
        // again. LayoutRequest covers a child whose size hint has changed.
        if (watched == m_child && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent
                                   || event->type() == QEvent::LayoutRequest)) {
            updateGeometry();
            setVisible(childShown());
        }
        return QWidget::eventFilter(watched, event);
    }
    // The child sits in no layout, so the slot has to pass on its own size.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place()
    {
        if (!m_child)
            return;
        const int h = height();
        // For a slot 200 px high the child starts at y = 30, stands at 15 when the progress is 0.5
        // and at 0 when it is 1. Its size stays that of the slot, so the part pushed below the
        // edge is clipped meanwhile.
        m_child->setGeometry(0, int((1 - m_progress) * 0.15 * h), width(), h);
    }

    QPointer<QWidget> m_child;
    qreal m_progress = 0;
};

QWidget *gap(int height, QWidget *parent)
{
    auto *spacer = new QWidget(parent);
    spacer->setFixedHeight(height);
    return spacer;
}

// Effect and animation both belong to the widget, so a grid deleted by a rebuild in mid-fade takes
// them along. The last valueChanged comes before finished, so the captured effect is not touched
// after finished has removed it.
void fadeIn(QWidget *widget)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto *anim = new QVariantAnimation(widget);
    anim->setDuration(crossFadeMs);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    QObject::connect(anim, &QVariantAnimation::valueChanged, widget, [effect](const QVariant &v) {
        effect->setOpacity(CubicCurve::easeOutCubic().transform(v.toReal()));
    });
    QObject::connect(anim, &QVariantAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

SellerHomeSources registryHomeSources(std::shared_ptr<AuthService> auth)
{
    if (!auth)
        auth = AuthService::shared();
    SellerHomeSources sources;
    // A lookup that throws leaves the remaining sources empty and keeps those already found:
    // analytics stays usable if the permission lookup fails.
    try {
        if (sl().isRegistered<StoreAnalyticsRepository>())
            sources.analytics = sl().get<StoreAnalyticsRepository>();
        if (sl().isRegistered<PermissionCubit>(QString::fromLatin1(rootPermissionHolder)))
            sources.permissions = sl().get<PermissionCubit>(QString::fromLatin1(rootPermissionHolder)).get();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[SellerHomeContent] sources unavailable: ") + QString::fromUtf8(e.what());
    }
    // Both closures share ownership of the service and read the session at each call, so they
    // follow a later sign-in or sign-out. No session or no user answers false.
    sources.isAdministrator = [auth] {
        const auto &session = auth->authResponse();
        return session && session->user && session->user->userType == UserType::admin;
    };
    sources.hasStore = [auth] {
        const auto &session = auth->authResponse();
        // A store id of blanks counts as no store: "  " trims to empty and gives false.
        return session && session->user && session->user->storeId && !session->user->storeId->trimmed().isEmpty();
    };
    return sources;
}

SellerHomeContent::SellerHomeContent(SellerHomeActions actions, QWidget *parent)
    : SellerHomeContent(std::move(actions), registryHomeSources(), parent)
{
}

SellerHomeContent::SellerHomeContent(SellerHomeActions actions, SellerHomeSources sources, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("sellerHomeContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *slot = new EntranceSlot(this);
    m_overviewSlot = slot;
    // Made without a parent: buildGuard(), reached at the end of this constructor, hands it to the
    // first guard.
    m_card = new OverviewCard;
    connect(m_card, &OverviewCard::periodChosen, this, &SellerHomeContent::choosePeriod);
    connect(m_card, &OverviewCard::opened, this, [this] {
        // An action may be left empty, and calling an empty std::function throws, hence this test
        // before each call.
        if (m_actions.openRoute)
            m_actions.openRoute(QStringLiteral("/"));
    });
    column->addWidget(slot);
    column->addWidget(gap(20, this));
    auto *storeLabel = static_cast<QLabel *>(makeSectionLabel(QString(), this));
    storeLabel->setObjectName(QStringLiteral("homeStoreManagementLabel"));
    applyTexts(storeLabel, [storeLabel] { storeLabel->setText(t("seller.sections.store_management")); });
    column->addWidget(storeLabel);
    m_mainSection = new QWidget(this);
    m_mainSection->setObjectName(QStringLiteral("homeMainSection"));
    // The layout installs itself on the section. rebuildGrids() relies on it being a QVBoxLayout
    // when it casts and fills it.
    new QVBoxLayout(m_mainSection);
    m_mainSection->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_mainSection);
    column->addWidget(gap(20, this));
    auto *toolsLabel = static_cast<QLabel *>(makeSectionLabel(QString(), this));
    toolsLabel->setObjectName(QStringLiteral("homeMoreToolsLabel"));
    applyTexts(toolsLabel, [toolsLabel] { toolsLabel->setText(t("seller.sections.more_tools")); });
    column->addWidget(toolsLabel);
    m_secondarySection = new QWidget(this);
    m_secondarySection->setObjectName(QStringLiteral("homeSecondarySection"));
    new QVBoxLayout(m_secondarySection);
    m_secondarySection->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_secondarySection);

    m_adminSection = new QWidget(this);
    m_adminSection->setObjectName(QStringLiteral("homeAdminSection"));
    auto *admin = new QVBoxLayout(m_adminSection);
    admin->setContentsMargins(0, 0, 0, 0);
    admin->setSpacing(0);
    // This gap lies inside the section, so it disappears with it and leaves no blank strip for
    // other users.
    admin->addWidget(gap(20, m_adminSection));
    admin->addWidget(makeAdminSectionLabel(m_adminSection));
    // Built once and not filtered by permissions: rebuildGrids() leaves its entries alone and just
    // shows or hides the section around it.
    m_adminGrid = new FeatureGrid(FeatureCardKind::secondary, adminFeatureEntries(), m_secondaryColumns, 0.85,
                                  [this](const FeatureEntry &entry, QWidget *) {
                                      if (m_actions.openRoute)
                                          m_actions.openRoute(entry.route);
                                  },
                                  m_adminSection);
    m_adminGrid->setObjectName(QStringLiteral("admin_10"));
    admin->addWidget(m_adminGrid);
    column->addWidget(m_adminSection);
    column->addWidget(gap(32, this));
    column->addStretch(1);

    m_entrance = new QVariantAnimation(this);
    m_entrance->setDuration(entranceMs);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [slot](const QVariant &v) {
        slot->setProgress(CubicCurve::easeOutCubic().transform(v.toReal()));
    });

    // Has to come last, as it uses the slot, the card and all three sections.
    setPermissionHolder(m_sources.permissions);
}

SellerHomeContent::~SellerHomeContent()
{
    // Both holders are null if the widget was never shown or has no analytics source.
    if (m_summary)
        m_summary->close();
    if (m_revenue)
        m_revenue->close();
}

void SellerHomeContent::setPermissionHolder(PermissionCubit *holder)
{
    // The test of m_guard lets the constructor's call through: with a null holder the pointers are
    // already equal, yet the guard and the grids still have to be built.
    if (m_guard && holder == m_permissions)
        return;
    if (m_permissionConnection)
        disconnect(m_permissionConnection);
    m_permissions = holder;
    // Keeps the new holder's first set from being compared, and faded in, against the counts of
    // the previous one.
    m_wasLoaded = false;
    if (holder)
        m_permissionConnection = connect(holder, &StateHolder::stateChanged, this, &SellerHomeContent::rebuildGrids);
    buildGuard();
    rebuildGrids();
}

void SellerHomeContent::buildGuard()
{
    auto *slot = static_cast<EntranceSlot *>(m_overviewSlot);
    PermissionGuard *old = m_guard;
    // The overview is a store's: an account without one sees no card, as its page refuses it.
    const bool hasStore = !m_sources.hasStore || m_sources.hasStore();
    m_guard = new PermissionGuard(m_card, PermissionGuardMode::hide, QStringLiteral("analytics"),
                                  QStringLiteral("view"), hasStore ? m_permissions.data() : nullptr);
    slot->setChild(m_guard);
    slot->setVisible(slot->childShown());
    // Deleted after the new guard has been built around the same card, because deleting a widget
    // deletes its children. The slot already watches the new guard by now, so it ignores events of
    // the old one.
    delete old;
}

void SellerHomeContent::setColumnCounts(int mainColumns, int secondaryColumns)
{
    if (mainColumns == m_mainColumns && secondaryColumns == m_secondaryColumns)
        return;
    m_mainColumns = mainColumns;
    m_secondaryColumns = secondaryColumns;
    // Grids on screen, loading skeletons included, change in place; the stored counts serve later
    // rebuilds.
    for (FeatureGrid *grid : m_mainSection->findChildren<FeatureGrid *>())
        grid->setColumns(mainColumns);
    for (FeatureGrid *grid : m_secondarySection->findChildren<FeatureGrid *>())
        grid->setColumns(secondaryColumns);
    m_adminGrid->setColumns(secondaryColumns);
}

void SellerHomeContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events repeat whenever the page comes back, but the entrance and the first load run
    // once. The administrator check below is repeated on purpose, since the session may have
    // changed in between.
    if (!m_started) {
        m_started = true;
        m_entrance->start();
        startHolders();
    }
    m_adminSection->setVisible(m_sources.isAdministrator && m_sources.isAdministrator());
}

void SellerHomeContent::startHolders()
{
    if (!m_sources.analytics)
        return;
    m_summary = std::make_unique<StoreSummaryCubit>(m_sources.analytics);
    m_revenue = std::make_unique<StoreRevenueCubit>(m_sources.analytics);
    // Connected before the loads, so that no state change of theirs is missed by the card.
    connect(m_summary.get(), &StateHolder::stateChanged, this, &SellerHomeContent::refreshCard);
    connect(m_revenue.get(), &StateHolder::stateChanged, this, &SellerHomeContent::refreshCard);
    (void)m_summary->load();
    (void)m_revenue->load();
}

void SellerHomeContent::choosePeriod(int index)
{
    const QStringList &codes = overviewPeriodCodes();
    // The chip's index is used directly as the index of its code, so -1 or an index past the last
    // code is dropped before anything changes.
    if (index < 0 || index >= codes.size())
        return;
    m_selectedPeriod = index;
    m_card->setSelectedIndex(index);
    if (m_summary)
        (void)m_summary->load(codes[index]);
    if (m_revenue)
        (void)m_revenue->load(codes[index]);
}

void SellerHomeContent::refreshCard()
{
    // Figures are computed from both holders whichever of them changed, so one result does not
    // wipe out the other.
    m_card->setFigures(overviewFigures(m_summary.get(), m_revenue.get()));
}

void SellerHomeContent::rebuildGrids()
{
    m_adminSection->setVisible(m_sources.isAdministrator && m_sources.isAdministrator());
    // A retry rebuilds from inside the banner's own click.
    clearLayout(m_mainSection->layout());
    clearLayout(m_secondarySection->layout());
    PermissionCubit *holder = m_permissions.data();
    // No holder is treated as a failure, not as loading: the grids are then built with every
    // permission test answering false instead of showing skeletons for good. The copy also keeps
    // `failure` below valid to the end of the method.
    const PermissionState state = holder ? holder->state() : PermissionState{PermissionFailure{}};
    if (std::holds_alternative<PermissionInitial>(state) || std::holds_alternative<PermissionLoading>(state)) {
        auto *mainSkeleton = new FeatureGrid(FeatureCardKind::main, 6, m_mainColumns, m_mainSection);
        mainSkeleton->setObjectName(QStringLiteral("homeMainSkeleton"));
        m_mainSection->layout()->addWidget(mainSkeleton);
        auto *secondarySkeleton = new FeatureGrid(FeatureCardKind::secondary, 8, m_secondaryColumns, m_secondarySection);
        secondarySkeleton->setObjectName(QStringLiteral("homeSecondarySkeleton"));
        m_secondarySection->layout()->addWidget(secondarySkeleton);
        // A set that follows a loading state replaces skeletons and appears without a fade.
        m_wasLoaded = false;
        return;
    }
    const auto *failure = std::get_if<PermissionFailure>(&state);
    const bool loaded = !failure;
    const PermissionTest granted = [holder](const QString &resource, const QString &action) {
        return holder && holder->hasPermission(resource, action);
    };
    // Called on later taps, after this method has returned, so it captures `this` and none of the
    // locals. The grids are descendants of this widget and cannot outlive it.
    const FeatureGrid::OpenEntry open = [this](const FeatureEntry &entry, QWidget *card) {
        switch (entry.opens) {
        case FeatureEntry::Opens::pointOfSale:
            if (m_actions.openPointOfSale)
                m_actions.openPointOfSale(card);
            break;
        case FeatureEntry::Opens::logout:
            if (m_actions.logout)
                m_actions.logout(card);
            break;
        case FeatureEntry::Opens::page:
            if (m_actions.openRoute)
                m_actions.openRoute(entry.route);
            break;
        }
    };
    auto addSection = [&](QWidget *section, FeatureCardKind kind, const QList<FeatureEntry> &entries, int columns,
                          const char *prefix, int &lastCount) {
        auto *layout = static_cast<QVBoxLayout *>(section->layout());
        // The banner needs a holder to retry, so a missing holder gives bare grids without one. On
        // a failure both sections get their own banner, above a grid that is still built.
        if (failure && holder) {
            layout->addSpacing(8);
            auto *banner = new PermissionErrorBanner(
                failure->message,
                [holder = QPointer<PermissionCubit>(holder)] {
                    // The holder may be gone by the time the button is pressed; the QPointer is
                    // null then and the tap does nothing.
                    if (holder)
                        (void)holder->load();
                },
                section);
            layout->addWidget(banner);
        }
        QList<FeatureEntry> kept = permittedEntries(entries, granted);
        // A card leads where the rail's entry would: no store page for an account without a store.
        if (m_sources.hasStore && !m_sources.hasStore())
            kept.removeIf([](const FeatureEntry &entry) {
                // Logout stays for an account without a store, whatever its route. The
                // point-of-sale entry is judged by its route like any page.
                return entry.opens != FeatureEntry::Opens::logout && sellerRouteNeedsStore(entry.route);
            });
        auto *grid = new FeatureGrid(kind, kept, columns, kind == FeatureCardKind::main ? 2.2 : 0.85, open, section);
        // The name carries the number of entries kept: five in the main section give "main_5".
        grid->setObjectName(QLatin1String(prefix) + QString::number(kept.size()));
        layout->addWidget(grid);
        // A change in the number of entries of a shown set fades the new grid in.
        if (loaded && m_wasLoaded && lastCount != kept.size())
            fadeIn(grid);
        lastCount = int(kept.size());
    };
    addSection(m_mainSection, FeatureCardKind::main, mainFeatureEntries(), m_mainColumns, "main_", m_lastMainCount);
    addSection(m_secondarySection, FeatureCardKind::secondary, secondaryFeatureEntries(), m_secondaryColumns,
               "secondary_", m_lastSecondaryCount);
    // Set after both sections, because each of them compares against the state before this
    // rebuild.
    m_wasLoaded = loaded && holder != nullptr;
}

} // namespace zv
