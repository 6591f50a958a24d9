#pragma once

#include <QUrl>

namespace zv {

// Hands a link to the system (the messenger app, the browser). Pages depend on this, so that
// tests can see what would have been opened without opening anything.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // True when the system took the link.
    virtual bool open(const QUrl &url) = 0;
};

class SystemUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl &url) override;
};

} // namespace zv
