#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

namespace zv {

// The widest a chosen logo and banner are kept before upload.
inline constexpr int kStoreLogoMaxWidth = 1024;
inline constexpr int kStoreBannerMaxWidth = 1920;
inline constexpr int kStoreImageQuality = 85;

struct PreparedStoreImage {
    QString path;  // the JPEG to upload
    QImage image;  // the same picture, to show at once
};

// Reads `sourcePath` at most `maxWidth` wide (a JPEG is decoded at the reduced size, not
// decoded whole and then scaled) and writes it as a JPEG of quality 85 into `directory`; the
// new file and the picture. Throws std::runtime_error when the file cannot be read or written.
PreparedStoreImage prepareStoreImage(const QString &sourcePath, int maxWidth, const QString &directory);

// The same on a worker thread, so that a phone photo never stalls the page.
QCoro::Task<PreparedStoreImage> prepareStoreImageOffThread(QString sourcePath, int maxWidth, QString directory);

} // namespace zv
