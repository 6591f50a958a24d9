#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QMouseEvent;
class QStackedLayout;
class QVBoxLayout;

namespace zv {

class ImagePicker;
class PrimaryElevatedButton;
enum class ImageFit;

// The picture of a record on its form: a placeholder (an icon over a hint), the record's own
// picture from the service, or the file just chosen. A press anywhere on it asks for a file.
class RecordPictureBox final : public QFrame {
public:
    RecordPictureBox(const QString &objectName, int height, const QString &icon, int iconSide, const QString &hint,
                     QWidget *parent = nullptr);

    QLabel *hint() const { return m_hint; }
    // The record's picture; the widget is named `objectName`.
    void showUrl(const QString &url, ImageFit fit, const QString &objectName);
    // A chosen file, scaled into the box as `mode` says; the label is named `objectName`.
    void showFile(const QString &path, Qt::AspectRatioMode mode);
    void setChosenName(const QString &objectName);

    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStackedLayout *m_stack = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_chosen = nullptr;
};

// The frame of a page that creates or edits one record: an app bar over a scrolling column of
// fields that ends in a full-width submit button. A save that ended well emits saved() and pops
// the page with true; one that failed toasts its text.
class RecordFormFrame : public QWidget {
    Q_OBJECT
public:
    RecordFormFrame(const QString &title, const QString &barName, int spacing, QWidget *parent = nullptr);
    ~RecordFormFrame() override;

    QWidget *body() const;
    QVBoxLayout *column() const;
    // A row with a label and a switch, named `objectName`.
    QCheckBox *addSwitch(const QString &label, const QString &objectName, bool checked);
    // The submit button, last in the column.
    PrimaryElevatedButton *addSubmit(const QString &text, const QString &objectName, std::function<void()> onPress);
    // Asks `picker` for a picture; `chosen` gets the file's path unless the page went first.
    void pickPicture(const std::shared_ptr<ImagePicker> &picker, std::function<void(const QString &)> chosen);
    void saveEnded(bool saved, const std::optional<QString> &error);

Q_SIGNALS:
    // A save succeeded; the page's navigator pops it with true.
    void saved();

private:
    struct Parts;
    std::unique_ptr<Parts> m_f;
};

} // namespace zv
