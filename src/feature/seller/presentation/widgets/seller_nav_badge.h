#pragma once

#include <QLabel>

namespace zv {

// The unread count on a red pill: nothing for 0 or less, the number up to 99, "99+" above.
class SellerNavBadge final : public QLabel {
    Q_OBJECT
public:
    explicit SellerNavBadge(QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }

    static QString textFor(int count);
    // Side insets of the pill: 5 for one digit, 6 otherwise.
    static int insetFor(int count) { return count <= 9 ? 5 : 6; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};

} // namespace zv
