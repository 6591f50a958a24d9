/*
 * Tests ChunkedUpload from the first declaration of a file to its completion, including a resume
 * after a failed chunk. The fixture adds a handler that plays the receiving side: it hands out
 * upload ids, keeps chunks by id and index, and can refuse one chunk once. Tests write a real
 * file, run start() or resume(), then compare the recorded calls and the joined bytes with the
 * file. Uploads for a draft product end in a product, those for a variant in a file id.
 */
#include "../product_repository_fixture.h"

#include "feature/product/data/services/chunked_upload.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::productJson;

// The i / 1024 term shifts the pattern by one for every KiB, so neighbouring KiB blocks differ:
// byte 0 is 0, byte 1 is 7 and byte 1024 is (7168 + 1) & 0xff = 1. The loop fills every byte,
// which is why the array can start uninitialized.
QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 1024) & 0xff);
    return bytes;
}

// The service's side of chunked uploads: chunks kept per upload id, assembled at complete.
class ChunkedUploadTest : public testing::ProductRepositoryFixture {
protected:
    void SetUp() override
    {
        // The base fixture starts the service and builds repo, which draftUpload passes on.
        ProductRepositoryFixture::SetUp();
        service.onHandler(QStringLiteral("POST"), QStringLiteral("products/**"), [this](const FakeRequest &r) {
            if (r.path.endsWith(u"/uploads/init")) {
                // Ids follow the counter, so the first upload is "up-1" and a second init would be
                // visible both in inits and in the id.
                const QString id = QStringLiteral("up-%1").arg(++inits);
                return FakeResponse::ok(QJsonObject{{QStringLiteral("uploadId"), id}});
            }
            if (r.path.endsWith(u"/uploads/chunk")) {
                // The form parts are read by position: 0 is the upload id, 1 the chunk index and 2
                // the bytes.
                const qint64 index = QString::fromUtf8(r.parts.value(1).data).toLongLong();
                // Refuses just once: resetting to -1, which matches no index, lets the repeated
                // chunk through. The refused bytes are not stored.
                if (refuseChunk == index) {
                    refuseChunk = -1;
                    return FakeResponse::failure(500, QStringLiteral("Disk busy"));
                }
                assembled[QString::fromUtf8(r.parts.value(0).data)].insert(index, r.parts.value(2).data);
                return FakeResponse::ok(QJsonObject{});
            }
            if (r.path.endsWith(u"/variants/v1/uploads/complete"))
                return FakeResponse::ok(QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("file-1")}}}});
            // Any other POST under products, such as completing a draft upload, is answered with
            // the draft product.
            return FakeResponse::ok(QJsonObject{{QStringLiteral("draft"), productJson(QStringLiteral("d1"))}});
        });
    }
    // Lists the last path segment of each request in order of arrival, with the index added for
    // chunks, as in "chunk 1". Refused chunks are listed too.
    QStringList calls() const
    {
        QStringList out;
        for (const FakeRequest &r : service.requests()) {
            const QString step = r.path.section(u'/', -1);
            out << (step == u"chunk" ? QStringLiteral("chunk ") + QString::fromUtf8(r.parts.value(1).data) : step);
        }
        return out;
    }
    // QMap iterates by key, so chunks are joined by index whatever order they arrived in. An
    // unknown id gives empty bytes.
    QByteArray bytesOf(const QString &uploadId) const
    {
        QByteArray out;
        for (const QByteArray &chunk : assembled.value(uploadId))
            out += chunk;
        return out;
    }
    ChunkedUpload draftUpload(const QString &path)
    {
        return ChunkedUpload(repo, PickedFile{path, QStringLiteral("clip.mp4")}, "video/mp4",
                             UploadTarget{QStringLiteral("d1"), {}, QStringLiteral("video"), UploadCompletion{{}, {}, 85}});
    }

    int inits = 0;
    qint64 refuseChunk = -1;
    QHash<QString, QMap<qint64, QByteArray>> assembled;
};

