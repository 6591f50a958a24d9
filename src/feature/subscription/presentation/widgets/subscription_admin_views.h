#pragma once

#include "core/utils/money.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTimeZone>

#include <optional>

class QVBoxLayout;

// The look shared by the administrators' subscription pages: cards, tier and status badges, the
// store avatar, metric cards, usage meters and the formatters. Texts are fixed English.
namespace zv::subadmin {

QColor tierColor(const QString &tier);
QColor statusColor(const QString &status);
QString statusLabel(const QString &status);

// "$1,234.50" in the default locale's currency form, grouped; the format is made once.
QString fmtMoney(money::Cents cents);
// "12,345".
QString fmtInt(qint64 value);
// "Unlimited" for none.
QString limitLabel(std::optional<qint64> limit);
// "—" for none; else the time in `zone` (the machine's by default) as "dd MMM yyyy".
QString fmtDate(const std::optional<QDateTime> &when, const QTimeZone &zone = QTimeZone::systemTimeZone());
QString actionLabel(const QString &action);
// The trimmed name's first two words' first letters, upper-cased; "?" for a blank name.
QString initials(const QString &name);

struct MeterLook {
    std::optional<double> ratio;
    QColor color;
};
// The share used of a limit and the bar's colour: red from 1.0, orange from 0.8, else primary.
MeterLook meterLook(qint64 used, std::optional<qint64> limit);

// Content on a translucent rounded card with a thin border and a soft shadow.
class GlassCard : public QFrame {
public:
    explicit GlassCard(QWidget *parent = nullptr, int padding = 16, std::optional<QColor> color = std::nullopt);
    QVBoxLayout *column() const { return m_column; }
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    QColor m_background;
    QColor m_border;
};

// The label (or the tier) in capitals, in the tier colour on a tint of it.
class TierBadge final : public QLabel {
public:
    explicit TierBadge(const QString &tier, const QString &label = {}, QWidget *parent = nullptr);
    QColor color() const { return m_color; }

private:
    QColor m_color;
};

class StatusBadge final : public QFrame {
public:
    explicit StatusBadge(const QString &status, QWidget *parent = nullptr);
    QString text() const;
    QColor color() const { return m_color; }

private:
    QLabel *m_label;
    QColor m_color;
};

class StoreAvatar final : public QWidget {
public:
    StoreAvatar(const QString &name, int size, QWidget *parent = nullptr);
    QString text() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initials;
};

class MetricCard final : public GlassCard {
public:
    MetricCard(const QString &icon, const QString &label, const QString &value, const std::optional<QString> &hint,
               const QColor &color, QWidget *parent = nullptr);
};

class UsageMeter final : public QWidget {
public:
    UsageMeter(const QString &label, qint64 used, std::optional<qint64> limit, QWidget *parent = nullptr);
    QString amountText() const;
    const MeterLook &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_amount;
    MeterLook m_look;
    QRect m_bar;
};

} // namespace zv::subadmin
