/*
 * Builds small pictures and video clips in memory and provides HTTP answers for tests of media and
 * place search. Both clip builders encode their frames as JPEGs through `encodedImage`, then wrap
 * them bottom-up in nested length-prefixed blocks, little-endian for AVI and big-endian for MP4.
 * The serve helpers only script GET routes on a FakeService. The redirect server works on its own:
 * it collects a request head, records it, answers with the redirect and closes the connection.
 */
#include "support/media_fakes.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QTcpSocket>

namespace zv::testing {

QByteArray encodedImage(QSize size, const char *format, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    {
        // The inner scope ends the painter before the image is encoded. For 64 x 48 the darker
        // corner is 16 x 12.
        QPainter p(&image);
        p.fillRect(QRect(QPoint(0, 0), size / 4), color.darker(200));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(85);
    writer.write(image);
    return bytes;
}

namespace {
// RIFF numbers are little-endian: 0x10 is written as 10 00 00 00.
void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
// The size field counts the data alone, while the chunk is padded to an even length. Five bytes of
// data give a size of 5 and a chunk of 8 + 5 + 1 = 14 bytes.
QByteArray chunk(const char *id, const QByteArray &data)
{
    QByteArray out(id, 4);
    putU32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}
QByteArray list(const char *type, const QByteArray &data)
{
    return chunk("LIST", QByteArray(type, 4) + data);
}
} // namespace

// `fps` must not be zero, as it is a divisor. The frames differ in hue by 40 degrees, so colours
// repeat after nine frames. All JPEGs are made first because the headers need the largest size.
QByteArray tinyMjpegAvi(int frames, QSize size, int fps)
{
    QList<QByteArray> jpegs;
    quint32 largest = 0;
    for (int i = 0; i < frames; ++i) {
        jpegs.append(encodedImage(size, "JPEG", QColor::fromHsv((i * 40) % 360, 200, 220)));
        largest = std::max<quint32>(largest, quint32(jpegs.last().size()));
    }
    const auto w = quint32(size.width());
    const auto h = quint32(size.height());
    QByteArray avih;
    // Begins with the frame time in microseconds, 166666 at 6 fps, and a peak data rate that
    // assumes every frame is as big as the largest.
    for (quint32 v : {quint32(1000000 / fps), largest * quint32(fps), 0u, 0x10u, quint32(frames), 0u, 1u, largest, w, h,
                      0u, 0u, 0u, 0u})
        putU32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    putU32(strh, 0);
    putU16(strh, 0);
    putU16(strh, 0);
    // The 1 and `fps` form the stream's scale and rate, so its length is counted in frames.
    for (quint32 v : {0u, 1u, quint32(fps), 0u, quint32(frames), largest, 0xFFFFFFFFu, 0u})
        putU32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(w), quint16(h)})
        putU16(strh, v);
    QByteArray strf;
    putU32(strf, 40);
    putU32(strf, w);
    putU32(strf, h);
    putU16(strf, 1);
    putU16(strf, 24);
    strf += QByteArray("MJPG", 4);
    for (quint32 v : {w * h * 3, 0u, 0u, 0u, 0u})
        putU32(strf, v);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    QByteArray movi;
    QByteArray idx;
    for (const QByteArray &jpeg : jpegs) {
        idx += QByteArray("00dc", 4);
        putU32(idx, 0x10);
        // Index offsets count from the "movi" type word, so the first frame is at 4. The entry
        // must be written before its chunk is appended: after a 701-byte JPEG, padded to a
        // 710-byte chunk, the next offset is 714.
        putU32(idx, quint32(4 + movi.size()));
        putU32(idx, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx);
    QByteArray riff("RIFF", 4);
    // The RIFF size leaves out its own eight bytes of tag and size.
    putU32(riff, quint32(body.size()));
    return riff + body;
}

namespace {
// ISO media boxes are big-endian.
void beU32(QByteArray &out, quint32 v)
{
    for (int i = 3; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void beU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}
// The size includes the eight bytes of header, unlike in a RIFF chunk, and there is no padding; an
// empty body gives 8.
QByteArray box(const char *type, const QByteArray &body)
{
    QByteArray out;
    beU32(out, quint32(8 + body.size()));
    return out + QByteArray(type, 4) + body;
}
// A full box: version 0 and `flags`.
QByteArray fullBox(const char *type, quint32 flags, const QByteArray &body)
{
    QByteArray head;
    // The mask keeps the top byte zero, and that byte is the version.
    beU32(head, flags & 0xFFFFFF);
    return box(type, head + body);
}
// An identity transform: 0x10000 is 1.0 in 16.16 fixed point, and the last element is 1.0 in 2.30.
QByteArray unityMatrix()
{
    QByteArray m;
    for (quint32 v : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x40000000u})
        beU32(m, v);
    return m;
}
} // namespace

// The sample data goes before the "moov" index, so the offsets depend only on `ftyp` and the
// earlier samples, not on the size of the index that stores them. `fps` must not be zero.
QByteArray tinyMjpegMp4(int frames, QSize size, int fps)
{
    QList<QByteArray> jpegs;
    for (int i = 0; i < frames; ++i)
        jpegs.append(encodedImage(size, "JPEG", QColor::fromHsv((i * 30) % 360, 200, 220)));
    const auto w = quint16(size.width());
    const auto h = quint16(size.height());
    // Whole milliseconds, rounded down: 12 frames at 4 fps give 3000.
    const quint32 durationMs = quint32(frames * 1000 / fps);

    QByteArray ftypBody("isom", 4);
    beU32(ftypBody, 0x200);
    ftypBody += QByteArray("isomiso2mp41", 12);
    const QByteArray ftyp = box("ftyp", ftypBody);
    QByteArray samples;
    QList<quint32> offsets;
    for (const QByteArray &jpeg : jpegs) {
        // The 8 skips the "mdat" header. `ftyp` is 28 bytes long, so the first sample starts at
        // 36, and each later one follows directly after the previous.
        offsets.append(quint32(ftyp.size() + 8 + samples.size()));
        samples += jpeg;
    }
    const QByteArray mdat = box("mdat", samples);

    QByteArray mvhd;
    // The timescale of 1000 makes movie time milliseconds; the track header's duration uses the
    // same unit.
    for (quint32 v : {0u, 0u, 1000u, durationMs, 0x10000u})
        beU32(mvhd, v);
    beU16(mvhd, 0x100);
    mvhd += QByteArray(10, '\0') + unityMatrix() + QByteArray(24, '\0');
    beU32(mvhd, 2);

    QByteArray tkhd;
    for (quint32 v : {0u, 0u, 1u, 0u, durationMs, 0u, 0u})
        beU32(tkhd, v);
    tkhd += QByteArray(8, '\0') + unityMatrix();
    // The track's size is 16.16 fixed point, so the pixels go into the upper half.
    beU32(tkhd, quint32(w) << 16);
    beU32(tkhd, quint32(h) << 16);

    QByteArray mdhd;
    // The media has its own timescale of `fps` ticks per second, so one frame lasts one tick: 12
    // ticks at 4 per second are the same three seconds.
    for (quint32 v : {0u, 0u, quint32(fps), quint32(frames)})
        beU32(mdhd, v);
    beU16(mdhd, 0x55C4); // "und"
    beU16(mdhd, 0);
    QByteArray hdlr;
    beU32(hdlr, 0);
    // Length 13 includes the terminating zero of the handler's name.
    hdlr += QByteArray("vide", 4) + QByteArray(12, '\0') + QByteArray("VideoHandler", 13);

    QByteArray vmhd(8, '\0');
    QByteArray dref;
    beU32(dref, 1);
    // Flag 1 says that the media is in this same file, which is why the entry carries no address.
    dref += fullBox("url ", 1, {});

    // A photo-JPEG sample entry: each sample is one JPEG picture.
    QByteArray entry(6, '\0');
    // Refers to the single entry of the data reference table, counted from 1.
    beU16(entry, 1);
    entry += QByteArray(16, '\0');
    beU16(entry, w);
    beU16(entry, h);
    beU32(entry, 0x480000);
    beU32(entry, 0x480000);
    beU32(entry, 0);
    beU16(entry, 1);
    entry += QByteArray(32, '\0');
    beU16(entry, 0x18);
    beU16(entry, 0xFFFF);
    QByteArray stsd;
    beU32(stsd, 1);
    stsd += box("jpeg", entry);
    QByteArray stts;
    // One run covers all samples, each lasting one tick of the media timescale.
    for (quint32 v : {1u, quint32(frames), 1u})
        beU32(stts, v);
    QByteArray stsc;
    // Each chunk holds one sample, so the chunk offset table below needs one entry per frame.
    for (quint32 v : {1u, 1u, 1u, 1u})
        beU32(stsc, v);
    QByteArray stsz;
    // A common size of 0 means that sizes vary and are listed one by one.
    beU32(stsz, 0);
    beU32(stsz, quint32(frames));
    for (const QByteArray &jpeg : jpegs)
        beU32(stsz, quint32(jpeg.size()));
    QByteArray stco;
    beU32(stco, quint32(frames));
    for (quint32 offset : offsets)
        beU32(stco, offset);
    const QByteArray stbl = box("stbl", fullBox("stsd", 0, stsd) + fullBox("stts", 0, stts) + fullBox("stsc", 0, stsc)
                                            + fullBox("stsz", 0, stsz) + fullBox("stco", 0, stco));
    const QByteArray minf = box("minf", fullBox("vmhd", 1, vmhd) + box("dinf", fullBox("dref", 0, dref)) + stbl);
    const QByteArray mdia = box("mdia", fullBox("mdhd", 0, mdhd) + fullBox("hdlr", 0, hdlr) + minf);
    const QByteArray trak = box("trak", fullBox("tkhd", 3, tkhd) + mdia);
    const QByteArray moov = box("moov", fullBox("mvhd", 0, mvhd) + trak);
    // The stored offsets hold only for this order, with nothing between `ftyp` and `mdat`.
    return ftyp + mdat + moov;
}

void serveImage(FakeService &service, const QString &path, const QByteArray &bytes, const QByteArray &contentType)
{
    FakeResponse r;
    r.raw = bytes;
    // Leaves no JSON value beside the raw bytes.
    r.json = QJsonValue(QJsonValue::Undefined);
    r.contentType = contentType;
    service.on(QStringLiteral("GET"), path, r);
}

void serveVideoFile(FakeService &service, const QString &path, const QByteArray &bytes)
{
    serveImage(service, path, bytes, "video/x-msvideo");
}

void serveVideoLookup(FakeService &service, const QString &path, const QJsonValue &answer)
{
    service.on(QStringLiteral("GET"), path, FakeResponse::body(200, answer));
}

void servePlaceSearch(FakeService &service, const QJsonArray &results)
{
    service.on(QStringLiteral("GET"), QStringLiteral("/search"), FakeResponse::body(200, results));
}

void serveReverseGeocode(FakeService &service, const QJsonValue &result)
{
    service.on(QStringLiteral("GET"), QStringLiteral("/reverse"), FakeResponse::body(200, result));
}

QJsonObject placeResult(double lat, double lon, const QString &name, const QJsonObject &address)
{
    // Coordinates are sent as strings with seven decimals, so 11.5 becomes "11.5000000". An empty
    // address leaves the key out altogether.
    QJsonObject o{{QStringLiteral("lat"), QString::number(lat, 'f', 7)},
                  {QStringLiteral("lon"), QString::number(lon, 'f', 7)},
                  {QStringLiteral("display_name"), name}};
    if (!address.isEmpty())
        o.insert(QStringLiteral("address"), address);
    return o;
}

RedirectServer::RedirectServer(QByteArray location, QObject *parent) : QTcpServer(parent), m_location(std::move(location))
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            // A head may arrive in several pieces, so each connection gathers its own bytes; the
            // handler's copy of the pointer keeps them alive between calls.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Head head;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                head.requestLine = lines.value(0).trimmed();
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    // Splits at the first colon only, so a value may contain more of them.
                    // Trimming also removes the carriage return left by splitting at '\n'; a
                    // repeated header keeps its last value.
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        head.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                // Recorded before the answer is written, so a client that has seen the redirect
                // finds its head in `heads()`.
                m_heads.append(head);
                buffer->clear();
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_location
                              + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes only after the pending answer has been written out.
                socket->disconnectFromHost();
            });
        }
    });
}

bool RedirectServer::start()
{
    // Port 0 lets the system choose a free one, so `origin()` is meaningful only after this has
    // succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

QString RedirectServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

} // namespace zv::testing
