/*
 * Draws the card that lists a store's Bakong accounts and runs the dialogs that add, edit, verify,
 * reveal and delete them. The cubit holds the state: each stateChanged signal makes the card
 * rebuild its rows from that state, and clicks go back to the cubit directly or through the
 * coroutines in the unnamed namespace. Those coroutines chain dialogs with co_await and pass on
 * only if each one closed with yes. The page can be torn down while a dialog is open, so card and
 * cubit travel as QPointer and the cubit is tested again after a wait before it is used.
 */
#include "feature/store/presentation/widgets/bakong_accounts_card.h"

#include "core/errors/error_message.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/form_problems.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/loading_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace zv {

namespace {

// Used twice: as the refusal when the cubit has gone before a password check, and as the error
// after Reveal ID when the password dialog closed without a yes.
const QString kBakongWindowRequiredText = QStringLiteral("Password verification required");

// Gives the name shown in the row title and in the delete question. A missing, empty or blank full
// name falls back to the email, so "  Shop A " gives "Shop A" and "   " gives the email.
QString bakongDisplayName(const StoreBakongAccountModel &account)
{
    const QString name = account.fullName.value_or(QString()).trimmed();
    return name.isEmpty() ? account.email : name;
}

// Turns the verification state into the badge's text. Only failed leaves the switch, so the lines
// after it serve failures and prefer the message stored with the item; a missing and an empty
// message both end in the general text.
QString bakongBadgeText(const BakongAccountListItem &item)
{
    switch (item.verificationStatus) {
    case BakongAccountVerificationStatus::unknown:
        return QStringLiteral("Not verified yet");
    case BakongAccountVerificationStatus::verifying:
        return QStringLiteral("Verifying…");
    case BakongAccountVerificationStatus::verified:
        return QStringLiteral("Verified");
    case BakongAccountVerificationStatus::failed:
        break;
    }
    const QString message = item.verificationMessage.value_or(QString());
    return message.isEmpty() ? QStringLiteral("Verification failed") : message;
}

// Picks the icon that goes with bakongBadgeText. As there, failed leaves the switch and takes the
// last return, here the orange warning.
QIcon bakongBadgeIcon(BakongAccountVerificationStatus status)
{
    switch (status) {
    case BakongAccountVerificationStatus::unknown:
        return SvgIcon::icon(QStringLiteral("help"), QColor(0x75, 0x75, 0x75), 20);
    case BakongAccountVerificationStatus::verifying:
        return SvgIcon::icon(QStringLiteral("refresh"), QColor(0x19, 0x76, 0xD2), 20);
    case BakongAccountVerificationStatus::verified:
        return SvgIcon::icon(QStringLiteral("verified"), QColor(0x2E, 0x7D, 0x32), 20);
    case BakongAccountVerificationStatus::failed:
        break;
    }
    return SvgIcon::icon(QStringLiteral("warning"), QColor(0xEF, 0x6C, 0x00), 20);
}

// A badge whose status just changed fades in over 180 ms.
void bakongFadeIn(QWidget *badge)
{
    // The badge takes ownership of the effect, and the effect is the parent of the animation. A
    // render that deletes the badge in mid-fade therefore takes both along, and no animation is
    // left running on a dead target.
    auto *effect = new QGraphicsOpacityEffect(badge);
    // Starts invisible before the animation runs, so the badge cannot flash at full opacity first.
    effect->setOpacity(0.0);
    badge->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(180);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The password check behind the dialog's Verify; a holder gone with its page refuses.
Job<void> bakongCheckPassword(QPointer<BakongAccountsCubit> cubit, QString password)
{
    // The throw happens inside the coroutine, so it surfaces at the co_await in
    // BakongPasswordDialog::check and is shown there like any other failed check.
    if (!cubit)
        throw BakongRefusal(kBakongWindowRequiredText.toStdString());
    co_await cubit->verifyPasswordForSensitiveOps(std::move(password));
}

// "Confirm password": opens the holder's password window; closes with yes once it is open.
class BakongPasswordDialog final : public QDialog {
public:
    BakongPasswordDialog(QPointer<BakongAccountsCubit> cubit, QWidget *parent) : QDialog(parent), m_cubit(std::move(cubit))
    {
        setObjectName(QStringLiteral("bakongPasswordDialog"));
        setWindowTitle(QStringLiteral("Confirm password"));
        setModal(true);
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *title = plainLabel(QStringLiteral("Confirm password"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        auto *label = plainLabel(QStringLiteral("Password"), this);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("bakongPasswordField"));
        m_field->setEchoMode(QLineEdit::Password);
        m_field->setMinimumHeight(40);
        m_eye = new QToolButton(this);
        m_eye->setObjectName(QStringLiteral("bakongPasswordEye"));
        m_eye->setAutoRaise(true);
        m_eye->setIcon(SvgIcon::icon(QStringLiteral("visibility"), scheme.onSurfaceVariant, 20));
        connect(m_eye, &QToolButton::clicked, this, [this] {
            // Holds the state before the click. The icon set below stands for what the next click
            // will do, not for the current state.
            const bool hidden = m_field->echoMode() == QLineEdit::Password;
            m_field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
            m_eye->setIcon(SvgIcon::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                         AppTheme::current().scheme().onSurfaceVariant, 20));
        });
        auto *fieldRow = new QHBoxLayout;
        fieldRow->addWidget(m_field, 1);
        fieldRow->addWidget(m_eye);
        m_rule = plainLabel(this);
        m_rule->setObjectName(QStringLiteral("bakongPasswordRule"));
        m_rule->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
        m_rule->hide();
        m_error = plainLabel(this);
        m_error->setObjectName(QStringLiteral("bakongPasswordError"));
        m_error->setWordWrap(true);
        m_error->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
        m_error->hide();
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("bakongPasswordCancel"));
        // Neither button may be an auto-default one: Enter in the field already submits through
        // returnPressed, and a default button would be clicked by the same key press as well.
        m_cancel->setAutoDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        m_verify = new QPushButton(QStringLiteral("Verify"), this);
        m_verify->setObjectName(QStringLiteral("bakongPasswordVerify"));
        m_verify->setAutoDefault(false);
        connect(m_verify, &QPushButton::clicked, this, [this] { submit(); });
        connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancel);
        buttons->addWidget(m_verify);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(8);
        column->addWidget(title);
        column->addWidget(label);
        column->addLayout(fieldRow);
        column->addWidget(m_rule);
        column->addWidget(m_error);
        column->addSpacing(8);
        column->addLayout(buttons);
        setMinimumWidth(360);
        m_field->setFocus();
    }

