#pragma once

#include "feature/product/presentation/pages/edit/edit_media_uploads.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zv::edit_wizard {

// The drag of a tile carries its visible index under this type.
inline constexpr char kEditMediaMime[] = "application/x-zv-edit-media-index";

struct EditMediaTileSpec {
    QString key;
    EditableImage image;
    int position = 0;
    int index = 0;
    bool uploading = false;
    bool failed = false;
    std::optional<double> progress;
    bool dragging = false;
};

struct EditMediaTileActions {
    std::function<void(int position)> cover;
    std::function<void(int position)> remove;
    std::function<void(int position)> retry;
    std::function<void(int from, int to)> drop;
    std::function<void(int index)> dragRequested;
};

// Where the tile at `index` stands in a grid `width` wide: three square tiles a row, 10 apart.
QRect editMediaTileRect(int index, int width);
// The grid's height for `count` tiles at `width`; none for no tiles.
int editMediaGridHeight(qsizetype count, int width);

class EditMediaTile;

// Three square tiles a row, 10 apart, as tall as its rows; it never scrolls by itself.
// Tiles are kept by their picture, so a reorder only moves them.
class EditMediaGrid final : public QWidget {
public:
    EditMediaGrid(std::shared_ptr<EditMediaTileActions> actions, QWidget *parent);

    void setTiles(const QList<EditMediaTileSpec> &specs);
    QWidget *tileAt(int index) const;
    qsizetype count() const { return m_order.size(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    QSize minimumSizeHint() const override { return QSize(120, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }

private:
    void relayout();

    std::shared_ptr<EditMediaTileActions> m_actions;
    QHash<QString, EditMediaTile *> m_tiles;
    QList<EditMediaTile *> m_order;
};

} // namespace zv::edit_wizard
