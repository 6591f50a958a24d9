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
    for (quint32 v : {quint32(1000000 / fps), largest * quint32(fps), 0u, 0x10u, quint32(frames), 0u, 1u, largest, w, h,
                      0u, 0u, 0u, 0u})
        putU32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    putU32(strh, 0);
    putU16(strh, 0);
    putU16(strh, 0);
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
        putU32(idx, quint32(4 + movi.size()));
        putU32(idx, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx);
    QByteArray riff("RIFF", 4);
    putU32(riff, quint32(body.size()));
    return riff + body;
}

void serveImage(FakeService &service, const QString &path, const QByteArray &bytes, const QByteArray &contentType)
{
    FakeResponse r;
    r.raw = bytes;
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
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        head.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                m_heads.append(head);
                buffer->clear();
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_location
                              + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
}

bool RedirectServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

QString RedirectServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

} // namespace zv::testing
