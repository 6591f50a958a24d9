#include "support/refused_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace zv::testing {

quint16 refusedPort()
{
    static const quint16 port = [] {
        // Without SO_REUSEADDR here, no other socket can bind the port while this one lives.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("cannot reserve a refused port");
        return quint16(ntohs(address.sin_port)); // the socket stays open until the process ends
    }();
    return port;
}

} // namespace zv::testing