    // Cancel, Escape and closing the window all arrive here, since reject is virtual. While a
    // check is running the dialog stays open, so its result still has a place to show; accept() is
    // not held back by this.
    void reject() override
    {
        if (!m_submitting)
            QDialog::reject();
    }

private:
    // Locks or frees the dialog around one check. The password field stays enabled, so Enter can
    // still fire during a check; the test of m_submitting in submit() stops that.
    void setSubmitting(bool submitting)
    {
        m_submitting = submitting;
        m_cancel->setEnabled(!submitting);
        m_verify->setEnabled(!submitting);
        m_eye->setEnabled(!submitting);
        m_verify->setText(submitting ? QStringLiteral("Verifying…") : QStringLiteral("Verify"));
    }

    // Shared by the Verify button and the Enter key. It checks the length locally, then locks the
    // dialog before the check starts so that a second submit cannot run beside the first.
    void submit()
    {
        if (m_submitting)
            return;
        // Only the length test uses the trimmed text; the password is sent as typed. For example "
        // abc  " has 7 characters but trims to 3 and is refused, while " secret " trims to 6 and
        // goes out with its spaces.
        const bool valid = m_field->text().trimmed().size() >= 6;
        m_rule->setText(valid ? QString() : QStringLiteral("Minimum 6 characters"));
        m_rule->setVisible(!valid);
        if (!valid)
            return;
        setSubmitting(true);
        // Clears the error of the previous attempt, so it does not stand beside the new one while
        // that is running.
        m_error->clear();
        m_error->hide();
        (void)check(m_field->text());
    }

    // Awaits the password check and closes the dialog with Accepted if nothing was thrown.
    // Otherwise it unlocks the dialog and shows the reason, leaving the typed password in place
    // for another try. The password is taken by value so that the coroutine owns it across the
    // wait.
    Job<> check(QString password)
    {
        std::exception_ptr failure;
        try {
            co_await bakongCheckPassword(m_cubit, std::move(password));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            accept();
            co_return;
        }
        setSubmitting(false);
        m_error->setText(bakongFailureText(failure));
        m_error->show();
    }

