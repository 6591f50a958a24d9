#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalSocket;

namespace zv {

// One end of the message channel between two windows of the console: method calls with a
// text argument, one JSON object per line ({"method": ..., "argument": ...}). A line that is
// not such an object, or longer than kMaxFrame, is dropped and logged.
class WindowChannel final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxFrame = 4 * 1024 * 1024;

    explicit WindowChannel(QLocalSocket *socket, QObject *parent = nullptr);
    ~WindowChannel() override;

    bool isOpen() const;
    void send(const QString &method, const QString &argument);
    void close();

    static QByteArray encode(const QString &method, const QString &argument);
    // Reads one frame; false when it is not a method call.
    static bool decode(const QByteArray &line, QString *method, QString *argument);

Q_SIGNALS:
    void methodCalled(const QString &method, const QString &argument);
    void disconnected();

private:
    void readFrames();

    QPointer<QLocalSocket> m_socket;
    QByteArray m_buffer;
};

} // namespace zv
