#include "core/network/application_network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace zv {

namespace {
QPointer<QNetworkAccessManager> &network()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Post routines run first in the application's destructor, before it stops being the application.
void endNetwork()
{
    delete network().data();
}
} // namespace

QNetworkAccessManager *applicationNetwork()
{
    if (!network()) {
        network() = new QNetworkAccessManager;
        if (QCoreApplication::instance())
            qAddPostRoutine(endNetwork);
    }
    return network();
}

} // namespace zv