    QPointer<BakongAccountsCubit> m_cubit;
    QLineEdit *m_field;
    QToolButton *m_eye;
    QLabel *m_rule;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_verify;
    bool m_submitting = false;
};

// Opens the password dialog, also while a window is open; true when it closed with yes.
Job<bool> bakongRequirePassword(QWidget *parent, QPointer<BakongAccountsCubit> cubit)
{
    // Every way of closing other than accept() counts as no, so callers need not tell a cancel
    // from a failed check.
    const int answer = co_await openDialog(new BakongPasswordDialog(std::move(cubit), parent));
    co_return answer == QDialog::Accepted;
}

// Asks before a delete and names the account in the question. The name is taken by value because
// the coroutine may outlive the caller's string.
Job<bool> bakongConfirmDelete(QWidget *parent, QString name)
{
    ConfirmRequest ask;
    ask.title = QStringLiteral("Delete Bakong account");
    ask.message = QStringLiteral("Delete \"") + name + QStringLiteral("\"?");
    ask.confirmText = QStringLiteral("Delete");
    ask.destructive = true;
    const ConfirmAnswer answer = co_await confirmAction(parent, std::move(ask));
    co_return answer.confirmed;
}

// Adding or changing one account. A new default account asks for the password first unless
// the window is open: it redirects the store's payments.
class BakongEditorSheet final : public BottomSheet {
public:
    // Builds the form for both uses. With an account the fields are filled from it and the button
    // says Save; without one they start empty, the currency is USD, the default box is off and the
    // button says Create.
    BakongEditorSheet(QPointer<BakongAccountsCubit> cubit, std::optional<StoreBakongAccountModel> account, QWidget *anchor)
        : BottomSheet(anchor, true, 560), m_cubit(std::move(cubit)), m_account(std::move(account))
    {
        setObjectName(QStringLiteral("bakongEditorSheet"));
        const bool editing = m_account.has_value();
        auto *title = plainLabel(editing ? QStringLiteral("Edit Bakong account") : QStringLiteral("Add Bakong account"), this);
        title->setObjectName(QStringLiteral("bakongEditorTitle"));
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        m_accountId = field("bakongEditorAccountId", QStringLiteral("Account ID"), editing ? m_account->accountId : QString());
        // Spaces around the ID do not count, just as save() trims them: "  ab " is 2 characters
        // and is refused.
        m_accountId->setValidator([](const QString &text) -> std::optional<QString> {
            if (text.trimmed().size() < 3)
                return QStringLiteral("Minimum 3 characters");
            return std::nullopt;
        });
        m_email = field("bakongEditorEmail", QStringLiteral("Email"), editing ? m_account->email : QString());
        m_email->setKeyboardType(Qt::ImhEmailCharactersOnly);
        // Blank text is reported as missing; after that only the presence of an "@" is tested
        // here. Full name and phone below get no validator because both are optional.
        m_email->setValidator([](const QString &text) -> std::optional<QString> {
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty())
                return QStringLiteral("Required");
            if (!trimmed.contains(u'@'))
                return QStringLiteral("Invalid email");
            return std::nullopt;
        });
        m_fullName = field("bakongEditorFullName", QStringLiteral("Full name"),
                           editing ? m_account->fullName.value_or(QString()) : QString());
        m_phone = field("bakongEditorPhone", QStringLiteral("Phone number"),
                        editing ? m_account->phoneNumber.value_or(QString()) : QString());
        m_phone->setKeyboardType(Qt::ImhDialableCharactersOnly);
        auto *currencyLabel = plainLabel(QStringLiteral("Currency"), this);
        m_currency = new QComboBox(this);
        m_currency->setObjectName(QStringLiteral("bakongEditorCurrency"));
        // Each entry carries its enum value as item data, which is what save() reads back, so the
        // visible text can change without touching the saved value.
        m_currency->addItem(QStringLiteral("USD"), int(BakongAccountCurrency::usd));
        m_currency->addItem(QStringLiteral("KHR"), int(BakongAccountCurrency::khr));
        // The index depends on the order of the two addItem calls above: 0 is USD and 1 is KHR.
        // Reordering them without changing this line would preselect the wrong currency.
        m_currency->setCurrentIndex(editing && m_account->currency == BakongAccountCurrency::khr ? 1 : 0);
        m_default = new QCheckBox(QStringLiteral("Set as default"), this);
        m_default->setObjectName(QStringLiteral("bakongEditorDefault"));
        m_default->setChecked(editing && m_account->isDefault);
        m_submit = new QPushButton(editing ? QStringLiteral("Save") : QStringLiteral("Create"), this);
        m_submit->setObjectName(QStringLiteral("bakongEditorSubmit"));
        m_submit->setMinimumHeight(44);
        m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; font-weight: 600; }"
                                               " QPushButton:disabled { background: #BDBDBD; }")
                                    .arg(AppTheme::current().scheme().primary.name()));
        connect(m_submit, &QPushButton::clicked, this, [this] { submit(); });
        QVBoxLayout *c = column();
        c->setSpacing(10);
        c->addWidget(title);
        c->addWidget(m_accountId);
        c->addWidget(m_email);
        c->addWidget(m_fullName);
        c->addWidget(m_phone);
        c->addWidget(currencyLabel);
        c->addWidget(m_currency);
        c->addWidget(m_default);
        c->addWidget(m_submit);
    }

