#pragma once

#include "shared/widgets/elided_label.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace zv {

class CustomTextField;

// "#4CAF50" and "4CAF50" are opaque; eight digits carry their alpha first; anything that does
// not read as hexadecimal is the default amber FFB300.
QColor spinHex(const QString &text);
// The look of every input field of the spin pages: the label in the primary colour.
void spinDec(CustomTextField *field);

// The shown name of a reward type.
QString spinTypeName(const QString &type);

QColor spinPrimary();
QColor spinOnPrimary();
QColor spinMutedText();
QColor spinPrimaryContainer();

// A label in the pages' type scale.
QLabel *spinText(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour = QColor());

ElidedLabel *spinLine(const QString &text, int pixelSize, bool bold, QWidget *parent, const QColor &colour = QColor());

// The rounded surface every card of the spin pages stands on; tappable when asked.
class SpinCard : public QFrame {
    Q_OBJECT
public:
    explicit SpinCard(QWidget *parent = nullptr, bool tappable = false);
    QVBoxLayout *column() const { return m_column; }

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QVBoxLayout *m_column;
    bool m_tappable;
};

// A tinted tile: the icon in the accent colour, the value in bold and the label under it.
class SpinStatTile final : public QFrame {
    Q_OBJECT
public:
    SpinStatTile(const QString &label, const QString &value, const QString &icon, const QColor &accent = QColor(),
                 QWidget *parent = nullptr);
    QLabel *valueLabel() const { return m_value; }
    QColor accent() const { return m_accent; }

private:
    QLabel *m_value;
    QColor m_accent;
};

// A failure centred on the page with a retry button.
class SpinRetry final : public QWidget {
    Q_OBJECT
public:
    SpinRetry(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
    void setMessage(const QString &message);
    QString message() const;

private:
    QLabel *m_message;
};

// A row whose children share the width equally; on a phone a column of full-width children.
class SpinResponsiveRow final : public QWidget {
    Q_OBJECT
public:
    SpinResponsiveRow(const QList<QWidget *> &children, int spacing = 12, QWidget *parent = nullptr);
    // Re-reads the screen class; called by the page when its window is resized.
    void setPhone(bool phone);
    bool isColumn() const { return m_phone; }

private:
    QBoxLayout *m_layout;
    bool m_phone = false;
};

} // namespace zv
