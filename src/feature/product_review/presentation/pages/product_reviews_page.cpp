/*
 * Builds the product reviews page and keeps it in step with its cubit. A stack holds the loading
 * skeletons, the error view and the refreshable list, and onState picks one of them from the
 * cubit's state. User actions run the other way: chips, search, filter sheet and cards call into
 * Parts, which calls the cubit, and the new state comes back through onState. The constructor
 * creates the widgets before it runs applyLayout, onState and the first load, because these rely
 * on them. The window size selects one of four layouts, which sets margins, columns and the
 * header's direction.
 */
#include "feature/product_review/presentation/pages/product_reviews_page.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/product_review/presentation/bloc/product_review_cubit.h"
#include "feature/product_review/presentation/widgets/reply_dialog.h"
#include "feature/product_review/presentation/widgets/review_card.h"
#include "feature/product_review/presentation/widgets/review_filter_sheet.h"
#include "feature/product_review/presentation/widgets/review_results_view.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_upload_widget.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace zv {

namespace {

QLabel *reviewsLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr)
{
    auto *label = plainLabel(text, PlainLook{role, std::nullopt, 0, true}, parent);
    label->setAlignment(Qt::AlignCenter);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

// The outline of a review card while the first page loads; every bar pulses together between
// 5 % and 12 % of the on-surface colour, 1100 ms each way.
class ReviewSkeletonCard final : public QWidget {
public:
    explicit ReviewSkeletonCard(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("reviewSkeletonCard"));
        // 176 in all. The 132 is where the lowest bar ends, 100 + 32 below the inner top, so it
        // has to follow the positions used in paintEvent.
        setFixedHeight(8 + 14 + 132 + 14 + 8);
        m_pulse = new QVariantAnimation(this);
        // One loop covers both directions: the value climbs to 1 at the halfway point and is back
        // at 0 after 2200 ms, so the endless repeat shows no jump.
        m_pulse->setDuration(2 * 1100);
        m_pulse->setStartValue(0.0);
        m_pulse->setKeyValueAt(0.5, 1.0);
        m_pulse->setEndValue(0.0);
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_value = v.toReal();
            update();
        });
        m_pulse->start();
    }
    qreal opacity() const { return 0.05 + 0.07 * m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppTheme::current().scheme().onSurface, opacity()));
        // The outline of a review card: 8 above and below, 14 inside.
        const QRectF card = QRectF(rect()).adjusted(0, 8, 0, -8);
        const qreal left = card.left() + 14, top = card.top() + 14;
        // A circle of 32 stands for the avatar; the two bars beside it start at 42, which leaves a
        // gap of 10.
        painter.drawEllipse(QPointF(left + 16, top + 16), 16, 16);
        painter.drawRoundedRect(QRectF(left + 42, top + 3, 120, 12), 4, 4);
        painter.drawRoundedRect(QRectF(left + 42, top + 21, 80, 10), 4, 4);
        const qreal width = card.width() - 28;
        painter.drawRoundedRect(QRectF(left, top + 44, width, 12), 4, 4);
        painter.drawRoundedRect(QRectF(left, top + 62, width, 12), 4, 4);
        // At most 180 wide, and never wider than the card's inner width on a narrow page.
        painter.drawRoundedRect(QRectF(left, top + 80, std::min<qreal>(180, width), 12), 4, 4);
        painter.drawRoundedRect(QRectF(card.right() - 14 - 140, top + 100, 140, 32), 8, 8);
    }

private:
    QVariantAnimation *m_pulse;
    qreal m_value = 0;
};

