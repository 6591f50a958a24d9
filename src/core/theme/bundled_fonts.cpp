#include "core/theme/bundled_fonts.h"

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>
#include <QtDebug>

namespace zv {

namespace {

// The face's bytes. A face stored uncompressed is read where it lies in the binary: only the
// pages the font engine touches become resident, and no heap copy is made of it.
QByteArray bundledFaceData(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The family of the face in `path`; empty (and a warning) when it cannot be registered.
QString registerBundledFace(const QString &path)
{
    const int id = QFontDatabase::addApplicationFontFromData(bundledFaceData(path));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        qWarning().noquote() << "[Fonts] could not load font" << path;
        return {};
    }
    return families.constFirst();
}

} // namespace

const BundledFonts &bundledFonts()
{
    static const BundledFonts fonts = [] {
        BundledFonts f;
        bool all = true;
        const auto add = [&all](const char *file) {
            const QString family = registerBundledFace(QString::fromLatin1(file));
            all = all && !family.isEmpty();
            return family;
        };
        f.khmer = add(":/assets/fonts/NotoSansKhmer-Regular.ttf");
        const QString khmerBold = add(":/assets/fonts/NotoSansKhmer-Bold.ttf");
        if (f.khmer.isEmpty())
            f.khmer = khmerBold;
        f.latin = add(":/assets/fonts/NotoSans-Regular.ttf");
        add(":/assets/fonts/NotoSans-Bold.ttf");
        add(":/assets/fonts/NotoSans-Italic.ttf");
        f.complete = all;
        return f;
    }();
    return fonts;
}

} // namespace zv
