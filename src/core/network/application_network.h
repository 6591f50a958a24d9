#pragma once

class QNetworkAccessManager;

namespace zv {

// One network manager for the pieces that live as long as the application (picture and video
// lookups). It is deleted while the application object still stands: a manager's worker thread
// that outlives it delivers events into an application being torn down, and the process dies
// on its way out.
QNetworkAccessManager *applicationNetwork();

} // namespace zv
