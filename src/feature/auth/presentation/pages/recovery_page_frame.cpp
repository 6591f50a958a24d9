/*
 * Builds the common top of a page and returns pointers to the parts the caller still needs. The
 * caller appends its own fields to the returned layout, below the texts, and connects the back
 * button itself, since nothing is connected here.
 */
#include "feature/auth/presentation/pages/recovery_page_frame.h"

#include "core/theme/app_theme.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zv {

RecoveryPageFrame RecoveryPageFrame::build(QWidget *page, const QString &icon, const QString &title,
                                           const QString &text)
{
    const ColorScheme &s = AppTheme::current().scheme();
    RecoveryPageFrame out;
    QVBoxLayout *holderLayout = buildScrollingPage(page, s, AuthBackgroundLook::page());

    // The layout spacing is zero, so each gap is an explicit addSpacing call and the caller must
    // add its own gaps too.
    out.column = new QWidget;
    out.layout = new QVBoxLayout(out.column);
    out.layout->setContentsMargins(0, 0, 0, 0);
    out.layout->setSpacing(0);
    out.back = new AuthBackButton(s, out.column);
    out.layout->addWidget(out.back, 0, Qt::AlignLeft);
    out.layout->addSpacing(8);
    out.layout->addWidget(authIconTile(s, icon, out.column), 0, Qt::AlignHCenter);
    out.layout->addSpacing(20);
    auto *titleLabel = authText(title, 24, 800, s.onSurface, out.column);
    titleLabel->setAlignment(Qt::AlignCenter);
    out.layout->addWidget(titleLabel);
    out.layout->addSpacing(10);
    auto *textLabel = authText(text, 14, 400, s.onSurfaceVariant, out.column);
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);
    out.layout->addWidget(textLabel);
    out.layout->addSpacing(28);

    holderLayout->addWidget(new AuthResponsivePanel(out.column));
    // The stretch takes the spare height below the panel, so a short page stays at the top.
    holderLayout->addStretch(1);
    return out;
}

} // namespace zv
