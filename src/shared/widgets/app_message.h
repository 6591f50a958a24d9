#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace zv {

enum class AppMessageType { success, error, warning, info };

// One toast: its text, optional title, kind, optional action and how long it stands.
struct AppMessageRequest {
    QString message;
    QString title;
    AppMessageType type = AppMessageType::info;
    QString actionLabel;
    std::function<void()> onAction; // the action button shows only with a label and this
    // 0: stays until dismissed.
    int durationMs = 3000;
};

// The toasts of one window: at most three at a time, oldest first, all in one place with
// the newest on top. Toasts lie over the anchor widget (the main window's content area);
// only the cards take pointer input.
class AppMessageOverlay final : public QObject {
    Q_OBJECT
public:
    static constexpr int maxToasts = 3;
    static constexpr int narrowBelow = 600;
    static constexpr int wideCardWidth = 360;
    static constexpr int edgeMargin = 16;
    static constexpr int animationMs = 320;

    // The overlay of `anchor`, made on first use.
    static AppMessageOverlay *of(QWidget *anchor);

    void show(const AppMessageRequest &request);
    // The cards shown now, oldest first.
    QList<QWidget *> toasts() const;
    QWidget *anchor() const { return m_anchor; }

    // Where a card of `cardHeight` stands over an anchor of `anchorSize`: top right and 360
    // wide from 600 up, otherwise bottom centre spanning the width less 32.
    static QRect restGeometry(const QSize &anchorSize, int cardHeight);
    static int cardWidth(int anchorWidth);
    static bool isNarrow(int anchorWidth) { return anchorWidth < narrowBelow; }

    // Called by a card once it has left.
    void remove(QWidget *card);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AppMessageOverlay(QWidget *anchor);
    void layoutCard(QWidget *card) const;
    void purge();

    QWidget *m_anchor;
    QList<QPointer<QWidget>> m_queue;
};

// The one way pages tell the user about an outcome. `context` is any widget of the window:
// toasts lie over its window's overlay anchor. Every call returns at once.
class AppMessage {
public:
    static void success(QWidget *context, const QString &message);
    static void error(QWidget *context, const QString &message);
    static void warning(QWidget *context, const QString &message);
    static void info(QWidget *context, const QString &message);
    static void show(QWidget *context, const QString &message, const QString &title, AppMessageType type,
                     const QString &actionLabel = {}, int durationMs = 3000,
                     std::function<void()> onAction = {});

    // The widget toasts of `context` lie over: the main window's content area, or the
    // context's top-level widget; with no context, the main window's.
    static QWidget *anchorFor(QWidget *context);
};

} // namespace zv
