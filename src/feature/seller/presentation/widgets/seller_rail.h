#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace zv {

class AuthService;
class PermissionCubit;
class SellerNavBadge;
class SellerRailItem;

// The desktop layout's fixed rail, 260 wide: the header, the scrolling list of captions and
// entries (each store entry guarded by its permission pair, the administrator part for
// administrators only) and the footer with the language row and the logout row.
class SellerRail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int railWidth = 260;

    struct Actions {
        std::function<void(int index)> select;           // entries other than the point of sale, and the header (0)
        std::function<void(QWidget *context)> pointOfSale; // the point-of-sale entry
        std::function<void(QWidget *context)> language;    // the footer's language row
        std::function<void(QWidget *context)> logout;      // the footer's logout row
    };

    SellerRail(PermissionCubit *permissions, std::shared_ptr<AuthService> auth, Actions actions,
               QWidget *parent = nullptr);
    ~SellerRail() override;

    // Marks the entry of `index` selected and, as on every rebuild, asks the session again
    // whether the administrator part shows.
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    void setUnreadCount(int count);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildList(QWidget *list);
    QWidget *buildHeader();
    QWidget *buildFooter();
    void retranslate();
    bool signedInAsAdministrator() const;
    bool signedInWithStore() const;

    QPointer<PermissionCubit> m_permissions;
    std::shared_ptr<AuthService> m_auth;
    Actions m_actions;
    int m_selected = 0;
    QList<SellerRailItem *> m_items;
    QList<QPair<QLabel *, QByteArray>> m_captions;
    QWidget *m_adminPart = nullptr; // made when an administrator first needs it
    std::function<void()> m_buildAdminPart;
    SellerNavBadge *m_badge = nullptr;
    QLabel *m_headerCaption = nullptr;
    QLabel *m_languageText = nullptr;
    QLabel *m_languageChip = nullptr;
    QLabel *m_logoutText = nullptr;
};

// The language chip's text: "ខ្មែរ" for Khmer, "English" for every other language.
QString sellerLanguageChipText(const QString &languageCode);

} // namespace zv
