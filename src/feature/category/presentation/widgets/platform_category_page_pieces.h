/*
 * Declares the page's badge, button and chip factories and defines two small label-and-value
 * widgets inline. Both widgets are built with an empty value label and keep a pointer to it, so
 * the page can create them first and fill in figures later through setValue(). Their colours are
 * fixed in the constructor, and only the value text changes afterwards.
 */
#pragma once

// The small pieces of the administrators' platform categories page: private to the page.

#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace zv {

// The eight-digit literals are unsigned, so they pick QColor's QRgb constructor, which ignores the
// top alpha byte and makes an opaque colour. Being const at namespace scope, each source file that
// includes this header gets its own copies.
const QColor kPlatformGreen(0xFF4CAF50);
const QColor kPlatformGrey(0xFF9E9E9E);
const QColor kPlatformAmber(0xFFFFC107);

QLabel *platformPageAdminBadge(QWidget *parent);
QToolButton *platformPageToolButton(const QString &name, const QString &icon, const QString &tooltip, QWidget *parent);

// An icon, a bold value and a label, tinted in one colour.
class PlatformStatChip final : public QFrame {
public:
    PlatformStatChip(const QString &label, const QString &icon, const QColor &colour, QWidget *parent) : QFrame(parent)
    {
        // The style sheet below selects by this name, so the frame's border and background do not
        // spread to the labels inside. The label therefore has to be made of characters that a
        // style sheet id accepts.
        setObjectName(QStringLiteral("platformStat_") + label);
        QColor tint = colour;
        tint.setAlphaF(0.1);
        setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,0.10); border: 1px solid rgba(%2,%3,%4,0.3);"
                                     " border-radius: 10px; }")
                          .arg(objectName())
                          .arg(colour.red())
                          .arg(colour.green())
                          .arg(colour.blue()));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 12, 6);
        row->setSpacing(6);
        auto *glyph = plainLabel(this);
        glyph->setPixmap(SvgIcon::pixmap(icon, colour, 16, devicePixelRatioF()));
        m_value = plainLabel(this);
        m_value->setObjectName(QStringLiteral("platformStatValue"));
        m_value->setStyleSheet(QStringLiteral("color: %1; font-weight: 800;").arg(colour.name()));
        auto *text = plainLabel(label, this);
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(colour.name()));
        row->addWidget(glyph);
        row->addWidget(m_value);
        row->addWidget(text);
    }
    void setValue(const QString &value) { m_value->setText(value); }
    QString value() const { return m_value->text(); }

private:
    QLabel *m_value;
};

// One "label ... value" row of the sidebar's overview.
class PlatformSidebarStat final : public QWidget {
public:
    PlatformSidebarStat(const QString &label, const QColor &colour, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("platformSidebarStat_") + label);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 2, 0, 2);
        // Stretch 1 gives the label all the spare width, which pushes the value to the right edge.
        row->addWidget(plainLabel(label, this), 1);
        m_value = plainLabel(this);
        m_value->setObjectName(QStringLiteral("platformSidebarStatValue"));
        m_value->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colour.name()));
        row->addWidget(m_value);
    }
    void setValue(const QString &value) { m_value->setText(value); }

private:
    QLabel *m_value;
};

QPushButton *platformPageChip(const QString &text, const QString &name, const QColor &colour, QWidget *parent);
QString platformPageCount(int count, bool more);

} // namespace zv
