/*
 * Shows one product and swaps between a read-only view and an editor held in one stacked widget.
 * User actions go to the bloc as events; its state changes come back through onState, which
 * switches the mode, feeds the editor or rebuilds the view, and then lets listen show messages and
 * close the page. The header lies over the scroll area instead of in a layout, so its size is
 * recomputed by hand from scroll position, pull and viewport width. Leaving passes a guard that
 * asks about unsaved changes and hands back whether anything changed on the service.
 */
#include "feature/product/presentation/pages/product_detail_page.h"

#include "core/routing/leave_guard.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_bloc.h"
#include "feature/product/presentation/pages/product_detail_dialogs.h"
#include "feature/product/presentation/pages/product_detail_format.h"
#include "feature/product/presentation/pages/product_detail_header.h"
#include "feature/product/presentation/pages/product_detail_widgets.h"
#include "feature/product/presentation/pages/product_detail_loading.h"
#include "feature/product/presentation/pages/product_detail_sections.h"
#include "feature/product/presentation/pages/product_editor_registry.h"
#include "feature/product/presentation/widgets/discard_changes_dialog.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace zv {

namespace pd = product_detail;
using namespace product_detail;

namespace {

constexpr int kDetailMaxContentWidth = 1100;
constexpr int kDetailFadeMs = 320;

} // namespace

ProductDetailPage::ProductDetailPage(QString productId, QString heroTag, ProductDetailPageDeps deps,
                                     Navigator *navigator, QWidget *parent)
    : QWidget(parent), m_productId(std::move(productId)), m_heroTag(std::move(heroTag)), m_deps(std::move(deps)),
      m_navigator(navigator), m_bloc(std::make_unique<ProductDetailBloc>(m_deps.repository)),
      m_currency(std::make_unique<CurrencySettingsEntity>())
{
    // The default is a steady clock, so setting the system time cannot make the loading sweep
    // jump.
    if (!m_deps.clock)
        m_deps.clock = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
        };
    setObjectName(QStringLiteral("productDetailPage"));
    m_mode = new QStackedWidget(this);
    m_mode->setObjectName(QStringLiteral("productDetailMode"));
    m_viewHost = new QWidget(m_mode);
    m_viewHost->setObjectName(QStringLiteral("productDetailView"));
    auto *viewLayout = new QVBoxLayout(m_viewHost);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    m_mode->addWidget(m_viewHost);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_mode);

    m_fade = new QVariantAnimation(this);
    m_fade->setObjectName(QStringLiteral("productDetailCrossFade"));
    m_fade->setDuration(kDetailFadeMs);

    // Connected before the load is added, so that a state change caused by the load is not missed.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &ProductDetailPage::onState);
    m_bloc->add(ProductDetailLoad{ProductDetailQuery{m_productId, std::nullopt}});
    // The page does not wait for the settings: until they arrive, prices are drawn with the
    // default currency entity.
    if (m_deps.currency)
        (void)loadCurrency(m_deps.currency);
    renderView();
}

ProductDetailPage::~ProductDetailPage()
{
    // The guard captures this page, so the navigator has to drop it before the page is gone.
    if (m_navigator)
        m_navigator->setBackGuard(this, {});
    m_bloc->close();
}

// The repository is taken by value so that the suspended coroutine keeps it alive. Settings equal
// to the ones in use end the job without a rebuild.
Job<> ProductDetailPage::loadCurrency(std::shared_ptr<CurrencyRepository> repository)
{
    const CurrencySettingsEntity settings = co_await repository->getSettings();
    if (*m_currency == settings)
        co_return;
    *m_currency = settings;
    renderView();
}

void ProductDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The page joins its navigator's stack only after it is built.
    if (!m_guardSet && m_navigator && m_navigator->contains(this)) {
        // Later shows, such as a return from a page above, leave the guard as it is.
        m_guardSet = true;
        // A page whose edit left changes on the service tells the list to read again.
        m_navigator->setBackGuard(this, [this] {
            // Worked out at the moment of leaving, from an earlier discarded edit or from the edit
            // still open. An invalid QVariant as the result means that nothing changed.
            const bool changed = m_changedOnService || !keptOnService().isEmpty();
            const auto leave = [this, changed] { closeWith(changed ? QVariant(true) : QVariant()); };
            // With nothing unsaved there is no question to ask, but the result must still reach
            // the page below. So the page removes itself with that result and answers false, which
            // keeps the navigator from leaving a second time.
            if (changed && !m_bloc->state().hasUnsavedChanges) {
                leave();
                return false;
            }
            return guardLeave(leave);
        });
        // A rail entry or any other move that takes the page off with others asks the same.
        setLeaveGuard(this, [this](std::function<void()> proceed) { return guardLeave(std::move(proceed)); });
    }
}

void ProductDetailPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the two-column width calls for a rebuild; other resizes are left to the
    // layouts. m_renderedWide is empty while the loading or error view is up, so those are not
    // rebuilt here.
    if (m_renderedWide && *m_renderedWide != windowIsWide())
        renderView();
}

bool ProductDetailPage::windowIsWide() const
{
    return window()->width() >= twoColumnWidth;
}

void ProductDetailPage::onState()
{
    // The last state handled is copied before it is overwritten, because both the rendering and
    // the messages depend on what differs between the two.
    const ProductDetailState previous = m_shown;
    m_shown = m_bloc->state();
    const ProductDetailState &state = m_shown;
    // The switch comes first: on entering edit mode it creates the editor that is given the state
    // just below.
    if (previous.isEditing != state.isEditing)
        switchMode(state.isEditing);
    if (state.isEditing) {
        if (m_editor)
            m_editor->setState(state);
    } else if (previous.status != state.status || previous.product != state.product || previous.uploadProgress != state.uploadProgress
               || previous.isEditing) {
        // States that arrive during an edit go to the editor and not to this view, so coming back
        // from editing forces a rebuild even when product and status look the same. Other changes,
        // such as a new message alone, leave the view standing.
        renderView();
    }
    // This comes last because it may take the page off its navigator.
    listen(previous, state);
}

void ProductDetailPage::listen(const ProductDetailState &previous, const ProductDetailState &state)
{
    // A refusal repeated (the same message twice) is shown again: its count changes.
    if (previous.isEditing == state.isEditing && previous.successMessage == state.successMessage
        && previous.errorMessage == state.errorMessage && previous.status == state.status
        && previous.failureCount == state.failureCount)
        return;
    // A delete may bring a success message and the deleted status in one state; the flag keeps
    // that from closing the page twice.
    bool closed = false;
    if (state.successMessage) {
        AppMessage::success(this, *state.successMessage);
        closeWith(true);
        closed = true;
    }
    // An error text still present while a load is running is not shown.
    if (state.errorMessage && state.status != ProductDetailStatus::loading)
        AppMessage::error(this, *state.errorMessage);
    if (state.status == ProductDetailStatus::deleted && !closed)
        closeWith(true);
}

void ProductDetailPage::closeWith(const QVariant &result)
{
    // Runs at most once, and does nothing for a page without a navigator or no longer on its
    // stack. The flag is set before the removal, so a call that comes back in during it ends here.
    if (m_closed || !m_navigator || !m_navigator->contains(this))
        return;
    m_closed = true;
    m_navigator->removePage(this, result);
}

// True means the caller may leave by itself, and `leave` is then not called. False means the
// question is open, and `leave` runs only if the user chooses to discard.
bool ProductDetailPage::guardLeave(std::function<void()> leave)
{
    if (!m_bloc->state().hasUnsavedChanges)
        return true;
    confirmDiscard(std::move(leave));
    return false;
}

// Names the parts of the running edit that are already stored and that a discard will not undo.
// Both kinds together give their two translated texts joined by a comma; no entry gives an empty
// string. Any kind other than "photos" is reported as variants.
QString ProductDetailPage::keptOnService() const
{
    QStringList kept;
    for (const QString &kind : m_bloc->state().editData.value(QStringLiteral("edit_saved_at_once")).toStringList())
        kept.append(t(kind == u"photos" ? "product.detail.discard.kept_photos" : "product.detail.discard.kept_variants"));
    return kept.join(QStringLiteral(", "));
}

void ProductDetailPage::discardFromEditor()
{
    // Read once up front, so the flag, the question and the message agree whatever the discard
    // does to the edit data.
    const QString kept = keptOnService();
    const auto discard = [this, kept] {
        // Remembered on the page, because the back guard may run long after this edit's data is
        // gone.
        if (!kept.isEmpty())
            m_changedOnService = true;
        m_bloc->add(ProductDetailDiscarded{});
    };
    if (m_bloc->state().hasUnsavedChanges) {
        confirmDiscard(discard, kept);
    } else {
        // Nothing is unsaved, so there is no question; the user is only told what stays on the
        // service.
        discard();
        if (!kept.isEmpty())
            AppMessage::info(this, t("product.detail.discard.kept_only", {{QStringLiteral("kept"), kept}}));
    }
}