private:
    // Creates one text field of the form and lets Enter in it submit. An editor that is not a
    // QLineEdit is left without that shortcut.
    CustomTextField *field(const char *name, const QString &label, const QString &text)
    {
        auto *input = new CustomTextField(label, 1, this);
        input->setObjectName(QLatin1String(name));
        input->setText(text);
        if (auto *line = qobject_cast<QLineEdit *>(input->editor()))
            connect(line, &QLineEdit::returnPressed, this, [this] { submit(); });
        return input;
    }

    // Locks or frees the form around one save. The text fields stay editable, so Enter can still
    // fire and is stopped by the m_saving test in submit().
    void setSaving(bool saving)
    {
        m_saving = saving;
        m_currency->setEnabled(!saving);
        m_default->setEnabled(!saving);
        m_submit->setEnabled(!saving);
        m_submit->setText(saving ? QStringLiteral("Saving…")
                                 : (m_account ? QStringLiteral("Save") : QStringLiteral("Create")));
    }

    void submit()
    {
        if (m_saving)
            return;
        // Both results are taken before they are combined; a short-circuiting && on the calls
        // would skip the email check whenever the account ID is bad.
        const bool idOk = m_accountId->validate();
        const bool emailOk = m_email->validate();
        if (!idOk || !emailOk) {
            // Focus goes to the first problem in form order: with both fields bad idOk is false,
            // so the account ID gets it, and the email gets it only when the ID is fine.
            focusFormProblem((idOk ? m_email : m_accountId)->editor());
            return;
        }
        // Tested before setSaving, so that a missing cubit does not leave the form locked with no
        // save running.
        if (!m_cubit)
            return;
        setSaving(true);
        (void)save();
    }

    // Turns blank optional input into "no value", so that an emptied phone or name is sent as
    // nullopt and not as an empty string.
    static std::optional<QString> trimmedOrNone(const QString &text)
    {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    }

    // Sends the form to the cubit as an update or a create. Success closes the sheet with
    // Accepted, on which bakongOpenEditor shows its message; a failure or a refused password keeps
    // the sheet open with the typed values.
    Job<> save()
    {
        // All values are copied before the first co_await. The text fields remain editable during
        // the wait, and what is sent should be what stood there when the user submitted.
        QPointer<BakongAccountsCubit> cubit = m_cubit;
        const auto currency = BakongAccountCurrency(m_currency->currentData().toInt());
        const bool isDefault = m_default->isChecked();
        const QString accountId = m_accountId->text().trimmed();
        const QString email = m_email->text().trimmed();
        const std::optional<QString> phone = trimmedOrNone(m_phone->text());
        const std::optional<QString> fullName = trimmedOrNone(m_fullName->text());
        const std::optional<StoreBakongAccountModel> account = m_account;
        std::exception_ptr failure;
        try {
            if (account) {
                // The body is filled by position, here and in the create call below. Phone and
                // full name are both optional strings, so swapping them would still compile and
                // store each in the other's place.
                co_await cubit->updateAccount(account->id, StoreBakongAccountUpdateBody{accountId, phone, fullName, email,
                                                                                        std::nullopt, currency, isDefault,
                                                                                        std::nullopt});
            } else {
                // Only the create path asks here, because bakongEdit has already asked before it
                // opened the sheet. A new account that is not the default goes straight to
                // createAccount, and so does a default one while the window is open.
                if (isDefault && !cubit->isWindowOpen()) {
                    const bool opened = co_await bakongRequirePassword(this, cubit);
                    // The cubit may have gone while the password dialog was open, so it is tested
                    // again before createAccount is called on it.
                    if (!cubit)
                        co_return;
                    // A refusal is not an error: the form is simply unlocked, and the user can try
                    // again or untick the default box.
                    if (!opened) {
                        setSaving(false);
                        co_return;
                    }
                }
                co_await cubit->createAccount(StoreBakongAccountCreateBody{accountId, phone, fullName, email, std::nullopt,
                                                                           currency, isDefault, std::nullopt});
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            accept();
            co_return;
        }
        AppMessage::error(this, bakongFailureText(failure));
        setSaving(false);
    }

    QPointer<BakongAccountsCubit> m_cubit;
    // Holds the account being edited and is empty when adding. Its presence decides the title, the
    // button text and which cubit call save() makes.
    std::optional<StoreBakongAccountModel> m_account;
    CustomTextField *m_accountId;
    CustomTextField *m_email;
    CustomTextField *m_fullName;
    CustomTextField *m_phone;
    QComboBox *m_currency;
    QCheckBox *m_default;
    QPushButton *m_submit;
    bool m_saving = false;
};

