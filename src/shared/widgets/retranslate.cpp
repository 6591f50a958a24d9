#include "shared/widgets/retranslate.h"

#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <utility>

namespace zv {

namespace {

// A child of the view: QWidget hands LanguageChange on to all its children, this one included.
class LanguageChangeHook final : public QObject {
public:
    explicit LanguageChangeHook(QObject *owner) : QObject(owner) {}

    void addTexts(std::function<void()> apply) { m_texts.append(std::move(apply)); }
    void addRender(std::function<void()> render) { m_renders.append(std::move(render)); }

    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::LanguageChange)
            return QObject::event(event);
        // Copies: an apply may register further texts.
        const QList<std::function<void()>> texts = m_texts;
        for (const auto &apply : texts)
            apply();
        if (!m_renders.isEmpty() && !m_renderPending) {
            m_renderPending = true;
            QMetaObject::invokeMethod(this, [this] {
                m_renderPending = false;
                const QList<std::function<void()>> renders = m_renders;
                for (const auto &render : renders)
                    render();
            }, Qt::QueuedConnection);
        }
        return true;
    }

private:
    QList<std::function<void()>> m_texts;
    QList<std::function<void()>> m_renders;
    bool m_renderPending = false;
};

LanguageChangeHook *languageChangeHookOf(QObject *owner)
{
    for (QObject *child : owner->children()) {
        if (auto *hook = dynamic_cast<LanguageChangeHook *>(child))
            return hook;
    }
    return new LanguageChangeHook(owner);
}

} // namespace

void onLanguageChange(QObject *owner, std::function<void()> render)
{
    if (owner && render)
        languageChangeHookOf(owner)->addRender(std::move(render));
}

void applyTexts(QObject *owner, std::function<void()> apply)
{
    if (!owner || !apply)
        return;
    apply();
    languageChangeHookOf(owner)->addTexts(std::move(apply));
}

} // namespace zv
