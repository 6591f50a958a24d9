/*
 * Drives the order detail page, its sections, the order card, the invoice actions and the detail
 * route, mostly against a fake repository that records calls and can be told to fail or hold its
 * answers. The page tests grant permissions, open a page on a stored order, press buttons found by
 * object name, and then compare the repository's records, the toasts and the page state. Because
 * results arrive through the event loop, steps wait for a condition before checking it. The
 * invoice tests replace the print dialog and the save picker with coroutines. Those hooks are
 * static, so the fixture clears them after each test.
 */
#include "../../fake_order_repository.h"
#include "../../order_permissions.h"

#include "core/routing/app_router.h"
#include "core/services/translator.h"
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "feature/order/presentation/bloc/order_detail/order_detail_cubit.h"
#include "feature/order/presentation/pages/order_detail_page.h"
#include "feature/order/presentation/widgets/order_card.h"
#include "feature/order/presentation/widgets/order_detail_sections.h"
#include "feature/order/presentation/widgets/order_invoice_actions.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVariantMap>

#include "shared/widgets/sheet_host.h"
#include "support/applied_theme.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using S = SaleOrderStatus;
using testing::FakeOrderRepository;

// The values reappear in expectations: "o1" in the recorded repository calls, "ORD-1" in the print
// job name "Invoice-ORD-1". Amounts are in hundredths, so 1250 means $12.50. The order carries one
// line because an order without lines makes the invoice flow fetch it first, which has a test of
// its own.
SaleOrderEntity detailOrder(S status)
{
    SaleOrderEntity o;
    o.id = QStringLiteral("o1");
    o.orderNumber = QStringLiteral("ORD-1");
    o.status = status;
    o.customerName = QStringLiteral("Sokha Chan");
    o.totalAmount = 1250;
    OrderLineItem line;
    line.productName = QStringLiteral("Iced Coffee");
    line.quantity = 1;
    o.lines = QList<OrderLineItem>{line};
    return o;
}

// Searches every widget of the application, since a dialog may be a window of its own or be
// embedded in the main window. The visibility check passes over a closed dialog of the same name
// that still exists. Null means not shown yet, so callers poll this inside waitUntil.
QDialog *detailDialog(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto *d = qobject_cast<QDialog *>(w))
                return d;
    return nullptr;
}

// Cuts the 11 characters of "orderAction" off each object name, so "orderActionMarkPosted" becomes
// "MarkPosted". A page without a bar gives an empty list, the same as a bar without buttons, so a
// test that cares about the difference must look for the bar itself.
QStringList detailBarButtons(QWidget *page)
{
    QStringList names;
    if (QWidget *bar = page->findChild<QWidget *>(QStringLiteral("orderActionBar")))
        for (QPushButton *b : bar->findChildren<QPushButton *>())
            names.append(b->objectName().mid(int(qstrlen("orderAction"))));
    return names;
}

// Reads the translation key kept on the label instead of its text, so the comparison does not
// depend on the current language. A label without that property adds an empty string to the list.
QStringList detailLabels(QWidget *root, const QString &name)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(name))
        out.append(l->property("labelKey").toString());
    return out;
}

// Pages get a raw pointer to the permissions, so the cubit is a fixture member and outlives the
// pages a test holds locally. It can also be granted more while a page is open.
class OrderDetailPageTest : public ::testing::Test {
protected:
    void SetUp() override { repo = std::make_shared<FakeOrderRepository>(); }
    // The order must be in the repository before the page exists, because the page is given just
    // the id and fetches the rest. Opening another order with the same id replaces the stored one.
    // It returns once the page is loaded, so repository failures or held answers have to be
    // switched on afterwards. The wait is an EXPECT because a googletest ASSERT cannot be used in
    // a function that returns a value.
    std::unique_ptr<OrderDetailPage> open(const SaleOrderEntity &order, QSize size = {1366, 768})
    {
        repo->details.insert(order.id, order);
        auto page = std::make_unique<OrderDetailPage>(order.id, &permissions, repo);
        page->resize(size);
        page->show();
        EXPECT_TRUE(testing::waitUntil([&] { return page->holder()->state().phase == OrderDetailPhase::loaded; }));
        return page;
    }
    QStringList menuEntries(OrderDetailPage *page, bool enabledOnly = false)
    {
        auto *button = page->findChild<QToolButton *>(QStringLiteral("orderDetailMenu"));
        QMenu *menu = button->menu();
        // Qt emits this signal just before a menu opens. Emitting it by hand runs the handlers
        // that bring the entries up to date, without a popup that would take over the input.
        Q_EMIT menu->aboutToShow();
        QStringList out;
        for (QAction *a : menu->actions())
            if (!enabledOnly || a->isEnabled())
                out.append(a->objectName());
        return out;
    }

