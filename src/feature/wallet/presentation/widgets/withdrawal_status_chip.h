#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace zv {

// The colours, icon and label key of one withdrawal status.
struct WithdrawalStatusLook {
    QColor background;
    QColor foreground;
    QString icon;
    QString labelKey;
};
WithdrawalStatusLook withdrawalStatusLook(const QString &status);

// A pill with the status's icon and label, painted in its colours.
class WithdrawalStatusChip final : public QWidget {
    Q_OBJECT
public:
    explicit WithdrawalStatusChip(const QString &status, QWidget *parent = nullptr);

    const WithdrawalStatusLook &look() const { return m_look; }
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WithdrawalStatusLook m_look;
    QString m_text;
};

} // namespace zv
