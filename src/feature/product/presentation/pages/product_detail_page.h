#pragma once

#include "core/utils/job.h"
#include "feature/product/presentation/bloc/product_detail/product_detail_state.h"
#include "shared/widgets/app_video_tile.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QVariantAnimation;

namespace zv {

class CurrencyRepository;
class Navigator;
class ProductDetailBloc;
class ProductEditorView;
class ProductRepository;
struct CurrencySettingsEntity;

struct ProductDetailPageDeps {
    std::shared_ptr<ProductRepository> repository;
    // ("product", action); an empty checker grants nothing.
    std::function<bool(const QString &resource, const QString &action)> hasPermission;
    // Null: the price block keeps the default settings.
    std::shared_ptr<CurrencyRepository> currency;
    // The signed-in session's bearer token for the video tile.
    std::function<std::optional<QString>()> accessToken;
    // The video tiles' player and network; the platform's by default.
    VideoTileDeps video;
    // Milliseconds of a steady clock for the loading view's light band; a steady clock by default.
    std::function<qint64()> clock;
};

// One product: a collapsing picture header over read-only sections, or the editing wizard in
// edit mode. Closes itself with true after a change the list must reload for.
class ProductDetailPage final : public QWidget {
    Q_OBJECT
public:
    ProductDetailPage(QString productId, QString heroTag, ProductDetailPageDeps deps, Navigator *navigator,
                      QWidget *parent = nullptr);
    ~ProductDetailPage() override;

    ProductDetailBloc &bloc() const { return *m_bloc; }
    QVariantAnimation *crossFade() const { return m_fade; }
    // The two-column layout begins at this window width.
    static constexpr int twoColumnWidth = 900;
    static constexpr int expandedHeaderHeight = 280;
    static constexpr int collapsedHeaderHeight = 56;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void listen(const ProductDetailState &previous, const ProductDetailState &state);
    void closeWith(const QVariant &result);
    // True lets the page go; with unsaved edits it asks, and `leave` runs once they may go.
    bool guardLeave(std::function<void()> leave);
    void renderView();
    void renderLoaded();
    void switchMode(bool editing);
    void updateHeaderHeight();
    void setOverPull(qreal pull, bool byWheel);
    void toggleDescription();
    void openStatusSheet();
    void confirmDelete();
    void confirmDiscard(std::function<void()> onDiscard, const QString &kept = QString());
    // What the edit under way saved as it was made, as the discard names it; empty when nothing.
    QString keptOnService() const;
    void discardFromEditor();
    bool windowIsWide() const;
    Job<> loadCurrency(std::shared_ptr<CurrencyRepository> repository);

    QString m_productId;
    QString m_heroTag;
    ProductDetailPageDeps m_deps;
    QPointer<Navigator> m_navigator;
    std::unique_ptr<ProductDetailBloc> m_bloc;
    std::unique_ptr<CurrencySettingsEntity> m_currency;
    ProductDetailState m_shown;
    bool m_closed = false;
    // An edit was discarded after some of it reached the service: the list reads again.
    bool m_changedOnService = false;
    bool m_guardSet = false;
    std::optional<bool> m_renderedWide;
    int m_headerPage = -1; // below 0 until first shown: the cover
    int m_mediaSelected = 0;
    bool m_descriptionExpanded = false;
    bool m_marketplaceSeen = false;
    std::optional<EcommerceStatus> m_marketplaceLastSeen;
    QStackedWidget *m_mode = nullptr;
    QWidget *m_viewHost = nullptr;
    QWidget *m_viewContent = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_headerSpacer = nullptr;
    QPointer<QWidget> m_headerPicture;
    QPointer<QWidget> m_outgoing;
    qreal m_pull = 0;
    qreal m_wheelPull = 0;
    QScrollArea *m_scroll = nullptr;
    ProductEditorView *m_editor = nullptr;
    QVariantAnimation *m_fade = nullptr;
};

} // namespace zv
