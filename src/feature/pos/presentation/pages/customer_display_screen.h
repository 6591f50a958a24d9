#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QVariantAnimation;

namespace zv {

class CustomerDisplayController;
class CustomerDisplayControllerImpl;
class CustomerDisplayCartView;
class CustomerDisplayPaymentOverlay;

// What the customer sees: shown in the second window, or in-app when that cannot open.
class CustomerDisplayScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMainFadeMs = 380;
    static constexpr int kOverlayFadeMs = 320;

    explicit CustomerDisplayScreen(std::shared_ptr<CustomerDisplayController> controller, QWidget *parent = nullptr);
    ~CustomerDisplayScreen() override;

    // The identities now placed: main layer "idle" (full page) or "panes"; the left pane
    // "idle" or "cash-inline" (empty on the full page); the overlay "no-overlay" or the
    // payment status ("showingQr", "paid").
    QString mainIdentity() const { return m_mainId; }
    QString leftIdentity() const { return m_leftId; }
    QString overlayIdentity() const { return m_overlayId; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildMain();
    void rebuildOverlay();
    QWidget *makePanes();
    void placeLeft();
    void coverMain(bool covered);

    std::shared_ptr<CustomerDisplayController> m_controller;
    CustomerDisplayControllerImpl *m_model = nullptr;
    QString m_mainId, m_leftId, m_overlayId;
    QPointer<QWidget> m_main, m_oldMain;
    QPointer<QWidget> m_panes, m_leftHolder, m_left;
    QPointer<CustomerDisplayCartView> m_cart;
    QPointer<CustomerDisplayPaymentOverlay> m_overlay, m_oldOverlay;
    QVariantAnimation *m_mainFade;
    QVariantAnimation *m_overlayFade;
    bool m_mainCovered = false;
};

} // namespace zv
