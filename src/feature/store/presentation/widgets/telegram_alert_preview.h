#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace zv {

class TelegramFeedback;

// What a new-order alert looks like in the messenger, with its Accept and Reject buttons; a
// tap shows what the button would do for a while. It sends nothing.
class TelegramAlertPreviewCard final : public QFrame {
    Q_OBJECT
public:
    explicit TelegramAlertPreviewCard(std::function<QDateTime()> clock = {}, int feedbackMs = 2000, QWidget *parent = nullptr);

    // "accept", "reject" or empty.
    QString selected() const;
    void tap(const QString &choice);

private:
    void refresh();

    TelegramFeedback *m_feedback;
    QString m_choice;
    QPushButton *m_accept;
    QPushButton *m_reject;
    QLabel *m_result;
};

} // namespace zv