    std::shared_ptr<FakeOrderRepository> repo;
    PermissionCubit permissions{nullptr, nullptr};
};

// One row of the permission table: the actions held, the order's status, and the buttons expected,
// in the order the bar holds them.
struct BarCase {
    QStringList held;
    S status;
    QStringList buttons;
};

// A button needs both a fitting permission and a fitting status. With "manage" alone, an approved
// order offers MarkPosted and MarkCompleted but not Cancel, and a draft offers nothing. Holding
// all three on a draft gives Confirm and Cancel. A completed order offers nothing even then, and
// "cancel" has no use on an order already cancelled.
TEST_F(OrderDetailPageTest, TheBarShowsTheChangesTheUserMayMake)
{
    const QStringList all{QStringLiteral("process"), QStringLiteral("manage"), QStringLiteral("cancel")};
    const BarCase cases[] = {
        {{}, S::draft, {}},
        {{QStringLiteral("manage")}, S::draft, {}},
        {{QStringLiteral("manage")}, S::approved, {QStringLiteral("MarkPosted"), QStringLiteral("MarkCompleted")}},
        {all, S::draft, {QStringLiteral("Confirm"), QStringLiteral("Cancel")}},
        {all, S::approved, {QStringLiteral("MarkPosted"), QStringLiteral("MarkCompleted"), QStringLiteral("Cancel")}},
        {all, S::posted, {QStringLiteral("MarkShipped"), QStringLiteral("MarkCompleted"), QStringLiteral("Cancel")}},
        {all, S::partiallyShipped, {QStringLiteral("MarkCompleted"), QStringLiteral("Cancel")}},
        {all, S::completed, {}},
        {{QStringLiteral("cancel")}, S::cancelled, {}},
    };
    for (const BarCase &c : cases) {
        // Names the permissions and status in a failure message, for example "manage approved", as
        // the failing line is the same for every row.
        SCOPED_TRACE(QString(c.held.join(u',') + u' ' + toWire(c.status)).toStdString());
        testing::grantOrderActions(permissions, c.held);
        auto page = open(detailOrder(c.status));
        EXPECT_EQ(detailBarButtons(page.get()), c.buttons);
        // The button list alone cannot tell a missing bar from an empty one, so the bar's
        // existence is checked separately.
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("orderActionBar")) != nullptr, !c.buttons.isEmpty())
            << "no bar at all when it would be empty";
    }
}

// Checks both sides of the two limits: 900 is still wide and 899 is not; at 420 the bar is still a
// row and at 419 it is not. The column change at 899 must leave the bar alone.
TEST_F(OrderDetailPageTest, ColumnsAndTheBarFollowTheWidth)
{
    testing::grantOrderActions(permissions, {QStringLiteral("manage"), QStringLiteral("cancel")});
    auto page = open(detailOrder(S::approved), {900, 800});
    EXPECT_TRUE(page->isWide());
    EXPECT_TRUE(page->barIsRow());
    page->resize(899, 800);
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isWide(); }));
    EXPECT_TRUE(page->barIsRow());
    page->resize(420, 800);
    // Nothing in the layout is expected to change at 420, so there is no new state to wait for and
    // the test waits for the width itself.
    ASSERT_TRUE(testing::waitUntil([&] { return page->width() == 420; }));
    EXPECT_TRUE(page->barIsRow());
    page->resize(419, 800);
    ASSERT_TRUE(testing::waitUntil([&] { return !page->barIsRow(); }));
}

