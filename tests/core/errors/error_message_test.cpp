/*
 * Checks which text a user sees for a failure. errorMessage takes the Khmer text in a Khmer
 * interface, then the translation of the service's key, then the text of the member's own key,
 * then the raw message; failures outside the AppException family get one generic text. The fixture
 * prepares the Translator and LocaleService singletons for each test and resets the language
 * afterwards. Expected texts taken from t are computed while the interface is English.
 */
#include "core/errors/error_message.h"

#include "core/errors/app_exception.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace {

class ErrorMessageTest : public ::testing::Test {
protected:
    // The insert follows load so that the test's key is added to the loaded texts, and only to the
    // English ones. setLanguage dereferences m_prefs and therefore comes last.
    void SetUp() override
    {
        Translator::instance().load();
        Translator::instance().insert(QStringLiteral("en"), {{QStringLiteral("apiError.known_key"), QStringLiteral("Known text")}});
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        setLanguage("en");
    }
    // Both singletons outlive the test, so without this a Khmer row could leave its language to
    // the next test.
    void TearDown() override
    {
        LocaleService::instance().resetForTesting();
        Translator::instance().setLanguage(QStringLiteral("en"));
    }
    void setLanguage(const char *code)
    {
        LocaleService::instance().updateLocale(QLocale(QString::fromLatin1(code)), *m_prefs);
    }

    // Declared before m_prefs and so destroyed after it: the directory is removed only once the
    // preferences kept in it are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
};

// A null argument leaves the optional unset, while "" sets it to an empty text. The row with an
// empty Khmer text relies on that difference.
ExceptionInfo info(const char *message, const char *key, const char *kh)
{
    ExceptionInfo i{.message = QString::fromUtf8(message)};
    if (key)
        i.apiMessageKey = QString::fromUtf8(key);
    if (kh)
        i.messageKh = QString::fromUtf8(kh);
    return i;
}

TEST_F(ErrorMessageTest, AppliesThePrecedenceKhmerThenServiceKeyThenOwnKeyThenMessage)
{
    const QString network = t("error.network");
    // A service key is looked up under the prefix apiError., so known_key finds the text inserted
    // by SetUp and nope_key finds none. NetworkException then falls back to its own key, but
    // ValidationException has none and ends at its message "Bad".
    const struct {
        const char *name;
        const char *language;
        AppExceptionPtr failure;
        QString expected;
    } cases[] = {
        {"khmer text in a khmer interface", "km", std::make_shared<ValidationException>(info("Bad", "known_key", "ខុស")), QStringLiteral("ខុស")},
        {"khmer text ignored in english", "en", std::make_shared<ValidationException>(info("Bad", nullptr, "ខុស")), QStringLiteral("Bad")},
        {"translated service key", "en", std::make_shared<NetworkException>(info("raw", "known_key", nullptr)), QStringLiteral("Known text")},
        {"unknown service key falls to the own key", "en", std::make_shared<NetworkException>(info("raw", "nope_key", nullptr)), network},
        {"unknown service key and no own key: message", "en", std::make_shared<ValidationException>(info("Bad", "nope_key", nullptr)), QStringLiteral("Bad")},
        {"empty khmer text in khmer", "km", std::make_shared<ValidationException>(info("Bad", nullptr, "")), QStringLiteral("Bad")},
        {"own key", "en", NetworkException::noConnection(), network},
        {"message of a member without a key", "en", std::make_shared<NotFoundException>(info("Gone", nullptr, nullptr)), QStringLiteral("Gone")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row, because the Khmer rows would otherwise decide the language of those
        // after them.
        setLanguage(c.language);
        EXPECT_EQ(errorMessage(*c.failure), c.expected);
    }
}

TEST_F(ErrorMessageTest, MembersWithTheirOwnKeyNeverShowTheirRawMessage)
{
    const AppExceptionPtr failures[] = {
        UnknownException::cancelled(), NetworkException::noConnection(), TimeoutException::timedOut(),
        std::make_shared<UnauthorizedException>(info("Unauthorized", nullptr, nullptr)),
        std::make_shared<InternalServerException>(info("Internal server error", nullptr, nullptr)),
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f->typeName());
        const QString shown = errorMessage(*f);
        EXPECT_NE(shown, f->message());
        // Dereferencing messageKey is valid only for members that have their own key, which each
        // entry in the list must have.
        EXPECT_EQ(shown, t(*f->messageKey()));
        // A key without a text is shown as the key itself, so a result that begins with "error."
        // means a missing translation.
        EXPECT_FALSE(shown.startsWith(u"error.")) << "no text for " << qPrintable(*f->messageKey());
    }
}

TEST_F(ErrorMessageTest, AFailureOutsideTheFamilyShowsTheGenericText)
{
    EXPECT_EQ(errorMessage(std::runtime_error("boom")), t("error.generic"));
    // An int is not a std::exception, so catching that base alone would not be enough.
    EXPECT_EQ(errorMessage(std::make_exception_ptr(42)), t("error.generic"));
    EXPECT_EQ(errorMessage(std::make_exception_ptr(std::logic_error("x"))), t("error.generic"));
    // Travelling inside an exception_ptr must not cost a family member its own text.
    EXPECT_EQ(errorMessage(std::make_exception_ptr(*NetworkException::noConnection())), t("error.network"));
    EXPECT_NE(t("error.generic"), QStringLiteral("error.generic"));
}

TEST_F(ErrorMessageTest, EveryFailureKeyHasATextInEachLanguage)
{
    for (const char *key : {"error.generic", "error.network", "error.server", "error.timeout", "error.unauthorized",
                            "error.forbidden"})
        for (const QString &language : Translator::supportedLanguages()) {
            SCOPED_TRACE(std::string(key) + " " + language.toStdString());
            // Asks for the named language directly, so the current interface language plays no
            // part.
            EXPECT_TRUE(Translator::instance().hasInLanguage(language, QString::fromLatin1(key)));
        }
}

TEST_F(ErrorMessageTest, APermissionRefusalShowsTheServicesWordsAndIsNeverASignInFailure)
{
    const QString signIn = t("error.unauthorized");
    // A message of three spaces counts as none and gives the forbidden text. "Invalid token" is no
    // expiry message, so that 401 becomes an UnauthorizedException, whose own key wins over the
    // service's words.
    const struct {
        int status;
        const char *body;
        QString expected;
    } cases[] = {
        {403, R"({"message":"Platform categories are kept by the platform"})", QStringLiteral("Platform categories are kept by the platform")},
        {403, R"({"success":false})", t("error.forbidden")},
        {403, R"({"message":"   "})", t("error.forbidden")},
        {401, R"({"message":"Invalid token"})", signIn},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        const AppExceptionPtr failure = mapAnswer(c.status, QJsonDocument::fromJson(QByteArray(c.body)).object());
        EXPECT_EQ(errorMessage(*failure), c.expected);
        if (c.status == 403)
            EXPECT_NE(errorMessage(*failure), signIn);
    }
}

} // namespace
} // namespace zv
