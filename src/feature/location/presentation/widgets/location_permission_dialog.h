#pragma once

#include <QString>

class QWidget;

namespace zv {

// The dialog shown when the position may not be read. Its texts are `keyGroup` + ".title",
// ".permanent_message" / ".temporary_message" and `dismissKey`; its widgets are named
// `namePrefix` + "Dialog", + `dismissName` and + "Settings". A permanent refusal adds the button
// that opens the system's location settings.
void showLocationPermissionDialog(QWidget *parent, bool permanent, const QString &keyGroup, const QString &dismissKey,
                                  const QString &namePrefix, const QString &dismissName);

} // namespace zv
