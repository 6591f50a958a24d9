#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;

namespace zv::testing {

// A loopback HTTP peer that reads each request whole, counts it, and then closes the
// connection: without a byte of answer unless bytes are scripted for the request (a whole
// answer, or one cut in the middle). For requests that must not reach a service twice.
class DroppingServer final : public QObject {
public:
    explicit DroppingServer(QObject *parent = nullptr);
    ~DroppingServer() override;

    bool start();
    QString baseUrl() const; // "http://127.0.0.1:<port>/api/v1/"

    // Raw bytes written before closing for "METHOD /path"; others get no answer at all.
    void answerWith(const QString &methodAndPath, const QByteArray &bytes) { m_answers.insert(methodAndPath, bytes); }

    // Requests read whole, as "METHOD /path".
    QStringList arrivals() const { return m_arrivals; }
    int arrivalsOf(const QString &methodAndPath) const { return int(m_arrivals.count(methodAndPath)); }

private:
    void accept();

    QTcpServer *m_server;
    QHash<QString, QByteArray> m_answers;
    QStringList m_arrivals;
};

} // namespace zv::testing