// Opens the sheet and reports success on the card once it closes with Accepted. Failures are shown
// by the sheet itself, and a cancel passes silently.
Job<> bakongOpenEditor(QPointer<BakongAccountsCard> card, QPointer<BakongAccountsCubit> cubit,
                       std::optional<StoreBakongAccountModel> account)
{
    // Must be read before the account is moved into the sheet below, since the success message
    // still needs to know which case this was.
    const bool editing = account.has_value();
    const int answer = co_await openDialog(new BakongEditorSheet(cubit, std::move(account), card));
    if (answer == QDialog::Accepted)
        AppMessage::success(card, editing ? QStringLiteral("Bakong account updated") : QStringLiteral("Bakong account created"));
}

// Hides the IDs at once if they may be shown, and otherwise asks for the password. Nothing is
// revealed here after a yes: the rows ask canRevealAccountIds() each time they are built.
Job<> bakongToggleIds(QPointer<BakongAccountsCard> card, QPointer<BakongAccountsCubit> cubit)
{
    if (!cubit)
        co_return;
    if (cubit->canRevealAccountIds()) {
        cubit->hideAccountIds();
        co_return;
    }
    const bool opened = co_await bakongRequirePassword(card, cubit);
    if (!opened)
        AppMessage::error(card, kBakongWindowRequiredText);
}

// Asks for the password every time, even while the window is still open, and opens the editor only
// after a yes. Closing the password dialog ends the edit without a message.
Job<> bakongEdit(QPointer<BakongAccountsCard> card, QPointer<BakongAccountsCubit> cubit, StoreBakongAccountModel account)
{
    const bool opened = co_await bakongRequirePassword(card, cubit);
    if (!opened || !cubit)
        co_return;
    co_await bakongOpenEditor(card, cubit, std::move(account));
}

