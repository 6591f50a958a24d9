#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

void flatten(const QJsonObject &o, const QString &prefix, QHash<QString, QString> &out)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, out);
        else
            out.insert(key, it.value().toString());
    }
}

// The top file of a language and every area folder's file of it, as the translator merges them.
QHash<QString, QString> textsOf(const QString &language)
{
    const QString root = QStringLiteral(ZV_SOURCE_DIR "/assets/translations/");
    QStringList files{root + language + QStringLiteral(".json")};
    for (const QString &area : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFile::exists(root + area + u'/' + language + QStringLiteral(".json")))
            files << root + area + u'/' + language + QStringLiteral(".json");
    QHash<QString, QString> texts;
    for (const QString &path : files) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        EXPECT_TRUE(doc.isObject()) << path.toStdString() << ": " << error.errorString().toStdString();
        QHash<QString, QString> own;
        flatten(doc.object(), QString(), own);
        for (auto it = own.begin(); it != own.end(); ++it) {
            // A key in two files must say the same, or one file's text would silently win.
            EXPECT_TRUE(!texts.contains(it.key()) || texts.value(it.key()) == it.value())
                << "key with two texts: " << it.key().toStdString();
            texts.insert(it.key(), it.value());
        }
    }
    return texts;
}

// The literal keys the sources pass to a lookup: the first group of `call`.
QSet<QString> keysCalledWith(const QRegularExpression &call)
{
    QSet<QString> used;
    QDirIterator it(QStringLiteral(ZV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();)
            used.insert(m.next().captured(1));
    }
    return used;
}

// Every literal key passed to t() in the sources has a text in English, Khmer and Arabic.
TEST(TranslationKeys, EveryKeyTheCodeUsesHasATextInEveryLanguage)
{
    const QSet<QString> used =
        keysCalledWith(QRegularExpression(QStringLiteral(R"(\bt\(\s*(?:QStringLiteral\()?"([a-z_]+\.[A-Za-z0-9_.]+)\")")));
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("km"), QStringLiteral("ar")}) {
        const QHash<QString, QString> texts = textsOf(language);
        for (const QString &key : used) {
            EXPECT_TRUE(texts.contains(key)) << "missing in " << language.toStdString() << ": " << key.toStdString();
            EXPECT_NE(texts.value(key), key) << "untranslated in " << language.toStdString() << ": " << key.toStdString();
        }
    }
}

// Every count passed to tPlural() has its forms: "other" in every language and, in English, "one"
// (so that a count of 1 never reads "1 events").
TEST(TranslationKeys, EveryCountTheCodeUsesHasItsPluralForms)
{
    const QSet<QString> used =
        keysCalledWith(QRegularExpression(QStringLiteral(R"(\btPlural\(\s*QStringLiteral\("([a-z_]+\.[A-Za-z0-9_.]+)\")")));
    ASSERT_FALSE(used.isEmpty());
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("km"), QStringLiteral("ar")}) {
        const QHash<QString, QString> texts = textsOf(language);
        for (const QString &key : used) {
            EXPECT_TRUE(texts.contains(key + QStringLiteral(".other"))) << "no plural forms in " << language.toStdString() << ": "
                                                                       << key.toStdString();
            if (language == u"en")
                EXPECT_TRUE(texts.contains(key + QStringLiteral(".one"))) << "no singular in en: " << key.toStdString();
        }
    }
}

} // namespace
