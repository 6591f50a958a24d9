#pragma once

#include "feature/product/data/models/variant_edit_model.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace zv {

class NumberFieldCheck;
class VariantManagementSection;


// One variant's card. Its price and stock fields live as long as the variant does; the rest
// is redrawn from the record.
class VariantRow final : public QFrame {
public:
    VariantRow(VariantManagementSection *section, const VariantEditModel &variant);

    bool eventFilter(QObject *watched, QEvent *event) override;

    VariantManagementSection *section;
    QString localId;
    QCheckBox *check = nullptr;
    QToolButton *thumb = nullptr;
    QWidget *thumbImage = nullptr;
    QString thumbSource;
    QLabel *thumbVeil = nullptr;
    QWidget *details = nullptr;
    QVBoxLayout *detailsColumn = nullptr;
    QLabel *attributes = nullptr;
    QLabel *sku = nullptr;
    QLabel *barcode = nullptr;
    QLabel *failed = nullptr;
    QProgressBar *progress = nullptr;
    QToolButton *edit = nullptr;
    QToolButton *remove = nullptr;
    QLineEdit *price = nullptr;
    QLineEdit *stock = nullptr;
    NumberFieldCheck *priceCheck = nullptr;
    NumberFieldCheck *stockCheck = nullptr;
    QToolButton *currency = nullptr;
    QLabel *coins = nullptr;
};

inline constexpr int kVariantThumbSize = 56;

bool variantSectionIsFile(const QVariant &value);
// Drawing an icon parses its SVG twice (two pixel ratios): every row would pay it again.
QIcon variantSectionIcon(const QString &name, const QColor &color, int size);
// A look named by a property, drawn by the section's style sheet; a widget already polished
// is polished again only when its look changes.
void variantSectionSetLook(QWidget *widget, const char *property, const QString &look);
QToolButton *variantSectionIconButton(const QString &name, const QString &icon, const QColor &color,
                                      const QString &tooltip, QWidget *parent);
// A variant's image ids, trimmed, or its single image when it has none.
QStringList variantSectionImageIds(const VariantEditModel &variant);

} // namespace zv
