#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PermissionCubit;
class PosRepository;

// The store's terminals, page by page, with search, a status filter and, for users who may
// manage terminals, a create sheet. The shell shows it for "/terminals".
class PosTerminalsPage final : public QWidget {
public:
    static constexpr int pageSize = 20;
    static constexpr int searchDelayMs = 350;

    PosTerminalsPage(std::shared_ptr<PosRepository> repository, PermissionCubit *permissions, Navigator *navigator,
                     QWidget *parent = nullptr);
    ~PosTerminalsPage() override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

// The page over the registry's point-of-sale repository, for the shell's route.
QWidget *buildPosTerminalsPage(Navigator *navigator, PermissionCubit *permissions);

} // namespace zv
