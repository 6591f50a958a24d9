#pragma once

#include "core/services/translator.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <initializer_list>

namespace zv::testing {

// One text a page shows: the widget's object name (a path "outer>inner" where names repeat) and
// the translation key it reads.
struct ShownText {
    const char *widget;
    const char *key;
};

// What `widget` shows: a bar's title, a label's or button's text, a field's label, an empty
// line edit's hint, a tab bar's current tab, else the tool tip.
inline QString shownTextOf(const QWidget *widget)
{
    if (auto *bar = qobject_cast<const CustomAppBar *>(widget))
        return bar->title();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *field = qobject_cast<const CustomTextField *>(widget))
        return field->label();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->placeholderText();
    if (auto *tabs = qobject_cast<const QTabBar *>(widget))
        return tabs->tabText(tabs->currentIndex());
    if (auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        return button->text();
    return widget->toolTip();
}

// Switches the interface to Khmer as the language sheet does (the texts, then the event to the
// window), waits until every text under `page` reads its Khmer form, and lists the ones that do
// not, each as "name: shown (wanted)". English is back afterwards, for the tests that follow.
inline QStringList textsLeftUntranslated(QWidget *window, const QWidget *page, std::initializer_list<ShownText> texts)
{
    Translator &translator = Translator::instance();
    translator.load();
    translator.setLanguage(QStringLiteral("km"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &change);
    const auto stale = [&] {
        QStringList out;
        for (const ShownText &text : texts) {
            const QWidget *widget = page;
            for (const QString &name : QString::fromLatin1(text.widget).split(u'>'))
                widget = widget ? widget->findChild<QWidget *>(name) : nullptr;
            const QString wanted = t(text.key);
            const QString shown = widget ? shownTextOf(widget) : QStringLiteral("<missing>");
            if (shown != wanted || wanted == translator.textIn(QStringLiteral("en"), QString::fromLatin1(text.key)))
                out.append(QString::fromLatin1(text.widget) + QStringLiteral(": ") + shown + QStringLiteral(" (")
                           + wanted + u')');
        }
        return out;
    };
    waitUntil([&] { return stale().isEmpty(); });
    const QStringList left = stale();
    translator.setLanguage(QStringLiteral("en"));
    return left;
}

} // namespace zv::testing