// Follows one successful change through its two repository answers, the status call and the reload
// after it, then a change that is refused.
TEST_F(OrderDetailPageTest, PostingShowsItsToastOnceAndTheBarWaitsMeanwhile)
{
    testing::grantOrderActions(permissions, {QStringLiteral("process")});
    auto page = open(detailOrder(S::approved));
    // Set after the page has loaded. Held any earlier, the first fetch would get no answer and
    // open would fail its wait.
    repo->holdAnswers = true;
    page->findChild<QPushButton *>(QStringLiteral("orderActionMarkPosted"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("orderDetailProcessing")) != nullptr; }));
    // Looked up again after the press, so the test does not depend on the bar keeping the same
    // button object while the action runs.
    auto *pressedAgain = page->findChild<QPushButton *>(QStringLiteral("orderActionMarkPosted"));
    EXPECT_FALSE(pressedAgain->isEnabled());
    EXPECT_EQ(menuEntries(page.get()).size(), 3) << "the menu stays usable";
    repo->release();
    // The first release answers the status call, and the page then fetches the order again. That
    // makes two detail requests, one from opening and one from the reload. The reload is held as
    // well, which is why a second release follows.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->detailIds.size() == 2; }));
    repo->release();
    ASSERT_TRUE(testing::waitUntil([&] { return !page->holder()->state().isProcessing; }));
    EXPECT_EQ(repo->statusCalls, QStringList{QStringLiteral("status o1 posted")});
    EXPECT_EQ(testing::toastTexts(page.get()).count(t("order.action.mark_posted_success")), 1);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("orderDetailProcessing")), nullptr);

    // From here the repository answers at once, and status changes fail with 403.
    repo->holdAnswers = false;
    repo->failStatus = 403;
    // An approved order has no MarkShipped button and a posted one does, so finding it here also
    // shows that the reloaded status reached the bar.
    page->findChild<QPushButton *>(QStringLiteral("orderActionMarkShipped"))->click();
    QDialog *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = detailDialog(QStringLiteral("shippingImageSheet"))) != nullptr; }));
    sheet->findChild<QPushButton *>(QStringLiteral("shippingImageSkip"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->statusCalls.size() == 2; }));
    // Skipping the photo still sends the change, with an empty image list, recorded as "[]". It is
    // the second status call, after the posting.
    EXPECT_EQ(repo->statusCalls.last(), QStringLiteral("status o1 partially_shipped []"));
    ASSERT_TRUE(testing::waitUntil(
        [&] { return testing::toastTexts(page.get()).contains(QStringLiteral("Not allowed to change this order")); }));
    // A refused change must give the button back, or the user could not try again.
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("orderActionMarkShipped"))->isEnabled());
}

// An unprinted order has two entries without the "process" permission and three with it. A printed
// order keeps the third entry but greys it, so the full count stays 3 while the enabled count
// drops to 2.
TEST_F(OrderDetailPageTest, TheMenuOffersMarkingPrintedOnlyToProcessorsOfUnprintedOrders)
{
    auto page = open(detailOrder(S::draft));
    EXPECT_EQ(menuEntries(page.get()), QStringList({QStringLiteral("orderMenuPrint"), QStringLiteral("orderMenuSavePdf")}));
    // Granted while the page is already open: the menu has to pick up the new permission the next
    // time it is about to show.
    testing::grantOrderActions(permissions, {QStringLiteral("process")});
    EXPECT_EQ(menuEntries(page.get(), true).size(), 3);
    SaleOrderEntity printed = detailOrder(S::draft);
    printed.printedAt = QDateTime::currentDateTime();
    auto second = open(printed);
    EXPECT_EQ(menuEntries(second.get()).size(), 3);
    EXPECT_EQ(menuEntries(second.get(), true).size(), 2) << "greyed once printed";

    repo->failDetail = true;
    // Built directly because open waits for the loaded phase, which this page never reaches. The
    // menu button exists in the error phase but must not be visible, as there is no order to print
    // or save.
    OrderDetailPage failing(QStringLiteral("o1"), &permissions, repo);
    failing.show();
    ASSERT_TRUE(testing::waitUntil([&] { return failing.holder()->state().phase == OrderDetailPhase::error; }));
    EXPECT_FALSE(failing.findChild<QToolButton *>(QStringLiteral("orderDetailMenu"))->isVisible());
}

