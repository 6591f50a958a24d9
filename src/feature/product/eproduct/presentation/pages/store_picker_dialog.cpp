/*
 * Shows a modal list of stores and hands back one choice: all stores or a single one. Typed text
 * waits in m_pendingText until the timer ends, then fireSearchTimer makes it the search and fetch
 * asks for page 1; scrolling near the end asks for the next page. The paged loader gets its rows
 * from fetchPage and writes them through ListAccess, which redraws after each write. The view is
 * rebuilt whole from m_stores, so a change to that list shows only after render runs. A tapped row
 * goes through choose, which closes the dialog before it emits the choice.
 */
#include "feature/product/eproduct/presentation/pages/store_picker_dialog.h"

#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace zv {

namespace {

// The comparison is made in lower case, so "ACTIVE" and "active" get the same green.
QColor storePickerStatusColor(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == u"active")
        return QColor(0xFF4CAF50);
    if (lower == u"suspended")
        return QColor(0xFFF44336);
    if (lower == u"inactive")
        return QColor(0xFF9E9E9E);
    // Any other status, an empty one included, falls through to orange.
    return QColor(0xFFFF9800);
}

class StorePickerRow final : public QFrame {
public:
    explicit StorePickerRow(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    // A tap counts on release, and only with the left button while the pointer is still inside the
    // row; pressing, dragging off and letting go chooses nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

StorePickerDialog::StorePickerDialog(std::shared_ptr<store_admin::StoreManagementRepository> repository, QWidget *parent)
    : QDialog(parent), m_repository(std::move(repository))
{
    setObjectName(QStringLiteral("storePickerDialog"));
    setModal(true);
    if (parent) {
        // Takes 80% of the window's height and its width less 32, up to 520: a 400 by 700 window
        // gives 368 by 560. Without a parent there is no window to measure, so the size is left to
        // Qt.
        const QSize window = parent->window()->size();
        resize(std::min(520, window.width() - 32), int(window.height() * 0.8));
    }
    auto *title = plainLabel(t("eproduct.store_filter.title"), this);
    title->setFont(AppTheme::current().font(TextRole::titleMedium));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("storePickerClose"));
    close->setAutoRaise(true);
    close->setIcon(SvgIcon::icon(QStringLiteral("close"), AppTheme::current().scheme().onSurface, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    auto *header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(close);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("storePickerSearch"));
    m_search->setPlaceholderText(t("eproduct.store_filter.search_hint"));
    m_search->setClearButtonEnabled(true);
    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("storePickerList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);

    m_timer = new QTimer(this);
    // Each start() restarts the wait, so a burst of keystrokes ends in one search, 350 ms after
    // the last of them.
    m_timer->setSingleShot(true);
    m_timer->setInterval(searchDebounceMs);
    connect(m_timer, &QTimer::timeout, this, &StorePickerDialog::fireSearchTimer);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_pendingText = text;
        m_timer->start();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The clear button empties the field without an edit; it goes the same way.
        if (text.isEmpty()) {
            // Deleting the last character by hand runs both handlers; the second start only
            // restarts the same timer, so one search still follows.
            m_pendingText.clear();
            m_timer->start();
        }
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &StorePickerDialog::checkScroll);
    render();
    (void)fetch(true);
    m_search->setFocus();
}

StorePickerDialog::~StorePickerDialog() = default;

// The pending text becomes the search only here, so a retry in the meantime repeats the last
// search that was fired and not half-typed text. Trimming makes " abc " search for "abc".
void StorePickerDialog::fireSearchTimer()
{
    // A direct call can come while the timer still runs; stopping it prevents a second fetch for
    // the same text.
    m_timer->stop();
    m_searchText = m_pendingText.trimmed();
    (void)fetch(true);
}

bool StorePickerDialog::searchPending() const
{
    return m_timer->isActive();
}

void StorePickerDialog::checkScroll()
{
    // Scrolling emits many value changes; the busy check keeps them from asking for more while a
    // load is running, and hasMore ends the requests at the last page.
    if (m_stores.isBusy() || !m_stores.hasMore)
        return;
    QScrollBar *bar = m_list->verticalScrollBar();
    // With a maximum of 1000 the next page is asked for from 760 on, before the user reaches the
    // bottom.
    if (bar->value() >= bar->maximum() - loadMoreFromEnd)
        (void)fetch(false);
}

// The loader's way to the dialog's list. It holds a plain pointer, so it must not be used once the
// dialog is gone.
struct StorePickerDialog::ListAccess {
    StorePickerDialog *dialog;
    const PagedList<store_admin::AdminStore, QString> &read() const { return dialog->m_stores; }
    void write(PagedList<store_admin::AdminStore, QString> list) const
    {
        dialog->m_stores = std::move(list);
        // Redrawing belongs to the write: replacing m_stores elsewhere without it would leave the
        // old rows on screen.
        dialog->render();
    }
};

// Takes the search by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle once the call is suspended. An empty search is sent as no search at all.
Job<PagedAnswer<store_admin::AdminStore>> StorePickerDialog::fetchPage(QString search, int page)
{
    // The local copy keeps the repository alive while the answer is awaited, whatever happens to
    // the dialog's own pointer.
    const auto repository = m_repository;
    const store_admin::AdminStorePage answer =
        co_await repository->getStores(page, search.isEmpty() ? std::nullopt : std::optional<QString>(search));
    // The service counts stores, not pages: the count of pages of 20 ends the list.
    const int pages = answer.total > 0 ? (answer.total + pageSize - 1) / pageSize : 0;
    // The division rounds up: 41 stores give (41 + 19) / 20 = 3 pages, 40 give 2, and none gives
    // 0.
    co_return PagedAnswer<store_admin::AdminStore>{answer.stores, pages, answer.total};
}

// A reset with nothing in view, such as after an error or a search without matches, goes through
// first; a reset over visible rows goes through refresh, and anything else asks for more.
Job<> StorePickerDialog::fetch(bool reset)
{
    // The lambda is a local of this coroutine, so it lives until the awaited load has finished.
    auto pages = [this](const QString &search, int page, int) { return fetchPage(search, page); };
    // A new search keeps the stores in view until its own answer lands.
    if (reset && (m_stores.phase == PagedPhase::idle || m_stores.isFirstLoad() || m_stores.rows.isEmpty()))
        co_await m_pages.first(this, m_searchText, ListAccess{this}, pages);
    else if (reset)
        co_await m_pages.refresh(this, ListAccess{this}, pages, m_searchText);
    else
        co_await m_pages.more(this, ListAccess{this}, pages);
}

// The dialog is already closed when chosen is emitted, so accepted and finished reach their
// receivers first. The copy keeps the value independent of the caller's reference while those
// receivers run.
void StorePickerDialog::choose(const StoreSelection &selection)
{
    const StoreSelection chosenValue = selection;
    accept();
    Q_EMIT chosen(chosenValue);
}

void StorePickerDialog::render()
{
    // Read before the content is replaced, since the new widget would otherwise lose the user's
    // place in the list.
    const int scrolled = m_list->verticalScrollBar()->value();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QColor muted = AppTheme::current().scheme().onSurfaceVariant;
    const QList<store_admin::AdminStore> &shown = m_stores.rows;
    // The spinner and the error page appear only while there are no rows; once stores are in view,
    // a reload or an error leaves them in place.
    if (m_stores.isFirstLoad() && shown.isEmpty()) {
        column->addWidget(new LoadingWidget(std::nullopt, content), 1);
    } else if (m_stores.error && shown.isEmpty()) {
        column->addStretch();
        auto *text = plainLabel(*m_stores.error, content);
        text->setObjectName(QStringLiteral("storePickerError"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto *retry = new QPushButton(t("common.retry"), content);
        retry->setObjectName(QStringLiteral("storePickerRetry"));
        // With no rows this leads to the loader's first load again, under the last fired search.
        connect(retry, &QPushButton::clicked, this, [this] { (void)fetch(true); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        column->addStretch();
    } else {
        // Adds one row to the column. The leading and subtitle widgets may come without a parent,
        // as the row's layouts take them over. It captures locals by reference and so must not
        // outlive this call.
        auto addRow = [&](const QString &name, QWidget *leading, const QString &titleText, QWidget *subtitle,
                          std::function<void()> onTap) {
            auto *row = new StorePickerRow(std::move(onTap));
            row->setObjectName(name);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(8, 8, 8, 8);
            line->addWidget(leading);
            auto *texts = new QVBoxLayout;
            auto *rowTitle = plainLabel(titleText, row);
            rowTitle->setObjectName(QStringLiteral("storePickerRowTitle"));
            texts->addWidget(rowTitle);
            texts->addWidget(subtitle);
            line->addLayout(texts, 1);
            column->addWidget(row);
        };
        auto *allIcon = plainLabel(QString());
        allIcon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), muted, 28));
        // This row comes before the stores and stays even when a search finds none, so the filter
        // can still be lifted.
        addRow(QStringLiteral("storePickerAll"), allIcon, t("eproduct.store_filter.all_stores"),
               plainLabel(t("eproduct.store_filter.all_stores_subtitle")), [this] { choose(StoreSelection{true, std::nullopt}); });
        for (const store_admin::AdminStore &store : shown) {
            QWidget *logo = nullptr;
            if (store.logo && !store.logo->isEmpty())
                logo = new AppNetworkImage(*store.logo, 36, 36, ImageFit::cover);
            else {
                auto *icon = plainLabel(QString());
                icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), muted, 28));
                logo = icon;
            }
            // The icon is drawn at 28 and the logo at 36; one fixed size for both keeps the names
            // aligned.
            logo->setFixedSize(36, 36);
            auto *subtitle = new QWidget;
            auto *subLine = new QHBoxLayout(subtitle);
            subLine->setContentsMargins(0, 0, 0, 0);
            subLine->addWidget(plainLabel(store.code));
            const QColor colour = storePickerStatusColor(store.status);
            auto *pill = plainLabel(store.status.toLower());
            pill->setObjectName(QStringLiteral("storePickerStatus"));
            pill->setProperty("colorName", colour.name());
            // The status colour is used at 15% behind the text and darkened for the text itself:
            // active gives rgba(76,175,80,0.15) under a darker green.
            pill->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,0.15); color: %4; border-radius: 8px; padding: 0 6px; }")
                                    .arg(colour.red())
                                    .arg(colour.green())
                                    .arg(colour.blue())
                                    .arg(colour.darker(150).name()));
            subLine->addWidget(pill);
            subLine->addStretch();
            // The row's callback outlives this loop, and a later write may replace m_stores, so it
            // holds its own copy of the store.
            const store_admin::AdminStore picked = store;
            addRow(QStringLiteral("storePickerStore"), logo, store.name, subtitle,
                   [this, picked] { choose(StoreSelection{false, picked}); });
        }
        if (m_stores.isLoadingMore()) {
            column->addWidget(new LoadingWidget(std::nullopt, content));
        } else if (shown.isEmpty()) {
            auto *none = plainLabel(t("eproduct.store_filter.no_stores"), content);
            none->setObjectName(QStringLiteral("storePickerNoStores"));
            none->setAlignment(Qt::AlignCenter);
            column->addWidget(none);
        }
        column->addStretch();
    }
    // The retry button may be what asked for this: the old rows go once its click is over.
    replaceScrollContent(m_list, content);
    // The scroll bar clamps the value, so a position beyond a shorter list lands on its end. A
    // changed value also runs checkScroll, which can ask for another page.
    m_list->verticalScrollBar()->setValue(scrolled);
}

} // namespace zv
