#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QMetaMethod;
class QNetworkReply;

namespace zv {

// The body of a streamed answer (server-sent events), delivered as it arrives; bytes that
// arrive before anyone connects to chunk() are kept for the first listener.
class ByteStream final : public QObject {
    Q_OBJECT
public:
    explicit ByteStream(QNetworkReply *reply);
    ~ByteStream() override;
    void cancel();

Q_SIGNALS:
    void chunk(const QByteArray &bytes);
    void finished();
    void failed(const QString &message);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void pump();
    QNetworkReply *m_reply;
    bool m_ended = false;
};

} // namespace zv
