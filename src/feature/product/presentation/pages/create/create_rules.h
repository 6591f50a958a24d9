#pragma once

#include "feature/product/domain/entities/analysis_progress.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zv::create_page {

inline constexpr int stepCount = 5;
inline constexpr qint64 maxVideoBytes = 100LL * 1024 * 1024;

// The translation key of a step's name, 0 to 4.
QString stepLabelKey(int step);

// "selected_primary_category" holds a category record, or "primary_category_id" a non-blank id.
bool hasPrimaryCategory(const OrderedVariantMap &data);
// The translation key of the first failed rule of `step`; only the first step has rules.
// `images` are the picked local files among "images".
std::optional<QString> validateStep(int step, const OrderedVariantMap &data, const QList<PickedFile> &images);
// Every failed rule of the first step: "name", "images", "price", "category".
QSet<QString> step0FieldErrors(const OrderedVariantMap &data, const QList<PickedFile> &images);
// Whether the app bar's save may be offered: a price held as text does not count.
bool canCreateNow(const OrderedVariantMap &data, const QList<PickedFile> &images);
// The busy next button's text: creating, or the upload percentage.
QString busyLabel(std::optional<double> uploadProgress);
// A fraction as a whole percentage, clamped to 0..100, none counting as 0.
int percentOf(std::optional<double> fraction);

// The extension, size and header checks of a picked video; none when they pass. The
// playback check follows in the video card.
std::optional<QString> videoFileRefusal(const PickedFile &file);
// The size line of a video over the limit: "Video is 100.0MB — maximum allowed is 100MB."
QString videoTooLargeText(qint64 bytes);
// Whether the first bytes look like an AVI, MP4 or MOV file.
bool verifyVideoHeaderBytes(const QByteArray &head);
// The same over the file's first 16 bytes; a file that cannot be read fails.
bool verifyVideoHeader(const PickedFile &file);

// The analysis checklist's active row for the last progress item: 4 when completed.
int activeStep(const std::optional<AnalysisProgress> &progress);
// "#RRGGBB" or "AARRGGBB" read after an "FF" prefix; grey when it is no hexadecimal number.
QColor hexToColor(const QString &text);
// The confidence band: green from 70, orange from 40, else `error`.
QColor confidenceColor(int confidence, const QColor &error);

} // namespace zv::create_page
