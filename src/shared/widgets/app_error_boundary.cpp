/*
 * Holds one child widget made by a caller-supplied function, and swaps in the error builder's
 * widget when that function throws. The constructor builds at once, and rebuild() first drops the
 * old content through release().
 */
#include "shared/widgets/app_error_boundary.h"

#include "core/errors/app_exception.h"

#include <QVBoxLayout>

namespace zv {

AppErrorBoundary::AppErrorBoundary(Builder builder, ErrorBuilder errorBuilder, QWidget *parent)
    : QWidget(parent), m_builder(std::move(builder)), m_errorBuilder(std::move(errorBuilder))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void AppErrorBoundary::release()
{
    if (!m_content)
        return;
    layout()->removeWidget(m_content);
    m_content->hide();
    // Detached now but deleted later from the event loop, since code of the view itself may have
    // asked for this.
    m_content->setParent(nullptr);
    m_content->deleteLater();
    m_content = nullptr;
}

void AppErrorBoundary::releaseNow()
{
    if (!m_content)
        return;
    // m_content is cleared first, so nothing run by the destructor can reach a half-deleted view
    // through content().
    QWidget *content = m_content;
    m_content = nullptr;
    layout()->removeWidget(content);
    delete content;
}

void AppErrorBoundary::rebuild()
{
    release();
    QWidget *built = nullptr;
    m_failed = false;
    try {
        built = m_builder ? m_builder(this) : nullptr;
    } catch (...) {
        m_failed = true;
        built = m_errorBuilder ? m_errorBuilder(this, std::current_exception()) : nullptr;
    }
    m_content = built;
    if (m_content)
        layout()->addWidget(m_content);
}

QString AppErrorBoundary::describe(std::exception_ptr failure)
{
    try {
        // A null pointer skips the throw and ends at the fixed text.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace zv
