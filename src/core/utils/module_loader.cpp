#include "core/utils/module_loader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLatin1Char>
#include <QLibrary>
#include <QString>

namespace zv {

QFunctionPointer resolveModuleSymbol(const char *moduleName, const char *symbol)
{
    const QString name = QString::fromLatin1(moduleName);
    for (const QString &folder : {QCoreApplication::applicationDirPath(), QStringLiteral(ZV_MODULE_DIR)}) {
        // A QLibrary going out of scope leaves the library loaded, which the resolved entry needs.
        QLibrary library(folder + QLatin1Char('/') + name);
        if (QFunctionPointer entry = library.resolve(symbol))
            return entry;
    }
    qWarning().noquote() << "[Module]" << name << "could not be loaded";
    return nullptr;
}

} // namespace zv