TEST_F(ChunkedUploadTest, AFileIsDeclaredAndSentInMebibyteChunks)
{
    // 2621440 bytes are two full chunks of 1048576 and a last one of 524288.
    const QByteArray content = patterned(2621440);
    ChunkedUpload upload = draftUpload(writeFile(QStringLiteral("clip.mp4"), content));
    QList<qint64> progress;
    upload.setProgressHandler([&](qint64 sent, qint64 total) {
        EXPECT_EQ(total, 2621440);
        progress << sent;
    });
    const ChunkedUploadResult result = testing::await(upload.start());
    ASSERT_TRUE(result.product);
    EXPECT_EQ(result.product->id, QStringLiteral("d1"));
    EXPECT_EQ(calls(), QStringList({QStringLiteral("init"), QStringLiteral("chunk 0"), QStringLiteral("chunk 1"),
                                    QStringLiteral("chunk 2"), QStringLiteral("complete")}));
    const QJsonObject init = service.requests().first().jsonObject();
    EXPECT_EQ(init.value(QStringLiteral("totalSize")).toInteger(), 2621440);
    EXPECT_EQ(init.value(QStringLiteral("totalChunks")).toInteger(), 3);
    EXPECT_EQ(init.value(QStringLiteral("purpose")).toString(), QStringLiteral("video"));
    EXPECT_EQ(init.value(QStringLiteral("contentType")).toString(), QStringLiteral("video/mp4"));
    const auto chunks = service.requestsTo(QStringLiteral("POST"), QStringLiteral("products/d1/uploads/chunk"));
    ASSERT_EQ(chunks.size(), 3);
    const qint64 sizes[] = {1048576, 1048576, 524288};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[i].parts[2].fileName, QStringLiteral("chunk_%1").arg(i));
        EXPECT_EQ(chunks[i].parts[2].data.size(), sizes[i]);
    }
    EXPECT_EQ(bytesOf(QStringLiteral("up-1")), content);
    // Progress is the running total after each chunk, not the size of that chunk.
    EXPECT_EQ(progress, (QList<qint64>{1048576, 2097152, 2621440}));
    // Compared as raw bytes, so the key order and the absence of further fields are checked as
    // well.
    EXPECT_EQ(service.requests().last().body, QByteArray(R"({"uploadId":"up-1","purpose":"video","generateThumbnail":true,"imageQuality":85})"));
    EXPECT_TRUE(upload.isComplete());
}

TEST_F(ChunkedUploadTest, AnEmptyFileIsOneEmptyChunk)
{
    // Zero bytes still need one chunk, so that init, chunk and complete run as for any other file.
    // The target names a variant and no purpose, hence the longer path and the missing purpose
    // key.
    ChunkedUpload upload(repo, PickedFile{writeFile(QStringLiteral("empty.png"), {}), QStringLiteral("empty.png")},
                         "image/png", UploadTarget{QStringLiteral("p1"), QStringLiteral("v1")});
    const ChunkedUploadResult result = testing::await(upload.start());
    EXPECT_EQ(result.fileId, QStringLiteral("file-1"));
    const QJsonObject init = service.requests().first().jsonObject();
    EXPECT_EQ(service.requests().first().path, QStringLiteral("products/p1/variants/v1/uploads/init"));
    EXPECT_EQ(init.value(QStringLiteral("totalSize")).toInteger(), 0);
    EXPECT_EQ(init.value(QStringLiteral("totalChunks")).toInteger(), 1);
    EXPECT_FALSE(init.contains(QStringLiteral("purpose")));
    const auto chunks = service.requestsTo(QStringLiteral("POST"), QStringLiteral("products/p1/variants/v1/uploads/chunk"));
    ASSERT_EQ(chunks.size(), 1);
    EXPECT_EQ(chunks[0].parts[2].fileName, QStringLiteral("chunk_0"));
    EXPECT_TRUE(chunks[0].parts[2].data.isEmpty());
}

TEST_F(ChunkedUploadTest, AResumedUploadContinuesAtTheRefusedChunkWithTheSameId)
{
    const QByteArray content = patterned(2621440);
    ChunkedUpload upload = draftUpload(writeFile(QStringLiteral("clip.mp4"), content));
    // Chunk 0 is accepted and chunk 1 gets a 500, so start() throws and nextChunk() stays at 1,
    // the first chunk still owed.
    refuseChunk = 1;
    EXPECT_THROW(testing::await(upload.start()), AppException);
    EXPECT_EQ(upload.nextChunk(), 1);
    EXPECT_FALSE(upload.isComplete());
    // An upload that has begun can only go on through resume(). This second start() sends nothing,
    // as the single init in the call list below confirms.
    EXPECT_THROW(testing::await(upload.start()), std::logic_error);

    testing::await(upload.resume());
    // Chunk 1 appears twice, once refused and once accepted; chunk 0 is not sent again.
    EXPECT_EQ(calls(), QStringList({QStringLiteral("init"), QStringLiteral("chunk 0"), QStringLiteral("chunk 1"),
                                    QStringLiteral("chunk 1"), QStringLiteral("chunk 2"), QStringLiteral("complete")}));
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(bytesOf(QStringLiteral("up-1")), content);
    EXPECT_EQ(QJsonDocument::fromJson(service.requests().last().body).object().value(QStringLiteral("uploadId")).toString(),
              QStringLiteral("up-1"));
}

TEST_F(ChunkedUploadTest, AFileWhoseSizeChangedIsNotResumed)
{
    // 1500000 bytes make two chunks, 1048576 and 451424, so refusing index 1 stops the upload at
    // its last chunk.
    const QString path = writeFile(QStringLiteral("clip.mp4"), patterned(1500000));
    ChunkedUpload upload = draftUpload(path);
    refuseChunk = 1;
    EXPECT_THROW(testing::await(upload.start()), AppException);
    {
        // Four more bytes make the file 1500004 long, which no longer fits the size declared at
        // init. The block closes the file, so the new size is on disk before resume() looks at it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more");
    }
    const qsizetype sent = service.requests().size();
    try {
        testing::await(upload.resume());
        FAIL() << "resumed a changed file";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("start a new upload"), std::string::npos);
    }
    // The size has to be checked before anything is sent, so the request count must not have
    // moved.
    EXPECT_EQ(service.requests().size(), sent);
}

} // namespace
} // namespace zv
