#pragma once

#include <QtGlobal>

namespace zv::testing {

// A port on 127.0.0.1 where nothing listens, for the whole test process: a socket is bound
// there and never listens, so connections are refused and no other server in a parallel test
// can take the port (a port merely closed again could be handed to one).
quint16 refusedPort();

} // namespace zv::testing
