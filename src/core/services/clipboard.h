#pragma once

#include <QString>

namespace zv {

// The system clipboard's text, behind an interface so that tests keep the user's own.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
};

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString &text) override;
    QString text() const override;
};

} // namespace zv
