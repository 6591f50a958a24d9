#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace zv {

// The frames every section of the store overview sits in.

// A white rounded card with a soft shadow around its content.
class CardContainer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int cornerRadius = 16;
    static constexpr int padding = 16;
    static constexpr int shadowMargin = 4;

    explicit CardContainer(QWidget *child = nullptr, QWidget *parent = nullptr);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child = nullptr;
};

// A short primary bar and the title in bold.
class SectionHeader final : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

private:
    QLabel *m_title;
};

// A light grey block of a fixed height with a small spinner in its centre.
class SectionSkeleton final : public QWidget {
    Q_OBJECT
public:
    explicit SectionSkeleton(int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A card with a warning icon, the failure text taking the free width, and a retry button.
class SectionError final : public QWidget {
    Q_OBJECT
public:
    SectionError(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
    QLabel *messageLabel() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }
    QWidget *icon() const { return m_icon; }

private:
    QWidget *m_icon;
    QLabel *m_message;
    QPushButton *m_retry;
};

} // namespace zv
