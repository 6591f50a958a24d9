#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QVBoxLayout;

namespace zv {

class AppConfigCubit;
class AppConfigForm;
class ServiceLocator;

// The administrators' page for the configuration records of the two mobile apps.
class AppConfigPage final : public QWidget {
    Q_OBJECT
public:
    // Loads the customer record at once; the holder is closed with the page.
    explicit AppConfigPage(std::shared_ptr<AppConfigCubit> cubit, QWidget *parent = nullptr);
    ~AppConfigPage() override;

    // The page over a new holder on the registry's repository (registered here when missing).
    static AppConfigPage *create(ServiceLocator &locator, QWidget *parent = nullptr);

    AppConfigCubit &cubit() const { return *m_cubit; }

private:
    void render();
    void submit();
    void showContent(QWidget *content);

    std::shared_ptr<AppConfigCubit> m_cubit;
    QAbstractButton *m_customer;
    QAbstractButton *m_seller;
    QWidget *m_selector;
    QVBoxLayout *m_contentHolder;
    QPointer<QWidget> m_content;
    QPointer<AppConfigForm> m_form;
    enum class Shown { none, loading, error, form } m_shown = Shown::none;
};

} // namespace zv
