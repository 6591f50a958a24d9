#pragma once

#include "core/utils/job.h"

#include <QColor>
#include <QMargins>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace zv {

class EasyRefreshController;

// The coin pages' tabs share these pieces of their look.
QString coinMuted();
// The tab's content no wider than the coin pages allow, centred, with the list's margins.
QWidget *coinTabBody(QWidget *content, int windowWidth, const QMargins &margins);
QScrollArea *adminCoinScroll(const char *name);
// A pull's refresh, then the header's outcome, told only while the page is there.
Job<> coinRefresh(QPointer<QWidget> page, std::shared_ptr<EasyRefreshController> controller,
                       std::function<Job<>()> refresh);
QLineEdit *adminCoinField(const char *name, QWidget *parent);
QWidget *adminCoinLabelled(const QString &label, QWidget *field);
// Two widgets side by side, or one above the other on a phone.
QBoxLayout *adminCoinPair(bool stacked, QWidget *a, QWidget *b);
QLabel *adminCoinSection(const QString &text);
QWidget *adminCoinMetric(const QString &label, const QString &value, const QString &icon, const QColor &colour);
QLabel *adminCoinPill(const QString &text, const QColor &colour, double alpha, int size, const char *name);
QLabel *adminCoinStatusChip(const QString &status);
// The score in a ring of its band's colour.
QLabel *adminCoinScoreBadge(qint64 score);

// A thin bar filled to a share, over a track of its colour at 15 %.
class AdminCoinBar final : public QWidget {
public:
    AdminCoinBar(double fraction, QColor colour, QWidget *parent) : QWidget(parent), m_fraction(fraction), m_colour(colour)
    {
        setFixedHeight(8);
        setObjectName(QStringLiteral("coinFlowBar"));
        setProperty("fraction", fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = m_colour;
        track.setAlphaF(0.15f);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 4, 4);
        if (m_fraction > 0) {
            p.setBrush(m_colour);
            p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 4, 4);
        }
    }

private:
    double m_fraction;
    QColor m_colour;
};

} // namespace zv