void ProductDetailPage::switchMode(bool editing)
{
    // The page going is kept as a picture over the one coming in, so both fade at once.
    delete m_outgoing;
    // The picture has to be taken before the current widget changes, or it would show the incoming
    // page.
    if (QWidget *shown = m_mode->currentWidget())
        m_outgoing = detailSnapshot(shown, m_mode, QStringLiteral("productDetailOutgoing"));
    QWidget *incoming = m_viewHost;
    if (editing) {
        ProductEditorCallbacks callbacks;
        // The callbacks hold the page weakly, so one that fires after the page is gone does
        // nothing. They change no state themselves: each goes through the bloc, directly or by way
        // of discardFromEditor.
        QPointer<ProductDetailPage> self(this);
        callbacks.onFieldWritten = [self](const QString &key, const QVariant &value) {
            if (self)
                self->m_bloc->add(ProductDetailFieldUpdated{key, value});
        };
        callbacks.onStepChosen = [self](int step) {
            if (self)
                self->m_bloc->add(ProductDetailStepChanged{step});
        };
        callbacks.onSave = [self] {
            if (self)
                self->m_bloc->add(ProductDetailSaved{});
        };
        callbacks.onDiscard = [self] {
            if (self)
                self->discardFromEditor();
        };
        m_editor = ProductEditorRegistry::create(m_bloc->state(), std::move(callbacks), m_mode);
        m_mode->addWidget(m_editor);
        incoming = m_editor;
    }
    m_mode->setCurrentWidget(incoming);
    // The editor is taken out only after the view has become current, so the stack does not pick a
    // replacement by itself.
    if (!editing && m_editor) {
        m_mode->removeWidget(m_editor);
        // Deleted later, since a save or discard callback of this very editor may still be
        // running.
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    detailCrossFade(m_fade, incoming, m_outgoing);
}

// Throws the old view away and builds one for the bloc's present state, carrying the scroll
// position over. It may be called at any time, also while the editor is the page on show.
void ProductDetailPage::renderView()
{
    auto *layout = static_cast<QVBoxLayout *>(m_viewHost->layout());
    int scroll = 0;
    if (m_scroll)
        scroll = m_scroll->verticalScrollBar()->value();
    if (m_viewContent) {
        // A button of the old view (a thumbnail, retry) may be what asked for this render.
        layout->removeWidget(m_viewContent);
        retireWidget(m_viewContent);
    }
    // These point into the view just retired. The resize, scroll and pull handlers test them for
    // null, so they must be cleared before anything new is built.
    m_viewContent = nullptr;
    m_scroll = nullptr;
    m_header = nullptr;
    m_headerSpacer = nullptr;
    m_headerPicture = nullptr;
    m_renderedWide.reset();
    const ProductDetailState &state = m_bloc->state();

    if (state.status == ProductDetailStatus::loading) {
        // Forgetting the marketplace status keeps a reload from being taken for a listing the user
        // has just sent.
        m_marketplaceSeen = false;
        m_viewContent = detailLoadingView(m_deps.clock, this);
    } else if (state.status == ProductDetailStatus::error) {
        m_marketplaceSeen = false;
        auto *view = new QWidget;
        view->setObjectName(QStringLiteral("productDetailError"));
        auto *col = new QVBoxLayout(view);
        col->setContentsMargins(0, 0, 0, 0);
        col->addWidget(new CustomAppBar(QString(), view));
        col->addStretch(1);
        col->addWidget(detailLabel(QStringLiteral("⚠"), QString(), view, QStringLiteral("font-size:48px;color:#C62828;")), 0, Qt::AlignHCenter);
        col->addWidget(detailLabel(t("product.detail.error.title"), QStringLiteral("productDetailErrorTitle"), view,
                                   QStringLiteral("font-size:18px;font-weight:600;")), 0, Qt::AlignHCenter);
        // A failure without a text of its own gets the general message.
        col->addWidget(detailLabel(state.errorMessage.value_or(t("product.detail.error.message")),
                                   QStringLiteral("productDetailErrorMessage"), view), 0, Qt::AlignHCenter);
        auto *retry = new QPushButton(QStringLiteral("↻ ") + t("common.retry"), view);
        retry->setObjectName(QStringLiteral("productDetailRetry"));
        connect(retry, &QPushButton::clicked, this, [this] {
            m_bloc->add(ProductDetailLoad{ProductDetailQuery{m_productId, std::nullopt}});
        });
        col->addWidget(retry, 0, Qt::AlignHCenter);
        col->addStretch(2);
        m_viewContent = view;
    } else if (state.product) {
        renderLoaded();
        // A fresh scroll area has no range until it is laid out, and setting the value now would
        // be cut to 0. The timer puts it off to the next turn of the event loop; a position beyond
        // the new content ends at the bottom.
        if (m_scroll)
            QTimer::singleShot(0, m_scroll, [s = QPointer<QScrollArea>(m_scroll), scroll] {
                if (s)
                    s->verticalScrollBar()->setValue(scroll);
            });
    }
    // A state that is neither loading nor error and has no product leaves the host empty.
    if (m_viewContent)
        layout->addWidget(m_viewContent);
}

void ProductDetailPage::renderLoaded()
{
    const ProductDetailState &state = m_bloc->state();
    const Product &product = *state.product;
    const bool saving = state.status == ProductDetailStatus::saving;
    const bool wide = windowIsWide();
    // Kept for resizeEvent, which compares it with the window to see whether the column layout
    // still fits.
    m_renderedWide = wide;

    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("productDetailLoaded"));
    auto *outer = new QVBoxLayout(view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    DetailHeaderActions actions;
    actions.hasPermission = m_deps.hasPermission;
    actions.changeStatus = [this] { openStatusSheet(); };
    actions.edit = [this] { m_bloc->add(ProductDetailEditToggled{}); };
    actions.remove = [this] { confirmDelete(); };
    // The header is a child of the view but is not added to its layout; updateHeaderHeight places
    // it. m_headerPage lives on the page, so the chosen picture outlasts a rebuild.
    const DetailHeader header = detailHeader(state, m_heroTag, m_headerPage, this, std::move(actions), view);
    m_header = header.header;
    m_headerPicture = header.picture;

    // Sections.
    m_scroll = new QScrollArea(view);
    m_scroll->setObjectName(QStringLiteral("productDetailScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // Keeps room for the header lying over the scroll area. As the spacer scrolls away, the header
    // shrinks by the same amount, so the sections seem to push it together.
    m_headerSpacer = new QWidget(page);
    m_headerSpacer->setObjectName(QStringLiteral("productHeaderSpacer"));
    m_headerSpacer->setFixedHeight(expandedHeaderHeight);
    pageColumn->addWidget(m_headerSpacer);
    auto *pageRow = new QHBoxLayout;
    pageColumn->addLayout(pageRow, 1);
    const int sideMargin = detailSideMargin(window()->width());
    pageRow->setContentsMargins(sideMargin, 12, sideMargin, 24);
    auto *content = new QWidget(page);
    content->setObjectName(QStringLiteral("productDetailContent"));
    if (wide)
        content->setMaximumWidth(kDetailMaxContentWidth);
    pageRow->addWidget(content, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    sections->addWidget(detailStatsRow(product));

    QWidget *marketplace = nullptr;
    // A draft has no marketplace section, and leaving this branch also clears the remembered
    // status, so its first status after being a draft is not compared with an old one.
    if (product.status != ProductStatus::draft) {
        const std::optional<EcommerceStatus> ecommerce = product.ecommerceStatus;
        // Without a permission checker publishing is denied.
        const bool publishAllowed = m_deps.hasPermission && m_deps.hasPermission(QStringLiteral("product"), QStringLiteral("publish"));
        marketplace = detailMarketplaceSection(
            product, saving, publishAllowed, this, [this] { m_bloc->add(ProductDetailMarketplaceListingRequested{}); },
            [this] { return m_bloc->state().product ? m_bloc->state().product->ecommerceStatus : std::nullopt; });
        // The confirmation waits for the frame that shows the new status.
        if (m_marketplaceSeen && pd::confirmsListing(m_marketplaceLastSeen, ecommerce)) {
            // Held weakly, so no message appears once this section is gone or the page is hidden.
            QPointer<QWidget> shown(marketplace);
            QTimer::singleShot(0, this, [this, shown] {
                if (shown && isVisible())
                    AppMessage::success(this, t("product.marketplace.submit_success"));
            });
        }
        // Stored after the comparison, so the next render measures against this status and does
        // not confirm the same change again.
        m_marketplaceSeen = true;
        m_marketplaceLastSeen = ecommerce;
    } else {
        m_marketplaceSeen = false;
    }

    QWidget *pricing = detailPricingSection(product, *m_currency);
    QWidget *overview = detailOverviewSection(product, this);
    QWidget *description = detailDescriptionSection(product, m_descriptionExpanded, this, [this] { toggleDescription(); });
    QWidget *media = detailMediaSection(
        product, m_mediaSelected, this,
        [this](int index) {
            // The index is kept on the page because the rebuild replaces the media section that
            // reported it.
            m_mediaSelected = index;
            renderView();
        },
        m_deps.accessToken, m_deps.video);
    QWidget *inventory = nullptr;
    // A product with variants gets this section even without inventory rows; an unset variant flag
    // counts as no.
    if ((product.inventories && !product.inventories->isEmpty()) || product.hasVariants.value_or(false))
        inventory = detailInventorySection(product);
    QWidget *shipping = (product.weight || product.dimensions) ? detailShippingSection(product) : nullptr;
    QWidget *additional = nullptr;
    if ((product.tags && !product.tags->isEmpty()) || (product.keyFeatures && !product.keyFeatures->isEmpty()) || product.seo)
        additional = detailAdditionalSection(product);

    // Sections without data are null here and are skipped when the layouts are filled.
    const QList<QWidget *> left{marketplace, pricing, overview, description, additional};
    const QList<QWidget *> right{media, inventory, shipping};
    const bool rightHolds = std::any_of(right.begin(), right.end(), [](QWidget *w) { return w != nullptr; });
    // An empty right side falls back to one column, so no blank strip is left on a wide window.
    // Otherwise the width is shared 7 to 5: content 1100 wide, less the gap of 16, gives about 632
    // and 452, as far as minimum widths allow.
    if (wide && rightHolds) {
        auto *columns = new QHBoxLayout;
        columns->setSpacing(16);
        auto *leftColumn = new QWidget;
        leftColumn->setObjectName(QStringLiteral("productDetailLeftColumn"));
        auto *leftLayout = new QVBoxLayout(leftColumn);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->setSpacing(12);
        auto *rightColumn = new QWidget;
        rightColumn->setObjectName(QStringLiteral("productDetailRightColumn"));
        auto *rightLayout = new QVBoxLayout(rightColumn);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        rightLayout->setSpacing(12);
        for (QWidget *w : left)
            if (w)
                leftLayout->addWidget(w);
        for (QWidget *w : right)
            if (w)
                rightLayout->addWidget(w);
        leftLayout->addStretch(1);
        rightLayout->addStretch(1);
        columns->addWidget(leftColumn, 7, Qt::AlignTop);
        columns->addWidget(rightColumn, 5, Qt::AlignTop);
        sections->addLayout(columns);
    } else {
        // In one column the right side's sections come before the additional one, so this order is
        // not simply left followed by right.
        for (QWidget *w : {marketplace, pricing, overview, description, media, inventory, shipping, additional})
            if (w)
                sections->addWidget(w);
    }
    sections->addStretch(1);
    m_scroll->setWidget(page);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProductDetailPage::updateHeaderHeight);
    m_scroll->viewport()->installEventFilter(this);
    m_header->installEventFilter(this);
    QPointer<ProductDetailPage> self(this);
    detailAttachOverPull(m_scroll, [self](qreal pull, bool byWheel) {
        if (self)
            self->setOverPull(pull, byWheel);
    });
    outer->addWidget(m_scroll, 1);
    // The header was created before the scroll area and would lie beneath it without this.
    m_header->raise();
    // A rebuild in the middle of a pull starts again from rest, as the new spacer and picture are
    // unstretched.
    m_pull = 0;
    m_wheelPull = 0;
    m_viewContent = view;
    // Gives the header its first geometry. The viewport may not have its final width yet; its
    // resize event, caught in eventFilter, corrects that.
    updateHeaderHeight();
}

bool ProductDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    // No layout sizes the header, so its width has to follow the viewport from here.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        updateHeaderHeight();
    // The wheel over the header scrolls (or pulls) the sections below it.
    if (m_scroll && watched == m_header && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(m_scroll->viewport(), event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProductDetailPage::setOverPull(qreal pull, bool byWheel)
{
    // A wheel pull of 40 sets both values to 40; a drag of 40 sets m_pull to 40 and m_wheelPull to
    // 0. Negative pulls count as none.
    m_pull = std::max<qreal>(0, pull);
    // A drag's overshoot moves the viewport itself; the wheel's pull moves the sections by
    // growing the spacer under the header.
    m_wheelPull = byWheel ? m_pull : 0;
    updateHeaderHeight();
}

void ProductDetailPage::updateHeaderHeight()
{
    if (!m_header || !m_scroll)
        return;
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The pull counts only at the very top. Scrolled by 50, the header is 50 lower than expanded
    // but not below the collapsed height; at the top with a pull of 40 it is 40 taller than
    // expanded.
    const int stretch = scrolled <= 0 ? int(std::lround(m_pull)) : 0;
    const int height = std::clamp(expandedHeaderHeight - scrolled, collapsedHeaderHeight, expandedHeaderHeight) + stretch;
    // setGeometry is bound by the widget's height limits, so the fixed height must change first or
    // the old one would win.
    m_header->setFixedHeight(height);
    m_header->setGeometry(0, 0, m_scroll->viewport()->width(), height);
    if (m_headerSpacer)
        m_headerSpacer->setFixedHeight(expandedHeaderHeight + (scrolled <= 0 ? int(std::lround(m_wheelPull)) : 0));
    // Stretched, the picture zooms (it covers a taller box) and blurs with the pull.
    if (m_headerPicture) {
        auto *blur = qobject_cast<QGraphicsBlurEffect *>(m_headerPicture->graphicsEffect());
        if (stretch > 0) {
            if (!blur) {
                blur = new QGraphicsBlurEffect(m_headerPicture);
                m_headerPicture->setGraphicsEffect(blur);
            }
            // A pull of 40 blurs with a radius of 4, and one effect is reused for the whole pull.
            blur->setBlurRadius(stretch / 10.0);
        } else if (blur) {
            // Setting null also deletes the effect, so the picture at rest is drawn without going
            // through a blur.
            m_headerPicture->setGraphicsEffect(nullptr);
        }
    }
}

// Changes the label in place instead of rebuilding, so the scroll position and the other sections
// are left alone. If label or button is missing, the full render shows the flag just flipped.
void ProductDetailPage::toggleDescription()
{
    m_descriptionExpanded = !m_descriptionExpanded;
    auto *body = findChild<QLabel *>(QStringLiteral("productDescription"));
    auto *toggle = findChild<QPushButton *>(QStringLiteral("productDescriptionToggle"));
    if (!body || !toggle)
        return renderView();
    QWidget *card = body->parentWidget();
    auto *fade = card->findChild<QVariantAnimation *>(QStringLiteral("productDescriptionFade"));
    // A second click during the fade would otherwise leave the earlier picture lying over the
    // text.
    delete card->findChild<QLabel *>(QStringLiteral("productDescriptionOutgoing"));
    // Taken before the height changes, so it shows the text as it was.
    QLabel *outgoing = detailSnapshot(body, card, QStringLiteral("productDescriptionOutgoing"));
    // Collapsed means four lines: with a line spacing of 20 the label is held to 80 pixels.
    body->setMaximumHeight(m_descriptionExpanded ? QWIDGETSIZE_MAX : body->fontMetrics().lineSpacing() * 4);
    toggle->setText(m_descriptionExpanded ? t("product.detail.description.show_less") : t("product.detail.description.show_more"));
    if (fade)
        detailCrossFade(fade, body, outgoing);
    else
        delete outgoing;
}

// The sheet starts from the status the bloc holds now, and a choice only adds an event. The view
// changes when the new state arrives.
void ProductDetailPage::openStatusSheet()
{
    if (!m_bloc->state().product)
        return;
    QPointer<ProductDetailPage> self(this);
    openDetailStatusSheet(this, m_bloc->state().product->status, [self](ProductStatus status) {
        if (self)
            self->m_bloc->add(ProductDetailStatusChanged{status});
    });
}

// Nothing is deleted until the dialog confirms. The page is not closed here either: listen does
// that when the bloc reports success or the deleted status.
void ProductDetailPage::confirmDelete()
{
    QPointer<ProductDetailPage> self(this);
    openDetailDeleteDialog(this, [self] {
        if (self)
            self->m_bloc->add(ProductDetailDeleted{});
    });
}

// Declining runs nothing and leaves the edit as it was. Callers that pass no `kept` text, such as
// guardLeave, get the current list, so the question names what stays on the service in either
// case.
void ProductDetailPage::confirmDiscard(std::function<void()> onDiscard, const QString &kept)
{
    askDiscardChanges(
        this,
        [onDiscard = std::move(onDiscard)](bool discard) {
            if (discard && onDiscard)
                onDiscard();
        },
        kept.isEmpty() ? keptOnService() : kept);
}

} // namespace zv