// The photo over black: wheel or pinch to zoom between 1 and 4, drag to pan.
class ReviewImageViewer final : public QWidget {
public:
    ReviewImageViewer(const QString &url, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("reviewImageViewer"));
        m_image = new AppNetworkImage(url, std::nullopt, std::nullopt, ImageFit::contain, nullptr, nullptr, this);
        m_image->setObjectName(QStringLiteral("reviewImage"));
        // Mouse events pass through the image to the viewer, which does the panning itself.
        m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    qreal scale() const { return m_scale; }
    // Limits the zoom and then places the photo again, which also pulls the pan back into the
    // range the new scale allows.
    void setScale(qreal scale)
    {
        m_scale = std::clamp(scale, 1.0, 4.0);
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void wheelEvent(QWheelEvent *event) override
    {
        // The two factors are reciprocal, so a step in and a step out return to the same zoom, 2
        // to 2.5 to 2, unless a limit cut one of them short: at 4 a step in stays at 4, and a step
        // out then gives 3.2.
        setScale(m_scale * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override { m_drag = event->position(); }
    // Mouse tracking is off by default, so moves arrive only while a button is held. Each one adds
    // the distance since the previous event, hence the update of m_drag.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_offset += event->position() - m_drag;
        m_drag = event->position();
        place();
    }

private:
    // Sizes the image to the viewer times the scale, centres it and shifts it by the pan. The
    // spare is half the overhang: a width of 400 at scale 2 gives 800 and a spare of 200, so the
    // pan stays within -200 to 200 and the left edge between -400 and 0. The photo therefore never
    // uncovers the viewer's edge, and at scale 1 it cannot move.
    void place()
    {
        const QSizeF shown = QSizeF(size()) * m_scale;
        const qreal spareX = (shown.width() - width()) / 2, spareY = (shown.height() - height()) / 2;
        m_offset.setX(std::clamp(m_offset.x(), -spareX, spareX));
        m_offset.setY(std::clamp(m_offset.y(), -spareY, spareY));
        m_image->setGeometry(QRectF(QPointF(-spareX + m_offset.x(), -spareY + m_offset.y()), shown).toRect());
    }

    AppNetworkImage *m_image;
    qreal m_scale = 1;
    // The pan away from the centred position; place() keeps it within the spare.
    QPointF m_offset;
    QPointF m_drag;
};

// A press outside the photo closes the dialog.
class ReviewImageDialog final : public QDialog {
public:
    ReviewImageDialog(const QString &url, QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("reviewImageDialog"));
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::black);
        setPalette(palette);
        auto *layout = new QVBoxLayout(this);
        // The margin leaves a black border around the viewer, and a press on that border is what
        // closes the dialog.
        layout->setContentsMargins(20, 20, 20, 20);
        m_viewer = new ReviewImageViewer(url, this);
        layout->addWidget(m_viewer);
        if (parent && parent->window())
            resize(parent->window()->size() * 0.9);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The viewer's geometry and the event position are both in the dialog's coordinates, so
        // they can be compared directly.
        if (!m_viewer->geometry().contains(event->position().toPoint()))
            reject();
    }

private:
    ReviewImageViewer *m_viewer;
};

} // namespace

// The width decides the class, and only a tablet width looks at the height too. Landscape needs a
// width strictly greater than the height, so a square tablet window counts as portrait. Watch
// widths share the mobile layout.
ReviewsLayout reviewsLayoutFor(const QSize &size)
{
    switch (screenClassForWidth(size.width())) {
    case ScreenClass::desktop:
        return ReviewsLayout::desktop;
    case ScreenClass::tablet:
        return size.width() > size.height() ? ReviewsLayout::tabletLandscape : ReviewsLayout::tabletPortrait;
    case ScreenClass::mobile:
    case ScreenClass::watch:
        break;
    }
    return ReviewsLayout::mobile;
}

namespace {
// Asked by both applyLayout and onState, so that the header's direction and the handling of an
// absent summary cannot drift apart.
bool reviewsHeaderSideBySide(ReviewsLayout layout)
{
    return layout == ReviewsLayout::desktop || layout == ReviewsLayout::tabletLandscape;
}
} // namespace

