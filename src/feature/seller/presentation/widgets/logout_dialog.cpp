/*
 * Builds the logout confirmation and turns the way it was closed into an optional answer. ask()
 * passes a new dialog to openForAnswer() along with a reader for answer(); each button stores its
 * answer and then ends the dialog. Texts and colours are read once, in the constructor.
 */
#include "feature/seller/presentation/widgets/logout_dialog.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

// Attaches to the parent's top-level window, so any widget inside a page can be passed; null gives
// a dialog without a parent.
LogoutDialog::LogoutDialog(QWidget *parent) : QDialog(parent ? parent->window() : nullptr)
{
    setObjectName(QStringLiteral("logoutDialog"));
    setModal(true);
    setWindowTitle(t("common.logout"));
    setMinimumWidth(360);
    const ColorScheme &s = AppTheme::current().scheme();
    // The selector uses the object name set above, which keeps the background off the child
    // widgets; renaming one without the other loses the colour.
    setStyleSheet(QStringLiteral("QDialog#logoutDialog { background: %1; }").arg(s.surfaceContainerHigh.name()));

    auto *title = plainLabel(t("common.logout"), this);
    title->setObjectName(QStringLiteral("logoutDialogTitle"));
    title->setFont(TextStyle{22, 1.3, 600, 0, {}}.font());
    auto *content = plainLabel(t("common.logout_confirm"), this);
    content->setObjectName(QStringLiteral("logoutDialogContent"));
    content->setWordWrap(true);
    content->setFont(TextStyle{14, 1.45, 400, 0, {}}.font());

    // Its text colour is chosen against the dialog's own background, since the button has no fill.
    // The hover colour is written as HexArgb because the plain name() would drop its 10% alpha and
    // paint it solid.
    auto *cancel = new QPushButton(t("common.cancel"), this);
    cancel->setObjectName(QStringLiteral("logoutCancelButton"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    // Transparent: the application's button look would fill it with the very colour of its text.
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                         " padding: 8px 14px; font-weight: 600; }"
                                         " QPushButton:hover { background: %2; }")
                              .arg(readableOn(AppTheme::current().primaryText(), s.surfaceContainerHigh).name(),
                                   withOpacity(s.primary, 0.10).name(QColor::HexArgb)));
    auto *confirm = new QPushButton(t("common.logout"), this);
    confirm->setObjectName(QStringLiteral("logoutConfirmButton"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                                          " padding: 8px 20px; font-weight: 600; }")
                               .arg(s.error.name(), s.onError.name()));
    // The answer is stored before reject(), which emits the dialog's finishing signals before it
    // returns; the other order could let a listener read an empty answer.
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_answer = false;
        reject();
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        m_answer = true;
        accept();
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 18);
    column->setSpacing(14);
    column->addWidget(title);
    column->addWidget(content);
    column->addSpacing(6);
    column->addLayout(buttons);
}

Job<std::optional<bool>> LogoutDialog::ask(QWidget *parent)
{
    // The result code is ignored because Cancel and Escape both end as rejected; only the stored
    // optional tells "no" from no answer.
    co_return co_await openForAnswer(new LogoutDialog(parent), [](LogoutDialog &d, int) { return d.answer(); });
}

} // namespace zv