// Crossing the wide limit changes the layout, and a layout change must not show the last action's
// toast again.
TEST_F(OrderDetailPageTest, AToastIsSaidOncePerActionWhateverTheWidthDoes)
{
    testing::grantOrderActions(permissions, {QStringLiteral("process")});
    auto page = open(detailOrder(S::approved), {1000, 800});
    // Attached before the click, so that a toast is recorded even if it has gone by the time of
    // the check.
    testing::ToastRecorder toasts(page.get());
    page->findChild<QPushButton *>(QStringLiteral("orderActionMarkPosted"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("order.action.mark_posted_success")); }));
    // The page starts at 1000, so each step crosses the limit: narrow, wide, narrow, wide. Waiting
    // for every switch keeps the resizes from merging into one.
    for (int width : {899, 1000, 899, 1000}) {
        page->resize(width, 800);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isWide() == (width >= OrderDetailPage::wideFrom); }));
    }
    // A repeated toast could still arrive from the event loop, so it gets a moment to appear
    // before the count.
    testing::spinFor(50);
    EXPECT_EQ(toasts.texts().count(t("order.action.mark_posted_success")), 1);
}

// Two actions overlap here: the question about marking is opened first, posting starts behind it,
// and then the question is answered yes. The user must get the busy toast instead of no reaction.
TEST_F(OrderDetailPageTest, MarkingPrintedWhileAnotherActionRunsIsToldNotDropped)
{
    testing::grantOrderActions(permissions, {QStringLiteral("process")});
    auto page = open(detailOrder(S::approved));
    testing::ToastRecorder toasts(page.get());
    QMenu *menu = page->findChild<QToolButton *>(QStringLiteral("orderDetailMenu"))->menu();
    Q_EMIT menu->aboutToShow();
    // Looked up after the signal above, since the handlers of that signal decide what the menu
    // holds.
    QAction *mark = menu->findChild<QAction *>(QStringLiteral("orderMenuMarkPrinted"));
    ASSERT_NE(mark, nullptr);
    mark->trigger();
    QDialog *confirm = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (confirm = detailDialog(QStringLiteral("orderMarkPrintedConfirm"))) != nullptr; }));
    // An action starts while the question is open.
    repo->holdAnswers = true;
    page->findChild<QPushButton *>(QStringLiteral("orderActionMarkPosted"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return page->holder()->state().isProcessing; }));
    confirm->findChild<QPushButton *>(QStringLiteral("orderMarkPrintedButton"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("order.action.busy")); }));
    EXPECT_FALSE(menuEntries(page.get(), true).contains(QStringLiteral("orderMenuMarkPrinted"))) << "greyed while it runs";
    repo->release();
    // Posting needs two releases, one for the status call and one for the reload that follows.
    // Until the second is answered the page still counts as processing.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->detailIds.size() == 2; }));
    repo->release();
    ASSERT_TRUE(testing::waitUntil([&] { return !page->holder()->state().isProcessing; }));
    // The refused marking left the order unprinted, so the entry is enabled again once posting has
    // ended.
    EXPECT_TRUE(menuEntries(page.get(), true).contains(QStringLiteral("orderMenuMarkPrinted")));
}

TEST(ShippingImageViewerTest, ThePhotoFillsTheWindowTheViewerIsLaidOver)
{
    // The thumbnail makes the viewer first and lays it over the window after: the photo must
    // follow that size, not the unshown viewer's.
    QWidget window;
    window.resize(1366, 768);
    window.show();
    auto *viewer = new ShippingImageViewer({QStringLiteral("http://127.0.0.1:9/a.png"), QStringLiteral("http://127.0.0.1:9/b.png")}, 0, &window);
    viewer->setGeometry(window.rect());
    viewer->show();
    // Looked up at every use, so a photo widget replaced by the viewer cannot leave a stale
    // pointer behind.
    auto photo = [&] { return viewer->findChild<QWidget *>(QStringLiteral("shippingImageViewerImage")); };
    // The window is 1366 by 768; the limits of 1300 and 650 leave room for margins but rule out a
    // photo fitted to a small, unshown viewer.
    ASSERT_TRUE(testing::waitUntil([&] { return photo() && photo()->width() >= 1300; }));
    EXPECT_GE(photo()->height(), 650);
    viewer->setZoom(2);
    viewer->resize(1000, 700);
    testing::spinFor(50);
    EXPECT_EQ(viewer->zoom(), 2) << "a zoomed photo keeps its zoom";
    // The next photo is fitted to the current size: between 950 and 1000 in a viewer 1000 wide.
    // Had the zoom of 2 carried over, it would be wider than the viewer.
    viewer->showIndex(1);
    EXPECT_GE(photo()->width(), 950);
    EXPECT_LE(photo()->width(), 1000);
    // Deletes the child before its parent goes out of scope. Qt takes a deleted child off its
    // parent's list, so the window does not delete it again.
    delete viewer;
}

