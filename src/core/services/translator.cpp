/*
 * Looks up interface texts by key in the current language, then in English, and finally falls back
 * to the key itself. Translation files are read from the application's resources, their nested
 * objects flattened to dotted keys, and each language packed into one sorted byte block that is
 * searched in place. Loading has to come before lookups: load() reads every supported language,
 * while loadOnDemand() reads English and the current one and leaves the others to setLanguage().
 * Switching the shared instance also changes the application's locale, reading direction and
 * toolkit texts.
 */
#include "core/services/translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QDebug>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zv {

// Packs all pairs into one block, each key and text closed by a NUL, with m_keys holding where
// each key starts. The pairs a=x and bc=yz take 10 bytes, with keys at offsets 0 and 4. Neither
// keys nor texts may contain a NUL, as lookups would read them cut short.
TranslatorTexts::TranslatorTexts(const QHash<QString, QString> &texts)
{
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    pairs.reserve(size_t(texts.size()));
    qsizetype bytes = 0;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        pairs.emplace_back(it.key().toUtf8(), it.value().toUtf8());
        // The 2 stands for the two closing NULs.
        bytes += pairs.back().first.size() + pairs.back().second.size() + 2;
    }
    // UTF-8 in byte order is the keys in code point order, as the lookup compares them.
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_block.reserve(bytes);
    m_keys.reserve(qsizetype(pairs.size()));
    for (const auto &[key, text] : pairs) {
        m_keys.append(quint32(m_block.size()));
        m_block.append(key).append('\0').append(text).append('\0');
    }
}

const char *TranslatorTexts::findText(const QByteArray &key) const
{
    const char *block = m_block.constData();
    // Binary search over offsets: strcmp compares bytes as unsigned, which matches the order the
    // constructor sorted in. Any other sort order would make existing keys impossible to find.
    const auto at = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key, [block](quint32 offset, const QByteArray &k) {
        return std::strcmp(block + offset, k.constData()) < 0;
    });
    if (at == m_keys.cend() || std::strcmp(block + *at, key.constData()) != 0)
        return nullptr;
    // The text starts right after the key's NUL. The pointer leads into m_block, so it is valid
    // only as long as the block is unchanged.
    return block + *at + key.size() + 1;
}

std::optional<QString> TranslatorTexts::find(const QString &key) const
{
    if (const char *text = findText(key.toUtf8()))
        return QString::fromUtf8(text);
    return std::nullopt;
}

QHash<QString, QString> TranslatorTexts::toHash() const
{
    QHash<QString, QString> out;
    out.reserve(m_keys.size());
    for (quint32 offset : m_keys) {
        const char *key = m_block.constData() + offset;
        out.insert(QString::fromUtf8(key), QString::fromUtf8(key + std::strlen(key) + 1));
    }
    return out;
}

