/*
 * Checks that a file name's extension, in either letter case, decides its content type and media
 * kind, and which extensions an upload accepts. Refusal messages come through the Translator,
 * which the fixture loads before each test.
 */
#include "core/utils/media_types.h"

#include "core/services/translator.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The texts are the English ones the console ships.
class MediaTypes : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
};

TEST_F(MediaTypes, AFileNameGivesItsContentTypeAndKind)
{
    struct Case {
        const char *name;
        const char *type;
        std::optional<media::Kind> kind;
    };
    // Unknown types fall back to application/octet-stream with no kind. The extension is what
    // follows the last dot of the last path part: /folder.jpg/file has none, and neither has .jpg,
    // a name that starts with its only dot.
    const Case cases[] = {
        {"photo.JPG", "image/jpeg", media::Kind::image},
        {"/home/seller/a.b/photo.jpeg", "image/jpeg", media::Kind::image},
        {"logo.png", "image/png", media::Kind::image},
        {"sticker.webp", "image/webp", media::Kind::image},
        {"dance.gif", "image/gif", media::Kind::image},
        {"icon.svg", "image/svg+xml", media::Kind::image},
        {"clip.MP4", "video/mp4", media::Kind::video},
        {"clip.mov", "video/quicktime", media::Kind::video},
        {"report.pdf", "application/pdf", media::Kind::document},
        {"archive.tar.xz", "application/octet-stream", std::nullopt},
        {"README", "application/octet-stream", std::nullopt},
        {"/folder.jpg/file", "application/octet-stream", std::nullopt},
        {".jpg", "application/octet-stream", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(media::contentTypeOf(name), QByteArray(c.type));
        const std::optional<media::Type> type = media::typeOf(name);
        EXPECT_EQ(type.has_value(), c.kind.has_value());
        if (type && c.kind)
            EXPECT_EQ(type->kind, *c.kind);
    }
}

TEST_F(MediaTypes, AllowedExtensionsAndTheirRefusal)
{
    EXPECT_TRUE(media::hasExtension(QStringLiteral("a.PNG"), media::uploadPictureExtensions()));
    // A gif is an image to typeOf, yet not a picture that may be uploaded.
    EXPECT_FALSE(media::hasExtension(QStringLiteral("a.gif"), media::uploadPictureExtensions()));
    // Without a dot, png is a name and not an extension.
    EXPECT_FALSE(media::hasExtension(QStringLiteral("png"), media::uploadPictureExtensions()));
    EXPECT_TRUE(media::hasExtension(QStringLiteral("a.avi"), media::uploadVideoExtensions()));
    // The message shows the file name without its directory.
    const QString refusal = media::typeRefusal(QStringLiteral("/tmp/dance.gif"), media::uploadPictureExtensions());
    EXPECT_EQ(refusal, t("media.type_refused", {{"name", QStringLiteral("dance.gif")}, {"types", QStringLiteral("JPG, JPEG, PNG, WEBP")}}));
    EXPECT_TRUE(refusal.contains(QLatin1String("dance.gif")));
    // A message key left in the text would mean the translation was not found.
    EXPECT_FALSE(refusal.contains(QLatin1String("media.")));
}

} // namespace
} // namespace zv