// Checks the helpers and section builders directly, without a page or a repository. The builders
// return widgets the caller owns, hence the unique_ptr around each, and a null result means that
// the section is left out.
TEST(OrderDetailSectionsTest, DerivedTextsAndRows)
{
    EXPECT_EQ(formatOrderSource(QStringLiteral("web_store")), QStringLiteral("Web Store"));
    const std::pair<const char *, const char *> methods[] = {
        {"BAKONG_KHQR", "Bakong KHQR"}, {"aba", "ABA Pay"}, {"wing", "Wing"}, {"bank_transfer", "Bank Transfer"}, {"", ""}};
    for (const auto &[code, label] : methods)
        EXPECT_EQ(orderPaymentMethodLabel(QString::fromLatin1(code)), QString::fromLatin1(label));
    // Kept out of the table above because this label is translated, while the others are compared
    // with fixed text.
    EXPECT_EQ(orderPaymentMethodLabel(QStringLiteral("COD")), t("order.detail.cod"));
    // Amounts are whole hundredths: 123450 becomes $1,234.50 with a thousands separator, and 5 is
    // padded to $0.05.
    EXPECT_EQ(orderMoneyText(123450), QStringLiteral("$1,234.50"));
    EXPECT_EQ(orderMoneyText(5), QStringLiteral("$0.05"));

    SaleOrderEntity o;
    // A blank creator does not count as a customer, so the id comes from customerId with its
    // spaces trimmed. When both are blank there is no id at all, not an empty one.
    o.createdBy = QStringLiteral(" ");
    o.customerId = QStringLiteral(" c1 ");
    EXPECT_EQ(coinCustomerId(o), QStringLiteral("c1"));
    o.customerId = QStringLiteral("  ");
    EXPECT_EQ(coinCustomerId(o), std::nullopt);

    QList<OrderLineItem> lines(3);
    for (int i = 0; i < 3; ++i)
        lines[i].quantity = i + 1;
    // Items counts the lines, units adds up their quantities: quantities 1, 2 and 3 give 3 items
    // and 6 units.
    EXPECT_EQ(orderItemsSummary(lines).items, 3);
    EXPECT_EQ(orderItemsSummary(lines).units, 6);
    // The summary line takes each count's plural form, in every language.
    Translator::instance().load();
    // Quantity is per line, so 2 lines of 3 read "2 items · 6 units". The Arabic row has 2 of
    // both, which needs the dual form, a case English does not have.
    const struct {
        const char *language;
        int lines;
        int quantity;
        const char *summary;
    } summaries[] = {
        {"en", 1, 1, "1 item · 1 unit"},
        {"en", 2, 3, "2 items · 6 units"},
        {"km", 1, 1, "1 មុខ · 1 ឯកតា"},
        {"ar", 2, 1, "عنصران · وحدتان"},
    };
    for (const auto &c : summaries) {
        // The language is set before the section is built, because the summary text is read from
        // the finished label.
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        QList<OrderLineItem> some(c.lines);
        for (OrderLineItem &line : some)
            line.quantity = c.quantity;
        std::unique_ptr<QWidget> section(buildOrderLineItemsSection(some));
        auto *summary = section->findChild<QLabel *>(QStringLiteral("orderItemsSummary"));
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->text(), QString::fromUtf8(c.summary)) << c.language << c.lines;
    }
    // The translator is one instance for the whole process; left in Arabic, it would affect the
    // tests that run after this one.
    Translator::instance().setLanguage(QStringLiteral("en"));

    // No method nor proof: no payment section; a proof of 0 has no paid row.
    EXPECT_EQ(buildOrderPaymentCard(o), nullptr);
    o.paymentProof = OrderPaymentProof{};
    std::unique_ptr<QWidget> payment(buildOrderPaymentCard(o));
    ASSERT_NE(payment, nullptr);
    EXPECT_FALSE(detailLabels(payment.get(), QStringLiteral("orderDetailValue")).contains(QStringLiteral("order.detail.paid_amount")));

    // Totals: a subtotal of 0 shows, zero tax, fee and discount do not.
    o.subTotalAmount = 0;
    o.taxAmount = 0;
    o.deliveryFee = 0;
    o.discountAmount = 0;
    std::unique_ptr<QWidget> totals(buildOrderTotalsCard(o));
    EXPECT_EQ(detailLabels(totals.get(), QStringLiteral("orderTotalsAmount")),
              QStringList({QStringLiteral("order.detail.subtotal"), QStringLiteral("order.total")}));

    // Shipped badge only for a part shipped; the code falls back to the HS code.
    QList<OrderLineItem> shipped(3);
    // Of 5 ordered, 2 shipped is a part and gets the badge; 0 has not started and 5 is complete,
    // so neither gets one.
    const int shippedCounts[] = {2, 0, 5};
    for (int i = 0; i < 3; ++i) {
        shipped[i].quantity = 5;
        shipped[i].quantityShipped = shippedCounts[i];
    }
    shipped[0].hsCode = QStringLiteral("0901");
    std::unique_ptr<QWidget> items(buildOrderLineItemsSection(shipped));
    EXPECT_EQ(items->findChildren<QLabel *>(QStringLiteral("orderShippedBadge")).size(), 1);
    const QList<QLabel *> codes = items->findChildren<QLabel *>(QStringLiteral("orderLineCode"));
    // Just the first line has a code of any kind, so the other two must not add an empty label.
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.first()->text(), QStringLiteral("0901"));
    // An empty order replaces the count with a text saying so, instead of showing a count of zero.
    std::unique_ptr<QWidget> empty(buildOrderLineItemsSection({}));
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("orderItemsCount")), nullptr);
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("orderItemsEmpty"))->text(), t("order.list.empty"));

    // A Khmer-only address is shown.
    o.shippingAddress = OrderAddress{};
    EXPECT_EQ(buildOrderAddressCard(o), nullptr);
    o.shippingAddress->addressLineKh = QStringLiteral("ផ្ទះលេខ ១២");
    std::unique_ptr<QWidget> address(buildOrderAddressCard(o));
    ASSERT_NE(address, nullptr);
    bool shown = false;
    for (QLabel *l : address->findChildren<QLabel *>(QStringLiteral("orderDetailValue")))
        shown = shown || l->text() == QStringLiteral("ផ្ទះលេខ ១២");
    EXPECT_TRUE(shown);
}

