#pragma once

#include "feature/uom/domain/entities/unit.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;

namespace zv {

class UnitManagementCubit;

// Upper-cases every edit of the field, keeping the edit's cursor and selection.
void installUpperCaseTextFormatter(QLineEdit *edit);

// Creates a custom unit or edits the one given, through the unit page's holder; pops with true
// after a successful change.
class UnitFormPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int desktopFrom = 950;
    static constexpr int tabletFrom = 600;

    UnitFormPage(std::optional<Unit> unit, UnitManagementCubit *cubit, QWidget *parent = nullptr);
    ~UnitFormPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
