/*
 * Holds four modal-style forms that collect a decision about a staff account and leave acting on
 * it to the caller. Each constructor builds the whole layout and wires cancel to reject. Edit and
 * password reset check their fields first and accept only when no problem is found, while status
 * and delete accept at once. After an accepted dialog the caller reads answer(), which takes its
 * values from the live widgets, so it must be called before the dialog is destroyed. Delete has no
 * answer: accepted or rejected is all it tells.
 */
#pragma once

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/staff_account_rules.h"
#include "feature/staff/domain/entities/staff_entities.h"
#include "shared/widgets/form_problems.h"
#include "shared/widgets/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <optional>

// The staff detail's menu dialogs: edit, status, password reset and delete.
namespace zv {

// Edit: first name, last name, phone. Answers the trimmed texts.
struct StaffEditAnswer {
    QString firstName;
    QString lastName;
    // Unset when the field holds nothing but blanks, so a reader has one case for no phone and
    // never meets an empty string.
    std::optional<QString> phone;
};

// Starts with the account's present values, so a field left alone comes back as it was, apart from
// trimming. A refused save leaves the dialog open with the typed texts in place.
class StaffEditDialog final : public QDialog {
public:
    StaffEditDialog(QWidget *parent, const StoreUser &user) : QDialog(parent)
    {
        setObjectName(QStringLiteral("staffEditDialog"));
        setWindowTitle(t("store_users.detail.edit.title"));
        setMinimumWidth(420);
        auto *column = new QVBoxLayout(this);
        auto *title = plainLabel(t("store_users.detail.edit.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        auto *form = new QFormLayout;
        first = new QLineEdit(user.firstName, this);
        first->setObjectName(QStringLiteral("staffEditFirstName"));
        last = new QLineEdit(user.lastName, this);
        last->setObjectName(QStringLiteral("staffEditLastName"));
        // An account without a phone starts with an empty field, which answer() turns back into an
        // unset phone.
        phone = new QLineEdit(user.phoneNumber.value_or(QString()), this);
        phone->setObjectName(QStringLiteral("staffEditPhone"));
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // Each field with its reserved message line: the rules of a new staff account.
        const auto row = [this, form](const char *label, QLineEdit *input, QLabel *&line, const char *lineName) {
            auto *cell = new QVBoxLayout;
            cell->setSpacing(2);
            cell->addWidget(input);
            // The label arrives as a reference to the member pointer, so this assignment is what
            // fills firstLine, lastLine or phoneLine. All three row() calls must have run before
            // problemsShown() can use them.
            line = formMessageLine(this, QLatin1String(lineName));
            cell->addWidget(line);
            form->addRow(t(label), cell);
        };
        row("store_users.fields.first_name", first, firstLine, "staffEditFirstNameError");
        row("store_users.fields.last_name", last, lastLine, "staffEditLastNameError");
        row("store_users.fields.phone", phone, phoneLine, "staffEditPhoneError");
        column->addLayout(form);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffEditCancel"));
        auto *save = new QPushButton(t("common.save"), this);
        save->setObjectName(QStringLiteral("staffEditSave"));
        save->setProperty("variant", QStringLiteral("filled"));
        // As the default button it is also pressed by Enter in a text field, so that way of saving
        // goes through the same checks as a click.
        save->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Connected to a check rather than straight to accept(): the dialog can close as accepted
        // from this button only once problemsShown() returns true.
        connect(save, &QPushButton::clicked, this, [this] {
            if (problemsShown())
                accept();
        });
        buttons->addWidget(cancel);
        buttons->addWidget(save);
        column->addLayout(buttons);
    }
    // Trimming happens here and not in the fields, so the user's text is never changed on screen.
    // A first name typed as " Ana " is answered as "Ana", and a phone of three blanks is answered
    // as unset.
    StaffEditAnswer answer() const
    {
        const QString p = phone->text().trimmed();
        return {first->text().trimmed(), last->text().trimmed(), p.isEmpty() ? std::nullopt : std::optional<QString>(p)};
    }
    // Owned by the dialog as its Qt children; the pointers are valid only as long as it lives.
    QLineEdit *first;
    QLineEdit *last;
    QLineEdit *phone;

private:
    // True when nothing is refused; otherwise every problem shows under its field.
    bool problemsShown()
    {
        // Gathers the problems of all three fields before showing them, so the user sees them
        // together instead of one for each attempt.
        QList<FormProblem> problems;
        // A field without an error adds nothing, so an empty list means that the form may be
        // accepted. The problems keep the order of the add() calls, which is the order of the
        // fields on screen.
        const auto add = [&problems](QLineEdit *input, QLabel *line, const std::optional<StaffFieldError> &error) {
            if (error)
                problems.append({input, line, staffFieldMessage(*error)});
        };
        add(first, firstLine, staffRequiredError(first->text()));
        add(last, lastLine, staffRequiredError(last->text()));
        add(phone, phoneLine, staffPhoneError(phone->text()));
        // All three lines are passed, not just those with a problem, so the helper can also reach
        // the line of a field that has been corrected since the last attempt.
        return showFormProblems({firstLine, lastLine, phoneLine}, problems);
    }
    // Null until row() sets them in the constructor.
    QLabel *firstLine = nullptr;
    QLabel *lastLine = nullptr;
    QLabel *phoneLine = nullptr;
};

// The status is the wire word, not the translated label; the reason is unset when it was left
// blank.
struct StaffStatusAnswer {
    QString status;
    std::optional<QString> reason;
};

// Offers three statuses and an optional reason. Applying needs no change: the status the dialog
// opened with can be answered again.
class StaffStatusDialog final : public QDialog {
public:
    StaffStatusDialog(QWidget *parent, const QString &current) : QDialog(parent), m_start(current)
    {
        setObjectName(QStringLiteral("staffStatusDialog"));
        setWindowTitle(t("store_users.detail.change_status.title"));
        setMinimumWidth(380);
        auto *column = new QVBoxLayout(this);
        auto *title = plainLabel(t("store_users.detail.change_status.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        column->addWidget(plainLabel(t("store_users.detail.change_status.new_status"), this));
        status = new QComboBox(this);
        status->setObjectName(QStringLiteral("staffStatusChoice"));
        const std::pair<const char *, const char *> offered[] = {{"active", "store_users.status.active"},
                                                                 {"inactive", "store_users.status.inactive"},
                                                                 {"suspended", "store_users.status.suspended"}};
        // The label shown is translated, while the wire word travels as the item's data. Both
        // findData() and answer() work on that data, so neither depends on the language.
        for (const auto &[wire, key] : offered)
            status->addItem(t(key), QLatin1String(wire));
        // An invited account starts on a status that is not offered: no choice shows.
        status->setCurrentIndex(status->findData(current));
        column->addWidget(status);
        column->addWidget(plainLabel(t("store_users.detail.change_status.reason_optional"), this));
        reason = new QLineEdit(this);
        reason->setObjectName(QStringLiteral("staffStatusReason"));
        column->addWidget(reason);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffStatusCancel"));
        auto *apply = new QPushButton(t("common.apply"), this);
        apply->setObjectName(QStringLiteral("staffStatusApply"));
        apply->setProperty("variant", QStringLiteral("filled"));
        apply->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Nothing is checked here, because a missing choice has a fallback in answer() and the
        // reason may be empty.
        connect(apply, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(apply);
        column->addLayout(buttons);
    }
    StaffStatusAnswer answer() const
    {
        // An index of -1 means that nothing was chosen. The starting status is then answered,
        // since the data of no item would turn into an empty string. An account opened on
        // "invited" and applied untouched thus answers "invited"; after picking the second entry
        // it answers "inactive".
        const QString chosen = status->currentIndex() >= 0 ? status->currentData().toString() : m_start;
        const QString r = reason->text().trimmed();
        return {chosen, r.isEmpty() ? std::nullopt : std::optional<QString>(r)};
    }
    QComboBox *status;
    QLineEdit *reason;

private:
    // Kept apart from the combo box, which cannot hold a status that is not among its items.
    QString m_start;
};

// The password is exactly as typed, blanks at either end included.
struct StaffResetAnswer {
    QString password;
    bool mustChange = true;
};

// Asks for a new password and whether it must be changed at login. The confirm button runs two
// checks in turn and shows at most one message.
class StaffResetDialog final : public QDialog {
public:
    explicit StaffResetDialog(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("staffResetDialog"));
        setWindowTitle(t("store_users.detail.reset_password.title"));
        setMinimumWidth(380);
        auto *column = new QVBoxLayout(this);
        auto *title = plainLabel(t("store_users.detail.reset_password.title"), this);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        column->addWidget(title);
        column->addWidget(plainLabel(t("store_users.detail.reset_password.new_password"), this));
        password = new QLineEdit(this);
        password->setObjectName(QStringLiteral("staffResetPassword"));
        password->setEchoMode(QLineEdit::Password);
        // The echo mode only hides the text on screen; these hints also ask an input method not to
        // predict from it or store it.
        password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        column->addWidget(password);
        passwordLine = formMessageLine(this, QStringLiteral("staffResetPasswordError"));
        column->addWidget(passwordLine);
        mustChange = new QCheckBox(t("store_users.detail.reset_password.must_change_on_login"), this);
        mustChange->setObjectName(QStringLiteral("staffResetMustChange"));
        // Ticked from the start, in line with the default of StaffResetAnswer, so leaving out the
        // forced change takes a deliberate step.
        mustChange->setChecked(true);
        column->addWidget(mustChange);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffResetCancel"));
        auto *reset = new QPushButton(t("common.reset"), this);
        reset->setObjectName(QStringLiteral("staffResetConfirm"));
        reset->setProperty("variant", QStringLiteral("filled"));
        reset->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(reset, &QPushButton::clicked, this, [this] {
            // Blanks alone are no password; a short one would only come back refused, with the
            // typed text gone: the dialog says why and keeps it. The rule of a new account.
            const QString typed = password->text();
            // The first error wins: the password rule is asked only when the required check has
            // passed, so an empty field gets the message for a missing value alone.
            std::optional<StaffFieldError> error = staffRequiredError(typed);
            if (!error)
                error = staffPasswordError(typed);
            QList<FormProblem> problems;
            if (error)
                problems.append({password, passwordLine, staffFieldMessage(*error)});
            // An empty list still goes through the helper, whose true result is what lets the
            // dialog close.
            if (showFormProblems({passwordLine}, problems))
                accept();
        });
        buttons->addWidget(cancel);
        buttons->addWidget(reset);
        column->addLayout(buttons);
    }
    // Not trimmed, unlike the texts of the other dialogs: a blank can be part of a password, and
    // cutting it would set something other than what was typed.
    StaffResetAnswer answer() const { return {password->text(), mustChange->isChecked()}; }
    QLineEdit *password;
    QCheckBox *mustChange;

private:
    QLabel *passwordLine = nullptr;
};

// Asks for confirmation with the account's name in the message. Neither button is set as the
// default, unlike in the other three dialogs, so deletion is not singled out for the Enter key.
class StaffDeleteDialog final : public QDialog {
public:
    StaffDeleteDialog(QWidget *parent, const QString &name) : QDialog(parent)
    {
        setObjectName(QStringLiteral("staffDeleteDialog"));
        setWindowTitle(t("store_users.detail.delete.title"));
        setMinimumWidth(360);
        // The colours go into the pixmap and the style sheet once, during construction; nothing in
        // this class renews them if the theme changes while the dialog is open.
        const ColorScheme &scheme = AppTheme::current().scheme();
        auto *column = new QVBoxLayout(this);
        auto *icon = plainLabel(this);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(SvgIcon::pixmap(QStringLiteral("delete"), scheme.error, 48));
        auto *title = plainLabel(t("store_users.detail.delete.title"), this);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(AppTheme::current().font(TextRole::titleLarge));
        auto *message = plainLabel(t("store_users.detail.delete.confirm", {{"name", name}}), this);
        message->setObjectName(QStringLiteral("staffDeleteMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        column->addWidget(icon);
        column->addWidget(title);
        column->addWidget(message);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(t("common.cancel"), this);
        cancel->setObjectName(QStringLiteral("staffDeleteCancel"));
        auto *confirm = new QPushButton(t("common.delete"), this);
        confirm->setObjectName(QStringLiteral("staffDeleteConfirm"));
        // Both places are filled by one arg() call, the error colour as background and its
        // matching text colour on top. name() gives the form #rrggbb, which a style sheet
        // understands.
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 8px 16px; }")
                                   .arg(scheme.error.name(), scheme.onError.name()));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
    }
};

} // namespace zv
