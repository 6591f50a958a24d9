#pragma once

#include "shared/widgets/app_message.h"

#include <QChildEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace zv::testing {

// The texts of the toasts standing over `context`'s window.
inline QStringList toastTexts(QWidget *context)
{
    QStringList texts;
    QWidget *anchor = AppMessage::anchorFor(context);
    if (!anchor)
        return texts;
    for (QWidget *toast : AppMessageOverlay::of(anchor)->toasts()) {
        for (QLabel *label : toast->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts.append(label->text());
    }
    return texts;
}

// Every toast shown over `context`'s window from now on, kept after it has left: a toast
// stands for a few seconds of real time, which a busy machine can outlast before a check.
class ToastRecorder final : public QObject {
public:
    explicit ToastRecorder(QWidget *context) : m_anchor(AppMessage::anchorFor(context))
    {
        if (m_anchor)
            m_anchor->installEventFilter(this);
    }
    const QStringList &texts() const { return m_texts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each card is watched from its birth and read as it first shows, texts in place.
        if (watched == m_anchor && event->type() == QEvent::ChildAdded) {
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show && watched != m_anchor
                   && watched->objectName() == QStringLiteral("appMessageToast")
                   && !watched->property("toastRecorded").toBool()) {
            watched->setProperty("toastRecorded", true);
            if (auto *label = watched->findChild<QLabel *>(QStringLiteral("appMessageText")))
                m_texts.append(label->text());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_anchor;
    QStringList m_texts;
};

} // namespace zv::testing
