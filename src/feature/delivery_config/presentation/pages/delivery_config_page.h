#pragma once

#include <QWidget>

#include <memory>

class QStackedWidget;

namespace zv {

class DeliveryConfigCubit;
class DeliveryConfigForm;
class DeliveryConfigRepository;

// The administrators' delivery and cash-on-delivery settings. It loads the document at once;
// until one is held it shows the loading or error view, then the form, which stays while the
// document reloads or saves.
class DeliveryConfigPage final : public QWidget {
    Q_OBJECT
public:
    explicit DeliveryConfigPage(std::shared_ptr<DeliveryConfigRepository> repository, QWidget *parent = nullptr);
    ~DeliveryConfigPage() override;

    DeliveryConfigCubit &cubit() const { return *m_cubit; }
    DeliveryConfigForm *form() const { return m_form; }

    // The page of the registry's repository, registering the implementation first when the
    // registry holds none.
    static DeliveryConfigPage *fromRegistry(QWidget *parent = nullptr);

private:
    void onState();

    std::shared_ptr<DeliveryConfigCubit> m_cubit;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    DeliveryConfigForm *m_form = nullptr;
    bool m_formFailed = false;
};

} // namespace zv
