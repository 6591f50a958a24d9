/*
 * Collects a first name, a last name and a gender and sends them to the bloc as one profile
 * update. The constructor builds the form and subscribes to the bloc; from then on refresh
 * switches the button between loading and ready, and onSubmit validates and posts. State changes
 * come back through onState, which hands the outcome to the same followSignInOutcome function that
 * the code page of the sign-in uses.
 */
#include "feature/auth/presentation/pages/profile_setup_page.h"

#include "core/theme/app_theme.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/widgets/auth_icons.h"
#include "feature/auth/presentation/widgets/auth_page_widgets.h"
#include "feature/auth/presentation/widgets/auth_responsive.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/plain_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zv {

ProfileSetupPage::ProfileSetupPage(AuthPageContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("profileSetupPage"));
    const ColorScheme &s = AppTheme::current().scheme();
    setAutoFillBackground(true);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new CustomAppBar(QStringLiteral("Complete Profile"), this));

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *photo = plainLabel(form);
    photo->setObjectName(QStringLiteral("profilePhotoPlaceholder"));
    photo->setFixedSize(100, 100);
    photo->setAlignment(Qt::AlignCenter);
    photo->setPixmap(authIcon(QStringLiteral("camera"), QColor(0x9E, 0x9E, 0x9E), 40));
    // The radius is half of the fixed 100 pixel side, which makes the square label a circle. A
    // change of one size needs a change of the other.
    photo->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 50px;"));
    column->addWidget(photo, 0, Qt::AlignHCenter);
    // Captures nothing, so both name fields can hold their own copy of it, independent of this
    // constructor.
    auto required = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return QStringLiteral("Required");
        return std::nullopt;
    };
    m_firstName = new CustomTextField(QStringLiteral("First Name"), 1, form);
    m_firstName->setObjectName(QStringLiteral("firstNameField"));
    m_firstName->setValidator(required);
    column->addWidget(m_firstName);
    m_lastName = new CustomTextField(QStringLiteral("Last Name"), 1, form);
    m_lastName->setObjectName(QStringLiteral("lastNameField"));
    m_lastName->setValidator(required);
    column->addWidget(m_lastName);
    column->addWidget(authText(QStringLiteral("Gender"), 13, 500, s.onSurfaceVariant, form));
    m_gender = new QComboBox(form);
    m_gender->setObjectName(QStringLiteral("genderDropdown"));
    // Each item has a visible label and a separate data value. Only the data is sent, so "Male" on
    // screen becomes "male" in the request, and a label can be reworded without changing what is
    // sent.
    m_gender->addItem(QStringLiteral("Male"), QStringLiteral("male"));
    m_gender->addItem(QStringLiteral("Female"), QStringLiteral("female"));
    m_gender->addItem(QStringLiteral("Other"), QStringLiteral("other"));
    // With a first entry selected from the start, currentData holds one of the three values even
    // if the user never opens the list.
    m_gender->setCurrentIndex(0);
    column->addWidget(m_gender);
    m_submit = new AuthPrimaryButton(s, QStringLiteral("Complete Setup"), form, 0.6, 50);
    m_submit->setObjectName(QStringLiteral("completeSetupButton"));
    m_submit->setDefaultFor({qobject_cast<QLineEdit *>(m_firstName->editor()),
                             qobject_cast<QLineEdit *>(m_lastName->editor())});
    column->addWidget(m_submit);
    root->addWidget(new AuthResponsiveBody(form, this), 1);

    connect(m_context.bloc, &StateHolder::stateChanged, this, [this] { onState(); });
    refresh();
}

void ProfileSetupPage::refresh()
{
    // The button loses its handler while a request runs, so one profile cannot be submitted twice
    // at the same time.
    if (std::holds_alternative<AuthLoading>(m_context.bloc->state()))
        m_submit->setState(true, nullptr);
    else
        m_submit->setState(false, [this] { onSubmit(); });
}

void ProfileSetupPage::onSubmit()
{
    // Both fields are validated before the result is tested, so a failure in the first name does
    // not hide one in the last name.
    const bool firstOk = m_firstName->validate();
    const bool lastOk = m_lastName->validate();
    if (!firstOk || !lastOk)
        return;
    UpdateProfileRequest request;
    // Spaces around the names are dropped only in the request: " Ana " is sent as "Ana" while the
    // field keeps what was typed.
    request.firstName = m_firstName->text().trimmed();
    request.lastName = m_lastName->text().trimmed();
    request.gender = m_gender->currentData().toString();
    m_context.bloc->add(AuthUpdateProfileRequested{request});
}

void ProfileSetupPage::onState()
{
    refresh();
    if (!isOnStack(m_context, this))
        return;
    followSignInOutcome(m_context, this);
}

} // namespace zv
