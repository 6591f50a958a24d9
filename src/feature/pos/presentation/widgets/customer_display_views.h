#pragma once

#include "core/utils/money.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/domain/services/customer_display_controller.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAbstractAnimation;
class QPainter;
class QTimer;
class QScrollArea;
class QVariantAnimation;

namespace zv {

class AppNetworkImage;
class CustomerDisplayFrameTick;
class CustomerDisplayLoopPause;
class CustomerDisplaySlowLoop;

// The views of the customer display. Every clock is a Qt animation, so a test drives them
// all through one animation clock.

// A layer that changes only when its view says so: painted once into a pixmap, then copied
// where a frame needs it, so a pulse over it costs a copy of a few pixels, not the drawing of
// every text and box of the view again.
class CustomerDisplayStillLayer {
public:
    void invalidate() { m_pixmap = QPixmap(); }
    // How often the layer was drawn, for tests.
    int paints() const { return m_paints; }
    // Copies the layer, placed at `area` of the view, into `region`; paints it first when it is
    // stale or its place or the pixel ratio changed. `paint` draws in the view's coordinates.
    void draw(QPainter &p, const QRect &area, qreal dpr, const QRegion &region,
              const std::function<void(QPainter &)> &paint);

private:
    QPixmap m_pixmap;
    QRect m_area;
    int m_paints = 0;
};

// The welcome view: pulsing shop icon, title, subtitle, waving dots, floating circles.
class CustomerDisplayIdleView final : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayIdleView(QWidget *parent = nullptr);

    qreal iconEnter() const;
    qreal text1Enter() const;
    qreal text2Enter() const;
    qreal dotsEnter() const;
    qreal pulseScale() const;
    qreal pulseGlow() const;
    qreal floatY() const;
    qreal dotsValue() const;
    static constexpr int kLoopFrameMs = 125;
    // True while the endless loops run: they stop while the window cannot be seen.
    bool looping() const;
    // Moves the endless loops on by `ms`, as their frame timer does (only while they run).
    void advanceLoops(int ms);
    // How often the still layer (background, title, subtitle) was drawn, and what the last
    // frame repainted, for tests.
    int stillLayerPaints() const { return m_stillPaints; }
    QRegion lastPaintRegion() const { return m_lastPaint; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The layers that change only with the size, drawn once and then copied: large
    // antialiased fills go through the raster engine's thread pool each frame otherwise.
    struct Sprites {
        QSize size;
        qreal dpr = 0;
        qreal icon = 0;
        QPixmap background;
        QPixmap blobs[4];
        QPixmap glow;
        QPixmap badge;
    };
    struct Column {
        qreal icon, titleH, subH, top;
    };
    void ensureSprites();
    void ensureStillLayer(const QString &title, const QString &subtitle);
    // The column's measures, kept per height: measuring the fonts costs more than a frame.
    const Column &column() const;
    QRect blobRect(int index) const;
    QRect iconArea() const;
    QRect dotsArea() const;
    // Repaints only what a tick visibly moved, once the entry is over.
    void onTick();
    using IconLook = std::array<int, 2>;
    using DotsLook = std::array<int, 6>;
    IconLook iconLook() const;
    DotsLook dotsLook() const;
    // The welcome texts of the language in force, looked up again when it changes.
    void refreshTexts();

    QVariantAnimation *m_pulse;
    QVariantAnimation *m_float;
    QVariantAnimation *m_enter;
    QVariantAnimation *m_dots;
    CustomerDisplayLoopPause *m_pause;
    Sprites m_sprites;
    QPixmap m_still;
    QString m_stillTexts;
    int m_stillPaints = 0;
    QRect m_blobShown[4];
    // What the icon and the dots looked like when last painted, in steps the eye can tell.
    IconLook m_iconShown{};
    DotsLook m_dotsShown{};
    mutable std::optional<Column> m_column;
    mutable int m_columnHeight = -1;
    QString m_textsLanguage, m_title, m_subtitle;
    CustomerDisplayFrameTick *m_frames;
    qint64 m_loopMs = 0;
    QRegion m_lastPaint;
};

// The cart lines, drawn only where they are in or near view; each new line view fades and
// rises in, 50 ms after the one above it.
class CustomerDisplayCartRows final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 76;
    static constexpr int kEntryMs = 320;
    static constexpr int kStaggerMs = 50;

    explicit CustomerDisplayCartRows(QWidget *parent = nullptr);
    ~CustomerDisplayCartRows() override;

    void setLines(const QList<PosCartItemEntity> &lines, const CurrencySettingsEntity &settings);
    // Builds the line views of the places in or near `visible`, drops those far from it.
    void setVisibleArea(const QRect &visible);
    // 0..1 entry progress of the line view at `position`, none when it has no view.
    std::optional<qreal> entryProgress(int position) const;
    int builtRowCount() const { return int(m_rows.size()); }
    // The lines the name of the line at `position` is drawn on at the present width.
    QStringList nameLines(int position) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct RowView;
    void paintRow(QPainter &painter, int position, const QRect &rect) const;
    QRectF nameRect(const QRect &row) const;
    void rebuildRows();

    QList<PosCartItemEntity> m_lines;
    CurrencySettingsEntity m_settings;
    QRect m_visible;
    QHash<int, RowView *> m_rows;
};