// Goes through three steps in order: the question, the password, the delete. Asking first spares
// the user a password entry for a delete they then call off.
Job<> bakongDelete(QPointer<BakongAccountsCard> card, QPointer<BakongAccountsCubit> cubit, StoreBakongAccountModel account)
{
    const bool confirmed = co_await bakongConfirmDelete(card, bakongDisplayName(account));
    if (!confirmed || !cubit)
        co_return;
    // This wait and the one before it can outlast the page, so the cubit is tested after each of
    // them.
    const bool opened = co_await bakongRequirePassword(card, cubit);
    if (!opened || !cubit)
        co_return;
    std::exception_ptr failure;
    try {
        co_await cubit->deleteAccount(account.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppMessage::error(card, bakongFailureText(failure));
    else
        AppMessage::success(card, QStringLiteral("Bakong account deleted"));
}

} // namespace

// Shortens an account ID for display: the first 2 and last 3 characters stay, with four dots
// between. The number of dots is fixed, so it does not give away the length; "abcdefghij" becomes
// "ab••••hij".
QString maskBakongAccountId(const QString &accountId)
{
    const QString id = accountId.trimmed();
    // The 5 characters kept would show nearly all of a short ID: of 6 only one would be hidden,
    // and below that nothing. Such IDs, and empty ones, become six dots.
    if (id.size() < 7)
        return QStringLiteral("••••••");
    return id.left(2) + QStringLiteral("••••") + id.right(3);
}

// Builds the fixed parts once: header, box, message and busy line. The content of the box belongs
// to render(). The constructor does not start a load; it shows whatever state the cubit has at
// this point.
BakongAccountsCard::BakongAccountsCard(BakongAccountsCubit *cubit, QWidget *parent) : QWidget(parent), m_cubit(cubit)
{
    setObjectName(QStringLiteral("bakongAccountsCard"));
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *note = plainLabel(QStringLiteral("Manage your store Bakong accounts"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    m_refresh = new QToolButton(this);
    m_refresh->setObjectName(QStringLiteral("bakongRefresh"));
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setIcon(SvgIcon::icon(QStringLiteral("refresh"), scheme.onSurfaceVariant, 20));
    // The job is not awaited; what the card then shows comes from the state that render() reads.
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (m_cubit)
            (void)m_cubit->load();
    });
    m_add = new QPushButton(SvgIcon::icon(QStringLiteral("add"), Qt::white, 18), QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("bakongAdd"));
    m_add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 6px 14px; }"
                                        " QPushButton:disabled { background: #BDBDBD; }")
                             .arg(scheme.primary.name()));
    connect(m_add, &QPushButton::clicked, this, [this] { openCreateSheet(); });
    auto *header = new QHBoxLayout;
    header->addWidget(note, 1);
    header->addWidget(m_refresh);
    header->addWidget(m_add);

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("bakongBox"));
    // The object name in the selector keeps the border to this frame; a rule without it would also
    // apply to the labels and dividers inside.
    m_box->setStyleSheet(QStringLiteral("#bakongBox { border: 1px solid %1; border-radius: 12px; }").arg(scheme.outlineVariant.name()));
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(0);

    m_message = plainLabel(this);
    m_message->setObjectName(QStringLiteral("bakongMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    // The line keeps its room, so the card does not jump while the holder works.
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("bakongBusy"));
    // A range of 0 to 0 makes the bar run without a percentage, as the state offers no measure of
    // progress.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(3);
    // The column holds this slot rather than the bar, so hiding the bar leaves its 3 pixels taken.
    auto *busySlot = new QWidget(this);
    busySlot->setFixedHeight(3);
    auto *busyLayout = new QVBoxLayout(busySlot);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    busyLayout->addWidget(m_busy);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(m_box);
    column->addWidget(m_message);
    column->addWidget(busySlot);

    // The card is the context object, so the connection ends with it and no signal can reach a
    // deleted card.
    if (m_cubit)
        connect(m_cubit, &StateHolder::stateChanged, this, [this] { render(); });
    render();
}

// Switches between wide and narrow rows. The test uses the width of the window, not of the card,
// and the rows are rebuilt only when the threshold is crossed, not on each step of a drag.
void BakongAccountsCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = window()->width() >= wideRowsFrom;
    if (wide != m_wide) {
        m_wide = wide;
        render();
    }
}

// Rebuilds the whole list from the cubit's state; no row is updated in place. It runs at
// construction, on every state change and when the layout switches.
void BakongAccountsCard::render()
{
    m_wide = window()->width() >= wideRowsFrom;
    // Done before the cubit is tested, so that no rows of a vanished cubit stay behind with
    // buttons that still look usable.
    clearLayout(m_rows);
    if (!m_cubit)
        return;
    const BakongAccountsState &state = m_cubit->state();
    const bool busy = isBakongBusy(state.status);
    // Refresh is blocked only while a load is running, whereas Add, Edit and Delete are blocked
    // during any busy state.
    m_refresh->setEnabled(state.status != BakongAccountsStatus::loading);
    m_add->setEnabled(!busy);
    // Tested before the empty list, so that a load with no accounts yet shows the spinner and not
    // "No Bakong accounts yet.". Accounts already in the list are also replaced by the spinner.
    if (state.status == BakongAccountsStatus::loading) {
        auto *loading = new LoadingWidget(std::nullopt, m_box);
        loading->setObjectName(QStringLiteral("bakongLoading"));
        loading->setFixedHeight(96);
        m_rows->addWidget(loading);
    } else if (state.accounts.isEmpty()) {
        auto *empty = plainLabel(QStringLiteral("No Bakong accounts yet."), m_box);
        empty->setObjectName(QStringLiteral("bakongEmpty"));
        empty->setContentsMargins(16, 16, 16, 16);
        m_rows->addWidget(empty);
    } else {
        for (int i = 0; i < state.accounts.size(); ++i) {
            // A divider goes before each row but the first, so three accounts get two dividers and
            // a single one gets none.
            if (i > 0) {
                auto *divider = new QFrame(m_box);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme().outlineVariant.name()));
                m_rows->addWidget(divider);
            }
            m_rows->addWidget(buildRow(i));
        }
    }
    m_message->setText(state.errorMessage.value_or(QString()));
    m_message->setVisible(state.errorMessage.has_value() && !state.errorMessage->isEmpty());
    m_busy->setVisible(busy);
}

