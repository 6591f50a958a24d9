#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zv {

class BakongAccountsCubit;
struct StoreBakongAccountModel;

// An account id as the list shows it without the password window: trimmed, then six bullets
// when shorter than 7, else its first 2 and last 3 characters around four bullets.
QString maskBakongAccountId(const QString &accountId);

// The store's Bakong accounts on the settings page: the list with each account's check, the
// reveal and hide of ids, and adding, changing and deleting behind the password window.
class BakongAccountsCard final : public QWidget {
    Q_OBJECT
public:
    // Rows carry four buttons from this width of the window up, else a "More" menu.
    static constexpr int wideRowsFrom = 600;

    explicit BakongAccountsCard(BakongAccountsCubit *cubit, QWidget *parent = nullptr);

    bool wideRows() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    QWidget *buildRow(int index);
    void reverify(const QString &id);
    void toggleIds();
    void openCreateSheet();
    void editAccount(const StoreBakongAccountModel &account);
    void deleteAccount(const StoreBakongAccountModel &account);

    QPointer<BakongAccountsCubit> m_cubit;
    QToolButton *m_refresh;
    QPushButton *m_add;
    QWidget *m_box;
    QVBoxLayout *m_rows;
    QLabel *m_message;
    QProgressBar *m_busy;
    bool m_wide = true;
    // The badge each row showed last, so that a change fades in.
    QHash<QString, int> m_badges;
};

} // namespace zv
