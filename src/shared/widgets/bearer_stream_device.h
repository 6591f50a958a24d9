#pragma once

#include "shared/widgets/video_source.h"

#include <QIODevice>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

// A sequential device fed by a GET that carries headers (the bearer token) a media player
// cannot send itself. Redirects are followed by hand, at most five; a hop to another origin
// than the first drops the headers.
class BearerStreamDevice final : public QIODevice {
    Q_OBJECT
public:
    BearerStreamDevice(QNetworkAccessManager *network, QUrl url, HttpHeaders headers, QObject *parent = nullptr);
    ~BearerStreamDevice() override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;
    void close() override;
    bool isFinished() const { return m_finished; }
    QString failure() const { return m_failure; }
    QUrl finalUrl() const { return m_url; }

Q_SIGNALS:
    void failed(const QString &error);
    void finished();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void request();

    QPointer<QNetworkAccessManager> m_network;
    QUrl m_url;
    QUrl m_origin;
    HttpHeaders m_headers;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_buffer;
    int m_hops = 0;
    bool m_finished = false;
    QString m_failure;
};

} // namespace zv
