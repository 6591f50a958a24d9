/*
 * Turns an answered request into one log line. The secrets are first gathered from the bearer
 * token, the JSON body, the query and the form fields; then the line is put together, and the mask
 * runs over the finished text, so that a secret is blanked wherever it turns up and not just in
 * its own field.
 */
#include "request_log.h"

#include "core/network/secret_mask.h"
#include "support/fake_service.h"

#include <QStringBuilder>

namespace zv::standin {

namespace {
constexpr qsizetype kRequestLogBodyBytes = 2048;
}

QString requestLogLine(const testing::FakeRequest &request, int status, qint64 elapsedMs, const QDateTime &at)
{
    SecretMask mask;
    const QByteArray authorization = request.header("authorization");
    if (authorization.startsWith("Bearer "))
        mask.add(QString::fromUtf8(authorization.mid(7)));
    mask.addJson(request.json);
    for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded))
        mask.addField(key, value);
    // Parts with a file name are uploads; their bytes are not offered to the mask and are not
    // logged either.
    for (const testing::FakePart &part : request.parts)
        if (part.fileName.isEmpty())
            mask.addField(part.name, QString::fromUtf8(part.data));

    // A path with a leading slash is shown as it is; others are relative to the API, so "notes"
    // becomes "/api/v1/notes".
    const QString path = request.path.startsWith(u'/') ? request.path : QStringLiteral("/api/v1/") + request.path;
    const QString query = request.query.isEmpty() ? QString() : u'?' + request.query.toString(QUrl::FullyDecoded);
    QString body;
    if (!request.parts.isEmpty()) {
        QStringList names;
        for (const testing::FakePart &part : request.parts)
            names.append(part.fileName.isEmpty() ? part.name : part.name % u'=' % part.fileName);
        // An upload shows names only, such as multipart[title,photo=soup.jpg].
        body = u"multipart[" % names.join(u',') % u']';
    } else {
        body = QString::fromUtf8(request.body.left(kRequestLogBodyBytes));
        if (request.body.size() > kRequestLogBodyBytes)
            body += QStringLiteral("…");
    }
    body.replace(u'\n', u' ');
    return mask.apply(at.toString(QStringLiteral("HH:mm:ss.zzz")) % u' ' % request.method % u' ' % path % query % u' ' %
                      QString::number(status) % u' ' % QString::number(elapsedMs) % QStringLiteral(" ms") %
                      (body.isEmpty() ? QString() : u' ' % body));
}

} // namespace zv::standin