// Builds one row for the account at this index, which must be valid in the current state. Wide
// rows get four buttons; narrow ones get a badge and a menu with the same actions.
QWidget *BakongAccountsCard::buildRow(int index)
{
    const BakongAccountsState &state = m_cubit->state();
    // Copied because the handlers below keep the account after the row is built, when the state
    // may have changed and the index may mean another account.
    const BakongAccountListItem item = state.accounts.at(index);
    const StoreBakongAccountModel account = item.account;
    const bool busy = isBakongBusy(state.status);
    // Stricter than the other actions: an account that is being verified cannot be verified again,
    // even if the card as a whole is not busy.
    const bool mayReverify = !busy && item.verificationStatus != BakongAccountVerificationStatus::verifying;
    // Asked of the cubit and not of the item, so the IDs of all rows are shown or masked together,
    // whichever row's toggle was used.
    const bool revealed = m_cubit->canRevealAccountIds();
    const ColorScheme &scheme = AppTheme::current().scheme();

    auto *row = new QWidget(m_box);
    row->setObjectName(QStringLiteral("bakongRow"));
    row->setProperty("recordId", account.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 8, 8);
    auto *icon = plainLabel(row);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral("home_wallet"), scheme.primary, 24));
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = plainLabel(row);
    title->setObjectName(QStringLiteral("bakongRowTitle"));
    title->setFont(AppTheme::current().font(TextRole::titleSmall));
    title->setMinimumWidth(40);
    const QString name = bakongDisplayName(account);
    // Cuts the name to 260 pixels, with the full one in the tooltip. The font has to be set before
    // this, because the cut is measured with the label's current font.
    title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, 260));
    title->setToolTip(plainToolTip(name));
    QString subtitle = (revealed ? account.accountId.trimmed() : maskBakongAccountId(account.accountId))
                       + QStringLiteral(" • ") + bakongCurrencyWire(account.currency);
    if (account.isDefault)
        subtitle += QStringLiteral(" • Default");
    auto *sub = plainLabel(subtitle, row);
    sub->setObjectName(QStringLiteral("bakongRowSubtitle"));
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    texts->addWidget(title);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);

    const QString badgeText = bakongBadgeText(item);
    const QString id = account.id;
    // Compares with the status remembered from the previous build of this row. Going from
    // verifying to verified fades the new badge in; an account seen for the first time does not
    // fade, nor does a rebuild after a resize, where the status is the same.
    const bool badgeChanged = m_badges.contains(id) && m_badges.value(id) != int(item.verificationStatus);
    // Must follow the comparison above; stored earlier, the new status would equal itself and no
    // badge would ever fade.
    m_badges.insert(id, int(item.verificationStatus));
    // Here the badge is itself the re-verify button. In the narrow layout it is a plain label, and
    // re-verifying moves into the menu.
    if (m_wide) {
        auto *badge = new QToolButton(row);
        badge->setObjectName(QStringLiteral("bakongReverify"));
        badge->setProperty("badgeText", badgeText);
        badge->setToolTip(badgeText + QStringLiteral(" · Re-verify"));
        badge->setAutoRaise(true);
        badge->setIcon(bakongBadgeIcon(item.verificationStatus));
        badge->setEnabled(mayReverify);
        connect(badge, &QToolButton::clicked, this, [this, id] { reverify(id); });
        if (badgeChanged)
            bakongFadeIn(badge);
        auto *toggle = new QToolButton(row);
        toggle->setObjectName(QStringLiteral("bakongToggleId"));
        toggle->setToolTip(revealed ? QStringLiteral("Hide ID") : QStringLiteral("Reveal ID"));
        toggle->setAutoRaise(true);
        toggle->setIcon(SvgIcon::icon(revealed ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                      scheme.onSurfaceVariant, 20));
        toggle->setEnabled(!busy);
        connect(toggle, &QToolButton::clicked, this, [this] { toggleIds(); });
        auto *edit = new QToolButton(row);
        edit->setObjectName(QStringLiteral("bakongEdit"));
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setAutoRaise(true);
        edit->setIcon(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurfaceVariant, 20));
        edit->setEnabled(!busy);
        connect(edit, &QToolButton::clicked, this, [this, account] { editAccount(account); });
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("bakongDelete"));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAutoRaise(true);
        remove->setIcon(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 20));
        remove->setEnabled(!busy);
        connect(remove, &QToolButton::clicked, this, [this, account] { deleteAccount(account); });
        for (QToolButton *button : {badge, toggle, edit, remove})
            layout->addWidget(button);
    } else {
        auto *badge = plainLabel(row);
        badge->setObjectName(QStringLiteral("bakongBadge"));
        badge->setProperty("badgeText", badgeText);
        badge->setFixedSize(24, 24);
        badge->setAlignment(Qt::AlignCenter);
        badge->setToolTip(badgeText);
        badge->setPixmap(bakongBadgeIcon(item.verificationStatus).pixmap(20, 20));
        if (badgeChanged)
            bakongFadeIn(badge);
        auto *more = new QToolButton(row);
        more->setObjectName(QStringLiteral("bakongMore"));
        more->setToolTip(QStringLiteral("More"));
        more->setAutoRaise(true);
        // A single click opens the menu, since the button has no action of its own.
        more->setPopupMode(QToolButton::InstantPopup);
        more->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), scheme.onSurfaceVariant, 20));
        auto *menu = new QMenu(more);
        menu->setObjectName(QStringLiteral("bakongMoreMenu"));
        QAction *reverifyAction = menu->addAction(QStringLiteral("Re-verify"));
        reverifyAction->setObjectName(QStringLiteral("reverify"));
        reverifyAction->setEnabled(mayReverify);
        connect(reverifyAction, &QAction::triggered, this, [this, id] { reverify(id); });
        QAction *toggleAction = menu->addAction(revealed ? QStringLiteral("Hide ID") : QStringLiteral("Reveal ID"));
        toggleAction->setObjectName(QStringLiteral("toggleId"));
        toggleAction->setEnabled(!busy);
        connect(toggleAction, &QAction::triggered, this, [this] { toggleIds(); });
        QAction *editAction = menu->addAction(QStringLiteral("Edit"));
        editAction->setObjectName(QStringLiteral("edit"));
        editAction->setEnabled(!busy);
        connect(editAction, &QAction::triggered, this, [this, account] { editAccount(account); });
        QAction *deleteAction = menu->addAction(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18), QStringLiteral("Delete"));
        deleteAction->setObjectName(QStringLiteral("delete"));
        deleteAction->setEnabled(!busy);
        connect(deleteAction, &QAction::triggered, this, [this, account] { deleteAccount(account); });
        more->setMenu(menu);
        layout->addWidget(badge);
        layout->addWidget(more);
    }
    return row;
}

void BakongAccountsCard::reverify(const QString &id)
{
    if (m_cubit)
        (void)m_cubit->verifyAccount(id);
}

// The job gets the card as a QPointer, not as this, because it waits for a dialog and the card may
// be deleted meanwhile.
void BakongAccountsCard::toggleIds()
{
    (void)bakongToggleIds(QPointer<BakongAccountsCard>(this), m_cubit);
}

void BakongAccountsCard::openCreateSheet()
{
    (void)bakongOpenEditor(QPointer<BakongAccountsCard>(this), m_cubit, std::nullopt);
}

// The reference points into the clicked button's handler, which goes away when render() rebuilds
// the rows. bakongEdit takes the account by value, so its coroutine works on its own copy;
// deleteAccount below relies on the same.
void BakongAccountsCard::editAccount(const StoreBakongAccountModel &account)
{
    (void)bakongEdit(QPointer<BakongAccountsCard>(this), m_cubit, account);
}

void BakongAccountsCard::deleteAccount(const StoreBakongAccountModel &account)
{
    (void)bakongDelete(QPointer<BakongAccountsCard>(this), m_cubit, account);
}

} // namespace zv
