#pragma once

#include <QColor>
#include <QDialog>

class QFrame;

namespace zv {

// A modal dialog drawn as a card over a tinted barrier covering its context's window. A tap
// on the barrier rejects the dialog when `barrierDismisses`, and does nothing otherwise.
class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    BarrierDialog(QWidget *context, QColor barrier, bool barrierDismisses);
    ~BarrierDialog() override;

    QFrame *card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QColor m_barrier;
    bool m_barrierDismisses;
    QFrame *m_card = nullptr;
};

} // namespace zv
