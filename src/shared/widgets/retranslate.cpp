/*
 * Brings the texts of open widgets into a newly chosen language, in two ways. Views may register
 * callbacks, which a hidden child object of the view keeps and runs when a LanguageChange event
 * arrives. Texts nobody registered are matched by their wording: tables from the translator map
 * old text to new, directly or through patterns whose values are read back off the screen. The
 * switch does the matching first and sends the event second, so a registered view has the last
 * word on its texts. The translator must already be in the new language by then, because the
 * target is read from it.
 */
#include "shared/widgets/retranslate.h"

#include "core/services/translator.h"
#include "core/utils/display_format.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMetaProperty>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <algorithm>
#include <optional>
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

    // Texts are set at once, while the event is still travelling; renders are only queued. Other
    // events go to QObject untouched.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::LanguageChange)
            return QObject::event(event);
        // Copies: an apply may register further texts.
        const QList<std::function<void()>> texts = m_texts;
        for (const auto &apply : texts)
            apply();
        // A render may delete widgets the event has yet to reach, so it waits for the event loop.
        // The flag folds several changes before that into one run, and since the hook is the
        // context object, the queued call is dropped if the owner dies first.
        if (!m_renders.isEmpty() && !m_renderPending) {
            m_renderPending = true;
            QMetaObject::invokeMethod(this, [this] {
                // Cleared before the renders run, so that a language change arriving during one of
                // them queues another round instead of being lost.
                m_renderPending = false;
                // A copy again, since a render may register further renders while the loop is
                // running.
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

// Gives the owner's one hook, created at first use and owned by it, so callbacks end with the
// owner. The class has no Q_OBJECT, so qobject_cast could not tell it from a plain QObject;
// dynamic_cast can.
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
    // Runs before the move below, which would leave `apply` empty and calling it an error.
    apply();
    languageChangeHookOf(owner)->addTexts(std::move(apply));
}

} // namespace zv

namespace zv {

namespace {

using Template = ShownTextTranslation::Template;

// A name starts with a letter or an underscore, so "{count}" is a placeholder and "{0}" is plain
// text. Capture 1 is the name without its braces. Compiled once and shared.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\{([A-Za-z_][A-Za-z0-9_]*)\})"));
    return placeholder;
}

QSet<QString> placeholderNames(const QString &text)
{
    QSet<QString> names;
    for (auto m = placeholderPattern().globalMatch(text); m.hasNext();)
        names.insert(m.next().captured(1));
    return names;
}

// Cuts a text at its placeholders: "From {from} to {to}" gives the literals "From ", " to " and ""
// and the names from and to. There is one literal more than names, empty where a placeholder
// stands at an edge or touches another; fill() relies on that. Texts too vague to recognise give
// nullopt: "{a} and {b}" has three letters of its own but is open at both ends.
std::optional<Template> templateOf(const QString &text)
{
    const QRegularExpression &placeholder = placeholderPattern();
    Template out;
    qsizetype at = 0;
    for (auto m = placeholder.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        out.literals << text.mid(at, match.capturedStart() - at);
        out.names << match.captured(1);
        at = match.capturedEnd();
    }
    out.literals << text.mid(at);
    qsizetype literalLength = 0;
    for (const QString &literal : std::as_const(out.literals))
        literalLength += literal.trimmed().size();
    // "{name}" alone, or with a letter or two around it, would match any text.
    if (out.names.isEmpty() || literalLength < 3 || (out.literals.first().isEmpty() && out.literals.last().isEmpty()))
        return std::nullopt;
    return out;
}

} // namespace

// Builds the lookup once, so translate() only searches. Texts with a brace become patterns or are
// dropped; the rest go into the exact table.
ShownTextTranslation::ShownTextTranslation(const QString &from)
    : m_from(from), m_to(Translator::instance().language())
{
    const QString &to = m_to;
    const Translator &translator = Translator::instance();
    const QHash<QString, QString> english = translator.textsIn(QStringLiteral("en"));
    const QHash<QString, QString> target = translator.textsIn(to);
    // The old language first; a key it lacks was shown in English, the fallback.
    QList<QHash<QString, QString>> sources{translator.textsIn(from)};
    if (from != u"en")
        sources << english;
    for (const auto &source : std::as_const(sources)) {
        QStringList keys = source.keys();
        keys.sort(); // the first key wins where two keys share an old text
        for (const QString &key : std::as_const(keys)) {
            const QString old = source.value(key);
            // A key the new language lacks is shown in English, as the old one would be.
            const QString next = target.value(key, english.value(key));
            // Skipped without claiming the old text, so a later key with the same old text and a
            // different new one can still take it.
            if (old.isEmpty() || next.isEmpty() || old == next)
                continue;
            if (old.contains(u'{')) {
                auto pattern = templateOf(old);
                // A new form that asks for a value the old one does not show ("{count}
                // item{plural}") cannot be filled from the screen.
                if (pattern && placeholderNames(next).subtract(placeholderNames(old)).isEmpty()) {
                    pattern->target = next;
                    m_templates.append(*pattern);
                }
            } else if (!m_exact.contains(old)) {
                // Entered only if absent, which lets the old language win over the English
                // fallback and the first key over later ones.
                m_exact.insert(old, next);
            }
        }
    }
    // The most particular pattern first: "From {from} to {to}" before "From {date}".
    const auto literalLength = [](const Template &pattern) {
        qsizetype length = 0;
        for (const QString &literal : pattern.literals)
            length += literal.size();
        return length;
    };
    // Here "From {from} to {to}" counts 9 literal characters and "From {date}" 5, so the former is
    // tried first. The stable sort keeps equal lengths in the order they were added, the old
    // language before English.
    std::stable_sort(m_templates.begin(), m_templates.end(),
                     [&](const Template &a, const Template &b) { return literalLength(a) > literalLength(b); });
}

// Tries the cheapest and surest match first: the whole text, then each pattern in order, then a
// bare date. Gives nullopt when nothing matches, and the caller leaves the text as it is.
std::optional<QString> ShownTextTranslation::translate(const QString &shown) const
{
    if (shown.isEmpty())
        return std::nullopt;
    if (auto it = m_exact.constFind(shown); it != m_exact.constEnd())
        return *it;
    for (const Template &pattern : m_templates) {
        if (auto filled = fill(pattern, shown))
            return filled;
    }
    // A text that is only a date ("07 Dec 2026").
    return fmt::dateTextIn(m_from, m_to, shown);
}

namespace {
// Declared ahead because fill() needs it before its definition below.
QString figureInDirection(const QString &shown);
} // namespace

namespace {

// Placeholders the texts fill with a number, a count or an amount.
bool holdsAFigure(const QString &name)
{
    // Names are compared exactly, case included. A name not listed here may hold any text that is
    // not empty, so a new numeric placeholder belongs in this set to keep its pattern from
    // matching ordinary words.
    static const QSet<QString> figures{
        QStringLiteral("count"), QStringLiteral("amount"), QStringLiteral("total"), QStringLiteral("qty"),
        QStringLiteral("quantity"), QStringLiteral("coins"), QStringLiteral("points"), QStringLiteral("stock"),
        QStringLiteral("stockQty"), QStringLiteral("step"), QStringLiteral("n"), QStringLiteral("rate"),
        QStringLiteral("pct"), QStringLiteral("max"), QStringLiteral("min"), QStringLiteral("current"),
        QStringLiteral("mb"), QStringLiteral("max_mb"), QStringLiteral("limit"), QStringLiteral("kept"),
        QStringLiteral("weight"), QStringLiteral("used"), QStringLiteral("units"), QStringLiteral("sold"),
        QStringLiteral("shipped"), QStringLiteral("score"), QStringLiteral("sales"), QStringLiteral("remaining"),
        QStringLiteral("low"), QStringLiteral("high"), QStringLiteral("fee"), QStringLiteral("done"),
        QStringLiteral("days"), QStringLiteral("cash"), QStringLiteral("balance"), QStringLiteral("amt"),
        QStringLiteral("items")};
    return figures.contains(name);
}

} // namespace

// Reads the values out of a shown text and puts them into the new wording. With "{count} items"
// and "3 items", the last literal " items" takes 6 of 7 characters, so the end is 1 and the value
// is "3". Any piece that does not fit gives nullopt, and the next pattern is tried.
std::optional<QString> ShownTextTranslation::fill(const Template &pattern, const QString &shown) const
{
    const QString &first = pattern.literals.first();
    const QString &last = pattern.literals.last();
    // The length check stops the first and last literals from claiming the same characters in a
    // short text.
    if (!shown.startsWith(first) || !shown.endsWith(last) || shown.size() < first.size() + last.size())
        return std::nullopt;
    QStringList values;
    qsizetype at = first.size();
    const qsizetype end = shown.size() - last.size();
    for (qsizetype i = 1; i < pattern.literals.size(); ++i) {
        const bool isLast = i == pattern.literals.size() - 1;
        // A middle literal is taken at its first occurrence after the previous value; the last one
        // is pinned to the end of the text. An empty middle literal means two placeholders touch,
        // and nothing shows where one value stops.
        const qsizetype next = isLast ? end : shown.indexOf(pattern.literals.at(i), at);
        if (next < 0 || next > end || (!isLast && pattern.literals.at(i).isEmpty()))
            return std::nullopt;
        const QString value = shown.mid(at, next - at);
        if (value.isEmpty())
            return std::nullopt;
        // A count or an amount is a figure: "Iced Coffee for coins" is a product's name, not
        // "{count} coins".
        if (holdsAFigure(pattern.names.at(i - 1)) && !std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        // A date in the new language; a figure with the marks of the new direction.
        values << figureInDirection(fmt::dateTextIn(m_from, m_to, value).value_or(value));
        at = next + pattern.literals.at(i).size();
    }
    QString out = pattern.target;
    // Filled by name, so the new wording may order the values differently, repeat one or leave one
    // out.
    for (qsizetype i = 0; i < pattern.names.size(); ++i)
        out.replace(u'{' + pattern.names.at(i) + u'}', values.at(i));
    return out;
}

namespace {

// The setter runs only when a translation is found, so other texts are not written back.
template <typename Get, typename Set>
void retranslateOne(const ShownTextTranslation &translation, Get get, Set set)
{
    if (auto next = translation.translate(get()))
        set(*next);
}

// A figure already shown ("1,200", "$184.50") reads in the new direction as the formatter
// would write it now: held as a left-to-right run in Arabic, without the marks elsewhere.
QString figureInDirection(const QString &shown)
{
    // Matches only if the whole text is digits, signs, separators and direction marks, with at
    // least one digit; a single letter rules it out.
    static const QRegularExpression figure(QStringLiteral(R"(^[\s\d.,%$\x{17DB}+\-\x{2212}\x{2248}:/·()\x{200E}\x{200F}]*\d[\s\d.,%$\x{17DB}+\-\x{2212}\x{2248}:/·()\x{200E}\x{200F}]*$)"));
    if (!figure.match(shown).hasMatch())
        return shown;
    QString bare = shown;
    // Old marks come off first, so repeated switches do not pile them up.
    bare.remove(QChar(0x200E)).remove(QChar(0x200F));
    return fmt::ltrRun(bare);
}

void retranslateWidget(const ShownTextTranslation &tr, QWidget *w)
{
    // Labels holding just a figure are in no translation table, so their direction marks are
    // renewed here. The comparison avoids a needless setText.
    if (auto *label = qobject_cast<QLabel *>(w); label && label->textFormat() != Qt::RichText) {
        if (const QString next = figureInDirection(label->text()); next != label->text())
            label->setText(next);
    }
    retranslateOne(tr, [w] { return w->toolTip(); }, [w](const QString &s) { w->setToolTip(s); });
    if (w->isWindow())
        retranslateOne(tr, [w] { return w->windowTitle(); }, [w](const QString &s) { w->setWindowTitle(s); });
    // The first matching type decides what is read. For input fields that is the placeholder
    // alone, which keeps typed text untouched. The general "text" property comes last, since
    // QLineEdit has such a property too and it holds the user's input.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->textFormat() != Qt::RichText)
            retranslateOne(tr, [label] { return label->text(); }, [label](const QString &s) { label->setText(s); });
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        retranslateOne(tr, [button] { return button->text(); }, [button](const QString &s) { button->setText(s); });
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        retranslateOne(tr, [edit] { return edit->placeholderText(); }, [edit](const QString &s) { edit->setPlaceholderText(s); });
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        retranslateOne(tr, [text] { return text->placeholderText(); }, [text](const QString &s) { text->setPlaceholderText(s); });
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        retranslateOne(tr, [plain] { return plain->placeholderText(); }, [plain](const QString &s) { plain->setPlaceholderText(s); });
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // An editable box's text is the user's; its list items are the view's.
        for (int i = 0; i < combo->count(); ++i)
            retranslateOne(tr, [combo, i] { return combo->itemText(i); }, [combo, i](const QString &s) { combo->setItemText(i, s); });
        retranslateOne(tr, [combo] { return combo->placeholderText(); }, [combo](const QString &s) { combo->setPlaceholderText(s); });
    } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            retranslateOne(tr, [tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString &s) { tabs->setTabText(i, s); });
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        retranslateOne(tr, [group] { return group->title(); }, [group](const QString &s) { group->setTitle(s); });
    } else if (const QMetaObject *meta = w->metaObject(); meta->indexOfProperty("text") >= 0) {
        // A painted label of the console's own that shows its text as a writable property.
        const QMetaProperty property = meta->property(meta->indexOfProperty("text"));
        // A read-only property or one of another type is left alone.
        if (property.isWritable() && property.metaType() == QMetaType::fromType<QString>())
            retranslateOne(tr, [w, property] { return property.read(w).toString(); },
                           [w, property](const QString &s) { property.write(w, s); });
    }
    // Actions are not widgets, so they are reached through the widgets that carry them. Text goes
    // first: an action without its own tooltip derives it from the text.
    for (QAction *action : w->actions()) {
        retranslateOne(tr, [action] { return action->text(); }, [action](const QString &s) { action->setText(s); });
        retranslateOne(tr, [action] { return action->toolTip(); }, [action](const QString &s) { action->setToolTip(s); });
    }
}

} // namespace

// The tables are built once for all the widgets, and not at all if the language is unchanged.
void retranslateShownTexts(const QString &from, const QList<QWidget *> &widgets)
{
    const QString to = Translator::instance().language();
    if (from == to)
        return;
    const ShownTextTranslation translation(from);
    for (QWidget *widget : widgets)
        retranslateWidget(translation, widget);
}

void broadcastLanguageChange(const QString &from)
{
    retranslateShownTexts(from, QApplication::allWidgets());
    // Every view that shows texts retranslates on this event (Qt passes it down to children).
    const QList<QPointer<QWidget>> windows = [] {
        // Guarded pointers, because handling the event in one window may delete another that is
        // still in the list.
        QList<QPointer<QWidget>> out;
        for (QWidget *window : QApplication::topLevelWidgets())
            out << window;
        return out;
    }();
    for (const QPointer<QWidget> &window : windows) {
        if (!window)
            continue;
        // sendEvent is synchronous, so the event can live on the stack. When it returns,
        // registered texts are set, while queued renders still wait for the event loop.
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &event);
    }
}

} // namespace zv
