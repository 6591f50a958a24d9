#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

namespace zv {

// One named placeholder value for t(): {{"name", value}}.
struct TrArg {
    TrArg(const char *n, QVariant v) : name(QString::fromLatin1(n)), value(std::move(v)) {}
    TrArg(QString n, QVariant v) : name(std::move(n)), value(std::move(v)) {}
    QString name;
    QVariant value;
};

// One language's texts in a single UTF-8 block of "key\0text\0" pairs in key order, found by
// binary search: a few thousand texts held as two strings each and a hash node take about four
// times the heap, in thousands of small blocks kept for the life of the console.
class TranslatorTexts {
public:
    TranslatorTexts() = default;
    explicit TranslatorTexts(const QHash<QString, QString> &texts);

    std::optional<QString> find(const QString &key) const;
    bool contains(const QString &key) const { return findText(key.toUtf8()) != nullptr; }
    qsizetype size() const { return m_keys.size(); }
    QHash<QString, QString> toHash() const;

private:
    const char *findText(const QByteArray &key) const;

    QByteArray m_block;
    QList<quint32> m_keys; // where each key starts in m_block, in key order
};

// Texts of the interface, from assets/translations/<code>.json (nested objects are
// flattened with dots). Lookup: the current language, then English, then the key itself.
// Placeholders are written "{name}" and filled from the named arguments.
class Translator {
public:
    // The console's texts are instance(); tests may hold one of their own.
    Translator() = default;
    static Translator &instance();

    // Reads the compiled-in files of every supported language. Cheap to call again.
    void load();
    // Reads English and the current language now and each other language when it is chosen:
    // the console holds the texts of the languages in use only.
    void loadOnDemand();
    // Reads one language's compiled-in files, once.
    void loadLanguage(const QString &code);
    // Adds or replaces texts of one language (tests, and languages loaded from elsewhere).
    void insert(const QString &language, const QHash<QString, QString> &texts);

    QString language() const { return m_language; }
    // The language before the last switch (the current one when there was none).
    QString previousLanguage() const { return m_previous; }
    // On instance() the default QLocale and the application's layout direction follow too.
    void setLanguage(const QString &code);

    bool has(const QString &key) const;
    bool hasInLanguage(const QString &language, const QString &key) const;
    std::optional<QString> textIn(const QString &language, const QString &key) const;
    // Every text of a loaded language, by key (empty when it is not loaded).
    QHash<QString, QString> textsIn(const QString &language) const { return m_texts.value(language).toHash(); }
    QString translate(const QString &key, std::initializer_list<TrArg> args = {}) const;
    QString translate(const QString &key, const QList<TrArg> &args) const;

    static QStringList supportedLanguages();
    // A language's name in that language ("English", "ខ្មែរ", "العربية"), the same in every
    // interface language, so that a user who cannot read the current one finds their own.
    static QString nativeName(const QString &code);
    static QString fillPlaceholders(QString text, const QList<TrArg> &args);

private:
    QHash<QString, TranslatorTexts> m_texts;
    QString m_language = QStringLiteral("en");
    QString m_previous = QStringLiteral("en");
    QSet<QString> m_loaded;
    bool m_onDemand = false;
};

QString t(const char *key, std::initializer_list<TrArg> args = {});
QString t(const QString &key, std::initializer_list<TrArg> args = {});

// The plural form of `key` for `n`: "<key>.<form>" of the language's form of n ("zero", "one",
// "two", "few", "many" in Arabic; "one" in English; Khmer has only "other"), else
// "<key>.other". "{count}" is filled with n besides the named arguments.
QString tPlural(const QString &key, qint64 n, std::initializer_list<TrArg> args = {});
// The CLDR plural form of n in `language`.
QString pluralForm(const QString &language, qint64 n);

} // namespace zv