// A card keeps every part for the next order it shows; a part the order lacks is hidden.
bool shownOn(const QWidget &card, const char *name)
{
    const QWidget *part = card.findChild<QWidget *>(QString::fromLatin1(name));
    // Uses isHidden and not isVisible: these cards are never shown, so isVisible would be false
    // for every part, while isHidden reports just the parts the card has hidden.
    return part && !part->isHidden();
}

// A missing customer name falls back to a text of its own, while a missing phone, date, badge or
// chip is hidden. The second card has a phone, a print time and a fulfillment status, and must
// show them in the compact form too.
TEST(OrderCardTest, MetaItemsAppearOnlyForWhatTheOrderHas)
{
    SaleOrderEntity bare = detailOrder(S::draft);
    bare.customerName.reset();
    OrderCard card(bare, OrderCardOptions{});
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("orderRowCustomer"))->text(), t("order.list.unknown_customer"));
    EXPECT_FALSE(shownOn(card, "orderRowPhone"));
    EXPECT_FALSE(shownOn(card, "orderRowDate"));
    EXPECT_FALSE(shownOn(card, "orderPrintedBadge"));
    EXPECT_FALSE(card.findChild<QToolButton *>(QStringLiteral("orderQuickPrint"))->property("printed").toBool());
    EXPECT_FALSE(shownOn(card, "orderFulfillmentChip"));

    SaleOrderEntity printed = bare;
    printed.printedAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    printed.customerPhone = QStringLiteral("012345678");
    printed.fulfillmentStatus = FulfillmentStatus::partial;
    OrderCardOptions compact;
    compact.compact = true;
    OrderCard cell(printed, compact);
    EXPECT_TRUE(cell.findChild<QToolButton *>(QStringLiteral("orderQuickPrint"))->property("printed").toBool());
    // The badge gives month and day, so 9:05 on 7 March 2026 reads "Mar 07".
    EXPECT_EQ(cell.findChild<QLabel *>(QStringLiteral("orderPrintedBadge"))->text(), t("order.print.printed_on", {{"0", QStringLiteral("Mar 07")}}));
    EXPECT_TRUE(shownOn(cell, "orderRowPhone"));
    EXPECT_TRUE(shownOn(cell, "orderFulfillmentChip"));
}

