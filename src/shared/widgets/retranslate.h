#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;
class QWidget;

namespace zv {

// Texts of a view that follow the interface language. `apply` sets them: it runs now and again
// whenever QEvent::LanguageChange reaches `owner` (the language switch sends it to every window
// and Qt passes it down to every child). `apply` may touch only what lives as long as `owner`.
void applyTexts(QObject *owner, std::function<void()> apply);

// For views that render their texts from state: `render` runs (without a first run) once the
// event has been handed on, so it may replace children the event is still on its way to.
void onLanguageChange(QObject *owner, std::function<void()> render);

// Texts shown in `from`, found by their text and written in the current language: "Filters"
// becomes "តម្រង", and a text with placeholders keeps the values shown in them, a date among them
// written again in the current language ("Ends 30 Dec 2026" becomes "ផុតកំណត់ 30 ធ្នូ 2026").
class ShownTextTranslation {
public:
    explicit ShownTextTranslation(const QString &from);
    std::optional<QString> translate(const QString &shown) const;

    struct Template {
        QStringList literals; // the pieces around the placeholders, one more than names
        QStringList names;
        QString target;
    };

private:
    std::optional<QString> fill(const Template &pattern, const QString &shown) const;

    QString m_from;
    QString m_to;
    QHash<QString, QString> m_exact;
    QList<Template> m_templates;
};

// The language switch: texts already shown in `from` that no view set up to follow the language
// (a label filled once when its page was built) are found by their text and written in the
// current language, placeholders carried over ("3 items" becomes "3 មុខ"). What the user typed
// is never touched. Then every window gets QEvent::LanguageChange, so the views that render
// their texts from state do so in the new language, keeping their state.
void broadcastLanguageChange(const QString &from);
// The first step alone, over the given widgets (tests).
void retranslateShownTexts(const QString &from, const QList<QWidget *> &widgets);

} // namespace zv
