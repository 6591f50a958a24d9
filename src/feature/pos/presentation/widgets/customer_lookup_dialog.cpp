/*
 * Shows a modal card that looks a customer up by phone or name and attaches the chosen one to both
 * the customer state and the cart. The widgets hold no search result of their own: a search is
 * handed to the CustomerCubit, its stateChanged signal runs rebuildResults, and that reads the
 * state and picks one of four stacked pages. Because the constructor also renders the current
 * state, results left in the cubit by an earlier dialog appear at once. Linking updates the
 * customer cubit first, then the cart, then closes; show wraps the whole life of the dialog in a
 * coroutine.
 */
#include "feature/pos/presentation/widgets/customer_lookup_dialog.h"

#include "core/services/translator.h"
#include "core/utils/job.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

// The count goes to tPlural rather than into a fixed string, so the translation can choose the
// wording for 1 point or for 20.
QString customerLookupDialogPointsText(qint64 points)
{
    return tPlural(QStringLiteral("pos.customer.points"), points);
}

// A customer with an empty name still gets a visible avatar, the question mark; "dara" gives "D".
QString avatarLetter(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

// Builds one row of the result list: avatar, name over details, and the link button. The caller
// supplies what linking does, so the tile knows nothing of the cubits. All the widgets are
// parented to the tile and go with it.
QWidget *resultTile(QWidget *parent, const PosCustomerEntity &customer, std::function<void()> onLink)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("customerResultTile"));
    auto *avatar = plainLabel(avatarLetter(customer.name), tile);
    avatar->setObjectName(QStringLiteral("customerResultAvatar"));
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    // The radius is half of the fixed 36 pixel side, which turns the square label into a circle;
    // change both together.
    avatar->setStyleSheet(QStringLiteral("background: #E3F2FD; color: #1565C0; border-radius: 18px; font-weight: bold;"));
    auto *name = plainLabel(customer.name, tile);
    name->setObjectName(QStringLiteral("customerResultName"));
    name->setStyleSheet(QStringLiteral("font-weight: 600;"));
    // Phone and tier are optional and are left out when absent, so no stray separator appears.
    // With phone 555 and tier Gold the line reads "555 · Gold · " followed by the points text;
    // with neither it is the points text alone.
    QStringList parts;
    if (customer.phone)
        parts << *customer.phone;
    if (customer.tier)
        parts << *customer.tier;
    parts << customerLookupDialogPointsText(customer.loyaltyPoints);
    auto *details = plainLabel(parts.join(QStringLiteral(" · ")), tile);
    details->setObjectName(QStringLiteral("customerResultDetails"));
    details->setStyleSheet(QStringLiteral("font-size: 11px; color: palette(placeholder-text);"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(name);
    texts->addWidget(details);
    auto *link = new QPushButton(t("pos.customer_lookup.link"), tile);
    link->setObjectName(QStringLiteral("customerResultLink"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #1976D2; font-weight: 600; padding: 4px 8px; }"));
    // The tile is the context object, so the connection, and the callback moved into it, end no
    // later than the tile does.
    QObject::connect(link, &QPushButton::clicked, tile, std::move(onLink));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(4, 6, 4, 6);
    row->addWidget(avatar);
    // The stretch of 1 gives the texts all the spare width and keeps the link button at the right
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(link);
    return tile;
}

// The label is shown as placeholder text, so it is visible only while the field is empty.
QLineEdit *field(QWidget *parent, const QString &name, const QString &label)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    edit->setMinimumHeight(36);
    return edit;
}

} // namespace

// Builds the widgets, wires them and renders the state once. Both cubits are held through shared
// pointers, so they live at least as long as the dialog that calls them.
CustomerLookupDialog::CustomerLookupDialog(std::shared_ptr<CustomerCubit> customers, std::shared_ptr<CartCubit> cart,
                                           QWidget *context)
    : BarrierDialog(context, QColor(0, 0, 0, 115), true), m_customers(std::move(customers)), m_cart(std::move(cart))
{
    setObjectName(QStringLiteral("customerLookupDialog"));
    QFrame *frame = card();
    frame->setFixedWidth(400);

    auto *title = plainLabel(t("pos.customer_lookup.title"), frame);
    title->setObjectName(QStringLiteral("customerLookupTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    auto *close = new QToolButton(frame);
    close->setObjectName(QStringLiteral("customerLookupClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    auto *header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(close);

    m_phone = field(frame, QStringLiteral("customerLookupPhone"), t("pos.customer_lookup.phone"));
    // This is a hint for on-screen keyboards; it does not validate, so other characters can still
    // arrive from a hardware keyboard or a paste.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_name = field(frame, QStringLiteral("customerLookupName"), t("pos.customer_lookup.name"));
    auto *searchButton = new QPushButton(t("pos.customer_lookup.search"), frame);
    searchButton->setIcon(SvgIcon::icon(QStringLiteral("search"), Qt::white, 18));
    searchButton->setObjectName(QStringLiteral("customerLookupSearch"));
    searchButton->setMinimumHeight(40);
    searchButton->setCursor(Qt::PointingHandCursor);
    searchButton->setStyleSheet(QStringLiteral("QPushButton { background: #1976D2; color: white; border: none; "
                                               "border-radius: 8px; font-weight: 600; }"));

    // The pages are addressed by index in rebuildResults, so the order of the addWidget calls
    // below matters: 0 blank, 1 progress bar, 2 message, 3 result list.
    m_results = new QStackedWidget(frame);
    m_results->setObjectName(QStringLiteral("customerLookupResults"));
    auto *nothing = new QWidget(m_results);
    auto *progress = new QProgressBar(m_results);
    progress->setObjectName(QStringLiteral("customerLookupProgress"));
    // A range of 0 to 0 puts QProgressBar into its busy mode, fitting a search whose length is
    // unknown.
    progress->setRange(0, 0);
    progress->setMaximumHeight(6);
    progress->setTextVisible(false);
    m_message = plainLabel(m_results);
    m_message->setObjectName(QStringLiteral("customerLookupMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    auto *scroll = new QScrollArea(m_results);
    scroll->setObjectName(QStringLiteral("customerLookupList"));
    // Lets the list widget take the width of the viewport; without it the tiles would stay at
    // their size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(250);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_list);
    m_results->addWidget(nothing);
    m_results->addWidget(progress);
    m_results->addWidget(m_message);
    m_results->addWidget(scroll);

    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(m_phone);
    layout->addWidget(m_name);
    layout->addWidget(searchButton);
    layout->addWidget(m_results);

    // The close button drops the results before closing, so the next dialog on the same cubit does
    // not open with them.
    connect(close, &QToolButton::clicked, this, [this] {
        m_customers->clearResults();
        accept();
    });
    connect(m_phone, &QLineEdit::returnPressed, this, &CustomerLookupDialog::search);
    connect(m_name, &QLineEdit::returnPressed, this, &CustomerLookupDialog::search);
    connect(searchButton, &QPushButton::clicked, this, &CustomerLookupDialog::search);
    // Connected before the first render, with the dialog as context: state changes stop reaching
    // it once it is destroyed, even though the cubit may live on.
    connect(m_customers.get(), &StateHolder::stateChanged, this, &CustomerLookupDialog::rebuildResults);
    rebuildResults();
}

CustomerLookupDialog::~CustomerLookupDialog() = default;

// Reached from the button and from Return in either field. The answer is not awaited here; the
// outcome is read from the cubit's state in rebuildResults.
void CustomerLookupDialog::search()
{
    // Trimming comes before the check, so fields holding only spaces count as empty and start no
    // search. One filled field is enough: name "Dara" with a blank phone is looked up as "Dara"
    // and an empty string.
    const QString phone = m_phone->text().trimmed();
    const QString name = m_name->text().trimmed();
    if (phone.isEmpty() && name.isEmpty())
        return;
    (void)m_customers->lookupCustomer(name, phone);
}

// Renders the whole state from scratch on each change. The list is emptied first whatever the
// status, so tiles from an earlier search cannot survive behind another page.
void CustomerLookupDialog::rebuildResults()
{
    const CustomerState &state = m_customers->state();
    // Later: the tile whose link button is being handled may be among them.
    clearLayout(m_listLayout);
    switch (state.status) {
    case CustomerStatus::searching:
        m_results->setCurrentIndex(1);
        return;
    case CustomerStatus::error:
        // The message label serves both the error and the empty result, so each case must set its
        // colour as well as its text, or it would keep the other's.
        m_message->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        m_message->setText(state.errorMessage.value_or(t("pos.customer_lookup.error")));
        m_results->setCurrentIndex(2);
        return;
    case CustomerStatus::found:
        // A search that succeeded without a match also has status found; it is shown as a grey
        // message rather than an empty list.
        if (state.results.isEmpty()) {
            m_message->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
            m_message->setText(t("pos.customer_lookup.empty"));
            m_results->setCurrentIndex(2);
            return;
        }
        for (qsizetype i = 0; i < state.results.size(); ++i) {
            // Dividers go between tiles only: three results give three tiles and two dividers.
            if (i > 0) {
                auto *divider = new QFrame(m_list);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
                m_listLayout->addWidget(divider);
            }
            // A copy, not a reference: the callback runs long after this method has returned, when
            // the cubit may hold a different result list.
            const PosCustomerEntity customer = state.results[i];
            m_listLayout->addWidget(resultTile(m_list, customer, [this, customer] {
                // This can change the state and re-enter rebuildResults while the click is still
                // being handled, which is why the old tiles are removed but not destroyed on the
                // spot.
                m_customers->linkCustomer(customer);
                m_cart->linkCustomer(customer);
                accept();
            }));
        }
        // Takes up the leftover height so a short list stays at the top instead of spreading out.
        m_listLayout->addStretch();
        m_results->setCurrentIndex(3);
        return;
    // Before a search, and after a customer was linked, there is nothing to list, so the blank
    // page is shown. With no default branch, a new status needs its own case here, or the previous
    // page stays up.
    case CustomerStatus::initial:
    case CustomerStatus::linked:
        m_results->setCurrentIndex(0);
        return;
    }
}

// The cubits are taken by value because a coroutine outlives the call that started it; they are
// then moved into the dialog.
Job<> CustomerLookupDialog::show(QWidget *context, std::shared_ptr<CustomerCubit> customers,
                                 std::shared_ptr<CartCubit> cart)
{
    // QPointer becomes null if the dialog is destroyed early, for example together with its
    // parent.
    QPointer<CustomerLookupDialog> dialog = new CustomerLookupDialog(std::move(customers), std::move(cart), context);
    // Lives in the coroutine frame, so its cleanup runs when the coroutine ends, after the wait
    // below.
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // The result code carries nothing: both closing and linking end in accept(), and a link has
    // already been applied by then.
    Q_UNUSED(result);
}

} // namespace zv