int reviewsSideMargin(ReviewsLayout layout)
{
    switch (layout) {
    case ReviewsLayout::mobile:
        return 12;
    case ReviewsLayout::tabletPortrait:
        return 20;
    case ReviewsLayout::tabletLandscape:
        return 28;
    case ReviewsLayout::desktop:
        return 32;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new layout is not handled.
    return 12;
}

int reviewsColumnCount(ReviewsLayout layout)
{
    switch (layout) {
    case ReviewsLayout::tabletLandscape:
        return 2;
    case ReviewsLayout::desktop:
        return 3;
    default:
        return 1;
    }
}

// The page's widgets, cubit and actions behind one pointer. The raw pointers own nothing: the
// struct deletes none of the widgets, which live and die by Qt's parent chain.
struct ProductReviewsPage::Parts {
    ProductReviewsPage *page = nullptr;
    // Parts is not a QObject, so it names the page, which owns it, as the object its lifetime
    // hangs on.
    QObject *lifetimeOwner() const { return page; }
    std::shared_ptr<ProductReviewCubit> cubit;
    QPointer<PermissionCubit> permissions;
    // Shared, so that onRefresh and onLoading can hold it across a wait that may outlast the page.
    std::shared_ptr<EasyRefreshController> controller = std::make_shared<EasyRefreshController>();
    ReviewsLayout layout = ReviewsLayout::desktop;

    QStackedWidget *stack = nullptr;
    QWidget *loadingView = nullptr;
    QWidget *errorView = nullptr;
    QLabel *errorText = nullptr;
    EasyRefresher *refresher = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *contentColumn = nullptr;
    QWidget *header = nullptr;
    QBoxLayout *headerBox = nullptr;
    QWidget *summarySlot = nullptr;
    ReviewSummaryCard *summary = nullptr;
    QFrame *controls = nullptr;
    QLineEdit *search = nullptr;
    QToolButton *filterButton = nullptr;
    QLabel *filterBadge = nullptr;
    QList<QPushButton *> statusChips;
    ReviewResultsView *results = nullptr;
    QWidget *emptyView = nullptr;
    QWidget *bottomSpace = nullptr;
    QTimer *searchTimer = nullptr;

    // The state and layout the results were last drawn for, unset before the first drawing.
    // onState compares against them to avoid rebuilding the cards.
    std::optional<ProductReviewState> shown;
    ReviewsLayout shownLayout = ReviewsLayout::desktop;
    // The state seen by the last onState, which lets the next call notice that a load has just
    // ended.
    ProductReviewState previous;

    void onState();
    void applyLayout();
    void renderResults(const ProductReviewState &state);
    void showEmpty(bool filtered);
    void onSearchChanged(const QString &text);
    Job<> openFilterSheet();
    void openImage(const QString &url);
    Job<> onReply(ProductReview review);
    Job<> submitReply(bool hadReply, QString id, QString text);
    Job<> onDeleteReply(ProductReview review);
    Job<> onRefresh();
    Job<> onLoading();
};

ProductReviewsPage::ProductReviewsPage(std::shared_ptr<ProductReviewRepository> repository,
                                       PermissionCubit *permissions, QWidget *parent)
    : QWidget(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("productReviewsPage"));
    m_d->page = this;
    m_d->cubit = std::make_shared<ProductReviewCubit>(std::move(repository));
    m_d->permissions = permissions;
    // The widget has not been laid out yet, so this is a first assumption; resizeEvent replaces it
    // when the real size calls for another layout.
    m_d->layout = reviewsLayoutFor(size());

    auto *bar = new CustomAppBar(QStringLiteral("Product Reviews"), this);
    bar->setObjectName(QStringLiteral("productReviewsAppBar"));

    m_d->stack = new QStackedWidget(this);
    // Five skeleton cards in a list of their own, which scrolls on a low window.
    auto *loadingScroll = new QScrollArea(m_d->stack);
    loadingScroll->setObjectName(QStringLiteral("reviewsLoading"));
    loadingScroll->setWidgetResizable(true);
    loadingScroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *skeletons = new QWidget;
    auto *loadingColumn = new QVBoxLayout(skeletons);
    loadingColumn->setContentsMargins(16, 12, 16, 12);
    loadingColumn->setSpacing(0);
    for (int i = 0; i < 5; ++i)
        loadingColumn->addWidget(new ReviewSkeletonCard(skeletons));
    // Takes up the surplus height, so that the cards stay together at the top of a tall window.
    loadingColumn->addStretch(1);
    loadingScroll->setWidget(skeletons);
    m_d->loadingView = loadingScroll;
    m_d->stack->addWidget(m_d->loadingView);

    m_d->errorView = new QWidget(m_d->stack);
    m_d->errorView->setObjectName(QStringLiteral("reviewsError"));
    auto *errorColumn = new QVBoxLayout(m_d->errorView);
    errorColumn->setContentsMargins(32, 64, 32, 32);
    errorColumn->setSpacing(10);
    auto *errorBadge = plainLabel(m_d->errorView);
    errorBadge->setObjectName(QStringLiteral("reviewsErrorIcon"));
    errorBadge->setFixedSize(64, 64);
    errorBadge->setAlignment(Qt::AlignCenter);
    errorBadge->setPixmap(SvgIcon::pixmap(QStringLiteral("error_outline"), AppTheme::current().scheme().error, 32));
    // The radius is half of the 64 pixel side, which turns the square label into a circle.
    errorBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 32px; }")
                                  .arg(AppTheme::current().scheme().errorContainer.name()));
    errorColumn->addWidget(errorBadge, 0, Qt::AlignHCenter);
    errorColumn->addWidget(reviewsLabel(QStringLiteral("Couldn't load reviews"), TextRole::titleMedium,
                                        m_d->errorView, "reviewsErrorTitle"));
    m_d->errorText = reviewsLabel(QString(), TextRole::bodyMedium, m_d->errorView, "reviewsErrorText");
    errorColumn->addWidget(m_d->errorText);
    // Caps the text at three lines and 2 pixels, so that a long error message cannot push the
    // retry button out of view.
    m_d->errorText->setMaximumHeight(m_d->errorText->fontMetrics().lineSpacing() * 3 + 2);
    auto *retry = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), AppTheme::current().scheme().onPrimary, 18),
                                  QStringLiteral("Try again"), m_d->errorView);
    retry->setObjectName(QStringLiteral("reviewsRetry"));
    retry->setProperty("variant", QStringLiteral("filled"));
    // The error view shows only while there are no rows, and load() without `refresh` then takes
    // the first-page route, so the skeletons return.
    connect(retry, &QPushButton::clicked, this, [this] { (void)m_d->cubit->load(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_d->stack->addWidget(m_d->errorView);

    m_d->scroll = new QScrollArea;
    m_d->scroll->setObjectName(QStringLiteral("reviewsList"));
    m_d->scroll->setWidgetResizable(true);
    m_d->scroll->setFrameShape(QFrame::NoFrame);
    m_d->content = new QWidget;
    m_d->content->setObjectName(QStringLiteral("reviewsListContent"));
    m_d->contentColumn = new QVBoxLayout(m_d->content);
    m_d->contentColumn->setSpacing(0);

    const ColorScheme &scheme = AppTheme::current().scheme();
    m_d->header = new QWidget(m_d->content);
    m_d->header->setObjectName(QStringLiteral("reviewsHeader"));
    auto *headerOuter = new QVBoxLayout(m_d->header);
    headerOuter->setContentsMargins(0, 12, 0, 8);
    // The direction given here is provisional; applyLayout sets it, together with the spacing and
    // stretches, for each layout.
    m_d->headerBox = new QBoxLayout(QBoxLayout::LeftToRight);
    headerOuter->addLayout(m_d->headerBox);
    // The summary card sits in a slot of its own, so that onState can hide the card and still keep
    // its share of the row.
    m_d->summarySlot = new QWidget(m_d->header);
    m_d->summarySlot->setObjectName(QStringLiteral("reviewsSummarySlot"));
    auto *slotColumn = new QVBoxLayout(m_d->summarySlot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    m_d->summary = new ReviewSummaryCard(m_d->summarySlot);
    slotColumn->addWidget(m_d->summary);

    // Controls: search, the filter button with its count, and the reply-status chips.
    m_d->controls = new QFrame(m_d->header);
    m_d->controls->setObjectName(QStringLiteral("reviewsControls"));
    // The selector uses the object name, so that the background and the radius do not spread to
    // the child widgets.
    m_d->controls->setStyleSheet(QStringLiteral("QFrame#reviewsControls { background: %1; border-radius: 16px; }")
                                     .arg(scheme.surfaceContainerLow.name()));
    auto *controlsColumn = new QVBoxLayout(m_d->controls);
    controlsColumn->setContentsMargins(14, 14, 14, 14);
    controlsColumn->setSpacing(10);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_d->search = new QLineEdit(m_d->controls);
    m_d->search->setObjectName(QStringLiteral("reviewsSearch"));
    m_d->search->setPlaceholderText(QStringLiteral("Search reviews or products"));
    m_d->search->addAction(SvgIcon::icon(QStringLiteral("search"), scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    m_d->search->setClearButtonEnabled(true);
    m_d->search->setMinimumHeight(40);
    // This handles typing, and the connection below handles a field that became empty. Deleting
    // the last letter by hand triggers both, which merely restarts the same timer.
    connect(m_d->search, &QLineEdit::textEdited, this, [this](const QString &text) { m_d->onSearchChanged(text); });
    connect(m_d->search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The clear button changes the text without an edit.
        if (text.isEmpty())
            m_d->onSearchChanged(text);
    });
    searchRow->addWidget(m_d->search, 1);
    m_d->filterButton = new QToolButton(m_d->controls);
    m_d->filterButton->setObjectName(QStringLiteral("reviewsFilterButton"));
    m_d->filterButton->setToolTip(QStringLiteral("Filter"));
    m_d->filterButton->setIcon(SvgIcon::icon(QStringLiteral("home_tune"), scheme.onSurface, 22));
    m_d->filterButton->setIconSize(QSize(22, 22));
    m_d->filterButton->setFixedSize(42, 42);
    connect(m_d->filterButton, &QToolButton::clicked, this, [this] { (void)m_d->openFilterSheet(); });
    m_d->filterBadge = plainLabel(m_d->filterButton);
    m_d->filterBadge->setObjectName(QStringLiteral("reviewsFilterBadge"));
    m_d->filterBadge->setAlignment(Qt::AlignCenter);
    m_d->filterBadge->setFixedSize(16, 16);
    // Puts the badge in the top right corner: x is 25, and 25 + 16 = 41 leaves one pixel to the
    // edge of the 42 pixel button.
    m_d->filterBadge->move(42 - 17, 1);
    // A click on the badge reaches the button beneath it.
    m_d->filterBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_d->filterBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; font-size: 10px;"
                                                   " font-weight: 700; }")
                                        .arg(scheme.error.name(), scheme.onError.name()));
    m_d->filterBadge->hide();
    searchRow->addWidget(m_d->filterButton);
    controlsColumn->addLayout(searchRow);
    auto *chipsScroll = new QScrollArea(m_d->controls);
    chipsScroll->setObjectName(QStringLiteral("reviewsStatusChips"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *chipsHost = new QWidget;
    auto *chips = new QHBoxLayout(chipsHost);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    const char *chipTexts[] = {"All reviews", "Replied", "Needs reply"};
    const char *chipNames[] = {"reviewsStatusAll", "reviewsStatusReplied", "reviewsStatusUnreplied"};
    // The order has to match that of the enumerators, because onState checks chip i when the
    // status has the value i. The texts and names above follow the same order.
    const ReviewFilterStatus chipStatuses[] = {ReviewFilterStatus::all, ReviewFilterStatus::replied,
                                               ReviewFilterStatus::unreplied};
    for (int i = 0; i < 3; ++i) {
        auto *chip = new QPushButton(QLatin1String(chipTexts[i]), chipsHost);
        chip->setObjectName(QLatin1String(chipNames[i]));
        chip->setCheckable(true);
        chip->setProperty("chip", true);
        const ReviewFilterStatus status = chipStatuses[i];
        connect(chip, &QPushButton::clicked, this, [this, status] {
            // Starts from the filter in force, so the rating, the query and the photos-only choice
            // survive a change of status.
            m_d->cubit->updateFilter(withReviewFilter(*m_d->cubit->state().filter(),
                                                      [status](ProductReviewFilter &f) { f.status = status; }));
            // A click toggles a checkable button by itself, so a click on the active chip would
            // uncheck it. Setting the chips from the filter again leaves exactly one checked.
            m_d->onState();
        });
        chips->addWidget(chip);
        m_d->statusChips.append(chip);
    }
    chips->addStretch(1);
    chipsScroll->setWidget(chipsHost);
    // Vertical scrolling is off, so the height follows the chips with 10 to spare; in a narrow
    // panel they scroll sideways.
    chipsScroll->setFixedHeight(chipsHost->sizeHint().height() + 10);
    controlsColumn->addWidget(chipsScroll);
    controlsColumn->addStretch(1);
    m_d->headerBox->addWidget(m_d->summarySlot);
    m_d->headerBox->addWidget(m_d->controls);
    m_d->contentColumn->addWidget(m_d->header);

    ReviewCard::Actions actions;
    // The card callbacks only start their jobs and do not wait for them; changed rows come back
    // through the cubit's state.
    actions.reply = [this](const ProductReview &review) { (void)m_d->onReply(review); };
    actions.deleteReply = [this](const ProductReview &review) { (void)m_d->onDeleteReply(review); };
    actions.openImage = [this](const QString &url) { m_d->openImage(url); };
    m_d->results = new ReviewResultsView(permissions, actions, m_d->content);
    m_d->contentColumn->addWidget(m_d->results);
    m_d->emptyView = new QWidget(m_d->content);
    m_d->emptyView->setObjectName(QStringLiteral("reviewsEmpty"));
    // Constructing the layout with the widget installs it there. showEmpty fetches it through
    // layout() and relies on its being a QVBoxLayout.
    new QVBoxLayout(m_d->emptyView);
    m_d->emptyView->hide();
    m_d->contentColumn->addWidget(m_d->emptyView, 1);
    m_d->contentColumn->addStretch(0);
    m_d->bottomSpace = new QWidget(m_d->content);
    m_d->contentColumn->addWidget(m_d->bottomSpace);
    m_d->scroll->setWidget(m_d->content);
    m_d->results->watchScrollArea(m_d->scroll);

    m_d->refresher = new EasyRefresher(m_d->controller, m_d->scroll, m_d->stack);
    m_d->refresher->setObjectName(QStringLiteral("reviewsRefresher"));
    m_d->refresher->setOnRefresh([this] { (void)m_d->onRefresh(); });
    m_d->refresher->setOnLoadMore([this] { (void)m_d->onLoading(); });
    m_d->refresher->setOnRetryLoadMore([this] { (void)m_d->onLoading(); });
    m_d->stack->addWidget(m_d->refresher);

    m_d->searchTimer = new QTimer(this);
    m_d->searchTimer->setObjectName(QStringLiteral("reviewsSearchTimer"));
    // Fires once per start. As onSearchChanged restarts it on each change, the query is applied
    // 350 ms after the last one.
    m_d->searchTimer->setSingleShot(true);
    m_d->searchTimer->setInterval(350);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_d->stack, 1);

    // Connected before the first load, so that the page sees each state the load emits.
    connect(m_d->cubit.get(), &StateHolder::stateChanged, this, [this] { m_d->onState(); });
    // Set before the first onState call, which compares against it. The cubit is still idle then,
    // so the skeletons are what that call shows.
    m_d->previous = m_d->cubit->state();
    m_d->applyLayout();
    m_d->onState();
    (void)m_d->cubit->load();
}

ProductReviewsPage::~ProductReviewsPage()
{
    // The child widgets and the timer are deleted by the base destructor, after m_d is gone. The
    // timer, cubit and controller are therefore shut down here, while they can still be reached.
    m_d->searchTimer->stop();
    m_d->cubit->close();
    m_d->controller->dispose();
}

ProductReviewCubit &ProductReviewsPage::cubit() const
{
    return *m_d->cubit;
}

ReviewsLayout ProductReviewsPage::layoutMode() const
{
    return m_d->layout;
}

void ProductReviewsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const ReviewsLayout next = reviewsLayoutFor(event->size());
    // Within one layout there is nothing to do here, since the Qt layouts stretch the widgets
    // themselves.
    if (next == m_d->layout)
        return;
    m_d->layout = next;
    m_d->applyLayout();
    // The new layout now differs from shownLayout, so this call draws the results again with the
    // new column count.
    m_d->onState();
}

void ProductReviewsPage::Parts::applyLayout()
{
    const int side = reviewsSideMargin(layout);
    contentColumn->setContentsMargins(side, 0, side, 0);
    bottomSpace->setFixedHeight(layout == ReviewsLayout::desktop ? 64 : 56);
    // Side by side: the summary's three fifths and the controls' two, 16 apart, of one height;
    // stacked: the summary above the controls, 12 apart.
    const bool side2side = reviewsHeaderSideBySide(layout);
    headerBox->setDirection(side2side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    headerBox->setSpacing(side2side ? 16 : 12);
    // The indices follow the order in which the constructor added the items: 0 is the summary
    // slot, 1 the controls. In a width of 1016, 16 goes to the gap and the rest splits into 600
    // and 400, provided no minimum size interferes.
    headerBox->setStretch(0, side2side ? 3 : 0);
    headerBox->setStretch(1, side2side ? 2 : 0);
    summary->setCompact(layout == ReviewsLayout::mobile);
}

// Brings the page in line with the cubit's state. It runs after state changes, layout changes and
// chip clicks, so it has to bear being called twice for the same state: the second call finds
// nothing to redraw and no load that has just ended.
void ProductReviewsPage::Parts::onState()
{
    const ProductReviewState &state = cubit->state();
    // The skeletons come first, then the error view, but only while there are no rows. A refresh
    // or a further page that fails leaves the list on screen.
    if (state.initialLoading())
        stack->setCurrentWidget(loadingView);
    else if (state.error && state.items().isEmpty()) {
        errorText->setText(*state.error);
        stack->setCurrentWidget(errorView);
    } else
        stack->setCurrentWidget(refresher);

    summary->setSummary(state.summary);
    summary->setVisible(state.summary.has_value());
    // Side by side, the summary's share stays when there is none; stacked, it takes no room.
    summarySlot->setVisible(state.summary.has_value() || reviewsHeaderSideBySide(layout));
    for (int i = 0; i < statusChips.size(); ++i)
        statusChips[i]->setChecked(int(state.filter()->status) == i);
    const int active = state.filter()->activeCount();
    filterBadge->setVisible(active > 0);
    filterBadge->setText(QString::number(active));
    // Follows the presence of rows and not hasMorePages(); the end of the list is reported
    // separately, through loadNoData().
    refresher->setHasMore(!state.items().isEmpty());

    // Rows are compared by value, so a refresh that brings the same reviews keeps the cards, while
    // filters are compared by pointer, so a new filter object causes a redraw even with equal
    // fields.
    const bool changed = !shown || shown->items() != state.items() || shown->initialLoading() != state.initialLoading()
        || shown->filter() != state.filter() || shownLayout != layout;
    if (changed) {
        renderResults(state);
        shown = state;
        shownLayout = layout;
    }

    // A load has ended when a busy phase present in the previous state is missing from this one.
    // The controller thus hears of the last page once per finished load and not on each state
    // change.
    const bool ended = (previous.initialLoading() && !state.initialLoading()) || (previous.refreshing() && !state.refreshing())
        || (previous.loadingMore() && !state.loadingMore());
    previous = state;
    if (ended && !state.error && !state.hasMorePages() && !state.items().isEmpty())
        controller->loadNoData();
}

// Builds the view anew on each call, because the icon, the texts and the button depend on whether
// a filter is in force.
void ProductReviewsPage::Parts::showEmpty(bool filtered)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QLayout *column = emptyView->layout();
    // The "Clear filters" button may be what led here.
    clearLayout(column);
    auto *box = static_cast<QVBoxLayout *>(column);
    box->setContentsMargins(24, 48, 24, 24);
    box->setSpacing(8);
    auto *icon = plainLabel(emptyView);
    icon->setObjectName(QStringLiteral("reviewsEmptyIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(SvgIcon::pixmap(filtered ? QStringLiteral("review_filter_off") : QStringLiteral("home_rate_review"),
                                    scheme.onSurfaceVariant, 48));
    box->addWidget(icon);
    box->addWidget(reviewsLabel(filtered ? QStringLiteral("No reviews match these filters") : QStringLiteral("No reviews yet"),
                                TextRole::titleMedium, emptyView, "reviewsEmptyTitle"));
    box->addWidget(reviewsLabel(filtered ? QStringLiteral("Try clearing or adjusting your filters.")
                                         : QStringLiteral("Once customers leave reviews, you can respond to them here."),
                                TextRole::bodyMedium, emptyView, "reviewsEmptyText"));
    if (filtered) {
        auto *clear = new QPushButton(SvgIcon::icon(QStringLiteral("refresh"), scheme.primary, 18),
                                      QStringLiteral("Clear filters"), emptyView);
        clear->setObjectName(QStringLiteral("reviewsClearFilters"));
        // The timer is stopped before the filters are cleared; otherwise a search still waiting
        // would put its query back moments later.
        QObject::connect(clear, &QPushButton::clicked, page, [this] {
            // The field keeps what was typed; only the list's filter goes back to the default.
            searchTimer->stop();
            cubit->clearFilters();
        });
        box->addWidget(clear, 0, Qt::AlignHCenter);
    }
    box->addStretch(1);
}

void ProductReviewsPage::Parts::renderResults(const ProductReviewState &state)
{
    if (state.items().isEmpty()) {
        // The reviews are taken out of the results view as well as hidden, so that no earlier rows
        // stay behind it.
        results->setReviews({}, reviewsColumnCount(layout));
        results->hide();
        // A query of blanks does not count as a filter, so on its own it leads to "No reviews yet"
        // without a clear button.
        showEmpty(state.filter()->hasActiveFilters());
        emptyView->show();
        return;
    }
    emptyView->hide();
    results->show();
    results->setReviews(state.items(), reviewsColumnCount(layout));
}

// Delays the search until typing pauses. Each change drops the timer's earlier connection and
// makes one that holds the latest text. Without the disconnect the connections would pile up, and
// typing "tea" would set the filter three times on one timeout, with "t", "te" and "tea".
void ProductReviewsPage::Parts::onSearchChanged(const QString &text)
{
    searchTimer->stop();
    QObject::disconnect(searchTimer, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(searchTimer, &QTimer::timeout, page, [this, text] {
        // The filter is read when the timer fires and not when the key was pressed, so a status
        // chosen in between is kept.
        cubit->updateFilter(withReviewFilter(*cubit->state().filter(), [text](ProductReviewFilter &f) { f.query = text; }));
    });
    searchTimer->start();
}

Job<> ProductReviewsPage::Parts::openFilterSheet()
{
    // No value leaves the filter alone. Getting back the very object passed in changes nothing
    // either, because updateFilter compares pointers.
    const std::optional<ReviewFilterPtr> chosen = co_await ReviewFilterSheet::show(page, cubit->state().filter());
    if (chosen)
        cubit->updateFilter(*chosen);
}

void ProductReviewsPage::Parts::openImage(const QString &url)
{
    auto *dialog = new ReviewImageDialog(url, page);
    // open() returns at once, so the dialog cannot be a local variable. It deletes itself on
    // closing, and as a child of the page it goes with the page if that happens first.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

Job<> ProductReviewsPage::Parts::onReply(ProductReview review)
{
    // Fixed before the dialog opens, so the choice between a first reply and an update rests on
    // the review the dialog was opened with, even if the rows change meanwhile.
    const bool hadReply = review.hasReply();
    const QString id = review.id;
    // The dialog awaits a plain task; the page's own Job does the work. The dialog lives
    // inside the page, so the page is there whenever it submits.
    const auto awaited = [](Job<> job) -> QCoro::Task<void> { co_await std::move(job); };
    // The id and the flag are copied into the callback. An exception from submitReply travels
    // through the returned task to the dialog that awaits it.
    ReplyDialog::Submit submit = [this, hadReply, id, awaited](QString text) {
        return awaited(submitReply(hadReply, id, std::move(text)));
    };
    co_await ReplyDialog::show(page, review, submit);
}

Job<> ProductReviewsPage::Parts::submitReply(bool hadReply, QString id, QString text)
{
    if (hadReply)
        co_await cubit->updateReply(id, text);
    else
        co_await cubit->replyToReview(id, text);
    // Reached only after the cubit's call succeeded; a failure leaves this job as an exception
    // before any message is shown.
    AppMessage::success(page, hadReply ? QStringLiteral("Reply updated") : QStringLiteral("Reply sent"));
}

Job<> ProductReviewsPage::Parts::onDeleteReply(ProductReview review)
{
    ConfirmRequest ask;
    ask.title = QStringLiteral("Delete reply?");
    ask.message = QStringLiteral("Customers will no longer see your response to this review.");
    ask.confirmText = QStringLiteral("Delete");
    ask.destructive = true;
    // The page can be destroyed while the question is open. The pointer is then null, and the job
    // ends without touching the page or Parts.
    QPointer<QWidget> alive(page);
    const ConfirmAnswer answer = co_await confirmAction(page, ask);
    if (!alive || !answer.confirmed)
        co_return;
    // Nobody awaits this job, as the card callback discards it, so a failure is turned into a
    // message here and not passed on as in submitReply.
    try {
        co_await cubit->deleteReply(review.id);
        AppMessage::success(page, QStringLiteral("Reply deleted"));
    } catch (const std::exception &e) {
        AppMessage::error(page, QStringLiteral("Failed to delete reply: ") + errorMessage(e));
    }
}

Job<> ProductReviewsPage::Parts::onRefresh()
{
    // These local pointers keep the cubit and the controller alive during the wait even if the
    // page goes away, so the code after co_await must use them and not the members.
    const auto holder = cubit;
    const auto refreshController = controller;
    co_await holder->load(true);
    const ProductReviewState &state = holder->state();
    // A failed load does not throw; it shows only as an error in the state, which has to be read
    // after the wait.
    if (state.error) {
        refreshController->refreshFailed();
        co_return;
    }
    refreshController->refreshCompleted(true);
    if (!state.hasMorePages())
        refreshController->loadNoData();
}

Job<> ProductReviewsPage::Parts::onLoading()
{
    const auto holder = cubit;
    const auto loadController = controller;
    // The refresher is told there is more whenever rows exist, so a request can arrive on the last
    // page. It is answered at once, without a call to the service.
    if (!holder->state().hasMorePages()) {
        loadController->loadNoData();
        co_return;
    }
    co_await holder->loadMore();
    const ProductReviewState &state = holder->state();
    // One of three outcomes is reported: a failure, a page with more to follow, or the end of the
    // list. The error is tested first, because hasMorePages() alone does not tell a failed load
    // from a finished one.
    if (state.error)
        loadController->loadFailed();
    else if (state.hasMorePages())
        loadController->loadComplete();
    else
        loadController->loadNoData();
}

} // namespace zv
