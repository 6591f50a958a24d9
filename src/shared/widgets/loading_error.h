#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QProgressBar;

namespace zv {

// The same look for an empty result, a failure, a load in progress and a missing picture
// on every page. The animations come from ":/assets/lottie/"; when one cannot be loaded
// the view shows a plain icon instead.
class EmptyView final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyView(std::optional<QString> message = std::nullopt, QWidget *parent = nullptr);
    // For tests and callers that swap the animation file.
    EmptyView(std::optional<QString> message, const QString &animation, QWidget *parent);
};

class ErrorView final : public QWidget {
    Q_OBJECT
public:
    ErrorView(const QString &message, std::function<void()> onRetry = {}, QWidget *parent = nullptr);
    ErrorView(const QString &message, std::function<void()> onRetry, const QString &animation, QWidget *parent);
};

class LoadingWidget final : public QWidget {
    Q_OBJECT
public:
    explicit LoadingWidget(std::optional<QString> message = std::nullopt, QWidget *parent = nullptr);
    LoadingWidget(std::optional<QString> message, const QString &animation, QWidget *parent);
};

// The thin indeterminate bar (120 x 6) a list shows while it loads.
QProgressBar *busyBar(const QString &objectName, QWidget *parent);

// A light grey square with a centred picture glyph.
class NoImage final : public QWidget {
    Q_OBJECT
public:
    explicit NoImage(qreal size = 80, qreal iconSize = 24, QWidget *parent = nullptr);
    qreal side() const { return m_size; }
    qreal iconSize() const { return m_iconSize; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    qreal m_iconSize;
};

} // namespace zv
