#pragma once

#include "feature/delivery_config/presentation/pages/delivery_config_rules.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

namespace zv {

// Of an edit of a number field, the longest leading part that is digits with at most one
// decimal point ("1a2" keeps "1", "2.5." keeps "2.5").
QString deliveryNumberPrefix(const QString &text);
// Keeps only that part of every edit of `field`.
void installDeliveryNumberFilter(QLineEdit *field);

// A rounded card with the icon in the primary colour and the bold title above its content;
// returns the content's column.
QVBoxLayout *deliverySectionCard(const QString &icon, const QString &title, const char *objectName, QVBoxLayout *into,
                                 QWidget *parent, QWidget **card = nullptr);

// One choice of the pricing mode: icon, title and subtitle; selected, it shows a check mark,
// a tint and a 1.5 border in the primary colour, reached over 150 ms.
class DeliveryModeOption final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int animationMs = 150;
    DeliveryModeOption(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // How far the look has gone towards selected, 0 to 1.
    qreal selectedness() const { return m_t; }
    int animationDuration() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon, m_title, m_subtitle;
    qreal m_t = 0;
    QVariantAnimation *m_anim;
};

// A chip of the COD override: its centred label; selected, a tint, a 1.5 border and a bold
// label in its colour, unselected a thin neutral border and a muted label; 150 ms changes.
class DeliveryOverrideChip final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int animationMs = 150;
    DeliveryOverrideChip(const QString &label, const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QColor color() const { return m_color; }
    qreal selectedness() const { return m_t; }
    int animationDuration() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    qreal m_t = 0;
    QVariantAnimation *m_anim;
};

// The COD card: icon, title and subtitle beside a switch; green when on, muted when off,
// the change over 200 ms.
class DeliveryCodToggle final : public QFrame {
    Q_OBJECT
public:
    static constexpr int animationMs = 200;
    explicit DeliveryCodToggle(QWidget *parent = nullptr);
    void setValue(bool on);
    QCheckBox *toggle() const { return m_switch; }
    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    int animationDuration() const;

Q_SIGNALS:
    void changed(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QCheckBox *m_switch;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_subtitle;
    qreal m_t = 1;
    QVariantAnimation *m_anim;
};

// The texts a rule's tile shows: its badge and colour, and its chips in order.
struct DeliveryRuleChip {
    QString icon;
    QString text;
    QColor color;
    bool operator==(const DeliveryRuleChip &) const = default;
};
QString deliveryRuleBadge(const AreaRule &rule);
QColor deliveryRuleColor(const AreaRule &rule);
QList<DeliveryRuleChip> deliveryRuleChips(const AreaRule &rule);

// One rule of the list: type badge, area name, the chips, and edit and remove buttons.
class DeliveryRuleTile final : public QFrame {
    Q_OBJECT
public:
    DeliveryRuleTile(const AreaRule &rule, std::function<void()> onEdit, std::function<void()> onRemove,
                     QWidget *parent = nullptr);
};

} // namespace zv
