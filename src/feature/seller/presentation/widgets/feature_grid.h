#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace zv {

// One card of the home grids.
struct FeatureEntry {
    enum class Opens { page, pointOfSale, logout };

    QString icon;  // SVG name under assets/icons
    QString title; // a translation key, or a fixed text when !translated
    bool translated = true;
    QColor tint;   // the icon square
    QColor accent; // the icon (and a secondary card's shadow)
    Opens opens = Opens::page;
    QString route; // the shell's route name of the page it opens
    std::optional<QString> resource;
    std::optional<QString> action;
    bool allowed = true;

    FeatureEntry withAllowed(bool value) const;
    QString text() const;
};

// The six store management entries, the eleven tools with the logout entry, and the ten
// platform pages, in their order.
QList<FeatureEntry> mainFeatureEntries();
QList<FeatureEntry> secondaryFeatureEntries();
QList<FeatureEntry> adminFeatureEntries();

using PermissionTest = std::function<bool(const QString &resource, const QString &action)>;
// The entries the test grants, in order; an entry without a pair (logout) always stays.
QList<FeatureEntry> permittedEntries(const QList<FeatureEntry> &entries, const PermissionTest &granted);

enum class FeatureCardKind { main, secondary };

// Cards at a fixed column count and width : height ratio, laid out at their full height with
// a 12 px band above and below; never scrolls itself.
class FeatureGrid final : public QWidget {
    Q_OBJECT
public:
    using OpenEntry = std::function<void(const FeatureEntry &entry, QWidget *card)>;

    FeatureGrid(FeatureCardKind kind, const QList<FeatureEntry> &entries, int columns, qreal aspectRatio,
                OpenEntry open, QWidget *parent = nullptr);
    // Skeleton cards while the permission set loads.
    FeatureGrid(FeatureCardKind kind, int skeletons, int columns, QWidget *parent = nullptr);

    void setColumns(int columns);
    int columns() const { return m_columns; }
    qreal spacing() const { return m_spacing; }
    qreal aspectRatio() const { return m_ratio; }
    int count() const { return int(m_cards.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    FeatureCardKind m_kind;
    int m_columns;
    qreal m_spacing;
    qreal m_ratio;
    QList<QWidget *> m_cards;
};

// The failure banner above a filtered grid: the warning glyph, the message, and a retry.
class PermissionErrorBanner final : public QWidget {
    Q_OBJECT
public:
    PermissionErrorBanner(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A grid heading; the administrators' one carries the "ADMIN" badge.
QWidget *makeSectionLabel(const QString &text, QWidget *parent);
QWidget *makeAdminSectionLabel(QWidget *parent);

} // namespace zv
