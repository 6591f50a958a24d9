#pragma once

#include <QStringList>

namespace zv::standin {

// The logo pictures of the administrators' store list, for the area that serves pictures.
QStringList standInAdminStoreLogoPaths();

} // namespace zv::standin