// Runs the invoice flow without a real print dialog. A test starts the flow, answers the question
// through confirmPrint, then awaits the result; awaiting first would block on a question nobody
// answers.
class OrderInvoiceActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(600, 600);
        host.show();
        repo = std::make_shared<FakeOrderRepository>();
        // The hook notes the job name and orders, then answers with printAnswer. It captures this
        // fixture, so it must not outlast the test.
        OrderInvoicePdfService::setPrintDialog([this](QString job, QList<SaleOrderEntity> orders, QWidget *) -> QCoro::Task<bool> {
            jobs.append(job);
            printedOrders.append(orders);
            co_return printAnswer;
        });
    }
    // Both hooks are static and hold lambdas that refer to the fixture or to a test's local
    // variables. Left set, a later test would call into destroyed objects.
    void TearDown() override
    {
        OrderInvoicePdfService::setPrintDialog({});
        OrderInvoicePdfService::setSaveLocationPicker({});
    }
    void confirmPrint()
    {
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = detailDialog(QStringLiteral("orderPrintConfirm"))) != nullptr; }));
        // The text is copied before the click, because the dialog may close and be deleted once it
        // is answered. A failed ASSERT above leaves just this helper, not the calling test.
        confirmText = dialog->findChild<QLabel *>(QStringLiteral("orderPrintConfirmText"))->text();
        dialog->findChild<QPushButton *>(QStringLiteral("orderPrintConfirmButton"))->click();
    }

    QWidget host;
    std::shared_ptr<FakeOrderRepository> repo;
    QStringList jobs;
    QList<SaleOrderEntity> printedOrders;
    bool printAnswer = true;
    QString confirmText;
};

// Printing and marking are separate results. The callback runs after a print whether or not the
// marking succeeds, so the count reaches 2, while the toast tells the two outcomes apart.
TEST_F(OrderInvoiceActionsTest, APrintedInvoiceIsMarkedAndSaidOnlyWhenItWas)
{
    SaleOrderEntity order = detailOrder(S::posted);
    int printedRuns = 0;
    auto run = OrderInvoiceActions::printInvoice(&host, order, [&printedRuns] { ++printedRuns; }, repo);
    confirmPrint();
    testing::await(std::move(run));
    EXPECT_EQ(confirmText, t("order.print.confirm_message", {{"0", QStringLiteral("ORD-1")}}));
    EXPECT_EQ(jobs, QStringList{QStringLiteral("Invoice-ORD-1")});
    // One marking request holding one id; the outer list has an entry per request.
    EXPECT_EQ(repo->markedChunks, QList<QStringList>{QStringList{QStringLiteral("o1")}});
    EXPECT_EQ(printedRuns, 1);
    EXPECT_TRUE(testing::toastTexts(&host).contains(t("order.print.marked_printed")));

    repo->failMark = true;
    // With a print time set, the question changes to the reprint wording.
    order.printedAt = QDateTime::currentDateTime();
    auto again = OrderInvoiceActions::printInvoice(&host, order, [&printedRuns] { ++printedRuns; }, repo);
    confirmPrint();
    testing::await(std::move(again));
    EXPECT_EQ(confirmText, t("order.print.confirm_reprint_message", {{"0", QStringLiteral("ORD-1")}}));
    EXPECT_EQ(printedRuns, 2) << "the print went through either way";
    EXPECT_TRUE(testing::toastTexts(&host).contains(t("order.print.mark_failed")));
}

// Presses Return while Cancel has the focus and expects a print, because Print is the highlighted
// button. The sheet host puts the question inside the window, where this key handling matters.
TEST_F(OrderInvoiceActionsTest, EnterOnPrintInvoicePrintsWhateverButtonHasTheFocus)
{
    zv::testing::AppliedTheme theme;
    QMainWindow window;
    window.resize(1024, 700);
    auto *page = new QWidget;
    window.setCentralWidget(page);
    // Created before the flow starts, so that the question finds a host in this window and opens
    // inside it; the isWindow check below confirms it.
    SheetHost sheets(&window);
    window.show();
    // Qt gives keyboard focus to a widget in the active window, which setFocus on Cancel relies
    // on.
    QApplication::setActiveWindow(&window);
    int printedRuns = 0;
    auto run = OrderInvoiceActions::printInvoice(page, detailOrder(S::posted), [&printedRuns] { ++printedRuns; }, repo);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = detailDialog(QStringLiteral("orderPrintConfirm"))) != nullptr; }));
    EXPECT_FALSE(dialog->isWindow()) << "the question is asked inside the window";
    auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("orderPrintCancel"));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    testing::await(std::move(run));
    EXPECT_EQ(jobs, QStringList{QStringLiteral("Invoice-ORD-1")}) << "Enter pressed Cancel, not the highlighted Print";
    EXPECT_EQ(printedRuns, 1);
}

