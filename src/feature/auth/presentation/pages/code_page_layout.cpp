/*
 * Builds the common body of the pages that ask for a code and runs the countdown that holds back
 * resending. CodePageLayout::build creates the widgets and returns pointers to those a page works
 * with later. CodeCountdown reports each change through its callback, from which a page can call
 * refresh to bring the resend row and the button up to date.
 */
#include "feature/auth/presentation/pages/code_page_layout.h"

#include "core/theme/app_theme.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {

QString maskedIdentifier(const QString &identifier)
{
    const qsizetype at = identifier.indexOf(u'@');
    if (at >= 0) {
        const QString local = identifier.left(at);
        const qsizetype second = identifier.indexOf(u'@', at + 1);
        // The domain ends at a second "@" if there is one: "a@b@c" gives "a***@b".
        const QString domain = second < 0 ? identifier.mid(at + 1) : identifier.mid(at + 1, second - at - 1);
        const QString kept = local.size() <= 2 ? local.left(1) : local.left(2);
        return kept + QStringLiteral("***@") + domain;
    }
    // Without an "@", fewer than six characters are returned unmasked; "0912345678" becomes
    // "091***78".
    if (identifier.size() < 6)
        return identifier;
    return identifier.left(3) + QStringLiteral("***") + identifier.right(2);
}

CodePageLayout CodePageLayout::build(QWidget *page, const QString &icon, const QString &title, const QString &text,
                                     std::function<void()> onResend)
{
    const ColorScheme &s = AppTheme::current().scheme();
    CodePageLayout out;
    QVBoxLayout *holderLayout = buildScrollingPage(page, s, AuthBackgroundLook::page());

    auto *columnWidget = new QWidget;
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    out.back = new AuthBackButton(s, columnWidget);
    column->addWidget(out.back, 0, Qt::AlignLeft);
    column->addSpacing(8);
    column->addWidget(authIconTile(s, icon, columnWidget), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *titleLabel = authText(title, 24, 800, s.onSurface, columnWidget);
    titleLabel->setObjectName(QStringLiteral("codePageTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    column->addSpacing(10);
    out.text = authText(text, 14, 400, s.onSurfaceVariant, columnWidget);
    out.text->setObjectName(QStringLiteral("codePageText"));
    out.text->setAlignment(Qt::AlignCenter);
    out.text->setWordWrap(true);
    column->addWidget(out.text);
    column->addSpacing(28);
    out.code = new AuthOtpBoxInput(s, columnWidget);
    column->addWidget(out.code);
    column->addSpacing(20);
    out.resend = new AuthResendRow(s, std::move(onResend), columnWidget);
    column->addWidget(out.resend);
    column->addSpacing(28);
    out.verify = new AuthPrimaryButton(s, QStringLiteral("VERIFY CODE"), columnWidget);
    out.verify->setObjectName(QStringLiteral("verifyCodeButton"));
    column->addWidget(out.verify);

    holderLayout->addWidget(new AuthResponsivePanel(columnWidget));
    // Takes up the spare height so that the panel stays at the top.
    holderLayout->addStretch(1);
    return out;
}

// Only prepares the timer; counting begins with restart().
CodeCountdown::CodeCountdown(QWidget *owner, int full, std::function<void()> onTick)
    : m_timer(new QTimer(owner)), m_full(full), m_left(full), m_onTick(std::move(onTick))
{
    m_timer->setInterval(1000);
    QObject::connect(m_timer, &QTimer::timeout, owner, [this] { tick(); });
}

void CodeCountdown::restart()
{
    // The values are reset before the callback runs, so it already reads the full time and a
    // blocked resend.
    m_timer->stop();
    m_left = m_full;
    m_canResend = false;
    m_running = true;
    if (!m_manual)
        m_timer->start();
    if (m_onTick)
        m_onTick();
}

void CodeCountdown::tick()
{
    if (!m_running)
        return;
    // From 2 the ticks give 1 and then 0. At 0 resending is allowed before the callback runs, so
    // that last call already sees it.
    m_left = std::max(0, m_left - 1);
    if (m_left == 0) {
        m_canResend = true;
        m_running = false;
        m_timer->stop();
    }
    if (m_onTick)
        m_onTick();
}

void CodeCountdown::driveManually()
{
    // From here on restart() no longer starts the timer, and time passes only through calls to
    // tick().
    m_manual = true;
    m_timer->stop();
}

void CodePageLayout::refresh(const CodeCountdown &countdown, bool loading, const std::function<void()> &onVerify) const
{
    // While loading, the button gets no callback, so a second press cannot send the code again.
    resend->setValues(countdown.secondsLeft(), countdown.canResend(), loading);
    if (loading)
        verify->setState(true, nullptr);
    else
        verify->setState(false, onVerify);
}

} // namespace zv