// The right pane: header bar with the count badge, the line table and the totals.
class CustomerDisplayCartView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFigureSwapMs = 250;
    static constexpr int kBadgeSwapMs = 200;

    explicit CustomerDisplayCartView(QWidget *parent = nullptr);

    struct Totals {
        int lines = 0;
        money::Cents subtotal = 0, discount = 0, tax = 0, total = 0;
        std::optional<PosCustomerEntity> customer;
        CurrencySettingsEntity settings;
    };
    void setCart(const QList<PosCartItemEntity> &lines, const Totals &totals);
    CustomerDisplayCartRows *rows() const { return m_rows; }
    // Texts now shown in the totals panel, for tests.
    QString dollarTotalText() const;
    QString rielTotalText() const;
    QString badgeText() const;
    // How often the view's own drawing (bar, titles, totals) was painted, for tests.
    int stillLayerPaints() const { return m_still.paints(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Swap {
        QString shown, previous;
        QVariantAnimation *clock = nullptr;
    };
    void swapTo(Swap &swap, const QString &identity, const QString &text);
    int totalsHeight() const;
    void layoutRows();
    void paintView(QPainter &painter) const;
    void paintTotals(QPainter &painter, const QRect &area) const;

    Totals m_totals;
    CustomerDisplayStillLayer m_still;
    QScrollArea *m_scroll;
    CustomerDisplayCartRows *m_rows;
    Swap m_dollar, m_riel, m_badge;
    QString m_dollarId, m_rielId, m_badgeId;
};

// The cash view: amount due, cash received and change, or the waiting line.
class CustomerDisplayCashView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChangePopMs = 400;
    static constexpr int kReceivedSwapMs = 200;

    CustomerDisplayCashView(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings,
                            QWidget *parent = nullptr);
    void setPayment(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings);
    qreal changeScale() const;
    int contentHeight() const;
    // One step of the waiting pulse (its timer calls this while the view is seen), and what the
    // last paint covered.
    void advanceLoops(int ms);
    QRegion lastPaintRegion() const { return m_lastPaint; }
    QSize sizeHint() const override { return {520, contentHeight()}; }
    // How often the view's still layer (all but the waiting line) was drawn, for tests.
    int stillLayerPaints() const { return m_still.paints(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void describe();
    void paintView(QPainter &painter) const;
    qreal waitingTop() const;
    void paintWaiting(QPainter &painter, const QRegion &region);

    CustomerDisplayPaymentData m_payment;
    CurrencySettingsEntity m_settings;
    double m_recordedChange = 0;
    QVariantAnimation *m_pop;
    QVariantAnimation *m_receivedSwap;
    QVariantAnimation *m_pulse;
    CustomerDisplaySlowLoop *m_loop = nullptr;
    QRect m_pulsePatch;
    QRegion m_lastPaint;
    CustomerDisplayStillLayer m_still;
    CustomerDisplayStillLayer m_waitSprite;
    QString m_receivedShown, m_receivedPrevious;
};

// The left pane while the cashier takes cash: the cash view in a card.
class CustomerDisplayCashPanel final : public QWidget {
    Q_OBJECT
public:
    CustomerDisplayCashPanel(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings,
                             QWidget *parent = nullptr);
    void setPayment(const CustomerDisplayPaymentData &payment, const CurrencySettingsEntity &settings);
    CustomerDisplayCashView *cashView() const { return m_view; }

private:
    CustomerDisplayCashView *m_view;
};

// The KHQR or success overlay, over a dimmed backdrop.
class CustomerDisplayPaymentOverlay final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEntryMs = 420;
    static constexpr int kSuccessMs = 750;

    CustomerDisplayPaymentOverlay(const CustomerDisplayPaymentData &payment, QWidget *parent = nullptr);
    void setPayment(const CustomerDisplayPaymentData &payment);
    const CustomerDisplayPaymentData &payment() const { return m_payment; }
    // The screen's cross-fade of the overlay layer.
    void setLayerOpacity(qreal opacity);

    qreal backdropOpacity() const;
    qreal cardOpacity() const;
    qreal cardScale() const;
    qreal checkScale() const;
    qreal successBlockEnter() const;
    qreal waitingOpacity() const;
    // One step of the waiting pulse (its timer calls this while the overlay is seen), and what
    // the last paint covered.
    void advanceLoops(int ms);
    QRegion lastPaintRegion() const { return m_lastPaint; }
    // The card's rectangle and the QR symbol's, in this widget.
    QRect cardRect() const;
    QRect qrRect() const;
    // How often the card was drawn whole (it is copied while it stands still), for tests.
    int cardPaints() const { return m_card.paints(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void describe();
    int cardHeight(int cardWidth) const;
    qreal fitScale() const;
    void paintQr(QPainter &painter, const QRect &card) const;
    void paintWaiting(QPainter &painter, const QRect &card) const;
    void paintSuccess(QPainter &painter, const QRect &card) const;

    CustomerDisplayPaymentData m_payment;
    qreal m_layerOpacity = 1.0;
    QVariantAnimation *m_entry;
    QVariantAnimation *m_success;
    QVariantAnimation *m_pulse;
    CustomerDisplaySlowLoop *m_loop = nullptr;
    mutable QRect m_pulsePatch;
    QRegion m_lastPaint;
    CustomerDisplayStillLayer m_card;
    mutable CustomerDisplayStillLayer m_waitSprite;
    mutable QString m_waitText;
    mutable qreal m_waitWidth = 0;
    QImage m_logo;
    mutable QImage m_qr;
    mutable QString m_qrText;
    mutable int m_qrSide = 0;
};

} // namespace zv
