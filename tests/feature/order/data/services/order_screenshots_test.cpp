/*
 * Drives the order pages, dialogs and invoice through their visible states and saves a picture of
 * each state. A test first starts a page, sheet or request, then polls its state or the widget
 * tree until the wanted moment is on screen, shoots it, and closes or finishes the work before the
 * next step. The fixture's service answers the requests, and a delayed reply holds a short-lived
 * state open long enough to be caught. Files are named after the view, with the window size or
 * order status added where a loop varies them. The invoice takes another path: its PDF is written
 * to disk and rendered by an outside program.
 */
#include "../../order_fixture.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "feature/order/presentation/bloc/order_detail/order_detail_cubit.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/pages/order_detail_page.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "feature/order/presentation/widgets/cancel_order_dialog.h"
#include "feature/order/presentation/widgets/order_detail_sections.h"
#include "feature/order/presentation/widgets/order_status_actions.h"
#include "feature/order/presentation/widgets/shipping_image_upload_sheet.h"
#include "../../order_permissions.h"
#include "support/root_permission_grant.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QStackedWidget>
#include <QTabBar>
#include <QMenu>
#include <QToolButton>

namespace zv {
namespace {

// Searches the application's widgets by object name, so a test needs no pointer from the code that
// opened the dialog. The visibility check passes over hidden dialogs of the same name. Null means
// not open yet, which lets callers poll this inside waitUntil. The caller does not own the result.
QDialog *orderShotDialog(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto *dialog = qobject_cast<QDialog *>(w))
                return dialog;
    return nullptr;
}

// Pictures of the order pages over the stand-in's seeded orders (only with ZV_SCREENSHOT_DIR set).
class OrderScreenshots : public testing::OrderServiceFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so neither the routes nor the base set-up run,
        // and GoogleTest leaves out the test body.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        // The routes go in before the base set-up, so a request made from there on already finds
        // them.
        standin::installRoutes(service);
        OrderServiceFixture::SetUp();
        Translator::instance().load();
    }
    static void shoot(QWidget *widget, const QString &name)
    {
        // Runs the event loop for 300 ms so pending layout and painting can happen before the
        // grab. A delayed reply that keeps a state on screen must therefore last longer than this.
        testing::spinFor(300);
        // EXPECT rather than ASSERT: a picture that fails to save marks the test as failed, but
        // the remaining ones are still taken.
        EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty());
    }
};

TEST_F(OrderScreenshots, ListGridSheetAndDialogs)
{
    // The owner's status menus, as the console shows them.
    testing::RootPermissionGrant grant({{QStringLiteral("order"), QStringLiteral("process")},
                                        {QStringLiteral("order"), QStringLiteral("manage")},
                                        {QStringLiteral("order"), QStringLiteral("cancel")}});
    QStackedWidget host;
    // The list page needs a navigator, but the pictures stay on the page itself, so each route
    // builds a bare widget.
    Navigator navigator(&host, [](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"));
    OrderListPage page(&navigator, repo);
    // One page is resized through all the sizes, so what one pass leaves behind is where the next
    // begins.
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700), QSize(899, 800), QSize(780, 640), QSize(480, 860)}) {
        page.resize(size);
        page.show();
        // Only the cards in view are made.
        ASSERT_TRUE(testing::waitUntil([&] {
            return page.tabHolder(0)->state().orders().size() >= 20 && !page.findChildren<QWidget *>(QStringLiteral("orderRow")).isEmpty();
        }));
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        shoot(&page, QStringLiteral("order_list_") + tag);
        page.findChild<QToolButton *>(QStringLiteral("orderLayoutToggle"))->click();
        shoot(&page, QStringLiteral("order_grid_") + tag);
        // The second click goes back to the list layout. Without it the next size would start in
        // the grid and the two picture names would be swapped.
        page.findChild<QToolButton *>(QStringLiteral("orderLayoutToggle"))->click();
    }
    page.resize(1366, 768);
    page.findChild<QToolButton *>(QStringLiteral("orderProvinceFilter"))->click();
    QDialog *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        sheet = orderShotDialog(QStringLiteral("orderProvinceSheet"));
        // Waits for more than three choices as well as the sheet, so the picture is not taken
        // before the choices are there. The lambda writes to the outer pointer, which is used
        // after the wait.
        return sheet && sheet->findChildren<QWidget *>(QStringLiteral("orderProvinceChoice")).size() > 3;
    }));
    shoot(sheet, QStringLiteral("order_province_sheet"));
    sheet->reject();

    // The result is kept and not awaited yet, because it depends on an answer to the dialog:
    // awaiting here would stall before the picture. Once the dialog is rejected, the await below
    // lets the operation finish before the next one starts. The cancel dialog and the shipping
    // sheet follow the same order.
    auto confirm = OrderStatusActions::confirmComplete(&page);
    ASSERT_TRUE(testing::waitUntil([] { return orderShotDialog(QStringLiteral("orderCompleteConfirm")) != nullptr; }));
    shoot(orderShotDialog(QStringLiteral("orderCompleteConfirm")), QStringLiteral("order_complete_confirm"));
    orderShotDialog(QStringLiteral("orderCompleteConfirm"))->reject();
    testing::await(std::move(confirm));

    auto cancel = CancelOrderDialog::ask(&page);
    ASSERT_TRUE(testing::waitUntil([] { return orderShotDialog(QStringLiteral("cancelOrderDialog")) != nullptr; }));
    shoot(orderShotDialog(QStringLiteral("cancelOrderDialog")), QStringLiteral("order_cancel_dialog"));
    orderShotDialog(QStringLiteral("cancelOrderDialog"))->reject();
    testing::await(std::move(cancel));

    auto upload = ShippingImageUploadSheet::showSheet(&page, repo, nullptr);
    ASSERT_TRUE(testing::waitUntil([] { return orderShotDialog(QStringLiteral("shippingImageSheet")) != nullptr; }));
    shoot(orderShotDialog(QStringLiteral("shippingImageSheet")), QStringLiteral("order_shipping_image_sheet"));
    orderShotDialog(QStringLiteral("shippingImageSheet"))->reject();
    testing::await(std::move(upload));
}

