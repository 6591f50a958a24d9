#include "feature/pos/presentation/pages/shift_close_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zv {

// Stand-in until the page lands.
ShiftCloseScreen::ShiftCloseScreen(std::shared_ptr<PosShiftReportCubit>, Navigator *, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shiftCloseScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Close shift"), this));
}

ShiftCloseScreen::~ShiftCloseScreen() = default;

} // namespace zv
