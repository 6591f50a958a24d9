#include "core/services/translator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDebug>

namespace zv {

namespace {
void flatten(const QJsonObject &o, const QString &prefix, QHash<QString, QString> &out)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix % u'.' % it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, out);
        else if (it.value().isString())
            out.insert(key, it.value().toString());
    }
}
} // namespace

Translator &Translator::instance()
{
    static Translator translator;
    return translator;
}

QStringList Translator::supportedLanguages()
{
    return {QStringLiteral("en"), QStringLiteral("km"), QStringLiteral("ar")};
}

void Translator::load()
{
    m_loaded.clear();
    for (const QString &code : supportedLanguages())
        loadLanguage(code);
}

void Translator::loadOnDemand()
{
    m_onDemand = true;
    loadLanguage(QStringLiteral("en"));
    loadLanguage(m_language);
}

void Translator::loadLanguage(const QString &code)
{
    if (m_loaded.contains(code) || !supportedLanguages().contains(code))
        return;
    m_loaded.insert(code);
    // Each language is "<code>.json" at the top of the folder plus one "<code>.json" per area
    // folder under it, merged; an area's keys live in its own files.
    QStringList files{u":/assets/translations/" % code % u".json"};
    QDirIterator areas(QStringLiteral(":/assets/translations"), QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList areaFiles;
    while (areas.hasNext()) {
        const QString area = areas.next() % u'/' % code % u".json";
        if (QFile::exists(area))
            areaFiles << area;
    }
    areaFiles.sort();
    files << areaFiles;
    QHash<QString, QString> texts;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "[Translator] missing translation file" << path;
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (!doc.isObject()) {
            qWarning() << "[Translator] unreadable translation file" << path << error.errorString();
            continue;
        }
        flatten(doc.object(), QString(), texts);
    }
    texts.squeeze();
    m_texts.insert(code, texts);
}

void Translator::insert(const QString &language, const QHash<QString, QString> &texts)
{
    auto &target = m_texts[language];
    for (auto it = texts.begin(); it != texts.end(); ++it)
        target.insert(it.key(), it.value());
}

void Translator::setLanguage(const QString &code)
{
    const QString next = code.isEmpty() ? QStringLiteral("en") : code;
    // Read before the switch, so that a lookup never meets a half-filled language.
    if (m_onDemand)
        loadLanguage(next);
    m_language = next;
}

bool Translator::hasInLanguage(const QString &language, const QString &key) const
{
    auto it = m_texts.constFind(language);
    return it != m_texts.constEnd() && it->contains(key);
}

std::optional<QString> Translator::textIn(const QString &language, const QString &key) const
{
    auto it = m_texts.constFind(language);
    if (it == m_texts.constEnd())
        return std::nullopt;
    auto text = it->constFind(key);
    if (text == it->constEnd())
        return std::nullopt;
    return *text;
}

bool Translator::has(const QString &key) const
{
    return hasInLanguage(m_language, key) || hasInLanguage(QStringLiteral("en"), key);
}

QString Translator::fillPlaceholders(QString text, const QList<TrArg> &args)
{
    for (const TrArg &arg : args)
        text.replace(u'{' % arg.name % u'}', arg.value.toString());
    return text;
}

QString Translator::translate(const QString &key, const QList<TrArg> &args) const
{
    for (const QString &language : {m_language, QStringLiteral("en")}) {
        auto it = m_texts.constFind(language);
        if (it == m_texts.constEnd())
            continue;
        auto text = it->constFind(key);
        if (text != it->constEnd())
            return fillPlaceholders(*text, args);
    }
    return fillPlaceholders(key, args);
}

QString Translator::translate(const QString &key, std::initializer_list<TrArg> args) const
{
    return translate(key, QList<TrArg>(args));
}

QString t(const char *key, std::initializer_list<TrArg> args)
{
    return Translator::instance().translate(QString::fromLatin1(key), args);
}

QString t(const QString &key, std::initializer_list<TrArg> args)
{
    return Translator::instance().translate(key, args);
}

QString pluralForm(const QString &language, qint64 n)
{
    const qint64 abs = n < 0 ? -n : n;
    if (language == QLatin1String("ar")) {
        const qint64 rest = abs % 100;
        if (abs == 0)
            return QStringLiteral("zero");
        if (abs == 1)
            return QStringLiteral("one");
        if (abs == 2)
            return QStringLiteral("two");
        if (rest >= 3 && rest <= 10)
            return QStringLiteral("few");
        if (rest >= 11)
            return QStringLiteral("many");
        return QStringLiteral("other");
    }
    if (language == QLatin1String("km"))
        return QStringLiteral("other");
    return abs == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QString tPlural(const QString &key, qint64 n, std::initializer_list<TrArg> args)
{
    const Translator &translator = Translator::instance();
    QList<TrArg> all{TrArg("count", QString::number(n))};
    all.append(QList<TrArg>(args));
    // The current language's own form first; English (the fallback) picks its own form.
    for (const QString &language : {translator.language(), QStringLiteral("en")}) {
        for (const QString &form : {pluralForm(language, n), QStringLiteral("other")}) {
            if (const auto text = translator.textIn(language, key % u'.' % form))
                return Translator::fillPlaceholders(*text, all);
        }
    }
    return Translator::fillPlaceholders(key, all);
}

} // namespace zv
