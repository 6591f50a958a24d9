#pragma once

#include <QWidget>

#include <exception>
#include <functional>

namespace zv {

// Shows what its builder builds, or, when the builder throws, what the error builder makes of
// the failure; so a view that cannot be built leaves a page with a way out, not a dead program.
class AppErrorBoundary final : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *context)>;
    using ErrorBuilder = std::function<QWidget *(QWidget *context, std::exception_ptr failure)>;

    AppErrorBoundary(Builder builder, ErrorBuilder errorBuilder, QWidget *parent = nullptr);
    // Throws away what is shown and builds again.
    void rebuild();
    // Throws away what is shown, leaving the boundary empty until the next rebuild().
    void release();
    // The same, deleting the view at once: only for a caller outside the view (none of its
    // code may be running), so that its memory is free for what is built next.
    void releaseNow();
    QWidget *content() const { return m_content; }
    bool failed() const { return m_failed; }

    // The failure's text: an exception's what(), or a fixed text for anything else.
    static QString describe(std::exception_ptr failure);

private:
    Builder m_builder;
    ErrorBuilder m_errorBuilder;
    QWidget *m_content = nullptr;
    bool m_failed = false;
};

} // namespace zv
