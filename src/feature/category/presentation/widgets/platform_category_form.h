#pragma once

#include "feature/category/data/models/category_model.h"
#include "feature/category/presentation/bloc/platform_category_cubit.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTemporaryDir;

namespace zv {

class ImagePicker;
class NumberFieldCheck;

// The icon or the banner of the form: the category's present address, a picked file, and
// whether the present image is to be removed.
struct PlatformCategoryImageSlot {
    std::optional<QString> presentUrl;
    std::optional<QString> file;
    bool remove = false;

    bool hasPresent() const { return presentUrl && !presentUrl->isEmpty(); }
    // The address the tile shows, none once removal is marked.
    std::optional<QString> shownUrl() const { return remove || !hasPresent() ? std::nullopt : presentUrl; }
    bool holdsImage() const { return file || shownUrl(); }
    bool isNew() const { return file && hasPresent(); }
    bool sendsOld() const { return isNew(); }
    bool sendsRemove() const { return remove && hasPresent(); }
    void pick(const QString &path)
    {
        file = path;
        remove = false;
    }
    // The close button: drops a picked file first, then marks the present image for removal.
    void close()
    {
        if (file)
            file.reset();
        else if (hasPresent())
            remove = true;
    }
};

// What the form holds, as typed.
struct PlatformCategoryFormInput {
    QString name;
    QString description;
    QString sortOrder = QStringLiteral("0");
    QString color;
    QString commission;
    std::optional<QString> parentId;
    Status status = Status::active;
    bool featured = false;
    bool returnable = true;
    int returnDays = 7;
    PlatformCategoryImageSlot icon;
    PlatformCategoryImageSlot banner;
};

// The start values: the defaults in create mode, the category's fields in edit mode.
PlatformCategoryFormInput platformCategoryFormInput(const std::optional<CategoryModel> &edited);
// "Min 2 characters" when the trimmed name is shorter than two characters.
std::optional<QString> platformCategoryNameProblem(const QString &name);
// A colour field takes colours: empty, or 3, 6 or 8 hex digits with or without a leading "#".
std::optional<QString> platformCategoryColorProblem(const QString &color);
// The map the holder sends, in the form's key order.
PlatformCategoryFields platformCategoryFieldMap(const PlatformCategoryFormInput &input);
// Every loaded category but the edited one and those below it, by level, then by name in
// plain character-code order.
QList<CategoryModel> platformCategoryParentOptions(const QList<CategoryModel> &all,
                                                   const std::optional<CategoryModel> &edited);
// Two spaces per level, then "└ " below the roots, then the name.
QString platformCategoryParentLabel(const CategoryModel &category);
// A rate as the form shows it: a whole rate keeps ".0".
QString platformCategoryRateText(double rate);

// The form body shared by the sheet and the dialog. It reaches the page's holder, shows its
// own toasts on `anchor` and asks its host to close after a successful save.
class PlatformCategoryForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int iconQuality = 80;
    static constexpr int bannerQuality = 85;
    static constexpr int iconMaxWidth = 512;
    static constexpr int bannerMaxWidth = 1920;

    PlatformCategoryForm(PlatformCategoryCubit *cubit, std::optional<CategoryModel> category,
                         QList<CategoryModel> allCategories, std::shared_ptr<ImagePicker> picker, QWidget *anchor,
                         QWidget *parent = nullptr);
    ~PlatformCategoryForm() override;

    const PlatformCategoryFormInput &input() const { return m_input; }
    bool isSubmitting() const { return m_submitting; }
    bool isEditing() const { return m_category.has_value(); }
    void submit();
    void pickIcon();
    void pickBanner();

Q_SIGNALS:
    void saved();

private:
    struct Tile;
    QWidget *buildTile(Tile &tile, const QString &label, const QString &hint, bool icon);
    void refreshTile(Tile &tile, const PlatformCategoryImageSlot &slot);
    void pick(bool icon);
    // Re-encodes the picked picture off the interface thread and takes it while the form lives.
    Job<> adopt(bool icon, QString from);
    void readFields();
    void syncToggles();
    Job<> send(PlatformCategoryFields fields);

    QPointer<PlatformCategoryCubit> m_cubit;
    std::optional<CategoryModel> m_category;
    QList<CategoryModel> m_all;
    std::shared_ptr<ImagePicker> m_picker;
    QPointer<QWidget> m_anchor;
    std::shared_ptr<QTemporaryDir> m_images;
    PlatformCategoryFormInput m_input;
    bool m_submitting = false;

    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QComboBox *m_parent = nullptr;
    QLineEdit *m_sort = nullptr;
    NumberFieldCheck *m_sortCheck = nullptr;
    NumberFieldCheck *m_commissionCheck = nullptr;
    QLineEdit *m_color = nullptr;
    QLabel *m_colorError = nullptr;
    QLineEdit *m_commission = nullptr;
    QComboBox *m_returnDays = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_active = nullptr;
    QWidget *m_featured = nullptr;
    QWidget *m_returnable = nullptr;
    std::unique_ptr<Tile> m_iconTile;
    std::unique_ptr<Tile> m_bannerTile;
};

// Opens the form as a dialog (at most 600 by 800) on a window 950 wide or more, else as a
// sheet (92 % of the height, dragged between 50 % and 97 %). Returns the host.
QWidget *openPlatformCategoryForm(QWidget *anchor, PlatformCategoryCubit *cubit, std::optional<CategoryModel> category,
                                  QList<CategoryModel> allCategories, std::shared_ptr<ImagePicker> picker);

} // namespace zv