// The processing layer while a confirmation is on its way, the photo sheet while its upload runs,
// and the photo viewer over two uploaded photos.
TEST_F(OrderScreenshots, ProcessingUploadingAndViewer)
{
    QStringList photos;
    for (const QColor colour : {QColor(0xC6, 0x28, 0x28), QColor(0x15, 0x65, 0xC0)}) {
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(colour);
        QPainter painter(&picture);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QString(), 48));
        // The number comes from the photos gathered so far: on the first pass the list is empty,
        // so 0 + 1 gives "Parcel 1" and parcel-1.jpg. The path is appended last, so that text and
        // file name agree.
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Parcel %1").arg(photos.size() + 1));
        // Ends the drawing before the image is saved.
        painter.end();
        const QString path = dir.path() + QStringLiteral("/parcel-%1.jpg").arg(photos.size() + 1);
        ASSERT_TRUE(picture.save(path, "JPG", 85));
        photos << path;
    }
    QStringList uploaded;
    // These uploads run before the slow upload route is registered below, so they do not wait for
    // its delay. Each result is joined to the media address, giving the viewer full URLs.
    for (const QString &path : photos)
        uploaded << service.origin() + QStringLiteral("/media/") + testing::await(repo->uploadShippingImage(path));

    // The page receives a pointer to this, so it is declared first and outlives the page.
    PermissionCubit permissions{nullptr, nullptr};
    testing::grantOrderActions(permissions, {QStringLiteral("process"), QStringLiteral("manage"), QStringLiteral("cancel")});
    testing::FakeResponse slow = testing::FakeResponse::ok(QJsonObject{});
    // The processing state lasts while the reply is pending: 1500 ms leaves room for the 300 ms
    // that shoot spends before the grab.
    slow.delayMs = 1500;
    service.on(QStringLiteral("PATCH"), QStringLiteral("sale-orders/*/confirm"), slow);
    OrderDetailPage page(QStringLiteral("so-0001"), &permissions, repo);
    page.resize(1366, 768);
    page.show();
    ASSERT_TRUE(testing::waitUntil([&] { return page.holder()->state().phase == OrderDetailPhase::loaded; }));
    page.findChild<QPushButton *>(QStringLiteral("orderActionConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return page.holder()->state().isProcessing; }));
    shoot(&page, QStringLiteral("order_detail_processing"));
    // Lets the confirmation end, so its processing layer is gone before the upload sheet is
    // opened.
    ASSERT_TRUE(testing::waitUntil([&] { return !page.holder()->state().isProcessing; }));

    testing::FakeResponse slowUpload = testing::FakeResponse::ok(QJsonObject{{QStringLiteral("key"), QStringLiteral("orders/parcel.jpg")}});
    slowUpload.delayMs = 1500;
    service.on(QStringLiteral("POST"), QStringLiteral("upload/single"), slowUpload);
    // A QPointer turns null if the sheet is deleted, which is why the wait below tests it before
    // asking whether it is busy.
    QPointer<ShippingImageUploadSheet> sheet = new ShippingImageUploadSheet(&page, repo, nullptr);
    sheet->open();
    // Sets the file directly, so no file chooser has to be operated.
    sheet->setPickedImage(photos.first());
    // Left running so the busy state can be photographed, and awaited after the picture.
    auto confirming = sheet->confirm();
    ASSERT_TRUE(testing::waitUntil([&] { return sheet && sheet->isBusy(); }));
    shoot(sheet, QStringLiteral("order_shipping_image_uploading"));
    testing::await(std::move(confirming));

    auto *viewer = new ShippingImageViewer(uploaded, 1, &page);
    // Covers the page's whole area, and the page itself is what gets shot, with the viewer raised
    // above its other content.
    viewer->setGeometry(page.rect());
    viewer->show();
    viewer->raise();
    shoot(&page, QStringLiteral("order_shipping_image_viewer"));
    viewer->close();
    delete viewer;
}

// The invoice of a seeded order with a Khmer customer, rendered by poppler.
TEST_F(OrderScreenshots, InvoicePage)
{
    const SaleOrderEntity order = testing::await(repo->getOrderDetail(QStringLiteral("so-0009")));
    // This local name hides the dir that the parcel photos are written to: the invoice files go to
    // the screenshot folder.
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    QDir().mkpath(dir);
    QFile pdf(dir + QStringLiteral("/order_invoice.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(OrderInvoicePdfService::buildPdf(order));
    // Closing flushes the PDF, so the renderer, a separate process, reads a complete file.
    pdf.close();
    QProcess render;
    // With -singlefile, pdftoppm writes one page and adds no page number, so the root
    // "order_invoice" becomes exactly order_invoice.png, the name checked below.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                              QStringLiteral("-singlefile"), pdf.fileName(), dir + QStringLiteral("/order_invoice")});
    // This also fails when the program cannot be started, for example where poppler's tools are
    // not installed.
    ASSERT_TRUE(render.waitForFinished(60000));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/order_invoice.png")));
}

// The detail of an order in each status at the three sizes, with its menu, dialogs and the
// processing layer.
TEST_F(OrderScreenshots, DetailPerStatusMenuAndDialogs)
{
    PermissionCubit permissions{nullptr, nullptr};
    testing::grantOrderActions(permissions, {QStringLiteral("process"), QStringLiteral("manage"), QStringLiteral("cancel")});
    // so-0001 is a draft; the seed walks the statuses one order after the other.
    const QStringList ids{QStringLiteral("so-0001"), QStringLiteral("so-0002"), QStringLiteral("so-0003"),
                          QStringLiteral("so-0004"), QStringLiteral("so-0005"), QStringLiteral("so-0006")};
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700), QSize(899, 800), QSize(780, 640), QSize(480, 860)}) {
        for (const QString &id : ids) {
            // A new page for each order and size, destroyed at the end of the pass, so no state
            // carries over. Five sizes by six orders make 30 shots.
            OrderDetailPage page(id, &permissions, repo);
            page.resize(size);
            page.show();
            ASSERT_TRUE(testing::waitUntil([&] { return page.holder()->state().phase == OrderDetailPhase::loaded; }));
            // The status in the file name is read from the loaded order, not assumed from its id.
            // Two orders with the same status would write to the same name at a given size.
            const QString status = toWire(page.holder()->state().order.status);
            shoot(&page, QStringLiteral("order_detail_%1_%2x%3").arg(status).arg(size.width()).arg(size.height()));
        }
    }
    OrderDetailPage page(QStringLiteral("so-0002"), &permissions, repo);
    page.resize(1366, 768);
    page.show();
    ASSERT_TRUE(testing::waitUntil([&] { return page.holder()->state().phase == OrderDetailPhase::loaded; }));
    QMenu *menu = page.findChild<QToolButton *>(QStringLiteral("orderDetailMenu"))->menu();
    // popup returns at once, where exec would block until the menu closed. At a width of 1366 the
    // menu opens at x = 1126, y = 56 within the page, mapped to screen coordinates.
    menu->popup(page.mapToGlobal(QPoint(page.width() - 240, 56)));
    testing::spinFor(200);
    shoot(menu, QStringLiteral("order_detail_menu"));
    // Hidden before the dialog is asked for, since an open popup menu takes the mouse and keyboard
    // input.
    menu->hide();
    auto cancel = CancelOrderDialog::ask(&page);
    ASSERT_TRUE(testing::waitUntil([] { return orderShotDialog(QStringLiteral("cancelOrderDialog")) != nullptr; }));
    shoot(orderShotDialog(QStringLiteral("cancelOrderDialog")), QStringLiteral("order_detail_cancel_dialog"));
    orderShotDialog(QStringLiteral("cancelOrderDialog"))->reject();
    testing::await(std::move(cancel));
    // This order id is expected to end in the error phase, so the wait is for that and not for
    // loaded.
    OrderDetailPage missing(QStringLiteral("so-0021"), &permissions, repo);
    missing.resize(899, 800);
    missing.show();
    ASSERT_TRUE(testing::waitUntil([&] { return missing.holder()->state().phase == OrderDetailPhase::error; }));
    shoot(&missing, QStringLiteral("order_detail_error"));
}

} // namespace
} // namespace zv
