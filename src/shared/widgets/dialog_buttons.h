#pragma once

class QDialogButtonBox;
class QWidget;

namespace zv {

// OK and Cancel in the interface language: the toolkit's own button texts have no Khmer
// translation on the desks the console runs on.
QDialogButtonBox *okCancelButtons(QWidget *parent);

} // namespace zv
