#pragma once

#include "core/utils/job.h"
#include "feature/product/presentation/bloc/product_create/product_create_bloc.h"
#include "feature/product/presentation/pages/create/create_basic_info_step.h"
#include "shared/widgets/custom_upload_widget.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace zv {

class Navigator;

namespace create_page {
class CreateAdditionalStep;
class CreateInventoryStep;
class CreateReviewStep;
class CreateShippingStep;
class CreateStepProgressBar;
}

// What the creation page is built over; the routes fill it from the registry and the session.
struct ProductCreatePageDeps {
    // The holder's own repository over the registered client.
    std::shared_ptr<ProductRepository> repository;
    ProductCreateServices services;
    // The signed-in user's store, none when nobody with a store is signed in.
    std::function<std::optional<QString>()> storeId;
    // Where new photos come from; none when the chooser is dismissed.
    std::function<QCoro::Task<std::optional<MediaSource>>(QWidget *)> chooseImageSource;
    create_page::BasicInfoDeps basic;
};

// The five-step page on which a seller creates a product over the device's service-side
// draft. It closes with true once the product is created, and with nothing otherwise.
class ProductCreatePage final : public QWidget {
    Q_OBJECT
public:
    ProductCreatePage(ProductCreatePageDeps deps, Navigator *navigator, QWidget *parent = nullptr);
    ~ProductCreatePage() override;

    ProductCreateBloc *bloc() const { return m_bloc.get(); }
    std::optional<QString> stepError() const { return m_stepError; }
    const QSet<QString> &fieldErrors() const { return m_fieldErrors; }
    QWidget *stepView(int step) const;

    // The controls' actions, for the buttons and for the system back request.
    void next();
    void back();
    void tapStep(int index);
    // False keeps the page: from step 1 on, a back request goes one step back.
    bool handleBackRequest();

Q_SIGNALS:
    // The page is done: true after a created product, nothing otherwise.
    void finished(const QVariant &result);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onState();
    void render();
    void renderStep();
    void showStep(int step);
    QWidget *buildLaterStep(int step);
    void closeWith(const QVariant &result);
    // Leaves the page, asking first when the seller has put something in since it opened;
    // `proceed`, when given, takes the page off instead of closing it here.
    void leave(std::function<void()> proceed = {});
    void onUpdate(const QString &key, const QVariant &value);
    Job<> pickThen(bool analysisPhoto);
    create_page::BasicInfoCallbacks stepCallbacks();

    ProductCreatePageDeps m_deps;
    QPointer<Navigator> m_navigator;
    std::unique_ptr<ProductCreateBloc> m_bloc;
    ProductCreateState m_previous;
    std::optional<QString> m_stepError;
    QSet<QString> m_fieldErrors;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_touched = false;
    bool m_asking = false;
    bool m_guardSet = false;
    int m_shownStep = -1;
    int m_iconStep = -1;

    QToolButton *m_leading;
    QLabel *m_title;
    QLabel *m_counter;
    QPushButton *m_save;
    create_page::CreateStepProgressBar *m_progress;
    QProgressBar *m_draftLine;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QStackedWidget *m_steps;
    QList<QWidget *> m_stepViews;
    create_page::CreateBasicInfoStep *m_basic = nullptr;
    // The later steps live while they are shown: each starts again from the data when entered.
    create_page::CreateInventoryStep *m_inventory = nullptr;
    create_page::CreateShippingStep *m_shipping = nullptr;
    create_page::CreateAdditionalStep *m_additional = nullptr;
    create_page::CreateReviewStep *m_review = nullptr;
    QPushButton *m_back;
    QPushButton *m_next;
};

} // namespace zv

namespace zv {

// The page's services from the registry and the session: the holder's own repository over the
// registered client, the typed work kept for the signed-in user and store, the file pickers,
// the scanner pushed on `navigator`, the brand sheet and the platform's player.
ProductCreatePageDeps productCreatePageDeps(Navigator *navigator);

} // namespace zv