TEST_F(OrderInvoiceActionsTest, ALinelessOrderIsFetchedFirstAndAGoneOneIsNotPrinted)
{
    SaleOrderEntity lineless = detailOrder(S::posted);
    // Lines that are absent differ from an empty list: they mean the order was loaded without
    // them, so the invoice needs a fetch by id.
    lineless.lines.reset();
    repo->goneIds.insert(QStringLiteral("o1"));
    auto run = OrderInvoiceActions::printInvoice(&host, lineless, {}, repo);
    confirmPrint();
    testing::await(std::move(run));
    EXPECT_EQ(repo->detailIds, QStringList{QStringLiteral("o1")});
    const QStringList toasts = testing::toastTexts(&host);
    EXPECT_TRUE(toasts.contains(t("order.action.preparing_invoice")));
    EXPECT_TRUE(toasts.contains(t("order.print.order_deleted")));
    // The fetch finds the order gone, so the flow must stop before the print dialog and before any
    // marking.
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_TRUE(repo->markedChunks.isEmpty());
}

// The extension check ignores case, so "INV.PDF" stays as it is. The picker below answers without
// an extension, and the file must still be written as "inv.pdf".
TEST_F(OrderInvoiceActionsTest, SavingAddsTheExtensionOnlyWhenMissing)
{
    EXPECT_EQ(OrderInvoicePdfService::withPdfExtension(QStringLiteral("/x/inv")), QStringLiteral("/x/inv.pdf"));
    EXPECT_EQ(OrderInvoicePdfService::withPdfExtension(QStringLiteral("/x/INV.PDF")), QStringLiteral("/x/INV.PDF"));
    QTemporaryDir dir;
    QString suggested;
    OrderInvoicePdfService::setSaveLocationPicker([&](QString name, QWidget *) -> QCoro::Task<std::optional<QString>> {
        suggested = name;
        co_return dir.filePath(QStringLiteral("inv"));
    });
    // The first save opens in the user's documents, never the program's folder; the next in
    // the folder last saved to.
    OrderInvoicePdfService::forgetSaveFolder();
    // The remembered folder is static, so it is cleared above to make this a first save whatever
    // ran earlier.
    testing::await(OrderInvoiceActions::savePdf(&host, detailOrder(S::posted), repo));
    EXPECT_EQ(suggested, QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .filePath(QStringLiteral("Invoice-ORD-1.pdf")));
    EXPECT_NE(QFileInfo(suggested).absolutePath(), QDir::currentPath());
    const QString written = dir.filePath(QStringLiteral("inv.pdf"));
    // QFile reports size 0 for a file that does not exist, so this covers both a missing file and
    // an empty one.
    EXPECT_TRUE(QFile(written).size() > 0);
    EXPECT_TRUE(testing::toastTexts(&host).contains(t("order.action.saved_to", {{"0", written}})));
    testing::await(OrderInvoiceActions::savePdf(&host, detailOrder(S::posted), repo));
    EXPECT_EQ(suggested, QDir(dir.path()).filePath(QStringLiteral("Invoice-ORD-1.pdf")));
    // The temporary folder is removed when the test ends, so it must not stay remembered as the
    // place for the next save.
    OrderInvoicePdfService::forgetSaveFolder();
}

// An order id of another type, such as the number 7, is not converted to text: it leads to the
// splash page, just as a missing id does.
TEST(OrderDetailRouteTest, TheDetailRouteNeedsATextOrderId)
{
    EXPECT_EQ(resolveRoute(RouteSettings{QStringLiteral("/order-detail"), QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o1")}}}),
              (PageRequest{AppPage::orderDetail, QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o1")}}}));
    EXPECT_EQ(resolveRoute(RouteSettings{QStringLiteral("/order-detail"), QVariantMap{{QStringLiteral("orderId"), 7}}}).page,
              AppPage::splash);
    EXPECT_EQ(resolveRoute(RouteSettings{QStringLiteral("/order-detail"), {}}).page, AppPage::splash);
}

} // namespace
} // namespace zv
