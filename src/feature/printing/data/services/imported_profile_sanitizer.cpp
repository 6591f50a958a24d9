/*
 * Corrects a profile that came from a file by replacing out-of-range values and dropping image
 * paths that do not lead into the receipt images folder. The work is done on a copy, so the
 * caller's profile stays as read.
 */
#include "feature/printing/data/services/imported_profile_sanitizer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

bool inRange(double value, double low, double high)
{
    // NaN and both infinities count as out of range, whatever the limits.
    return std::isfinite(value) && value >= low && value <= high;
}

std::optional<double> sizeOrUnset(const std::optional<double> &value, double low, double high)
{
    return value && inRange(*value, low, high) ? value : std::nullopt;
}

bool isNetworkPath(const QString &path)
{
    // Tested on the text alone, before any file lookup, so a path like \\server\share\logo.png is
    // refused without the share being contacted.
    return path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("//"))
        || path.startsWith(QStringLiteral("\\/")) || path.startsWith(QStringLiteral("/\\"));
}

// Only a file that exists inside the images folder, after links and ".." are resolved.
std::optional<QString> localImage(const std::optional<QString> &path, const QString &imagesDir)
{
    if (!path || path->isEmpty() || isNetworkPath(*path) || imagesDir.isEmpty())
        return std::nullopt;
    // A relative path would resolve against the working folder, which means nothing here.
    if (!QDir::isAbsolutePath(*path))
        return std::nullopt;
    const QString folder = QFileInfo(imagesDir).canonicalFilePath();
    const QString file = QFileInfo(*path).canonicalFilePath();
    // canonicalFilePath gives an empty string for something that does not exist. The added slash
    // keeps a sibling folder out: with /a/img as the folder, /a/img2/x.png does not match.
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    return path;
}

} // namespace

QString defaultReceiptImagesDirectory()
{
    // Only the path is built; until the folder exists, localImage drops every image path checked
    // against it.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/zv-console/receipt_images");
}

PrinterProfileEntity sanitizeImportedProfile(const PrinterProfileEntity &profile, const QString &receiptImagesDirectory)
{
    PrinterProfileEntity out = profile;
    PrinterConfig &c = out.config;
    if (c.port < 1 || c.port > 65535)
        c.port = 9100;
    // For example, 25 retries become 10 and -1 becomes 0.
    c.maxRetries = std::clamp(c.maxRetries, 0, 10);
    c.retryDelayMs = std::clamp(c.retryDelayMs, 500, 10000);

    ReceiptTemplateEntity &t = out.receiptTemplate;
    if (!inRange(t.logoHeightMm, 1, 200))
        t.logoHeightMm = 20.0;
    for (ReceiptTemplateElement &e : t.elements) {
        e.imagePath = localImage(e.imagePath, receiptImagesDirectory);
        if (!inRange(e.qrSizeMm, 1, 200))
            e.qrSizeMm = 25.0;
        // These sizes are optional, so 250 becomes unset, while the plain numbers above need a
        // fallback value.
        e.imageWidthMm = sizeOrUnset(e.imageWidthMm, 1, 200);
        e.imageHeightMm = sizeOrUnset(e.imageHeightMm, 1, 200);
        e.fontSize = sizeOrUnset(e.fontSize, 1, 72);
    }
    return out;
}

} // namespace zv