namespace {
void flatten(const QJsonObject &o, const QString &prefix, QHash<QString, QString> &out)
{
    // An object "cart" holding "title" gives the key "cart.title". Values that are neither objects
    // nor text are skipped, and a key already in `out` is overwritten.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix % u'.' % it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, out);
        else if (it.value().isString())
            out.insert(key, it.value().toString());
    }
}
// Numbers, dates and the reading direction follow the interface language. The desktop's own
// formats stay when it speaks that language (a plain "C" desktop counts as English).
void applyLanguageToApplication(const QString &code)
{
    const QLocale system = QLocale::system();
    const bool systemSpeaksIt = QLocale::languageToCode(system.language()) == code
                                || (code == u"en" && system.language() == QLocale::C);
    // Arabic writes Latin digits, as the money fields read them back: one digit style per
    // language, whatever the desktop's Arabic variant would pick.
    if (code == u"ar")
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates));
    else
        QLocale::setDefault(systemSpeaksIt ? system : QLocale(code));
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(code == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    // The toolkit's own dialogs (file, print, message box buttons) in the language where the
    // system ships Qt's translation of them (Debian: Arabic, no Khmer); English otherwise.
    static QString toolkitLanguage = QStringLiteral("en");
    // Without an application object the language is not remembered, so a later call still installs
    // the translation. "en" is the starting value because the toolkit speaks English with no
    // translator installed.
    if (QCoreApplication *app = QCoreApplication::instance(); app && toolkitLanguage != code) {
        toolkitLanguage = code;
        static QTranslator *toolkit = nullptr;
        if (toolkit) {
            QCoreApplication::removeTranslator(toolkit);
            delete toolkit;
            toolkit = nullptr;
        }
        // Held by the unique_ptr until loading succeeds; if it fails, the translator is deleted
        // here and the toolkit stays in English.
        auto next = std::make_unique<QTranslator>(app);
        if (code != u"en"
            && next->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            toolkit = next.release();
            QCoreApplication::installTranslator(toolkit);
        }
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

QString Translator::nativeName(const QString &code)
{
    // Going through QLocale reduces a code with a territory, such as "ar_EG", to its language.
    // Anything other than Khmer and Arabic is named English.
    const QString language = QLocale::languageToCode(QLocale(code).language());
    if (language == u"km")
        return QStringLiteral("ខ្មែរ");
    if (language == u"ar")
        return QStringLiteral("العربية");
    return QStringLiteral("English");
}

void Translator::load()
{
    // Forgetting what was loaded makes loadLanguage() read the files again and replace each
    // language's texts.
    m_loaded.clear();
    for (const QString &code : supportedLanguages())
        loadLanguage(code);
}

void Translator::loadOnDemand()
{
    m_onDemand = true;
    // English is needed whatever the current language is, since lookups fall back to it.
    loadLanguage(QStringLiteral("en"));
    loadLanguage(m_language);
}

void Translator::loadLanguage(const QString &code)
{
    if (m_loaded.contains(code) || !supportedLanguages().contains(code))
        return;
    // Marked before reading, so a missing or broken file is reported once and not tried again
    // until load() clears the marks.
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
    // When two areas hold the same key, the file merged last wins. Sorting makes that independent
    // of the order in which the folders are listed.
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
    m_texts.insert(code, TranslatorTexts(texts));
}

void Translator::insert(const QString &language, const QHash<QString, QString> &texts)
{
    // The packed form cannot be changed in place, so it is unpacked, merged and packed again.
    // Given texts replace existing ones with the same key; a language not seen before starts
    // empty.
    QHash<QString, QString> merged = m_texts.value(language).toHash();
    for (auto it = texts.begin(); it != texts.end(); ++it)
        merged.insert(it.key(), it.value());
    m_texts.insert(language, TranslatorTexts(merged));
}

void Translator::setLanguage(const QString &code)
{
    const QString next = code.isEmpty() ? QStringLiteral("en") : code;
    // Read before the switch, so that a lookup never meets a half-filled language.
    if (m_onDemand)
        loadLanguage(next);
    // Setting the current language again leaves the previous one as it was.
    if (next != m_language)
        m_previous = m_language;
    m_language = next;
    // Locale and reading direction belong to the whole application, so a separate Translator
    // object must not change them.
    if (this == &instance())
        applyLanguageToApplication(next);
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
    return it->find(key);
}

bool Translator::has(const QString &key) const
{
    // Counts the English fallback too, as translate() does; hasInLanguage() answers for one
    // language alone.
    return hasInLanguage(m_language, key) || hasInLanguage(QStringLiteral("en"), key);
}

QString Translator::fillPlaceholders(QString text, const QList<TrArg> &args)
{
    // With count = 3, "{count} items" becomes "3 items". Arguments are applied one after another,
    // so a value that itself contains a later argument's placeholder gets that filled in as well.
    for (const TrArg &arg : args)
        text.replace(u'{' % arg.name % u'}', arg.value.toString());
    return text;
}

QString Translator::translate(const QString &key, const QList<TrArg> &args) const
{
    // A language that is not loaded, or lacks the key, passes the search on to English.
    for (const QString &language : {m_language, QStringLiteral("en")}) {
        auto it = m_texts.constFind(language);
        if (it == m_texts.constEnd())
            continue;
        if (const auto text = it->find(key))
            return fillPlaceholders(*text, args);
    }
    return fillPlaceholders(key, args);
}

QString Translator::translate(const QString &key, std::initializer_list<TrArg> args) const
{
    return translate(key, QList<TrArg>(args));
}

// The key is read as Latin-1, so one with other characters needs the QString overload.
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
    // The form depends on the size of the number only: -1 is treated like 1.
    const qint64 abs = n < 0 ? -n : n;
    if (language == QLatin1String("ar")) {
        // Zero, one and two are matched on the whole number, the other forms on its last two
        // digits: 103 leaves 3 and gives "few", 111 leaves 11 and gives "many", while 100, 101 and
        // 102 give "other".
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
    // The count goes first, so "{count}" is already filled when the caller's arguments are
    // applied.
    QList<TrArg> all{TrArg("count", QString::number(n))};
    all.append(QList<TrArg>(args));
    // The current language's own form first; English (the fallback) picks its own form.
    for (const QString &language : {translator.language(), QStringLiteral("en")}) {
        // For 3 in Arabic this tries the key with ".few", then ".other", and then English
        // ".other". "other" is thus the one form a language should have for every plural key.
        for (const QString &form : {pluralForm(language, n), QStringLiteral("other")}) {
            if (const auto text = translator.textIn(language, key % u'.' % form))
                return Translator::fillPlaceholders(*text, all);
        }
    }
    // With no form found in either language, the bare key is shown without a form suffix.
    return Translator::fillPlaceholders(key, all);
}

} // namespace zv
