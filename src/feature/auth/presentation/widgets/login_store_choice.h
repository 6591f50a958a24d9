#pragma once

#include "core/session/store_info.h"
#include "feature/auth/presentation/pages/auth_page_context.h"

#include <QList>
#include <QString>

class QObject;
class QStyledItemDelegate;

// The sign-in's store choice: the dropdown's items and the sheet for several stores.
namespace zv {

class BottomSheet;

// Dropdown items: the name, cut with an ellipsis, and the status chip at the right.
QStyledItemDelegate *newStoreItemDelegate(QObject *parent);
// The non-dismissable sheet on which a sign-in that belongs to several stores picks one.
BottomSheet *newStoreSelectionSheet(QWidget *anchor, const AuthPageContext &context, const QList<StoreInfo> &stores,
                                    const QString &tempToken);

} // namespace zv
