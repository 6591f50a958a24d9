/*
 * Declares a widget that keeps the state of a sign-in attempt next to pointers to the controls
 * that show it. The looked-up stores, the chosen store and the server error are plain members, and
 * the update methods and retranslate take no arguments, so they work from that shared state. Two
 * read-only accessors expose part of it to outside code.
 */
#pragma once

#include "core/session/store_info.h"
#include "core/utils/job.h"
#include "feature/auth/presentation/pages/auth_page_context.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVariantAnimation;

namespace zv {

class AuthEyeButton;
class AuthPrimaryButton;
class AuthTextField;
class AuthFieldLabel;

// The sign-in screen: identifier and password, the stores the identifier may sign in to
// (looked up 600 ms after the last change), and the language selector.
class LoginPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int lookupDelayMs = 600;

    explicit LoginPage(AuthPageContext context, QWidget *parent = nullptr);
    ~LoginPage() override;

    // Returns a copy. An empty optional means that no store is selected, which is different from a
    // selected id that is an empty string.
    std::optional<QString> selectedStoreId() const { return m_selectedStoreId; }
    bool isNotRegistered() const { return m_notRegistered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm(QWidget *column);
    void onIdentifierChanged();
    // The identifier is taken by value, so the job has its own text and later edits of the field
    // cannot change it.
    Job<> fetchUserStores(QString identifier);
    void onLogin();
    bool validateForm();
    void onState();
    void updateStoreArea();
    void updateLoginButton();
    void retranslate();
    void openStoreSheet(const QList<StoreInfo> &stores, const QString &tempToken);
    void openLanguagePicker();

    AuthPageContext m_context;
    QTimer *m_lookupTimer;
    bool m_storesLoading = false;
    QList<StoreInfo> m_stores;
    std::optional<QString> m_selectedStoreId;
    bool m_notRegistered = false;
    std::optional<QString> m_serverError;
    bool m_passwordObscured = true;
    // A cleared field or a later lookup drops the answer of the one in flight.
    Newest m_lookups;

    QLabel *m_hello = nullptr;
    QLabel *m_prompt = nullptr;
    QWidget *m_logo = nullptr;
    AuthFieldLabel *m_identifierLabel = nullptr;
    AuthTextField *m_identifier = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_storeArea = nullptr;
    QStackedWidget *m_storeSlot = nullptr;
    AuthFieldLabel *m_branchLabel = nullptr;
    QComboBox *m_dropdown = nullptr;
    QWidget *m_dropdownBlock = nullptr;
    QWidget *m_badge = nullptr;
    QLabel *m_badgeName = nullptr;
    AuthFieldLabel *m_passwordLabel = nullptr;
    AuthTextField *m_password = nullptr;
    AuthEyeButton *m_eye = nullptr;
    QPushButton *m_forgot = nullptr;
    AuthPrimaryButton *m_loginButton = nullptr;
    QPushButton *m_languageSelector = nullptr;
    QLabel *m_languageFlag = nullptr;
    QLabel *m_languageName = nullptr;
    // QPointer becomes null by itself when the sheet is destroyed, so a sheet deleted elsewhere
    // does not leave a dangling pointer here.
    QPointer<QWidget> m_sheet;
};

} // namespace zv
