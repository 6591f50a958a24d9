#pragma once

#include "core/enums/status.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QColor;
class QLabel;

namespace zv {

class AppNetworkImage;

// The pieces the store settings page is made of.

// A picture area: the chosen picture (covering), else the picture at a URL, else `empty`.
// It tells what it shows through the properties "shownUrl" and "showsChosen".
class StoreImageArea final : public QWidget {
    Q_OBJECT
public:
    StoreImageArea(QWidget *empty, bool round, QWidget *parent);

    void display(const QImage &chosen, const QString &url);
    // Widgets kept above the picture (a shade, a chip); one whose "fillsArea" property is
    // set covers the whole area.
    void keepAbove(QWidget *widget) { m_over.append(widget); }
    void setOnClick(std::function<void()> onClick) { m_onClick = std::move(onClick); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_empty;
    bool m_round;
    QImage m_chosen;
    QString m_url;
    QPointer<AppNetworkImage> m_network;
    QList<QWidget *> m_over;
    std::function<void()> m_onClick;
};

// The header's picture when the store has no banner: a diagonal gradient with a panorama icon.
class StoreBannerGradient final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The dark top-to-bottom shade over the header's picture.
class StoreBannerShade final : public QWidget {
    Q_OBJECT
public:
    explicit StoreBannerShade(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A small dark rounded label over a picture.
QLabel *storeImageEditChip(const QString &icon, const QString &text, QWidget *parent);
// The saved status as a coloured pill; its "status" property is the wire name.
QLabel *storeStatusChip(Status status, QWidget *parent);
// A rounded panel with an icon and a title above `content`.
QWidget *storeSettingsGroup(const QString &icon, const QString &title, QWidget *content, QWidget *parent);
// A row that opens another page.
QWidget *storeNavRow(const char *name, const QString &icon, const QColor &iconColour, const QString &title,
                     const QString &subtitle, std::function<void()> onClick, QWidget *parent);

} // namespace zv
