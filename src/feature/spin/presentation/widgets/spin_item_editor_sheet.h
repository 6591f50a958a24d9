#pragma once

#include "core/utils/job.h"
#include "feature/category/data/models/category_model.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "feature/spin/presentation/widgets/spin_item_rules.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zv {

class CustomTextField;
class NumberFieldCheck;
class ImagePicker;
class SpinAdminRepository;
class SpinCouponPreview;
class SpinResponsiveRow;

// What the sheet reaches outside itself; each is the console's own when not given.
struct SpinItemEditorServices {
    std::shared_ptr<SpinAdminRepository> repository;
    std::shared_ptr<ImagePicker> picker;
    std::function<QCoro::Task<std::optional<QList<CategoryModel>>>(QWidget *, QList<CategoryModel>)> pickCategories;
};

// The form of one wheel item. It edits a copy and sends nothing but the picture, which it
// uploads as soon as one is picked. Save checks the copy with the editor's item rules first and
// stays open, values kept, when they refuse it.
class SpinItemEditorSheet final : public QWidget {
    Q_OBJECT
public:
    // A dialog at most 640 (desktop) or 600 (tablet) wide and 0.9 of the window's height, else a
    // bottom sheet. The edited copy on Save; none on Cancel or a dismissal.
    static Job<std::optional<SpinItemData>> show(QWidget *context, bool isNew, const SpinItemData &item,
                                                 SpinItemEditorServices services = {});

    SpinItemEditorSheet(bool isNew, SpinItemData item, bool dialogSurface, bool phone, SpinItemEditorServices services,
                        QWidget *parent = nullptr);
    ~SpinItemEditorSheet() override;

    const SpinItemData &item() const { return m_it; }
    bool isUploading() const { return m_uploading; }
    bool isDialogSurface() const { return m_dialog; }
    SpinCouponPreview *preview() const { return m_preview; }

Q_SIGNALS:
    // Save (with a copy that passed the rules) or Cancel.
    void done(bool saved);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCouponSection(QWidget *section);
    // Checks the coupon's numbers (each field shows its message); true when all read.
    bool couponNumbersRead();
    void buildImageField(QWidget *parent, QVBoxLayout *column);
    void onTypeChanged(const QString &type);
    void setDiscountType(const QString &type);
    void refresh();
    void renderCategories();
    void renderImage();
    void markSwatches();
    void pickCategories();
    void pickAndUpload();
    Job<> upload(QString path);
    void save();

    SpinItemData m_it;
    bool m_isNew;
    bool m_dialog;
    bool m_phone;
    bool m_uploading = false;
    SpinItemEditorServices m_services;
    QComboBox *m_type = nullptr;
    CustomTextField *m_value = nullptr;
    QWidget *m_couponSection = nullptr;
    QWidget *m_freeShippingNote = nullptr;
    QWidget *m_discountChoice = nullptr;
    QPushButton *m_percent = nullptr;
    QPushButton *m_fixed = nullptr;
    CustomTextField *m_discountValue = nullptr;
    QLabel *m_discountPrefix = nullptr;
    QLabel *m_discountSuffix = nullptr;
    CustomTextField *m_minOrder = nullptr;
    SpinResponsiveRow *m_amountRow = nullptr;
    QWidget *m_maxDiscountBox = nullptr;
    CustomTextField *m_maxDiscount = nullptr;
    QList<QPushButton *> m_expiryChips;
    QLineEdit *m_expiryDays = nullptr;
    NumberFieldCheck *m_expiryDaysCheck = nullptr;
    CustomTextField *m_codePrefix = nullptr;
    QWidget *m_categoryChips = nullptr;
    QPushButton *m_categoriesButton = nullptr;
    SpinCouponPreview *m_preview = nullptr;
    QList<QAbstractButton *> m_swatches;
    QStackedWidget *m_imageTile = nullptr;
    QWidget *m_imageShown = nullptr;
    QPushButton *m_uploadButton = nullptr;
    QPushButton *m_removeButton = nullptr;
    QCheckBox *m_jackpot = nullptr;
    QCheckBox *m_enabled = nullptr;
};

// The ticket-shaped coupon preview, painted from the texts it is given.
class SpinCouponPreview final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor colour;
        QString amount;
        QString caption;
        bool freeShipping = false;
        QString name;
        QString minimum;
        QString expires;
        bool operator==(const Look &) const = default;
    };
    explicit SpinCouponPreview(QWidget *parent = nullptr);
    void setLook(const Look &look);
    const Look &look() const { return m_look; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};

} // namespace zv
