#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PermissionCubit;
class RolesCubit;
class RolesRepository;

// The code a new role gets from its name when the code field is left empty: lower case,
// only a-z, 0-9 and blanks kept, trimmed, each run of blanks one "_". A name in Khmer
// letters only gives no code.
QString roleAutoCode(const QString &name);

// "/roles": the store's roles, searched, filtered by status, paged, opened and created.
class RolesPage final : public QWidget {
    Q_OBJECT
public:
    // With no repository the registry's is used.
    RolesPage(Navigator *navigator, PermissionCubit *permissions, std::shared_ptr<RolesRepository> repository = {},
              int searchDebounceMs = 350, QWidget *parent = nullptr);
    ~RolesPage() override;

    RolesCubit *cubit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
